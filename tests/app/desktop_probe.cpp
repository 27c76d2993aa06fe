/*
 * Observes the desktop by walking the X window tree and reading window properties, and acts on it
 * with Xlib requests. The walks made here run under an ErrorTrap, since a window can vanish
 * between being listed and being read. No state is kept between calls, so a caller can poll until
 * something appears.
 */
#include "desktop_probe.h"

#include "tests/support/x11_fixture.h"

#include "platform/x11/error_trap.h"
#include "platform/x11/window_identity.h"
#include "platform/x11/window_lookup.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <string>
#include <vector>

namespace desktop {

namespace {

using testx11::childrenOf;

bool hasClass(Display* display, Window window, const char* name)
{
    return x11::readWindowClass(display, window) == std::string(name);
}

// A viewable window of ours at or below window.
HWND findOurs(Display* display, Window window)
{
    XWindowAttributes attributes{};
    // Ends the descent as well: a window is viewable only if all its ancestors are mapped, so
    // nothing below an unmapped one can qualify.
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
        // At a tray window the search turns from finding the tray to finding the icon in it; a
        // tray without one gives 0 and the next sibling is tried.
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
    // After an X error the walk may have missed windows, so its result is dropped.
    return trap.failed() ? 0 : icon;
}

HWND findTopLevel(Display* display, const char* className, const char* title)
{
    return x11::findTopLevelWindow(display, className, title);
}

HWND findMessageBox(Display* display)
{
    x11::ErrorTrap trap(display);
    for (Window window : testx11::topLevelWindows(display)) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
            !attributes.override_redirect && x11::readWindowTitle(display, window) == std::string("trelvik"))
            return window;
    }
    return 0;
}

bool listedByWindowManager(Display* display, HWND window)
{
    const std::vector<long> clients =
        testx11::propertyItems(display, DefaultRootWindow(display), "_NET_CLIENT_LIST", 4096);
    // Xlib delivers 32-bit property items as longs, hence the cast of the handle.
    return std::find(clients.begin(), clients.end(), static_cast<long>(window)) != clients.end();
}

void setNumLock(Display* display, bool on)
{
    const unsigned int numLock = XkbKeysymToModifiers(display, XK_Num_Lock);
    // The first mask selects the modifiers to change and the second gives their new state, so
    // other locks stay as they are.
    XkbLockModifiers(display, XkbUseCoreKbd, numLock, on ? numLock : 0);
    // Waits until the server has processed the request, so the lock is in force on return.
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
    for (Window top : testx11::topLevelWindows(display)) {
        std::vector<HWND> windows = childrenOf(display, top);
        windows.push_back(top);
        for (Window window : windows)
            count += hasClass(display, window, className) ? 1 : 0;
    }
    return count;
}

long windowManagerState(Display* display, HWND window)
{
    // 0 is also ICCCM's withdrawn state, so a missing property and a withdrawn window read alike.
    return testx11::firstPropertyItem(display, window, "WM_STATE").value_or(0);
}

bool windowManagerRuns(Display* display)
{
    return testx11::firstPropertyItem(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK").has_value();
}

} // namespace desktop
