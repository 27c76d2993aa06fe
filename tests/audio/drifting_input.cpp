// A sound input whose clock runs off the system clock: writes 16-bit stereo
// at 44100 x <rate-factor> frames per second of the monotonic clock into a
// PulseAudio pipe source (the harness's --pipe-source), each 5-ms chunk when
// its last frame is due, as a sound card hands over a period once it is
// recorded. The sound is what a microphone would hear through such a card:
// tones of a frequency in real time, whatever the card's clock.
//
//   drifting_input <fifo> <rate-factor> bursts <events> <first-ms> <spacing-ms>
//     silence with a 1 kHz burst of 200 ms at first-ms after the start and
//     every spacing-ms after it; a black square in the top-left corner of the
//     screen turns white at the moment each burst begins, for 300 ms.
//   drifting_input <fifo> <rate-factor> tone <hz> <seconds>
//     a steady tone for that long.
//
// Prints "ready" once the square shows (bursts) and the pipe is open, then
// starts; ends after the last burst has sounded, or the tone's time.
#include "tests/audio/flash_square.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

using flash_test::nowNs;
using flash_test::sleepUntil;

namespace {

constexpr double kRate = 44100;
constexpr long kChunk = 220;  // 5 ms
constexpr double kLevel = 16000;
constexpr double kBurstHz = 1000;
constexpr std::int64_t kBurstNs = 200'000'000;
constexpr std::int64_t kSecondNs = 1'000'000'000;

[[noreturn]] void fail(const char* what)
{
    flash_test::fail("drifting_input", what);
}

int openPipe(const char* path)
{
    // Without a reader (no sound server) the open fails instead of waiting.
    int fd = ::open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        fail("the pipe source's fifo cannot be opened");
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

void writeAll(int fd, const std::int16_t* samples, std::size_t bytes)
{
    const auto* at = reinterpret_cast<const char*>(samples);
    while (bytes > 0) {
        ssize_t written = ::write(fd, at, bytes);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail("writing to the pipe failed");
        }
        at += written;
        bytes -= static_cast<std::size_t>(written);
    }
}

// The sound at a moment (nanoseconds since the start): what the card records.
using Signal = double (*)(std::int64_t ns, const void* parameters);

struct Bursts {
    std::int64_t firstNs;
    std::int64_t spacingNs;
    int events;
};

double burstAt(std::int64_t ns, const void* parameters)
{
    const auto& bursts = *static_cast<const Bursts*>(parameters);
    if (ns < bursts.firstNs)
        return 0;
    const std::int64_t event = (ns - bursts.firstNs) / bursts.spacingNs;
    const std::int64_t into = (ns - bursts.firstNs) % bursts.spacingNs;
    if (event >= bursts.events || into >= kBurstNs)
        return 0;
    return kLevel * std::sin(2 * M_PI * kBurstHz * static_cast<double>(into) / kSecondNs);
}

double toneAt(std::int64_t ns, const void* parameters)
{
    const double hz = *static_cast<const double*>(parameters);
    // The phase from whole and partial seconds apart keeps it exact over minutes.
    const double seconds = static_cast<double>(ns % kSecondNs) / kSecondNs;
    const double cycles = hz * static_cast<double>(ns / kSecondNs) + hz * seconds;
    return kLevel * std::sin(2 * M_PI * (cycles - std::floor(cycles)));
}

// Writes the signal from `start` for lengthNs at the card's rate.
void record(int fd, double factor, std::int64_t start, std::int64_t lengthNs, Signal signal,
            const void* parameters)
{
    const double framesPerNs = kRate * factor / kSecondNs;
    std::int16_t chunk[2 * kChunk];
    for (std::int64_t frame = 0;; frame += kChunk) {
        const auto firstNs = static_cast<std::int64_t>(static_cast<double>(frame) / framesPerNs);
        if (firstNs >= lengthNs)
            return;
        for (long i = 0; i < kChunk; ++i) {
            const auto ns = static_cast<std::int64_t>(static_cast<double>(frame + i) / framesPerNs);
            chunk[2 * i] = chunk[2 * i + 1] = static_cast<std::int16_t>(std::lround(signal(ns, parameters)));
        }
        sleepUntil(start + static_cast<std::int64_t>(static_cast<double>(frame + kChunk) / framesPerNs));
        writeAll(fd, chunk, sizeof chunk);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 6 || argc > 7)
        fail("usage: drifting_input <fifo> <rate-factor> bursts <events> <first-ms> <spacing-ms>\n"
             "       drifting_input <fifo> <rate-factor> tone <hz> <seconds>");
    const double factor = std::atof(argv[2]);
    const std::string mode = argv[3];
    if (factor <= 0.5 || factor >= 2)
        fail("the rate factor must lie between 0.5 and 2");

    if (mode == "tone" && argc == 6) {
        const double hz = std::atof(argv[4]);
        const std::int64_t lengthNs = std::atoll(argv[5]) * kSecondNs;
        int fd = openPipe(argv[1]);
        std::printf("ready\n");
        std::fflush(stdout);
        record(fd, factor, nowNs(), lengthNs, toneAt, &hz);
        ::close(fd);
        return 0;
    }
    if (mode != "bursts" || argc != 7)
        fail("the mode is bursts or tone");
    const Bursts bursts{std::atoll(argv[5]) * 1'000'000, std::atoll(argv[6]) * 1'000'000, std::atoi(argv[4])};
    flash_test::FlashSquare square;
    if (!square.open())
        fail("no display");
    int fd = openPipe(argv[1]);
    std::printf("ready\n");
    std::fflush(stdout);

    const std::int64_t start = nowNs();
    const std::int64_t lengthNs = bursts.firstNs + (bursts.events - 1) * bursts.spacingNs + kSecondNs;
    std::thread card(record, fd, factor, start, lengthNs, burstAt, &bursts);
    for (int event = 0; event < bursts.events; ++event)
        square.flashAt(start + bursts.firstNs + event * bursts.spacingNs);
    card.join();
    ::close(fd);
    return 0;
}
