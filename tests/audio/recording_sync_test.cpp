// Sound and picture in step: flash_burst turns a square white at the moment
// a tone burst starts to sound, eight times, while the recording thread
// records the screen and the default input (which hears what is played and
// nothing else). In the file, each burst's onset in the decoded sound lies
// between the times of the two frames around its flash: the last that shows
// the square dark and the first that shows it light.
#include "tests/audio/sound_recording.h"
#include "tests/platform/avifile/avi_probe.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

using namespace sound_test;

namespace {

constexpr int kFramesPerSecond = 25;
constexpr int kEvents = 8;

// Runs flash_burst to its end; its exit code, or -1 when it never got
// ready.
int runFlashBurst()
{
    const std::string command = std::string(TRELVIK_BIN_DIR) + "/flash_burst " +
                                std::to_string(kEvents) + " 1500 570";
    FILE* program = popen(command.c_str(), "r");
    if (!program)
        return -1;
    char line[64];
    bool ready = false;
    while (std::fgets(line, sizeof line, program)) {
        if (std::string(line) == "ready\n")
            ready = true;
    }
    int status = pclose(program);
    return ready && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(RecordingSync, EachBurstSoundsBetweenTheFramesAroundItsFlash)
{
    enterFolder("sync");
    int flashExit = -1;
    const fs::path file = record(kFramesPerSecond, [&] {
        flashExit = runFlashBurst();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    ASSERT_EQ(flashExit, 0);
    ASSERT_FALSE(file.empty());

    const std::vector<Flash> seen = flashes(file, kFramesPerSecond);
    const std::vector<double> heard = burstOnsets(decodedSound(file));
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kEvents));
    ASSERT_EQ(heard.size(), static_cast<std::size_t>(kEvents));
    // The harness's input hears what is played up to 10 ms before the output
    // says it sounds: the measure's tolerance.
    constexpr double kTolerance = 0.010;
    for (int k = 0; k < kEvents; ++k) {
        std::printf("event %d: picture dark at %.3f s, light at %.3f s; sound at %.3f s\n", k,
                    seen[k].lastDark, seen[k].firstLight, heard[k]);
        EXPECT_GT(heard[k], seen[k].lastDark - kTolerance) << "event " << k << ": the sound is early";
        EXPECT_LT(heard[k], seen[k].firstLight + kTolerance) << "event " << k << ": the sound is late";
    }
}
