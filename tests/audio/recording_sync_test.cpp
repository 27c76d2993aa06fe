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
#include <cmath>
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

// A flash as the picture shows it: it came after the last frame that shows
// the square (the top-left corner of the picture) dark and by the first
// frame that shows it light. Times in seconds.
struct Flash {
    double lastDark;
    double firstLight;
};

std::vector<Flash> flashes(const fs::path& file, int width, int height)
{
    avi_test::DecodedVideo video = avi_test::decodeVideo(file, width, height);
    EXPECT_EQ(video.errors, "");
    EXPECT_EQ(video.pts.size(), video.frames.size());
    std::vector<Flash> found;
    double lastDark = -1;
    for (std::size_t i = 0; i < video.frames.size() && i < video.pts.size(); ++i) {
        const double time = static_cast<double>(video.pts[i]) / kFramesPerSecond;
        // A pixel well inside the square.
        const std::uint8_t green = video.frames[i][(60 * static_cast<std::size_t>(width) + 60) * 3 + 1];
        if (green < 64) {
            lastDark = time;
        } else if (green > 192 && lastDark >= 0) {
            found.push_back({lastDark, time});
            lastDark = -1;
        }
    }
    return found;
}

// Seconds at which the decoded sound rises from silence to the burst: the
// first millisecond whose level passes a quarter of the burst's, after at
// least 100 ms below it.
std::vector<double> burstOnsets(const std::vector<std::int16_t>& stereo)
{
    constexpr std::size_t kWindow = kRate / 1000;
    constexpr double kThreshold = 16000 / std::sqrt(2.0) / 4;
    std::vector<double> onsets;
    std::size_t quiet = 100;
    for (std::size_t at = 0; (at + kWindow) * 2 <= stereo.size(); at += kWindow) {
        double sum = 0;
        for (std::size_t i = at; i < at + kWindow; ++i)
            sum += static_cast<double>(stereo[2 * i]) * stereo[2 * i];
        const bool loud = std::sqrt(sum / kWindow) > kThreshold;
        if (loud && quiet >= 100)
            onsets.push_back(static_cast<double>(at) / kRate);
        quiet = loud ? 0 : quiet + 1;
    }
    return onsets;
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

    auto video = avi_test::streamValues(file, "v:0");
    const std::vector<Flash> seen = flashes(file, std::stoi(video["width"]), std::stoi(video["height"]));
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
