/*
 * Answers questions about a window through a short-lived X connection, so results come from the
 * server and not from Qt's own state.
 */
#include "framework_x11_probe.h"

#include "platform/x11/window_identity.h"

#include <X11/Xlib.h>

namespace probe {

MapState mapState(HWND window)
{
    testx11::Connection c;
    return testx11::mapState(c.display(), window);
}

std::optional<std::string> windowClass(HWND window)
{
    testx11::Connection c;
    return x11::readWindowClass(c.display(), window);
}

std::optional<std::string> windowTitle(HWND window)
{
    testx11::Connection c;
    return x11::readWindowTitle(c.display(), window);
}

std::optional<POINT> screenPosition(HWND window)
{
    testx11::Connection c;
    return testx11::screenPosition(c.display(), window);
}

HWND inputFocus()
{
    testx11::Connection c;
    return testx11::inputFocus(c.display());
}

void unmap(HWND window)
{
    testx11::Connection c;
    XUnmapWindow(c.display(), window);
    // Waits until the server has handled the unmap, so a caller can rely on it having taken effect
    // on return.
    XSync(c.display(), False);
}

} // namespace probe
