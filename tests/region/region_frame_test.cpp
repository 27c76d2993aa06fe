// The capture region frame in this process on a display, driven with the
// pointer as a user drives it: its place and shape, the sizing cursors over
// its edges, dragging the edges (the pointer held from the press to the
// release), and the freeze while its timer is stopped.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/framework/timers.h"
#include "platform/desktop/win_app.h"
#include "platform/framework/window_calls.h"
#include "platform/framework/window_messages.h"
#include "platform/framework/window_registry.h"
#include "platform/x11/window_lookup.h"
#include "region/region_frame.h"

#include "../platform/framework_test_support.h"
#include "../platform/screen_probe.h"

using namespace platform;
using support::waitUntil;

namespace {

constexpr std::uint32_t green = 0x00FF00;
constexpr std::uint32_t desktop = 0x3050A0;

HWND findFrame()
{
    return x11::FindWindowA(regionFrameName, regionFrameName);
}

RECT frameRect(HWND frame)
{
    RECT rect{};
    GetWindowRect(frame, &rect);
    return rect;
}

// Lets the frame's timer tick a good few times.
void letTicksPass()
{
    int ticks = 0;
    QTimer pump;
    QObject::connect(&pump, &QTimer::timeout, [&] { ++ticks; });
    pump.start(frameTrackingPeriod);
    waitUntil([&] { return ticks >= 10; });
}

// A fresh frame over a desktop of one colour, closed again at the end.
class RegionFrame : public testing::Test {
protected:
    void SetUp() override
    {
        hoverEdge = EdgeNone;
        dragEdge = EdgeNone;
        ASSERT_TRUE(createRegionFrame());
        frame = findFrame();
        ASSERT_NE(frame, 0u);
        ASSERT_TRUE(waitUntil([] { return probe::pixelAt(100, 100) == green; }));
    }

    void TearDown() override
    {
        probe::releaseLeft();
        PostMessageA(frame, WM_CLOSE, 0, 0);
        waitUntil([] { return findFrame() == 0; });
    }

    void moveAndWait(int x, int y, const std::function<bool()>& condition)
    {
        probe::movePointer(x, y);
        ASSERT_TRUE(waitUntil(condition)) << "pointer at " << x << ", " << y;
    }

    probe::ClickTarget beneath{0, 0, 1280, 720, desktop};
    HWND frame = 0;
};

TEST_F(RegionFrame, IsAFivePixelBandAtTheStartPlaceThatLetsTheDesktopThrough)
{
    EXPECT_EQ(probe::serverRect(frame), (RECT{100, 100, 700, 500}));
    EXPECT_TRUE(probe::overrideRedirect(frame));
    // Columns across the left and right bands and rows across the top and
    // bottom ones: 5 pixels of green, then the desktop.
    const struct {
        int x, y;
        std::uint32_t colour;
    } pixels[] = {
        {100, 300, green}, {104, 300, green}, {105, 300, desktop}, {694, 300, desktop}, {695, 300, green},
        {699, 300, green}, {400, 104, green}, {400, 105, desktop}, {400, 494, desktop}, {400, 495, green},
        {400, 499, green}, {99, 300, desktop}, {400, 500, desktop},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(probe::pixelAt(p.x, p.y), p.colour) << p.x << ", " << p.y;

    probe::clickAt(400, 300);
    EXPECT_TRUE(waitUntil([&] { return beneath.presses() == 1; }));

    // One frame at a time; a new one after a close comes back at the start
    // place with the class registered before.
    PostMessageA(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(waitUntil([] { return findFrame() == 0; }));
    ASSERT_TRUE(createRegionFrame());
    frame = findFrame();
    EXPECT_TRUE(waitUntil([&] { return probe::serverRect(frame) == RECT{100, 100, 700, 500}; }));
}

TEST_F(RegionFrame, ShowsTheSizingCursorOfTheEdgeUnderThePointer)
{
    const struct {
        int x, y;
        FrameEdge edge;
        int cursor; // a Qt::CursorShape; Xlib's macros hide the type's name
    } cases[] = {
        {101, 300, EdgeLeft, Qt::SizeHorCursor},   {698, 300, EdgeRight, Qt::SizeHorCursor},
        {400, 101, EdgeTop, Qt::SizeVerCursor},    {400, 498, EdgeBottom, Qt::SizeVerCursor},
        {102, 102, EdgeTop, Qt::SizeVerCursor},    {697, 101, EdgeTop, Qt::SizeVerCursor},
        {102, 497, EdgeBottom, Qt::SizeVerCursor}, {698, 498, EdgeBottom, Qt::SizeVerCursor},
    };
    QWidget* window = windowFromHandle(frame)->widget();
    for (const auto& c : cases) {
        // The tick notes the edge; the next move over the band shows it.
        moveAndWait(c.x, c.y, [&] { return hoverEdge == c.edge; });
        const int along = c.edge == EdgeLeft || c.edge == EdgeRight ? 0 : 1;
        moveAndWait(c.x + along, c.y + 1 - along, [&] { return window->cursor().shape() == c.cursor; });
    }
    moveAndWait(400, 300, [] { return hoverEdge == EdgeNone; });
    EXPECT_EQ(frameRect(frame), (RECT{100, 100, 700, 500})) << "hovering moves nothing";
}

TEST_F(RegionFrame, AnEdgeFollowsThePointerUntilTheButtonIsReleasedAnywhere)
{
    // A press on the outermost column of the right band moves the edge 4
    // pixels out at the next tick: to the pointer + 5.
    moveAndWait(699, 300, [] { return hoverEdge == EdgeRight; });
    probe::pressLeft();
    ASSERT_TRUE(waitUntil([&] { return frameRect(frame) == RECT{100, 100, 704, 500}; }));
    EXPECT_EQ(dragEdge, EdgeRight);
    moveAndWait(800, 300, [&] { return frameRect(frame) == RECT{100, 100, 805, 500}; });
    EXPECT_TRUE(waitUntil([&] { return probe::serverRect(frame) == RECT{100, 100, 805, 500}; }));
    // The shape follows the size: the new right band is green, the old one
    // is gone.
    EXPECT_TRUE(waitUntil([] { return probe::pixelAt(804, 300) == green && probe::pixelAt(697, 300) == desktop; }));
    probe::releaseLeft(); // on the band
    ASSERT_TRUE(waitUntil([] { return dragEdge == EdgeNone; }));
    EXPECT_TRUE(waitUntil([] { return probe::pointerFree(); }));
    probe::movePointer(850, 300);
    letTicksPass();
    EXPECT_EQ(frameRect(frame), (RECT{100, 100, 805, 500}));

    // A press on the innermost column of the left band moves it 4 pixels in.
    moveAndWait(104, 300, [] { return hoverEdge == EdgeLeft; });
    probe::pressLeft();
    ASSERT_TRUE(waitUntil([&] { return frameRect(frame) == RECT{104, 100, 805, 500}; }));
    moveAndWait(300, 300, [&] { return frameRect(frame).left == 300; });
    // Within 20 pixels of the right edge the step is skipped, not clamped;
    // a release there, over the hole, ends the drag all the same.
    probe::movePointer(790, 300);
    letTicksPass();
    EXPECT_EQ(frameRect(frame), (RECT{300, 100, 805, 500}));
    probe::releaseLeft();
    ASSERT_TRUE(waitUntil([] { return dragEdge == EdgeNone; }));
    probe::movePointer(400, 300);
    letTicksPass();
    EXPECT_EQ(frameRect(frame), (RECT{300, 100, 805, 500}));

    // The top edge dragged with the pointer off to the side, over the desktop
    // beneath, and let go there.
    moveAndWait(400, 101, [] { return hoverEdge == EdgeTop; });
    probe::pressLeft();
    ASSERT_TRUE(waitUntil([] { return dragEdge == EdgeTop; }));
    moveAndWait(900, 150, [&] { return frameRect(frame).top == 150; });
    EXPECT_FALSE(probe::pointerFree()) << "held while dragging";
    probe::releaseLeft();
    ASSERT_TRUE(waitUntil([] { return dragEdge == EdgeNone; }));
    EXPECT_TRUE(waitUntil([] { return probe::pointerFree(); }));
    probe::movePointer(900, 250);
    letTicksPass();
    EXPECT_EQ(frameRect(frame), (RECT{300, 150, 805, 500}));
    EXPECT_EQ(beneath.presses(), 0);
}

TEST_F(RegionFrame, ClosingItMidDragEndsTheDragAndFreesThePointer)
{
    moveAndWait(699, 300, [] { return hoverEdge == EdgeRight; });
    probe::pressLeft();
    ASSERT_TRUE(waitUntil([] { return dragEdge == EdgeRight; }));
    PostMessageA(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(waitUntil([] { return findFrame() == 0; }));
    EXPECT_EQ(dragEdge, EdgeNone);
    probe::releaseLeft();
    EXPECT_TRUE(waitUntil([] { return probe::pointerFree(); }));
    // The next frame stays at its start place, wherever the pointer goes.
    ASSERT_TRUE(createRegionFrame());
    frame = findFrame();
    probe::movePointer(900, 600);
    letTicksPass();
    EXPECT_EQ(frameRect(frame), (RECT{100, 100, 700, 500}));
}

TEST_F(RegionFrame, StandsStillWhileItsTimerIsStopped)
{
    moveAndWait(400, 101, [] { return hoverEdge == EdgeTop; });
    ASSERT_TRUE(KillTimer(frame, frameTrackingTimer));
    probe::pressLeft();
    probe::movePointer(400, 50);
    letTicksPass();
    EXPECT_EQ(frameRect(frame), (RECT{100, 100, 700, 500}));
    EXPECT_EQ(dragEdge, EdgeTop) << "the press was taken";

    ASSERT_NE(SetTimer(frame, frameTrackingTimer, frameTrackingPeriod), 0u);
    EXPECT_TRUE(waitUntil([&] { return frameRect(frame) == RECT{100, 50, 700, 500}; }));
}

} // namespace

int main(int argc, char** argv)
{
    Application application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
