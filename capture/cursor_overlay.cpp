/*
 * Reads the cursor's state, then its hot spot, and draws it where cursorDrawPosition puts it in
 * the frame.
 */
#include "capture/cursor_overlay.h"

#include "capture/cursor_position.h"
#include "platform/x11/cursor.h"
#include "shared/recording_state.h"

void drawCursorOverlay(HDC dc)
{
    x11::CURSORINFO info{};
    info.cbSize = sizeof info;
    if (!x11::GetCursorInfo(&info))
        return;
    // Without the hot spot the image's corner goes at the pointer itself.
    POINT hotSpot{0, 0};
    x11::ICONINFO icon{};
    if (x11::GetIconInfo(info.hCursor, &icon))
        hotSpot = POINT{static_cast<LONG>(icon.xHotspot), static_cast<LONG>(icon.yHotspot)};
    // Coordinates turn negative when the image starts left of or above the capture origin.
    POINT at = cursorDrawPosition(info.ptScreenPos, hotSpot,
                                  POINT{recordingState.captureLeft, recordingState.captureTop});
    x11::DrawIcon(dc, at.x, at.y, info.hCursor);
}
