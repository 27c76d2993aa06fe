// The capture region frame of the real program, driven with the mouse and
// keyboard as a user drives it: unticking and ticking the full-screen box,
// clicking through the hole, dragging an edge and letting go anywhere, and a
// recording of exactly the inside of the frame, during which the frame
// stands still and after which, however quickly Stop follows Start, it
// follows drags again.

#include "shared/resource_ids.h"
#include "tests/e2e/content_pattern.h"
#include "tests/e2e/e2e_driver.h"
#include "tests/platform/avifile/avi_probe.h"
#include "tests/platform/screen_probe.h"
#include "tests/region/recorded_pixels.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using namespace e2e;
using namespace recorded;
using namespace std::chrono_literals;

const std::string frameName = "selectrecwd";

// Rests the pointer on a vertical edge of the frame at (x, y), nudging it a
// pixel up and down, until it shows the west-east sizing cursor, as a user
// waits for it before pressing. That cursor is a horizontal double arrow,
// clearly wider than high (23x17 in Adwaita, shadow included), where the
// arrow and the north-south one are higher than wide and the diagonal ones
// about square.
bool restOnSideEdge(Screen& screen, int x, int y)
{
    int nudge = 0;
    probe::CursorInk ink;
    const bool sizing = pollUntil([&] {
        screen.movePointer(x, y + (nudge++ & 1));
        ink = probe::cursorInk();
        return ink.height > 0 && ink.width * 4 >= ink.height * 5;
    });
    if (!sizing)
        ADD_FAILURE() << "the cursor on the edge draws " << ink.width << "x" << ink.height;
    return sizing;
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

// Trelvik with its frame shown at the start place, sound off (no sound
// server here).
struct FrameSession {
    explicit FrameSession(Screen& screen, const std::string& name) : folder(makeFolder(name)), trelvik(folder)
    {
        const HWND panel = screen.waitForPanel();
        if (!panel)
            return;
        screen.clickControl(panel, IDC_RECORD_SOUND);
        screen.clickControl(panel, IDC_FULL_SCREEN);
        frame = screen.waitForWindow(frameName, frameName.c_str());
        if (frame && !pollUntil([&] { return probe::serverRect(frame) == RECT{100, 100, 700, 500}; }))
            frame = 0;
    }

    fs::path folder;
    Program trelvik;
    HWND frame = 0;
};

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

TEST(RegionFrameByHand, ADragEndsWhereverTheButtonIsLetGo)
{
    Screen screen;
    MovingContent bars(screen, true);
    ASSERT_TRUE(bars.showing());
    FrameSession session(screen, "region-release");
    ASSERT_NE(session.frame, 0u) << session.trelvik.output();
    const HWND frame = session.frame;

    // The right edge dragged with the pointer below the frame, over the
    // moving content's window, and let go there.
    ASSERT_TRUE(restOnSideEdge(screen, 699, 300));
    probe::pressLeft();
    ASSERT_TRUE(pollUntil([&] { return probe::serverRect(frame).right == 704; }));
    screen.movePointer(750, 600);
    screen.movePointer(800, 650);
    ASSERT_TRUE(pollUntil([&] { return probe::serverRect(frame) == RECT{100, 100, 805, 500}; }))
        << testing::PrintToString(probe::serverRect(frame));
    probe::releaseLeft();
    std::this_thread::sleep_for(200ms);
    // The pointer goes on; the frame stays.
    screen.movePointer(900, 650);
    screen.movePointer(600, 300);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(probe::serverRect(frame), (RECT{100, 100, 805, 500}));
    EXPECT_TRUE(probe::pointerFree());
}

TEST(RegionFrameByHand, StartAndStopInQuickSuccessionNeverLeaveItFrozen)
{
    Screen screen;
    MovingContent bars(screen, true);
    ASSERT_TRUE(bars.showing());
    FrameSession session(screen, "region-start-stop");
    ASSERT_NE(session.frame, 0u) << session.trelvik.output();

    // Each Stop comes a moment after its Start, often before the new
    // recording has got to the frame.
    for (int i = 0; i < 20; ++i) {
        screen.key("ctrl+F9");
        screen.key("ctrl+F10");
        std::this_thread::sleep_for(50ms);
        ASSERT_TRUE(pollUntil([&] { return !session.trelvik.recording(); })) << i;
    }
    EXPECT_FALSE(aviFiles(session.folder).empty()) << "recordings were made";
    dragRightEdge(screen, session.frame, 800);
    EXPECT_EQ(probe::serverRect(session.frame), (RECT{100, 100, 805, 500}));
}

} // namespace
