// A visible and an audible event at the same moment, several times: a black
// square in the top-left corner of the screen turns white at the moment a
// 1 kHz tone burst starts to sound on the default sound output (ALSA
// "default"), and black again 300 ms later.
//
//   flash_burst <events> <first-ms> <spacing-ms>
//
// Prints "ready" once the square shows and the output runs, starts the first
// burst first-ms later and the others spacing-ms apart, and ends after the
// last. The moment a burst sounds is the moment its first sample is written
// plus the output's delay before it; the square turns white then. After
// each flash it prints "flashed <n> late <seconds>": how late the square was
// drawn, which a busy machine makes late.
#include "tests/audio/flash_square.h"

#include <alsa/asoundlib.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

using flash_test::nowNs;

namespace {

constexpr unsigned kRate = 44100;
constexpr long kChunk = 441;  // 10 ms
constexpr long kBurstFrames = kRate / 5;

[[noreturn]] void fail(const char* what)
{
    flash_test::fail("flash_burst", what);
}

snd_pcm_t* openOutput()
{
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0)
        fail("no sound output");
    // Short periods and buffer keep the delay before a burst small.
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 2, kRate, 1,
                           40'000) < 0)
        fail("sound output refuses 16-bit stereo at 44100 Hz");
    return pcm;
}

void writeFrames(snd_pcm_t* pcm, const std::int16_t* frames, long count)
{
    while (count > 0) {
        snd_pcm_sframes_t written = snd_pcm_writei(pcm, frames, static_cast<snd_pcm_uframes_t>(count));
        if (written < 0) {
            if (snd_pcm_recover(pcm, static_cast<int>(written), 1) < 0)
                fail("sound output failed");
            continue;
        }
        frames += 2 * written;
        count -= written;
    }
}

// Plays silence, and a burst at each event; tells the moment each burst
// sounds through flashAt[event] (0 until it is known). One slot per event:
// on a busy machine the next burst can be due before the last flash is over.
void playEvents(snd_pcm_t* pcm, int events, long firstMs, long spacingMs,
                std::vector<std::atomic<std::int64_t>>& flashAt)
{
    std::vector<std::int16_t> silence(2 * kChunk, 0);
    std::vector<std::int16_t> burst(2 * kBurstFrames);
    for (long i = 0; i < kBurstFrames; ++i)
        burst[2 * i] = burst[2 * i + 1] =
            static_cast<std::int16_t>(16000 * std::sin(2 * M_PI * 1000.0 * i / kRate));
    const std::int64_t start = nowNs();
    for (int event = 0; event < events; ++event) {
        const std::int64_t due = start + (firstMs + event * spacingMs) * 1'000'000;
        while (nowNs() < due)
            writeFrames(pcm, silence.data(), kChunk);
        snd_pcm_sframes_t delay = 0;
        if (snd_pcm_delay(pcm, &delay) < 0)
            delay = 0;
        // Told before the burst is written: the write blocks while it plays.
        auto& slot = flashAt[static_cast<std::size_t>(event)];
        slot.store(nowNs() + std::int64_t{delay} * 1'000'000'000 / kRate, std::memory_order_release);
        slot.notify_one();
        writeFrames(pcm, burst.data(), kBurstFrames);
    }
    for (int i = 0; i < 50; ++i)
        writeFrames(pcm, silence.data(), kChunk);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        fail("usage: flash_burst <events> <first-ms> <spacing-ms>");
    const int events = std::atoi(argv[1]);
    const long firstMs = std::atol(argv[2]);
    const long spacingMs = std::atol(argv[3]);

    flash_test::FlashSquare square;
    if (!square.open())
        fail("no display");

    snd_pcm_t* pcm = openOutput();
    std::vector<std::atomic<std::int64_t>> flashAt(static_cast<std::size_t>(events));
    std::printf("ready\n");
    std::fflush(stdout);
    std::thread player(playEvents, pcm, events, firstMs, spacingMs, std::ref(flashAt));

    for (int flashed = 0; flashed < events; ++flashed) {
        auto& slot = flashAt[static_cast<std::size_t>(flashed)];
        slot.wait(0, std::memory_order_acquire);
        const std::int64_t lateNs = square.flashAt(slot.load(std::memory_order_acquire));
        std::printf("flashed %d late %.4f\n", flashed + 1, static_cast<double>(lateNs) / 1e9);
        std::fflush(stdout);
    }
    player.join();
    std::printf("draining\n");
    std::fflush(stdout);
    snd_pcm_drain(pcm);
    snd_pcm_close(pcm);
    return 0;
}
