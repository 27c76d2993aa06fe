/*
 * Asks the X server for the pointer position over a per-thread connection, which is closed when
 * its thread ends.
 */
#include "platform/x11/pointer_position.h"

#include <X11/Xlib.h>

namespace x11 {

namespace {

struct PointerConnection {
    Display* display = XOpenDisplay(nullptr);
    ~PointerConnection()
    {
        if (display)
            XCloseDisplay(display);
    }
};

} // namespace

BOOL GetCursorPos(POINT* point)
{
    thread_local PointerConnection connection;
    if (!point || !connection.display)
        return FALSE;
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int buttons = 0;
    // XQueryPointer returns False when the pointer is on a different screen from this root window;
    // point is then left unwritten.
    if (!XQueryPointer(connection.display, DefaultRootWindow(connection.display), &root, &child, &rootX, &rootY,
                       &windowX, &windowY, &buttons))
        return FALSE;
    *point = POINT{rootX, rootY};
    return TRUE;
}

} // namespace x11
