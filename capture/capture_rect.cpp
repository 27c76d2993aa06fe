#include "capture/capture_rect.h"

CaptureRect fullScreenCaptureRect(POINT origin, LONG screenWidth, LONG screenHeight)
{
    return CaptureRect{origin.x, origin.y, screenWidth, screenHeight};
}

CaptureRect captureRectInsideFrame(const RECT& outer)
{
    return CaptureRect{outer.left + kFrameBandWidth, outer.top + kFrameBandWidth,
                       (outer.right - outer.left) - 2 * kFrameBandWidth,
                       (outer.bottom - outer.top) - 2 * kFrameBandWidth};
}

CaptureRect withEvenSize(CaptureRect rect)
{
    rect.width -= rect.width & 1;
    rect.height -= rect.height & 1;
    return rect;
}
