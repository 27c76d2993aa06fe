#include "capture/cursor_position.h"

#include <gtest/gtest.h>

TEST(CursorPosition, PointerLessHotSpotLessCaptureOrigin)
{
    struct Case {
        POINT pointer, hotSpot, origin, expected;
    } cases[] = {
        {{100, 100}, {8, 8}, {0, 0}, {92, 92}},        // full screen, hot spot falls on the pointer
        {{310, 215}, {0, 0}, {300, 200}, {10, 15}},    // region capture
        {{310, 215}, {4, 2}, {300, 200}, {6, 13}},     // region and hot spot
        {{302, 201}, {5, 5}, {300, 200}, {-3, -4}},    // partly left of and above the surface
        {{10, 10}, {0, 0}, {300, 200}, {-290, -190}},  // far outside: nothing lands
    };
    for (const Case& c : cases) {
        POINT at = cursorDrawPosition(c.pointer, c.hotSpot, c.origin);
        EXPECT_EQ(at.x, c.expected.x);
        EXPECT_EQ(at.y, c.expected.y);
    }
}
