#include "platform/x11/window_lookup.h"

#include "platform/x11/error_trap.h"
#include "platform/x11/window_identity.h"

#include <deque>
#include <utility>
#include <vector>

namespace x11 {

namespace {

bool hasProperty(Display* display, Window window, Atom property)
{
    ErrorTrap trap(display);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, &type,
                                          &format, &count, &remaining, &data);
    if (data)
        XFree(data);
    return !trap.failed() && status == Success && type != None;
}

// The window that a client owns within a top-level window, found as ICCCM
// says: the top-level itself when a window manager has marked it with
// WM_STATE, else the first window below it, breadth first and a few levels
// deep, that carries WM_STATE. A frame window may carry a WM_CLASS of its own
// (mutter 48 draws its frames in a client of its own, whose windows are
// "mutter-x11-frames"), so a class alone does not make a client. Without
// WM_STATE anywhere (no window manager, or a client it has withdrawn) the
// top-level itself.
Window clientWindow(Display* display, Window topLevel, Atom wmState)
{
    if (hasProperty(display, topLevel, wmState))
        return topLevel;
    constexpr int maxDepth = 4;
    std::deque<std::pair<Window, int>> pending{{topLevel, 0}};
    while (!pending.empty()) {
        auto [window, depth] = pending.front();
        pending.pop_front();
        if (depth >= maxDepth)
            continue;
        for (Window child : childrenOf(display, window)) {
            if (hasProperty(display, child, wmState))
                return child;
            pending.emplace_back(child, depth + 1);
        }
    }
    return topLevel;
}

} // namespace

std::vector<Window> childrenOf(Display* display, Window window)
{
    ErrorTrap trap(display);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;
    if (XQueryTree(display, window, &root, &parent, &children, &count) && children)
        result.assign(children, children + count);
    if (children)
        XFree(children);
    if (trap.failed())
        result.clear();
    return result;
}

Window findTopLevelWindow(Display* display, const char* className, const char* title)
{
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    const std::vector<Window> topLevels = childrenOf(display, DefaultRootWindow(display));
    // XQueryTree lists children bottom to top; the topmost match wins.
    for (auto it = topLevels.rbegin(); it != topLevels.rend(); ++it) {
        const Window client = clientWindow(display, *it, wmState);
        if (className) {
            const auto cls = readWindowClass(display, client);
            if (!cls || *cls != className)
                continue;
        }
        if (title) {
            const auto name = readWindowTitle(display, client);
            if (!name || *name != title)
                continue;
        }
        return client;
    }
    return 0;
}

HWND FindWindowA(const char* className, const char* title)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 0;
    const Window found = findTopLevelWindow(display, className, title);
    XCloseDisplay(display);
    return found;
}

} // namespace x11
