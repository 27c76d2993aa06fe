#include "platform/x11/cursor.h"

#include "platform/x11/cursor_blend.h"
#include "platform/x11/error_trap.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace x11 {

namespace {

// Each thread that asks for the cursor gets its own connection, opened at
// its first question and closed when the thread ends, and keeps the last
// cursor image it was given. The image's buffer is reused, so drawing the
// cursor into every frame allocates nothing of ours.
struct CursorSource {
    Display* display = nullptr;
    bool opened = false;
    CursorImage image;

    ~CursorSource()
    {
        if (display)
            XCloseDisplay(display);
    }

    Display* connection()
    {
        if (opened)
            return display;
        opened = true;
        display = XOpenDisplay(nullptr);
        int event = 0, error = 0, major = 4, minor = 0;
        if (display && !(XFixesQueryExtension(display, &event, &error) &&
                         XFixesQueryVersion(display, &major, &minor) && major >= 1)) {
            XCloseDisplay(display);
            display = nullptr;
        }
        return display;
    }
};

thread_local CursorSource source;

void keepImage(const XFixesCursorImage& from, CursorImage& to)
{
    to.width = from.width;
    to.height = from.height;
    to.xHotspot = from.xhot;
    to.yHotspot = from.yhot;
    to.argb.resize(static_cast<size_t>(from.width) * from.height);
    // Xlib hands the pixels out as longs; they hold 32 bits each.
    for (size_t i = 0; i < to.argb.size(); ++i)
        to.argb[i] = static_cast<std::uint32_t>(from.pixels[i]);
}

} // namespace

BOOL GetCursorInfo(CURSORINFO* info)
{
    if (!info || info->cbSize != sizeof(CURSORINFO))
        return FALSE;
    Display* display = source.connection();
    if (!display)
        return FALSE;
    XFixesCursorImage* image = nullptr;
    {
        ErrorTrap trap(display);
        image = XFixesGetCursorImage(display);
    }
    if (!image)
        return FALSE;
    keepImage(*image, source.image);
    info->flags = CURSOR_SHOWING;
    info->hCursor = &source.image;
    info->ptScreenPos = POINT{image->x, image->y};
    XFree(image);
    return TRUE;
}

BOOL GetIconInfo(HCURSOR cursor, ICONINFO* info)
{
    if (!cursor || !info)
        return FALSE;
    *info = ICONINFO{FALSE, cursor->xHotspot, cursor->yHotspot};
    return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HCURSOR cursor)
{
    if (!dc || !cursor || cursor->argb.empty())
        return FALSE;
    return blendCursorImage(*dc, x, y, cursor->width, cursor->height, cursor->argb.data());
}

} // namespace x11
