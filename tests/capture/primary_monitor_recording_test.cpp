// A full-screen recording on a desktop with two monitors side by side
// (1920x1080 at 0,0 and 1280x720 at 1920,0): it covers the primary monitor
// only, whichever of the two is primary. XWayland's RandR is the one here
// that offers two monitors; the recording takes the X11 path, as it does on
// an X server with two monitors.
// GoogleTest comes before Xlib, whose None and Bool macros it would trip over.
#include <gtest/gtest.h>

#include "platform/x11/display_mode.h"
#include "tests/capture/recording_session.h"
#include "tests/capture/run_command.h"

#include <chrono>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

class PrimaryMonitorRecordingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = enterRecordingFolder();
        recordingState.framesPerSecond = 8;
        recordingState.recordAudio = 0;
        recordingState.drawCursor = 0;
        unsetenv("WAYLAND_DISPLAY");
    }

    // Makes the monitor with the index (in mutter's order, left to right) the
    // primary one as the desktop's display settings do, through mutter, and
    // waits until XWayland has it at (x, y). XWayland 24 takes the primary
    // output from the compositor only: `xrandr --primary` is not heard.
    static void makePrimary(int index, LONG x, LONG y)
    {
        const std::string command = std::string("/usr/bin/python3 '") + TRELVIK_SOURCE_DIR +
                                    "/scripts/monitor-scales.py' 1 " + std::to_string(index);
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        x11::DEVMODEA mode{};
        mode.dmSize = sizeof mode;
        // Polling rounds of 50 ms: a guard against hanging, not a time limit.
        for (int round = 0; round < 200; ++round) {
            if (x11::EnumDisplaySettingsA(nullptr, x11::ENUM_CURRENT_SETTINGS, &mode) && mode.dmPosition.x == x &&
                mode.dmPosition.y == y)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        FAIL() << "the primary monitor lies at " << mode.dmPosition.x << "," << mode.dmPosition.y;
    }

    static void expectMode(DWORD width, DWORD height, LONG x, LONG y)
    {
        x11::DEVMODEA mode{};
        mode.dmSize = sizeof mode;
        ASSERT_TRUE(x11::EnumDisplaySettingsA(nullptr, x11::ENUM_CURRENT_SETTINGS, &mode));
        EXPECT_EQ(mode.dmPelsWidth, width);
        EXPECT_EQ(mode.dmPelsHeight, height);
        EXPECT_EQ(mode.dmPosition.x, x);
        EXPECT_EQ(mode.dmPosition.y, y);
    }

    // One short full-screen recording; returns "WxH" of its video stream.
    std::string recordBriefly()
    {
        for (const auto& entry : fs::directory_iterator(folder))
            fs::remove(entry.path());
        const std::vector<fs::path> files = recordFor(std::chrono::milliseconds(500), folder);
        if (files.size() != 1)
            return "files: " + std::to_string(files.size());
        return runCommand("ffprobe -v error -select_streams v:0 -show_entries stream=width,height "
                          "-of csv=p=0:s=x '" + files[0].string() + "'");
    }

    fs::path folder;
};

TEST_F(PrimaryMonitorRecordingTest, FullScreenIsThePrimaryMonitorEitherWay)
{
    ASSERT_NO_FATAL_FAILURE(makePrimary(0, 0, 0));
    expectMode(1920, 1080, 0, 0);
    EXPECT_EQ(recordBriefly(), "1920x1080\n");
    EXPECT_EQ(recordingState.captureLeft, 0);
    EXPECT_EQ(recordingState.captureTop, 0);

    ASSERT_NO_FATAL_FAILURE(makePrimary(1, 1920, 0));
    expectMode(1280, 720, 1920, 0);
    EXPECT_EQ(recordBriefly(), "1280x720\n");
    EXPECT_EQ(recordingState.captureLeft, 1920);
    EXPECT_EQ(recordingState.captureTop, 0);
    EXPECT_EQ(recordingState.captureWidth, 1280);
}

} // namespace
