// The capture region frame of the real program, driven with the mouse and
// keyboard as a user drives it: unticking and ticking the full-screen box,
// clicking through the hole, dragging an edge, and a recording of exactly
// the inside of the frame, during which the frame stands still.

#include "shared/resource_ids.h"
#include "tests/e2e/content_pattern.h"
#include "tests/e2e/e2e_driver.h"
#include "tests/platform/avifile/avi_probe.h"
#include "tests/platform/screen_probe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using namespace e2e;
using namespace std::chrono_literals;

const std::string frameName = "selectrecwd";

// Rests the pointer on a vertical edge of the frame at (x, y), nudging it a
// pixel up and down, until it shows the west-east sizing cursor, as a user
// waits for it before pressing.
bool restOnSideEdge(Screen& screen, int x, int y)
{
    int nudge = 0;
    return pollUntil([&] {
        screen.movePointer(x, y + (nudge++ & 1));
        return probe::cursorName() == "size_hor";
    });
}

// Drags the right edge from its outermost column to x, and lets go there.
// As a user does, it waits for the frame to take the press (the edge moves
// 4 pixels out at once) before moving on, and rests a moment after letting
// go: the frame reads the pointer at its ticks and may see it move on before
// it has handled a press or release that came earlier.
void dragRightEdge(Screen& screen, HWND frame, int x)
{
    const RECT before = probe::serverRect(frame);
    ASSERT_TRUE(restOnSideEdge(screen, before.right - 1, 300));
    probe::pressLeft();
    ASSERT_TRUE(pollUntil([&] { return probe::serverRect(frame).right == before.right + 4; }))
        << testing::PrintToString(probe::serverRect(frame));
    screen.movePointer((before.right + x) / 2, 300);
    screen.movePointer(x, 300);
    EXPECT_TRUE(pollUntil([&] { return probe::serverRect(frame).right == x + 5; }))
        << testing::PrintToString(probe::serverRect(frame));
    probe::releaseLeft();
    std::this_thread::sleep_for(500ms);
}

// 8-bit R, G, B at (x, y) of a decoded picture.
Rgb pixelOf(const std::vector<std::uint8_t>& rgb, int width, int x, int y)
{
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return Rgb{rgb[i], rgb[i + 1], rgb[i + 2]};
}

bool near(Rgb seen, std::uint32_t want)
{
    const auto close = [](int a, int b) { return a > b - 24 && a < b + 24; };
    return close(seen.r, static_cast<int>(want >> 16)) && close(seen.g, static_cast<int>((want >> 8) & 0xFF)) &&
           close(seen.b, static_cast<int>(want & 0xFF));
}

std::string show(Rgb c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

TEST(RegionFrameByHand, MarksWhatIsRecordedAndStandsStillWhileRecording)
{
    Screen screen;
    MovingContent bars(screen, true);
    ASSERT_TRUE(bars.showing());
    // A white block of the test's own over the bars, where the frame's hole
    // will be: it counts the clicks that reach it, and the recording must
    // show it at its place. Its corners lie on even columns and rows of the
    // recording, so that colour subsampling does not blur its edges.
    constexpr int blockLeft = 305, blockTop = 255, blockWidth = 160, blockHeight = 80;
    probe::ClickTarget block(blockLeft, blockTop, blockWidth, blockHeight, 0xFFFFFF);

    const fs::path folder = makeFolder("region");
    Program trelvik(folder);
    const HWND panel = screen.waitForPanel();
    ASSERT_NE(panel, 0u) << trelvik.output();
    EXPECT_EQ(screen.findWindow(frameName, frameName.c_str()), 0u) << "full screen at start-up";
    screen.clickControl(panel, IDC_RECORD_SOUND); // no sound server here

    // Unticked: the frame at its start place.
    screen.clickControl(panel, IDC_FULL_SCREEN);
    const HWND first = screen.waitForWindow(frameName, frameName.c_str());
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(pollUntil([&] { return probe::serverRect(first) == RECT{100, 100, 700, 500}; }));
    dragRightEdge(screen, first, 800);
    EXPECT_EQ(probe::serverRect(first), (RECT{100, 100, 805, 500})) << "705 wide";

    // Ticked: gone. Unticked again: a new frame at the start place and size.
    screen.clickControl(panel, IDC_FULL_SCREEN);
    EXPECT_TRUE(pollUntil([&] { return !screen.exists(first); }));
    EXPECT_EQ(screen.findWindow(frameName, frameName.c_str()), 0u);
    screen.clickControl(panel, IDC_FULL_SCREEN);
    const HWND frame = screen.waitForWindow(frameName, frameName.c_str());
    ASSERT_NE(frame, 0u);
    EXPECT_TRUE(pollUntil([&] { return probe::serverRect(frame) == RECT{100, 100, 700, 500}; }))
        << testing::PrintToString(probe::serverRect(frame));

    // A click inside the hole reaches the window beneath.
    screen.click(blockLeft + 80, blockTop + 40);
    EXPECT_TRUE(pollUntil([&] { return block.presses() == 1; }));

    dragRightEdge(screen, frame, 800);
    ASSERT_EQ(probe::serverRect(frame), (RECT{100, 100, 805, 500}));

    // Start by keyboard, the pointer resting on the right edge: the focus is
    // on the full-screen box, two Tabs on is Start.
    screen.key("Tab");
    screen.key("Tab");
    screen.key("space");
    ASSERT_TRUE(pollUntil([&] { return trelvik.recording(); })) << trelvik.output();
    // A drag during the recording: the frame stays as it is.
    std::this_thread::sleep_for(300ms);
    probe::pressLeft();
    screen.movePointer(900, 300);
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(probe::serverRect(frame), (RECT{100, 100, 805, 500})) << "frozen while recording";
    // Stop (Tab from Start): the edge follows the held drag again.
    screen.key("Tab");
    screen.key("space");
    EXPECT_TRUE(pollUntil([&] { return probe::serverRect(frame) == RECT{100, 100, 905, 500}; }))
        << "follows after Stop";
    probe::releaseLeft();
    ASSERT_TRUE(pollUntil([&] { return !trelvik.recording(); }));

    const std::vector<fs::path> files = aviFiles(folder);
    ASSERT_EQ(files.size(), 1u);
    auto video = avi_test::streamValues(files[0], "v:0");
    // The hole of a 705 x 400 frame is 695 x 390; the odd width loses a
    // column.
    EXPECT_EQ(video["width"], "694");
    EXPECT_EQ(video["height"], "390");
    const avi_test::DecodedVideo decoded = avi_test::decodeVideo(files[0], 694, 390);
    EXPECT_EQ(decoded.errors, "");
    ASSERT_GE(decoded.frames.size(), 10u);
    const std::vector<std::uint8_t>& picture = decoded.frames[decoded.frames.size() / 2];
    const auto at = [&](int screenX, int screenY) { return pixelOf(picture, 694, screenX - 105, screenY - 105); };

    // The block, inside and one pixel outside each of its edges.
    const int right = blockLeft + blockWidth - 1, bottom = blockTop + blockHeight - 1;
    const struct {
        int x, y;
        bool white;
    } blockEdges[] = {
        {blockLeft, blockTop, true},     {blockLeft - 1, blockTop, false}, {blockLeft, blockTop - 1, false},
        {right, bottom, true},           {right + 1, bottom, false},       {right, bottom + 1, false},
        {blockLeft + 80, blockTop + 40, true},
    };
    for (const auto& p : blockEdges) {
        const Rgb seen = at(p.x, p.y);
        EXPECT_EQ(near(seen, 0xFFFFFF), p.white) << "screen " << p.x << ", " << p.y << ": " << show(seen);
    }
    // The outermost columns and rows of the recording are the bars beneath
    // the hole, not the frame's green band.
    const int width = screen.width();
    const struct {
        int x, y;
    } borders[] = {{105, 400}, {798, 400}, {600, 105}, {600, 494}};
    for (const auto& p : borders) {
        const Rgb seen = at(p.x, p.y);
        EXPECT_TRUE(near(seen, content::patternColour(p.x, width))) << "screen " << p.x << ", " << p.y << ": " << show(seen);
    }

    // With the box ticked again the frame is gone.
    screen.clickControl(panel, IDC_FULL_SCREEN);
    EXPECT_TRUE(pollUntil([&] { return !screen.exists(frame); }));
}

} // namespace
