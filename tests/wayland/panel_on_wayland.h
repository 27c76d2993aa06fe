// Trelvik's panel and message boxes on the headless Wayland desktop, as the
// tests find them.
#pragma once

#include "platform/x11/error_trap.h"
#include "platform/x11/window_identity.h"
#include "platform/x11/window_lookup.h"
#include "tests/e2e/e2e_driver.h"
#include "tests/support/x11_fixture.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace wayland_test {

// mutter frames the panel (the panel is the client window in its frame) and
// places it after it maps: the panel once it stays where it is.
inline HWND placedPanel(e2e::Screen& screen)
{
    HWND panel = 0;
    POINT last{-1, -1};
    e2e::pollUntil([&] {
        panel = x11::findTopLevelWindow(screen.display(), "#32770", "Trelvikv1.0");
        if (!panel)
            return false;
        const POINT now = screen.origin(panel);
        const bool still = now.x == last.x && now.y == last.y;
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return still;
    });
    return panel;
}

// The windows below the top-level ones, down to the window managers'
// clients: mutter frames a client in a window of its own, kwin in a frame
// and a wrapper inside it.
constexpr int kFrameDepth = 2;

// The first window, of the top-level ones and those inside them down to
// kFrameDepth, that satisfies the predicate; 0 if there is none.
template <typename Predicate>
Window findFramedWindow(Display* display, Predicate matches)
{
    std::function<Window(Window, int)> search = [&](Window parentWindow, int depth) -> Window {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, parentWindow, &root, &parent, &children, &count))
            return 0;
        Window found = 0;
        for (unsigned int i = 0; i < count && !found; ++i)
            found = matches(children[i]) ? children[i] : depth > 0 ? search(children[i], depth - 1) : 0;
        if (children)
            XFree(children);
        return found;
    };
    return search(DefaultRootWindow(display), kFrameDepth);
}

// A window with that title that shows, framed by the window manager or not,
// and is no popup (the panel's lists open in override-redirect windows
// captioned like the program's message boxes). 0 while there is none.
// mutter 48 draws its frames in a client of their own, mutter-x11-frames,
// whose frame windows carry the client's title: the window is the client
// inside.
inline HWND shownWindow(e2e::Screen& screen, const std::string& title)
{
    Display* display = screen.display();
    x11::ErrorTrap trap(display);
    return findFramedWindow(display, [&](Window window) {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display, window, &attributes) && !attributes.override_redirect &&
               attributes.map_state == IsViewable && x11::readWindowTitle(display, window) == title &&
               x11::readWindowClass(display, window) != "mutter-x11-frames";
    });
}

// Whether a click at the panel's control id would reach the panel: the
// panel shows, and no other window, such as the frame mutter keeps a moment
// after a message box closes, lies over it. mutter maps a new window's frame
// before the window inside it: a press on the frame alone is lost.
inline bool panelOnTopAt(e2e::Screen& screen, HWND panel, int id)
{
    Display* display = screen.display();
    {
        x11::ErrorTrap trap(display);
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, panel, &attributes) || attributes.map_state != IsViewable)
            return false;
    }
    const POINT at = screen.controlCentre(panel, id);
    const Window root = DefaultRootWindow(display);
    Window top = 0;
    int x = 0, y = 0;
    if (!XTranslateCoordinates(display, root, root, at.x, at.y, &x, &y, &top) || !top)
        return false;
    // The panel is that top-level window or inside it (mutter's frame).
    x11::ErrorTrap trap(display);
    for (Window window = panel; window && window != root;) {
        if (window == top)
            return true;
        Window rootOut = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &rootOut, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        window = parent;
    }
    return false;
}

// Mapped, and all its ancestors are.
using testx11::viewable;

// A message box of the program, captioned with its name, that shows.
inline HWND messageBox(e2e::Screen& screen)
{
    return shownWindow(screen, "trelvik");
}

} // namespace wayland_test
