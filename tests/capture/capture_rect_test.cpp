/*
 * Checks the capture rectangles made from a monitor's corner and size or from the outer edges of a
 * frame. Each passes through withEvenSize, which takes an odd width or height down by one and
 * leaves the corner alone.
 */
#include "capture/capture_rect.h"

#include <gtest/gtest.h>

namespace {

void expectRect(const CaptureRect& r, LONG left, LONG top, LONG width, LONG height)
{
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.width, width);
    EXPECT_EQ(r.height, height);
}

} // namespace

TEST(CaptureRect, FullScreenStartsAtTheOriginWithEvenSize)
{
    expectRect(withEvenSize(fullScreenCaptureRect(POINT{0, 0}, 800, 600)), 0, 0, 800, 600);
    expectRect(withEvenSize(fullScreenCaptureRect(POINT{0, 0}, 799, 599)), 0, 0, 798, 598);
}

TEST(CaptureRect, FullScreenOfAMonitorBesideTheOriginStartsAtItsCorner)
{
    expectRect(withEvenSize(fullScreenCaptureRect(POINT{1920, 0}, 1280, 720)), 1920, 0, 1280, 720);
}

TEST(CaptureRect, FrameGivesTheHoleInsideItsBand)
{
    // The band is 5 pixels wide on every side: 100 + 5 = 105, and 600 - 2 * 5 = 590.
    expectRect(withEvenSize(captureRectInsideFrame(RECT{100, 100, 700, 500})), 105, 105, 590, 390);
    // 601 x 401 outside: 591 x 391 inside, made even; the left and top stay.
    expectRect(withEvenSize(captureRectInsideFrame(RECT{100, 100, 701, 501})), 105, 105, 590, 390);
}

TEST(CaptureRect, FramePartlyOffTheScreenIsNotClipped)
{
    expectRect(withEvenSize(captureRectInsideFrame(RECT{-50, 1000, 350, 1300})), -45, 1005, 390,
               290);
}
