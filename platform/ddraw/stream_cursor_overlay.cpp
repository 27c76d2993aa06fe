/*
 * Describes the caller's buffer as a 32-bit device context the size of the copied rectangle, then
 * leaves blending to the X11 cursor code.
 */
#include "platform/ddraw/stream_cursor_overlay.h"

#include "platform/x11/cursor_blend.h"

namespace ddraw {

void drawStreamCursor(const screencast::StreamCursor& cursor, const RECT& copied, BYTE* destination,
                      long pitch)
{
    if (!cursor.visible || cursor.width <= 0 || cursor.height <= 0)
        return;
    const DeviceContext copy{destination,
                             static_cast<LONG>(pitch),
                             copied.right - copied.left,
                             copied.bottom - copied.top,
                             32,
                             0x00FF0000,
                             0x0000FF00,
                             0x000000FF};
    // Picture coordinates become copy coordinates: x 110, hotX 4 and copied.left 100 give 6. Near
    // the left or top edge the result can be negative.
    x11::blendCursorImage(copy, cursor.x - cursor.hotX - copied.left,
                          cursor.y - cursor.hotY - copied.top, cursor.width, cursor.height,
                          cursor.argb.data());
}

} // namespace ddraw
