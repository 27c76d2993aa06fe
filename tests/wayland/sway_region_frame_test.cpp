// The capture region frame on sway, a compositor built on wlroots that draws
// an XWayland window's whole rectangle and gives it the pointer all over it,
// whatever the window's X shape says. What the compositor shows is read with
// grim, and the pointer is sway's own (swaymsg seat commands), so clicks go
// where the compositor sends them: the hole must show and pass on what lies
// beneath, a native Wayland window or an X window; the band still takes the
// drags of its edges; the frame is still found by class and title, with the
// rectangle of its hole.

#include <QApplication>

#include <gtest/gtest.h>

#include "platform/desktop/win_app.h"
#include "platform/framework/window_calls.h"
#include "platform/framework/window_messages.h"
#include "platform/x11/window_lookup.h"
#include "region/region_frame.h"

#include "../platform/framework_test_support.h"
#include "../platform/screen_probe.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace platform;
using support::waitUntil;

namespace {

constexpr std::uint32_t green = 0x00FF00;

// The whole output as the compositor shows it.
class Screenshot {
public:
    Screenshot()
    {
        // sway 1.7 copies the output only when it draws it anew, which a
        // still screen never asks for: the pointer, moved out and back
        // while grim waits, makes it draw. A compositor that never answers
        // fails the picture rather than the whole test run.
        FILE* pipe = popen("timeout 10 grim -t ppm -", "r");
        if (!pipe)
            return;
        std::system("sleep 0.1; swaymsg -q -- seat seat0 cursor move 1 1; swaymsg -q -- seat seat0 cursor move -1 -1");
        if (std::fscanf(pipe, "P6 %d %d 255", &width_, &height_) == 2 && std::fgetc(pipe) != EOF) {
            pixels_.resize(static_cast<std::size_t>(width_) * height_ * 3);
            pixels_.resize(std::fread(pixels_.data(), 1, pixels_.size(), pipe));
        }
        pclose(pipe);
    }

    // 0xRRGGBB; 0xFF000000 outside the picture or when grim failed.
    std::uint32_t at(int x, int y) const
    {
        const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 3;
        if (x < 0 || y < 0 || x >= width_ || i + 2 >= pixels_.size())
            return 0xFF000000;
        return (std::uint32_t{pixels_[i]} << 16) | (std::uint32_t{pixels_[i + 1]} << 8) | pixels_[i + 2];
    }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<unsigned char> pixels_;
};

std::uint32_t shownAt(int x, int y)
{
    return Screenshot().at(x, y);
}

void sway(const std::string& command)
{
    ASSERT_EQ(std::system(("swaymsg -q -- seat seat0 cursor " + command).c_str()), 0) << command;
}

// To the middle of pixel (x, y). sway takes the position as a
// single-precision fraction of the screen, which lands a hair below some
// whole pixels (300 of 720 comes out as 299.999993): Debian 13's sway passes
// that on to its clients and XWayland as the pixel before (Debian 12's
// rounded it to the pixel).
void movePointer(int x, int y)
{
    sway("set " + std::to_string(x) + ".5 " + std::to_string(y) + ".5");
}

void clickAt(int x, int y)
{
    movePointer(x, y);
    sway("press button1");
    sway("release button1");
}

// wayland_click_target.py: a full-screen native Wayland window of one
// colour that reports the presses it gets.
class WaylandWindow {
public:
    explicit WaylandWindow(const char* colour)
    {
        int out[2];
        if (pipe(out) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            execl("/usr/bin/python3", "python3", TRELVIK_SOURCE_DIR "/tests/wayland/wayland_click_target.py", colour,
                  nullptr);
            _exit(127);
        }
        close(out[1]);
        from_ = out[0];
        fcntl(from_, F_SETFL, O_NONBLOCK);
    }

    ~WaylandWindow()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (from_ >= 0)
            close(from_);
    }

    WaylandWindow(const WaylandWindow&) = delete;
    WaylandWindow& operator=(const WaylandWindow&) = delete;

    // The lines it has printed so far.
    const std::vector<std::string>& lines()
    {
        char buffer[256];
        ssize_t got;
        while (from_ >= 0 && (got = read(from_, buffer, sizeof buffer)) > 0) {
            for (ssize_t i = 0; i < got; ++i) {
                if (buffer[i] == '\n')
                    lines_.push_back(std::exchange(partial_, std::string()));
                else
                    partial_ += buffer[i];
            }
        }
        return lines_;
    }

private:
    pid_t pid_ = -1;
    int from_ = -1;
    std::string partial_;
    std::vector<std::string> lines_;
};

RECT frameRect(HWND frame)
{
    RECT rect{};
    GetWindowRect(frame, &rect);
    return rect;
}

class SwayFrame : public testing::Test {
protected:
    void openFrame()
    {
        hoverEdge = EdgeNone;
        dragEdge = EdgeNone;
        // The pointer, which sway draws into the pictures, out of the way.
        movePointer(1100, 650);
        ASSERT_TRUE(createRegionFrame());
        frame = x11::FindWindowA(regionFrameName, regionFrameName);
        ASSERT_NE(frame, 0u);
        ASSERT_TRUE(waitUntil([] { return shownAt(100, 300) == green; })) << "no green band on the screen";
    }

    void TearDown() override
    {
        sway("release button1");
        if (frame) {
            PostMessageA(frame, WM_CLOSE, 0, 0);
            waitUntil([] { return x11::FindWindowA(regionFrameName, regionFrameName) == 0; });
        }
    }

    // The band is green and everything else, the hole included, shows
    // beneath.
    void expectHollow(std::uint32_t beneath)
    {
        const Screenshot shot;
        const struct {
            int x, y;
            std::uint32_t colour;
        } pixels[] = {
            {100, 300, green},   {104, 300, green},   {105, 300, beneath}, {400, 300, beneath},
            {694, 494, beneath}, {695, 300, green},   {699, 499, green},   {400, 104, green},
            {400, 105, beneath}, {400, 495, green},   {99, 300, beneath},  {700, 300, beneath},
        };
        for (const auto& p : pixels)
            EXPECT_EQ(shot.at(p.x, p.y), p.colour) << p.x << ", " << p.y;
    }

    HWND frame = 0;
};

TEST_F(SwayFrame, ShowsAWaylandWindowThroughTheHoleAndPassesItTheClicks)
{
    constexpr std::uint32_t beneath = 0xC03020;
    WaylandWindow window("C03020");
    ASSERT_TRUE(waitUntil([&] { return !window.lines().empty(); })) << "the Wayland window did not start";
    ASSERT_EQ(window.lines().front(), "ready");
    ASSERT_NO_FATAL_FAILURE(openFrame());
    expectHollow(beneath);
    // What a recording reads: the frame found by class and title, and its
    // rectangle, whose inside by 5 pixels is the hole.
    EXPECT_EQ(frameRect(frame), (RECT{100, 100, 700, 500}));
    EXPECT_EQ(probe::serverRect(frame), (RECT{100, 100, 700, 500}));

    clickAt(400, 300);
    ASSERT_TRUE(waitUntil([&] { return window.lines().size() == 2; }));
    EXPECT_EQ(window.lines().back(), "press 400 300");

    // The left edge, pressed on the band and dragged out over the Wayland
    // window, follows every step and takes its green with it: the drag goes
    // on while the pointer leaves the band (XWayland would end it, were the
    // pointer to pass to another X window). The pointer moves as a hand
    // moves it, a little at a time, and keeps moving by a pixel at the end
    // until the edge is there.
    movePointer(102, 300);
    ASSERT_TRUE(waitUntil([] { return hoverEdge == EdgeLeft; }));
    sway("press button1");
    ASSERT_TRUE(waitUntil([] { return dragEdge == EdgeLeft; }));
    for (int x = 100; x >= 60; x -= 4) {
        movePointer(x, 300);
        ASSERT_TRUE(waitUntil([&] { return frameRect(frame).left == x; }))
            << x << ": " << testing::PrintToString(frameRect(frame));
    }
    int nudge = 0;
    ASSERT_TRUE(waitUntil([&] {
        movePointer(60, 300 + (nudge++ & 1));
        return frameRect(frame).left == 60;
    })) << testing::PrintToString(frameRect(frame));
    sway("release button1");
    ASSERT_TRUE(waitUntil([] { return dragEdge == EdgeNone; }));
    EXPECT_EQ(frameRect(frame), (RECT{60, 100, 700, 500}));
    // Away from the pointer, which sway draws into the picture.
    EXPECT_TRUE(waitUntil([] { return shownAt(62, 200) == green && shownAt(102, 200) == 0xC03020; }));
    EXPECT_EQ(window.lines().size(), 2u) << "the drag reached the window beneath";
}

TEST_F(SwayFrame, ShowsAnXWindowThroughTheHoleAndPassesItTheClicks)
{
    constexpr std::uint32_t beneath = 0x3050A0;
    probe::ClickTarget window(0, 0, 1280, 720, beneath);
    ASSERT_TRUE(waitUntil([] { return shownAt(400, 300) == beneath; })) << "the X window did not show";
    ASSERT_NO_FATAL_FAILURE(openFrame());
    expectHollow(beneath);

    clickAt(400, 300);
    EXPECT_TRUE(waitUntil([&] { return window.presses() == 1; }));
    // Clicks on the band are the frame's; one more in the hole comes after
    // them.
    clickAt(102, 300);
    clickAt(400, 102);
    clickAt(400, 300);
    EXPECT_TRUE(waitUntil([&] { return window.presses() >= 2; }));
    EXPECT_EQ(window.presses(), 2) << "a click on the band went beneath";
}

} // namespace

int main(int argc, char** argv)
{
    Application application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
