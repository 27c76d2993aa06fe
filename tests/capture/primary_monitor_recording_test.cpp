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

#include <regex>
#include <sstream>
#include <string>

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

    // Makes the monitor whose top left corner lies at (x, y) the primary one.
    // It is found by where it lies: XWayland names its outputs after the
    // compositor (XWAYLAND0 under mutter 43, Meta-0 under mutter 48).
    static void makePrimaryAt(int x, int y)
    {
        const std::string outputs = runCommand("xrandr --query");
        const std::regex connected(R"(^(\S+) connected (primary )?\d+x\d+\+(\d+)\+(\d+))");
        std::istringstream lines(outputs);
        std::string line, name;
        std::smatch match;
        while (std::getline(lines, line))
            if (std::regex_search(line, match, connected) && std::stoi(match[3]) == x && std::stoi(match[4]) == y)
                name = match[1];
        ASSERT_FALSE(name.empty()) << "no output at " << x << "," << y << " in:\n" << outputs;
        ASSERT_EQ(std::system(("xrandr --output '" + name + "' --primary").c_str()), 0);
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
    ASSERT_NO_FATAL_FAILURE(makePrimaryAt(0, 0));
    expectMode(1920, 1080, 0, 0);
    EXPECT_EQ(recordBriefly(), "1920x1080\n");
    EXPECT_EQ(recordingState.captureLeft, 0);
    EXPECT_EQ(recordingState.captureTop, 0);

    ASSERT_NO_FATAL_FAILURE(makePrimaryAt(1920, 0));
    expectMode(1280, 720, 1920, 0);
    EXPECT_EQ(recordBriefly(), "1280x720\n");
    EXPECT_EQ(recordingState.captureLeft, 1920);
    EXPECT_EQ(recordingState.captureTop, 0);
    EXPECT_EQ(recordingState.captureWidth, 1280);
}

} // namespace
