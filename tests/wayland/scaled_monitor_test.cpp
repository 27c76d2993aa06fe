// Recordings of a scaled monitor on a headless Wayland desktop, with an
// unscaled monitor to its right: the shared monitor's pictures have more
// pixels than XWayland has coordinates for it (SCALED_MONITOR names their
// size; XWayland sees 1280 x 720 either way). Beneath everything lie X
// windows of known colours: white over the whole X screen, black exactly
// under the hole of the capture region frame at its start place.
// Qt and GoogleTest come before Xlib, whose None and Bool macros they would
// trip over.
#include <QMessageBox>

#include <gtest/gtest.h>

#include "platform/framework/plain_window.h"
#include "platform/framework/ui_thread.h"
#include "platform/desktop/win_app.h"
#include "platform/framework/window_calls.h"
#include "platform/framework/window_messages.h"
#include "platform/x11/window_lookup.h"
#include "region/region_frame.h"
#include "tests/capture/recording_session.h"
#include "tests/capture/run_command.h"
#include "tests/platform/framework_test_support.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// What each monitor of the test gives a frame at its start place, and the
// same frame moved to 1000, 100, whose hole (1005 to 1595) crosses the
// shared monitor's right edge at 1280: the size of the recording (the same
// for both), and how many of its columns lie on the shared monitor when
// the frame crosses the edge.
struct Expected {
    const char* monitor;
    int holeWidth;
    int holeHeight;
    int columnsOnMonitor;
};

// At 1.5: the hole's X columns 105 to 694 are pixels 158 to 1041 (157 is
// centred on the hole's edge); 1005 to 1594 are 1508 to 2391, 412 of them
// before pixel 1920.
constexpr Expected kExpected[] = {
    {"1920x1080", 884, 584, 412},
    {"2560x1440", 1180, 780, 550},
};

const Expected* expected()
{
    const char* monitor = std::getenv("SCALED_MONITOR");
    for (const Expected& e : kExpected)
        if (monitor && std::string(monitor) == e.monitor)
            return &e;
    return nullptr;
}

constexpr RECT kHole{105, 105, 695, 495};
constexpr int kStraddlingFrameLeft = 1000;

Window colouredWindow(Display* display, const RECT& r, unsigned long colour)
{
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = colour;
    const Window w = XCreateWindow(
        display, DefaultRootWindow(display), r.left, r.top, static_cast<unsigned>(r.right - r.left),
        static_cast<unsigned>(r.bottom - r.top), 0, CopyFromParent, InputOutput, CopyFromParent,
        CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, w);
    return w;
}

std::string videoSize(const fs::path& file)
{
    return runCommand("ffprobe -v error -select_streams v:0 -show_entries stream=width,height "
                      "-of csv=p=0:s=x '" + file.string() + "'");
}

// The last frame's grey levels, a row at a time.
struct LastFrame {
    std::string pixels;
    int width = 0;
    int height = 0;

    LastFrame(const fs::path& file, int w, int h) : width(w), height(h)
    {
        pixels = runCommand("ffmpeg -v error -i '" + file.string() + "' -f rawvideo -pix_fmt gray -");
        const std::size_t size = static_cast<std::size_t>(w) * h;
        pixels = pixels.size() >= size ? pixels.substr(pixels.size() - size) : std::string();
    }

    int at(int x, int y) const
    {
        return static_cast<unsigned char>(pixels[static_cast<std::size_t>(y) * width + x]);
    }

    // The brightest and the darkest of columns [left, right) of rows
    // [top, bottom).
    std::pair<int, int> range(int left, int right, int top, int bottom) const
    {
        int brightest = 0;
        int darkest = 255;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                brightest = std::max(brightest, at(x, y));
                darkest = std::min(darkest, at(x, y));
            }
        return {brightest, darkest};
    }
};

class ScaledMonitorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        const int screen = DefaultScreen(display);
        colouredWindow(display,
                       RECT{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)},
                       0xFFFFFF);
        colouredWindow(display, kHole, 0x000000);
        XSync(display, False);
        // A recording that cannot start says why in a message box and ends
        // the process: the box is answered, its text reported.
        support::answerNextMessageBox([](QMessageBox* box) { ADD_FAILURE() << box->text().toStdString(); });
    }

    static void TearDownTestSuite()
    {
        if (display)
            XCloseDisplay(display);
    }

    void SetUp() override
    {
        want = expected();
        ASSERT_NE(want, nullptr) << "SCALED_MONITOR names no monitor of this test";
        folder = enterRecordingFolder();
        recordingState.framesPerSecond = 8;
        recordingState.recordAudio = 0;
        recordingState.drawCursor = 0;
    }

    void TearDown() override
    {
        if (HWND frame = x11::FindWindowA(regionFrameName, regionFrameName)) {
            platform::PostMessageA(frame, WM_CLOSE, 0, 0);
            platform::pumpEventsUntil([] { return x11::FindWindowA(regionFrameName, regionFrameName) == 0; }, 10);
        }
    }

    // The region frame at its start place, moved to left, top when asked.
    static void openFrame(int left = frameStartLeft, int top = frameStartTop)
    {
        ASSERT_TRUE(createRegionFrame());
        HWND frame = 0;
        platform::pumpEventsUntil(
            [&] { return (frame = x11::FindWindowA(regionFrameName, regionFrameName)) != 0; }, 10);
        ASSERT_TRUE(platform::SetWindowPos(frame, 0, left, top, frameStartWidth, frameStartHeight,
                                           platform::SWP_NOZORDER));
    }

    std::string holeSize() const
    {
        return std::to_string(want->holeWidth) + "x" + std::to_string(want->holeHeight) + "\n";
    }

    // One recording, with the user-interface thread handling the frame's
    // calls meanwhile; the one file it made. The length counts from the
    // file's creation, after the portal's answer.
    fs::path record(std::chrono::milliseconds length)
    {
        recordingState.stopRequested.store(StopState::recording);
        EXPECT_TRUE(beginRecordingThread());
        platform::pumpEventsUntil(
            [&] { return !fs::is_empty(folder) || !recordingThreadActive(); }, 10);
        const auto end = std::chrono::steady_clock::now() + length;
        platform::pumpEventsUntil([&] { return std::chrono::steady_clock::now() >= end; }, 10);
        recordingState.stopRequested.store(StopState::stopped, std::memory_order_release);
        platform::pumpEventsUntil([] { return !recordingThreadActive(); }, 10);
        const std::vector<fs::path> files{fs::directory_iterator(folder), fs::directory_iterator{}};
        EXPECT_EQ(files.size(), 1u);
        return files.empty() ? fs::path() : files.front();
    }

    static Display* display;
    const Expected* want = nullptr;
    fs::path folder;
};

Display* ScaledMonitorTest::display = nullptr;

TEST_F(ScaledMonitorTest, FullScreenHasTheMonitorsPixels)
{
    const fs::path file = record(1s);
    EXPECT_EQ(videoSize(file), std::string(want->monitor) + "\n");
}

TEST_F(ScaledMonitorTest, TheFrameRecordsItsHoleScaled)
{
    openFrame();
    const fs::path file = record(2s);
    ASSERT_EQ(videoSize(file), holeSize());
    const LastFrame frame(file, want->holeWidth, want->holeHeight);
    ASSERT_FALSE(frame.pixels.empty());
    // Black to the edges: no white from beside the hole, no green band.
    EXPECT_LT(frame.range(0, want->holeWidth, 0, want->holeHeight).first, 60);
}

TEST_F(ScaledMonitorTest, AFrameOverTheEdgeRecordsTheRestBlack)
{
    openFrame(kStraddlingFrameLeft);
    const fs::path file = record(2s);
    ASSERT_EQ(videoSize(file), holeSize());
    const LastFrame frame(file, want->holeWidth, want->holeHeight);
    ASSERT_FALSE(frame.pixels.empty());
    // The shared monitor's white up to its edge, black beyond it although
    // the other monitor is white there too; the codec blurs the border. The
    // white is judged away from the band, whose shadow the compositor casts
    // into the hole.
    constexpr int kBlur = 4;
    const int onMonitor = want->columnsOnMonitor;
    const int height = want->holeHeight;
    EXPECT_GT(frame.range(onMonitor / 2, onMonitor - kBlur, height / 4, height * 3 / 4).second, 200);
    EXPECT_LT(frame.range(onMonitor + kBlur, want->holeWidth, 0, height).first, 60);
}

} // namespace

int main(int argc, char** argv)
{
    platform::Application application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
