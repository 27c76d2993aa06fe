/*
 * Each tick takes the pointer and the frame's rectangle once, derives the hover edge from them,
 * and resizes the window only when dragStep yields a placement.
 */
#include "region/region_frame.h"

#include "platform/framework/plain_window.h"
#include "platform/framework/window_calls.h"
#include "platform/x11/pointer_position.h"

using namespace platform;

FrameEdge hoverEdge = EdgeNone;
FrameEdge dragEdge = EdgeNone;

void trackFrameEdges(HWND frame)
{
    POINT cursor{};
    RECT rect{};
    // Without a pointer position or a rectangle there is nothing to track.
    if (!x11::GetCursorPos(&cursor) || !GetWindowRect(frame, &rect))
        return;
    // Changes during a drag too, without switching it: the step below follows dragEdge.
    hoverEdge = edgeUnderCursor(cursor, rect);
    if (const auto placement = dragStep(dragEdge, cursor, rect))
        SetWindowPos(frame, 0, placement->x, placement->y, placement->width, placement->height, SWP_NOZORDER);
}
