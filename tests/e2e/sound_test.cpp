// Sound as a user records it: Trelvik started from a folder with the codec
// library, Start and Stop clicked on its panel with the sound box ticked as
// the panel starts, while the harness's sound server plays a steady 440 Hz
// tone into the default input. And without any sound input: the same clicks
// make a recording without sound, and nothing is said.
#include "shared/resource_ids.h"
#include "tests/audio/recorded_sound.h"
#include "tests/e2e/e2e_driver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using namespace e2e;
using namespace std::chrono_literals;
using sound_test::expectSoundAsLongAsPicture;
using sound_test::expectToneThroughout;
using sound_test::streamList;

// The panel's frame rate as it starts.
constexpr int kFramesPerSecond = 15;

// Clicks Start, lets `during` run once the recording runs, clicks Stop and
// waits until the file is complete.
void recordByClicks(Screen& screen, HWND panel, Program& trelvik, const std::function<void()>& during)
{
    screen.clickControl(panel, IDC_START);
    ASSERT_TRUE(pollUntil([&] { return trelvik.recording(); })) << trelvik.output();
    during();
    screen.clickControl(panel, IDC_STOP);
    ASSERT_TRUE(pollUntil([&] { return !trelvik.recording(); }));
}

} // namespace

TEST(PanelSound, SixSecondsOfToneThenARecordingStoppedAtOnce)
{
    Screen screen;
    const fs::path folder = makeFolder("panel-sound");
    Program trelvik(folder);
    const HWND panel = screen.waitForPanel();
    ASSERT_NE(panel, 0u) << trelvik.output();

    recordByClicks(screen, panel, trelvik, [] { std::this_thread::sleep_for(6s); });
    // Stop within half a second of Start.
    recordByClicks(screen, panel, trelvik, [] { std::this_thread::sleep_for(300ms); });
    EXPECT_TRUE(trelvik.running());

    const std::vector<fs::path> files = aviFiles(folder);
    ASSERT_EQ(files.size(), 2u);
    expectSoundAsLongAsPicture(files[0], kFramesPerSecond);
    EXPECT_GT(sound_test::pictureSeconds(files[0], kFramesPerSecond), 5.0);
    expectToneThroughout(files[0], kFramesPerSecond);
    expectSoundAsLongAsPicture(files[1], kFramesPerSecond);
}

TEST(PanelSound, WithoutAnySoundInputTheRecordingHasNoSoundAndNoMessage)
{
    Screen screen;
    const fs::path folder = makeFolder("no-sound-input");
    AlsaConfiguration noInput("tests/platform/wavein/no_capture.conf");
    Program trelvik(folder);
    const HWND panel = screen.waitForPanel();
    ASSERT_NE(panel, 0u) << trelvik.output();

    bool messageShown = false;
    recordByClicks(screen, panel, trelvik, [&] {
        for (int i = 0; i < 15; ++i) {
            std::this_thread::sleep_for(100ms);
            // A framework message box is captioned with the program's name.
            messageShown = messageShown || screen.findWindow("trelvik") != 0;
        }
    });
    EXPECT_FALSE(messageShown || screen.findWindow("trelvik") != 0);
    EXPECT_TRUE(trelvik.running());

    const std::vector<fs::path> files = aviFiles(folder);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(streamList(files[0]), "0,h264,video\n");
    EXPECT_GT(sound_test::pictureSeconds(files[0], kFramesPerSecond), 1.0);
}
