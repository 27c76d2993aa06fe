#include "region/frame_edges.h"

#include <gtest/gtest.h>

namespace {

// The frame as created: (100, 100), 600 x 400; right and bottom exclusive.
const RECT frame{100, 100, 700, 500};

TEST(FrameEdges, EdgeUnderCursor)
{
    struct {
        POINT cursor;
        FrameEdge expected;
    } cases[] = {
        {{100, 300}, EdgeLeft},    // outer line of the left band
        {{105, 300}, EdgeLeft},    // 5 pixels in: still on the edge
        {{106, 300}, EdgeNone},    // the hole
        {{400, 300}, EdgeNone},
        {{695, 300}, EdgeRight},
        {{700, 300}, EdgeRight},   // right is exclusive, yet counts
        {{701, 300}, EdgeNone},
        {{400, 100}, EdgeTop},
        {{400, 495}, EdgeBottom},
        {{100, 100}, EdgeTop},     // corners: top and bottom win
        {{700, 100}, EdgeTop},
        {{100, 500}, EdgeBottom},
        {{700, 500}, EdgeBottom},
        {{400, 50}, EdgeNone},     // outside, above the frame
        {{50, 300}, EdgeNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(edgeUnderCursor(c.cursor, frame), c.expected) << c.cursor.x << "," << c.cursor.y;

    // A frame so low that the top and bottom tests both hold: bottom wins.
    EXPECT_EQ(edgeUnderCursor({300, 105}, RECT{100, 100, 700, 108}), EdgeBottom);
}

TEST(FrameEdges, DragStepsFollowTheCursor)
{
    // A press on the outermost column of the right band moves the right edge
    // 4 pixels out at the next tick (to the cursor + 5).
    EXPECT_EQ(dragStep(EdgeRight, {699, 300}, frame), (FramePlacement{100, 100, 604, 400}));
    // A press on the innermost column of the left band moves it 4 pixels in.
    EXPECT_EQ(dragStep(EdgeLeft, {104, 300}, frame), (FramePlacement{104, 100, 596, 400}));
    EXPECT_EQ(dragStep(EdgeTop, {400, 150}, frame), (FramePlacement{100, 150, 600, 350}));
    EXPECT_EQ(dragStep(EdgeBottom, {400, 600}, frame), (FramePlacement{100, 100, 600, 505}));
    // Dragging the right edge to x = 795 makes the frame 700 wide; the cursor
    // then lies on the band.
    auto wide = dragStep(EdgeRight, {795, 300}, frame);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->width, 700);
    RECT after{wide->x, wide->y, wide->x + wide->width, wide->y + wide->height};
    EXPECT_EQ(edgeUnderCursor({795, 300}, after), EdgeRight);
    EXPECT_FALSE(dragStep(EdgeNone, {400, 300}, frame));
}

TEST(FrameEdges, TheMinimumSpanStopsTheDragWithoutClamping)
{
    // Left edge towards the right one (right at 700): applies while x < 680.
    EXPECT_EQ(dragStep(EdgeLeft, {679, 300}, frame)->width, 21);  // smallest by the left
    EXPECT_FALSE(dragStep(EdgeLeft, {680, 300}, frame));
    EXPECT_EQ(dragStep(EdgeTop, {400, 479}, frame)->height, 21);
    EXPECT_FALSE(dragStep(EdgeTop, {400, 480}, frame));
    // Right and bottom edges: applies while the cursor is more than 20 past
    // the opposite edge; the smallest size is 26.
    EXPECT_EQ(dragStep(EdgeRight, {121, 300}, frame)->width, 26);
    EXPECT_FALSE(dragStep(EdgeRight, {120, 300}, frame));
    EXPECT_EQ(dragStep(EdgeBottom, {400, 121}, frame)->height, 26);
    EXPECT_FALSE(dragStep(EdgeBottom, {400, 120}, frame));
    // Past the opposite edge nothing happens either.
    EXPECT_FALSE(dragStep(EdgeLeft, {900, 300}, frame));
}

} // namespace
