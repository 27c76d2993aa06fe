/*
 * Turns a screen size or a frame window's edges into an origin and a size, then trims odd sizes.
 */
#include "capture/capture_rect.h"

CaptureRect fullScreenCaptureRect(POINT origin, LONG screenWidth, LONG screenHeight)
{
    return CaptureRect{origin.x, origin.y, screenWidth, screenHeight};
}

CaptureRect captureRectInsideFrame(const RECT& outer)
{
    return CaptureRect{outer.left + frameBandWidth, outer.top + frameBandWidth,
                       (outer.right - outer.left) - 2 * frameBandWidth,
                       (outer.bottom - outer.top) - 2 * frameBandWidth};
}

CaptureRect withEvenSize(CaptureRect rect)
{
    // Subtracts the lowest bit: 1367 becomes 1366, and 1 becomes 0.
    rect.width -= rect.width & 1;
    rect.height -= rect.height & 1;
    return rect;
}
