#include "framework_x11_probe.h"

#include "platform/x11/error_trap.h"
#include "platform/x11/window_identity.h"

#include <X11/Xlib.h>

namespace probe {

namespace {

struct Connection {
    Display* display = XOpenDisplay(nullptr);
    ~Connection() { XCloseDisplay(display); }
};

} // namespace

MapState mapState(HWND window)
{
    Connection c;
    x11::ErrorTrap trap(c.display);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(c.display, window, &attributes) || trap.failed())
        return MapState::Gone;
    switch (attributes.map_state) {
    case IsViewable:
        return MapState::Viewable;
    case IsUnviewable:
        return MapState::Unviewable;
    }
    return MapState::Unmapped;
}

std::optional<std::string> windowClass(HWND window)
{
    Connection c;
    return x11::readWindowClass(c.display, window);
}

std::optional<std::string> windowTitle(HWND window)
{
    Connection c;
    return x11::readWindowTitle(c.display, window);
}

std::optional<POINT> screenPosition(HWND window)
{
    Connection c;
    x11::ErrorTrap trap(c.display);
    int x = 0;
    int y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(c.display, window, DefaultRootWindow(c.display), 0, 0, &x, &y, &child) ||
        trap.failed())
        return std::nullopt;
    return POINT{x, y};
}

HWND inputFocus()
{
    Connection c;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(c.display, &focus, &revert);
    return focus;
}

void unmap(HWND window)
{
    Connection c;
    XUnmapWindow(c.display, window);
    XSync(c.display, False);
}

std::optional<long> firstPropertyItem(Display* display, HWND window, const char* property)
{
    x11::ErrorTrap trap(display);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::optional<long> value;
    if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 1, False, AnyPropertyType,
                           &type, &format, &count, &remaining, &data) == Success &&
        data && format == 32 && count > 0)
        value = reinterpret_cast<const long*>(data)[0];
    if (data)
        XFree(data);
    if (trap.failed())
        return std::nullopt;
    return value;
}

} // namespace probe
