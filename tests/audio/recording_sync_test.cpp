// Sound and picture in step: flash_burst turns a square white at the moment
// a tone burst starts to sound, eight times, while the recording thread
// records the screen and the default input (which hears what is played and
// nothing else). In the file, each burst's onset in the decoded sound lies
// between the times of the two frames around its flash: the last that shows
// the square dark and the first that shows it light.
#include "tests/audio/sound_recording.h"
#include "tests/platform/avifile/avi_probe.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace sound_test;

namespace {

constexpr int kFramesPerSecond = 25;
constexpr int kEvents = 8;

// Runs flash_burst to its end: its exit code, or -1 with what it said when
// it never got ready or did not end. Rounds of 100 ms, 1200 of them: a guard
// against hanging (it plays for about 13 s), not a time limit.
int runFlashBurst(std::string& said)
{
    const std::string program = std::string(TRELVIK_BIN_DIR) + "/flash_burst";
    const std::string events = std::to_string(kEvents);
    int out[2];
    if (pipe(out) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(program.c_str(), program.c_str(), events.c_str(), "1500", "570", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    pollfd output{out[0], POLLIN, 0};
    bool ended = false;
    for (int round = 0; round < 1200 && !ended; ++round) {
        if (poll(&output, 1, 100) <= 0)
            continue;
        char buffer[256];
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got > 0)
            said.append(buffer, static_cast<std::size_t>(got));
        ended = got <= 0;
    }
    close(out[0]);
    if (!ended)
        kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!ended) {
        said += "(did not end; killed)\n";
        return -1;
    }
    const bool ready = said.rfind("ready\n", 0) == 0;
    return ready && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// How late each flash was drawn, in seconds, from flash_burst's
// "flashed <n> late <seconds>" lines; 0 for a flash it did not report.
std::vector<double> flashLateness(const std::string& said, int events)
{
    std::vector<double> late(static_cast<std::size_t>(events), 0.0);
    std::istringstream lines(said);
    std::string line;
    while (std::getline(lines, line)) {
        int n = 0;
        double seconds = 0;
        if (std::sscanf(line.c_str(), "flashed %d late %lf", &n, &seconds) == 2 && n >= 1 && n <= events)
            late[static_cast<std::size_t>(n - 1)] = seconds;
    }
    return late;
}

} // namespace

TEST(RecordingSync, EachBurstSoundsBetweenTheFramesAroundItsFlash)
{
    enterFolder("sync");
    int flashExit = -1;
    std::string said;
    const fs::path file = record(kFramesPerSecond, [&] {
        flashExit = runFlashBurst(said);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    ASSERT_EQ(flashExit, 0) << "flash_burst said:\n" << said;
    ASSERT_FALSE(file.empty());

    const std::vector<Flash> seen = flashes(file, kFramesPerSecond);
    const std::vector<double> heard = burstOnsets(decodedSound(file));
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kEvents));
    ASSERT_EQ(heard.size(), static_cast<std::size_t>(kEvents));
    // The harness's input hears what is played up to 10 ms before the output
    // says it sounds: the measure's tolerance. A flash that flash_burst drew
    // late (a busy machine) may leave a frame grabbed after the sound's start
    // dark: by as much as it measured.
    constexpr double kTolerance = 0.010;
    const std::vector<double> late = flashLateness(said, kEvents);
    for (int k = 0; k < kEvents; ++k) {
        std::printf("event %d: picture dark at %.3f s, light at %.3f s; sound at %.3f s; flash drawn %.3f s late\n",
                    k, seen[k].lastDark, seen[k].firstLight, heard[k], late[k]);
        EXPECT_GT(heard[k], seen[k].lastDark - kTolerance - late[k]) << "event " << k << ": the sound is early";
        EXPECT_LT(heard[k], seen[k].firstLight + kTolerance) << "event " << k << ": the sound is late";
    }
}
