#include "platform/x11/window_commands.h"

#include "platform/x11/error_trap.h"

namespace x11 {

namespace {

bool sendClientMessage(Display* display, Window target, Window window, Atom type, long mask,
                       long l0, long l1)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    ErrorTrap trap(display);
    XSendEvent(display, target, False, mask, &event);
    return !trap.failed();
}

bool sendWindowCommand(HWND window, WindowCommand command, long argument)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Atom type = XInternAtom(display, windowCommandAtomName, False);
    // With an empty event mask the event goes to the client that created
    // the window.
    bool sent = sendClientMessage(display, window, window, type, NoEventMask, command, argument);
    if (sent && command == ActivateWindowCommand) {
        // Source indication 2 (a pager): window managers honour it without
        // focus-stealing prevention. Without a manager nobody listens.
        const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        sendClientMessage(display, DefaultRootWindow(display), window, active,
                          SubstructureRedirectMask | SubstructureNotifyMask, 2, CurrentTime);
    }
    XCloseDisplay(display);
    return sent;
}

} // namespace

bool sendShowWindow(HWND window, int showCommand)
{
    return sendWindowCommand(window, ShowWindowCommand, showCommand);
}

bool sendSetForegroundWindow(HWND window)
{
    return sendWindowCommand(window, ActivateWindowCommand, 0);
}

} // namespace x11
