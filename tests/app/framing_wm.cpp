// A window manager for tests that frames new windows the way mutter 48 does
// with its separate frames client, on the display named by DISPLAY:
//
// - a window mapped by its client is reparented into a frame window of
//   class "mutter-x11-frames" and marked iconic (WM_STATE IconicState and
//   _NET_WM_STATE_HIDDEN) while its frame is built; a moment later it is
//   marked normal and mapped with its frame, and gets the input focus;
// - WM_CHANGE_STATE to IconicState (the minimise box) iconifies a client;
// - _NET_ACTIVE_WINDOW maps an iconic client again and gives it the focus;
// - a client that unmaps itself is withdrawn: back to the root window, its
//   WM_STATE removed, its frame destroyed.
//
// The frame has no decoration: a client keeps its place and size on the
// screen. The window manager runs until it is killed.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// How long a frame takes to build.
constexpr auto framingTime = std::chrono::milliseconds(300);

enum class Phase { Framing, Normal, Iconic };

struct Client {
    Window frame = 0;
    Phase phase = Phase::Framing;
    Clock::time_point framed{};
    // Unmaps of the client that the window manager made itself.
    int ownUnmaps = 0;
};

Display* display = nullptr;
Window root = 0;
Atom wmState, wmChangeState, netWmState, netWmStateHidden, netActiveWindow;
std::map<Window, Client> clients;

int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

bool redirectFailed = false;
int redirectError(Display*, XErrorEvent*)
{
    redirectFailed = true;
    return 0;
}

void setState(Window window, long state)
{
    if (state == IconicState) {
        XChangeProperty(display, window, netWmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&netWmStateHidden), 1);
    } else {
        XDeleteProperty(display, window, netWmState);
    }
    const long data[2] = {state, None};
    XChangeProperty(display, window, wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data), 2);
}

void show(Window window, Client& client)
{
    setState(window, NormalState);
    client.phase = Phase::Normal;
    XMapWindow(display, window);
    XMapRaised(display, client.frame);
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
}

void iconify(Window window, Client& client)
{
    setState(window, IconicState);
    client.phase = Phase::Iconic;
    ++client.ownUnmaps;
    XUnmapWindow(display, window);
    XUnmapWindow(display, client.frame);
}

void manage(Window window)
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes))
        return;
    Client client;
    client.frame = XCreateSimpleWindow(display, root, attributes.x, attributes.y, attributes.width,
                                       attributes.height, 0, 0, 0);
    XClassHint hint{const_cast<char*>("mutter-x11-frames"), const_cast<char*>("mutter-x11-frames")};
    XSetClassHint(display, client.frame, &hint);
    XSelectInput(display, client.frame, SubstructureNotifyMask);
    XAddToSaveSet(display, window);
    XReparentWindow(display, window, client.frame, 0, 0);
    setState(window, IconicState);
    client.framed = Clock::now();
    clients[window] = client;
}

void withdraw(Window window)
{
    const auto it = clients.find(window);
    if (it == clients.end())
        return;
    const Client client = it->second;
    clients.erase(it);
    XWindowAttributes frame{};
    XGetWindowAttributes(display, client.frame, &frame);
    XUnmapWindow(display, client.frame);
    XReparentWindow(display, window, root, frame.x, frame.y);
    XRemoveFromSaveSet(display, window);
    XDeleteProperty(display, window, wmState);
    XDeleteProperty(display, window, netWmState);
    XDestroyWindow(display, client.frame);
}

void handle(const XEvent& event)
{
    switch (event.type) {
    case MapRequest: {
        const Window window = event.xmaprequest.window;
        const auto it = clients.find(window);
        if (it == clients.end())
            manage(window);
        else if (it->second.phase != Phase::Framing)
            show(window, it->second);
        break;
    }
    case ConfigureRequest: {
        const XConfigureRequestEvent& request = event.xconfigurerequest;
        XWindowChanges changes{};
        changes.x = request.x;
        changes.y = request.y;
        changes.width = request.width;
        changes.height = request.height;
        changes.border_width = request.border_width;
        changes.sibling = request.above;
        changes.stack_mode = request.detail;
        const auto it = clients.find(request.window);
        if (it == clients.end()) {
            XConfigureWindow(display, request.window, static_cast<unsigned>(request.value_mask), &changes);
            break;
        }
        // The frame takes the place, the client its size inside it.
        XConfigureWindow(display, it->second.frame,
                         static_cast<unsigned>(request.value_mask & (CWX | CWY | CWWidth | CWHeight)), &changes);
        XConfigureWindow(display, request.window, static_cast<unsigned>(request.value_mask & (CWWidth | CWHeight)),
                         &changes);
        break;
    }
    case UnmapNotify: {
        const Window window = event.xunmap.window;
        const auto it = clients.find(window);
        if (it == clients.end())
            break;
        if (!event.xunmap.send_event && it->second.ownUnmaps > 0) {
            --it->second.ownUnmaps;
            break;
        }
        // A real unmap by the client, or the synthetic one that ICCCM asks
        // of a client that withdraws a window which is not mapped.
        withdraw(window);
        break;
    }
    case DestroyNotify: {
        const auto it = clients.find(event.xdestroywindow.window);
        if (it != clients.end()) {
            XDestroyWindow(display, it->second.frame);
            clients.erase(it);
        }
        break;
    }
    case ClientMessage: {
        const XClientMessageEvent& message = event.xclient;
        const auto it = clients.find(message.window);
        if (it == clients.end())
            break;
        if (message.message_type == wmChangeState && message.data.l[0] == IconicState &&
            it->second.phase == Phase::Normal)
            iconify(message.window, it->second);
        else if (message.message_type == netActiveWindow && it->second.phase != Phase::Framing)
            show(message.window, it->second);
        break;
    }
    }
}

// Clients whose frame is built are shown.
void finishFrames()
{
    for (auto& [window, client] : clients) {
        if (client.phase == Phase::Framing && Clock::now() - client.framed >= framingTime)
            show(window, client);
    }
}

int msUntilNextFrame()
{
    int wait = -1;
    for (const auto& [window, client] : clients) {
        if (client.phase != Phase::Framing)
            continue;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(client.framed + framingTime - Clock::now());
        const int ms = left.count() < 0 ? 0 : static_cast<int>(left.count()) + 1;
        wait = wait < 0 ? ms : std::min(wait, ms);
    }
    return wait;
}

void announce()
{
    const Window check = XCreateSimpleWindow(display, root, -10, -10, 1, 1, 0, 0, 0);
    const Atom supportingCheck = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    XChangeProperty(display, check, supportingCheck, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&check), 1);
    const Atom supported[] = {netWmState, netWmStateHidden, netActiveWindow, supportingCheck};
    XChangeProperty(display, root, XInternAtom(display, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(supported), 4);
    // Last: tells the tests that the window manager is in place.
    XChangeProperty(display, root, supportingCheck, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&check), 1);
}

} // namespace

int main()
{
    display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "framing_wm: no display\n");
        return 1;
    }
    root = DefaultRootWindow(display);
    wmState = XInternAtom(display, "WM_STATE", False);
    wmChangeState = XInternAtom(display, "WM_CHANGE_STATE", False);
    netWmState = XInternAtom(display, "_NET_WM_STATE", False);
    netWmStateHidden = XInternAtom(display, "_NET_WM_STATE_HIDDEN", False);
    netActiveWindow = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);

    XSetErrorHandler(redirectError);
    XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(display, False);
    if (redirectFailed) {
        std::fprintf(stderr, "framing_wm: another window manager runs\n");
        return 1;
    }
    // Clients come and go; requests on windows that are gone fail harmlessly.
    XSetErrorHandler(ignoreErrors);
    announce();
    XSync(display, False);

    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            handle(event);
        }
        finishFrames();
        XFlush(display);
        if (XPending(display))
            continue;
        poll(&connection, 1, msUntilNextFrame());
    }
}
