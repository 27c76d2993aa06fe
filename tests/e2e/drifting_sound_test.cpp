// A minute of recording through the panel with a sound input whose clock
// runs 0.5 % fast or slow against the system's (drifting_input feeding the
// harness's pipe source). Tone bursts every 2 s come with a flash of a
// square on the screen: in the file, every burst, first to last, sounds
// within one frame interval of its flash. And a steady 440 Hz tone through
// such an input comes out at 440 Hz, without a click or a gap.
//
// Each case is one ctest test (see CMakeLists.txt): a recording of about a
// minute.
#include "shared/resource_ids.h"
#include "tests/audio/recorded_sound.h"
#include "tests/e2e/e2e_driver.h"
#include "tests/platform/avifile/avi_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace e2e;
using namespace std::chrono_literals;

// The panel's frame rate as it starts.
constexpr int kFramesPerSecond = 15;
constexpr int kBursts = 30;
constexpr int kSpacingMs = 2000;
constexpr int kToneSeconds = 62;

std::string pipeSource()
{
    const char* fifo = std::getenv("HARNESS_PIPE_SOURCE");
    return fifo ? fifo : "";
}

// Waits until drifting_input writes into the pipe; false if it ended first.
bool inputWrites(Program& input)
{
    return pollUntil([&] { return input.output().find("ready\n") != std::string::npos || !input.running(); }) &&
           input.output().find("ready\n") != std::string::npos;
}

// Trelvik on the harness's display as it starts; records while
// drifting_input runs to its end, and returns the file.
fs::path recordWhile(const fs::path& folder, const std::vector<std::string>& inputArguments)
{
    Screen screen;
    Program trelvik(folder);
    const HWND panel = screen.waitForPanel();
    EXPECT_NE(panel, 0u) << trelvik.output();
    if (panel == 0)
        return {};
    screen.clickControl(panel, IDC_START);
    EXPECT_TRUE(pollUntil([&] { return trelvik.recording(); })) << trelvik.output();
    // Its square covers the panel's corner while it runs.
    Program input(folder, "drifting_input", inputArguments);
    EXPECT_TRUE(inputWrites(input)) << input.output();
    // The input ends on its own, within pollUntil's minute and a bit.
    while (input.running())
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(input.waitForExit(), 0) << input.output();
    screen.clickControl(panel, IDC_STOP);
    EXPECT_TRUE(pollUntil([&] { return !trelvik.recording(); }));
    const std::vector<fs::path> files = aviFiles(folder);
    EXPECT_EQ(files.size(), 1u);
    return files.empty() ? fs::path() : files[0];
}

void expectBurstsWithTheirFlashes(const std::string& factor)
{
    const fs::path folder = makeFolder("drift-" + factor);
    const fs::path file = recordWhile(folder, {pipeSource(), factor, "bursts", std::to_string(kBursts),
                                               std::to_string(kSpacingMs), std::to_string(kSpacingMs)});
    ASSERT_FALSE(file.empty());
    auto video = avi_test::streamValues(file, "v:0");
    ASSERT_EQ(video["r_frame_rate"], "15/1");
    const std::vector<sound_test::Flash> seen =
        sound_test::flashes(file, kFramesPerSecond);
    const std::vector<double> heard = sound_test::burstOnsets(sound_test::decodedSound(file));
    ASSERT_EQ(heard.size(), static_cast<std::size_t>(kBursts));
    // The flash came between the last dark frame and the first light one;
    // each burst must start within one frame interval of that moment. A
    // machine busy with other tests sometimes paints a square late or shows
    // no frame while it is lit: such a burst is paired with no flash, which
    // is allowed twice, but never for the last one, where a drift is
    // largest. (When drifting_input ends, the panel's light face shows where
    // its square was: one more "flash" after the last.)
    constexpr double kInterval = 1.0 / kFramesPerSecond;
    int unpaired = 0;
    for (int k = 0; k < kBursts; ++k) {
        const auto flash = std::min_element(seen.begin(), seen.end(), [&](const auto& a, const auto& b) {
            return std::abs(a.lastDark - heard[k]) < std::abs(b.lastDark - heard[k]);
        });
        if (flash == seen.end() || std::abs(flash->lastDark - heard[k]) > 1.0) {
            std::printf("burst %2d: sound at %7.3f s, no flash in the picture\n", k, heard[k]);
            ++unpaired;
            EXPECT_NE(k, kBursts - 1) << "the last burst has no flash";
            continue;
        }
        std::printf("burst %2d: picture dark at %7.3f s, light at %7.3f s; sound at %7.3f s\n", k,
                    flash->lastDark, flash->firstLight, heard[k]);
        EXPECT_GT(heard[k], flash->lastDark - kInterval) << "burst " << k << ": the sound is early";
        EXPECT_LT(heard[k], flash->firstLight + kInterval) << "burst " << k << ": the sound is late";
    }
    EXPECT_LE(unpaired, 2);
}

} // namespace

TEST(DriftingInput, BurstsStayWithTheirFlashesWhenTheInputIsFast)
{
    expectBurstsWithTheirFlashes("1.005");
}

TEST(DriftingInput, BurstsStayWithTheirFlashesWhenTheInputIsSlow)
{
    expectBurstsWithTheirFlashes("0.995");
}

TEST(DriftingInput, ASteadyToneComesOutAtItsPitchWithoutClicks)
{
    const fs::path folder = makeFolder("drift-tone");
    const fs::path file =
        recordWhile(folder, {pipeSource(), "1.005", "tone", "440", std::to_string(kToneSeconds)});
    ASSERT_FALSE(file.empty());
    const std::vector<std::int16_t> sound = sound_test::decodedSound(file);
    const double seconds = sound_test::soundSeconds(sound);
    ASSERT_GT(seconds, 58.0);
    // Clear of the edges: the input starts before the recording and ends
    // shortly before its end.
    const double from = 1.0, to = seconds - 1.5;
    EXPECT_NEAR(sound_test::stretch(sound, from, to).frequency, 440.0, 1.0);

    // Every 100 ms at the tone's level (no gap), and no step from one
    // sample to the next beyond the steepest the tone itself makes (no
    // click), with a margin for the MP3 coding.
    const double level = sound_test::stretch(sound, from, to).level;
    const double steepest = level * std::sqrt(2.0) * 2 * M_PI * 440 / sound_test::kRate;
    double worstStep = 0;
    double quietest = level;
    for (double at = from; at + 0.1 < to; at += 0.1) {
        quietest = std::min(quietest, sound_test::stretch(sound, at, at + 0.1).level);
        const auto first = static_cast<std::size_t>(at * sound_test::kRate);
        for (std::size_t i = first + 1; i < first + sound_test::kRate / 10; ++i)
            worstStep = std::max(worstStep, std::abs(static_cast<double>(sound[2 * i]) - sound[2 * i - 2]));
    }
    std::printf("level %.0f, quietest 100 ms %.0f; steepest step %.0f against the tone's %.0f\n", level,
                quietest, worstStep, steepest);
    EXPECT_GT(quietest, 0.9 * level);
    EXPECT_LT(worstStep, 1.15 * steepest);
}
