// The mouse cursor as the screen grabber needs it: where the pointer is, the
// current cursor image with its hot spot, and drawing that image into a
// surface. Read with XFixes, which hands out the image of whatever cursor is
// showing, in premultiplied ARGB.
#pragma once

#include "platform/types/device_context.h"
#include "platform/types/win_types.h"

#include <cstdint>
#include <vector>

namespace x11 {

// The image of the cursor that was showing at the last GetCursorInfo on this
// thread. It stays valid until the thread's next GetCursorInfo.
struct CursorImage {
    int width = 0;
    int height = 0;
    DWORD xHotspot = 0;
    DWORD yHotspot = 0;
    std::vector<std::uint32_t> argb; // premultiplied, rows top-down
};

using HCURSOR = const CursorImage*;

constexpr DWORD CURSOR_SHOWING = 0x00000001;

struct CURSORINFO {
    DWORD cbSize; // sizeof(CURSORINFO)
    DWORD flags;
    HCURSOR hCursor;
    POINT ptScreenPos;
};

// An X cursor image carries its mask in its alpha channel, so there are no
// separate mask and colour bitmaps to hand out (or to delete): the record
// holds the hot spot only.
struct ICONINFO {
    BOOL fIcon; // FALSE: a cursor
    DWORD xHotspot;
    DWORD yHotspot;
};

// Pointer position and current cursor. FALSE when cbSize is wrong, the
// display cannot be reached or XFixes is missing.
BOOL GetCursorInfo(CURSORINFO* info);

// The hot spot of a cursor from GetCursorInfo.
BOOL GetIconInfo(HCURSOR cursor, ICONINFO* info);

// Draws the cursor image with its top-left corner at (x, y) of dc, blended by
// its alpha and clipped to the surface. FALSE when nothing could be drawn
// (no cursor, or a surface format without colour masks).
BOOL DrawIcon(HDC dc, int x, int y, HCURSOR cursor);

} // namespace x11
