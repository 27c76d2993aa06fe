#include "desktop_probe.h"

#include "tests/platform/framework_x11_probe.h"

#include "platform/x11/error_trap.h"
#include "platform/x11/window_identity.h"
#include "platform/x11/window_lookup.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <string>
#include <vector>

namespace desktop {

namespace {

std::vector<Window> childrenOf(Display* display, Window window)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;
    if (XQueryTree(display, window, &root, &parent, &children, &count) && children)
        result.assign(children, children + count);
    if (children)
        XFree(children);
    return result;
}

bool hasClass(Display* display, Window window, const char* name)
{
    return x11::readWindowClass(display, window) == std::string(name);
}

// A viewable window of ours at or below window.
HWND findOurs(Display* display, Window window)
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return 0;
    if (hasClass(display, window, "trelvik"))
        return window;
    for (Window child : childrenOf(display, window))
        if (const HWND found = findOurs(display, child))
            return found;
    return 0;
}

// Our icon in the tray (class "trayer") at or below window.
HWND findInTray(Display* display, Window window)
{
    for (Window child : childrenOf(display, window)) {
        const HWND found = hasClass(display, child, "trayer") ? findOurs(display, child) : findInTray(display, child);
        if (found)
            return found;
    }
    return 0;
}

} // namespace

HWND findTrayIcon(Display* display)
{
    x11::ErrorTrap trap(display);
    const HWND icon = findInTray(display, DefaultRootWindow(display));
    return trap.failed() ? 0 : icon;
}

HWND findTopLevel(Display* display, const char* className, const char* title)
{
    return x11::findTopLevelWindow(display, className, title);
}

HWND findMessageBox(Display* display)
{
    x11::ErrorTrap trap(display);
    for (Window window : childrenOf(display, DefaultRootWindow(display))) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
            !attributes.override_redirect && x11::readWindowTitle(display, window) == std::string("trelvik"))
            return window;
    }
    return 0;
}

bool viewable(Display* display, HWND window)
{
    x11::ErrorTrap trap(display);
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && !trap.failed() &&
           attributes.map_state == IsViewable;
}

bool listedByWindowManager(Display* display, HWND window)
{
    const Atom clientList = XInternAtom(display, "_NET_CLIENT_LIST", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    bool listed = false;
    if (XGetWindowProperty(display, DefaultRootWindow(display), clientList, 0, 4096, False, XA_WINDOW, &type,
                           &format, &count, &remaining, &data) == Success &&
        data && format == 32) {
        const auto* windows = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count && !listed; ++i)
            listed = windows[i] == window;
    }
    if (data)
        XFree(data);
    return listed;
}

HWND inputFocus(Display* display)
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus;
}

void pressButton(Display* display, int x, int y, unsigned button)
{
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XSync(display, False);
}

void setNumLock(Display* display, bool on)
{
    const unsigned int numLock = XkbKeysymToModifiers(display, XK_Num_Lock);
    XkbLockModifiers(display, XkbUseCoreKbd, numLock, on ? numLock : 0);
    XSync(display, False);
}

void minimise(Display* display, HWND window)
{
    XIconifyWindow(display, window, DefaultScreen(display));
    XSync(display, False);
}

int windowsOfClass(Display* display, const char* className)
{
    x11::ErrorTrap trap(display);
    int count = 0;
    for (Window top : childrenOf(display, DefaultRootWindow(display))) {
        std::vector<Window> windows = childrenOf(display, top);
        windows.push_back(top);
        for (Window window : windows)
            count += hasClass(display, window, className) ? 1 : 0;
    }
    return count;
}

long windowManagerState(Display* display, HWND window)
{
    return probe::firstPropertyItem(display, window, "WM_STATE").value_or(0);
}

bool windowManagerRuns(Display* display)
{
    return probe::firstPropertyItem(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK").has_value();
}

} // namespace desktop
