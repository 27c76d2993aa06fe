/*
 * Cuts a window down to a hollow band along its edges, sized from its current rectangle.
 */
#include "region/region_frame.h"

#include "platform/framework/window_calls.h"
#include "platform/framework/window_region.h"

using namespace platform;

void applyFrameShape(HWND frame)
{
    RECT rect{};
    GetWindowRect(frame, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    const HRGN band = CreateRectRgn(0, 0, width, height);
    const HRGN inside = CreateRectRgn(frameBandWidth, frameBandWidth, width - frameBandWidth, height - frameBandWidth);
    // The inner rectangle overlaps the outer, so XOR removes it: 200 by 100 with a band of 5 loses
    // the middle 190 by 90.
    CombineRgn(band, band, inside, RGN_XOR);
    // The window owns the band from here on.
    SetWindowRgn(frame, band, TRUE);
    DeleteObject(inside);
}
