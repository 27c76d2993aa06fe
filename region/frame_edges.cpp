/*
 * Tests the cursor against the bands along a rectangle's edges and computes the placement that
 * dragging an edge leads to. No state is kept here, so the caller passes the dragged edge to each
 * step.
 */
#include "region/frame_edges.h"

FrameEdge edgeUnderCursor(POINT cursor, const RECT& window)
{
    FrameEdge edge = EdgeNone;
    if (window.left <= cursor.x && cursor.x <= window.left + frameBandWidth)
        edge = EdgeLeft;
    if (window.right - frameBandWidth <= cursor.x && cursor.x <= window.right)
        edge = EdgeRight;
    if (window.top <= cursor.y && cursor.y <= window.top + frameBandWidth)
        edge = EdgeTop;
    if (window.bottom - frameBandWidth <= cursor.y && cursor.y <= window.bottom)
        edge = EdgeBottom;
    return edge;
}

std::optional<FramePlacement> dragStep(FrameEdge edge, POINT cursor, const RECT& window)
{
    const LONG l = window.left, t = window.top, r = window.right, b = window.bottom;
    const LONG x = cursor.x, y = cursor.y;
    switch (edge) {
    case EdgeTop:
        // The bottom stays put, because y plus the height b - y is b again.
        if (y < b - frameMinimumSpan)
            return FramePlacement{l, y, r - l, b - y};
        break;
    case EdgeBottom:
        // With t 100 and a band of 5, y 300 gives height 205, so the cursor stays on the bottom
        // band; y 120 is refused.
        if (y > t + frameMinimumSpan)
            return FramePlacement{l, t, r - l, y - t + frameBandWidth};
        break;
    case EdgeRight:
        if (x > l + frameMinimumSpan)
            return FramePlacement{l, t, x - l + frameBandWidth, b - t};
        break;
    case EdgeLeft:
        if (x < r - frameMinimumSpan)
            return FramePlacement{x, t, r - x, b - t};
        break;
    case EdgeNone:
        break;
    }
    return std::nullopt;
}
