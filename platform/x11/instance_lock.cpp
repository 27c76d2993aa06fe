#include "platform/x11/instance_lock.h"

#include "platform/x11/error_trap.h"

#include <X11/extensions/Xfixes.h>

#include <poll.h>

#include <algorithm>

namespace x11 {

InstanceLock::InstanceLock(const std::string& name) : display_(XOpenDisplay(nullptr))
{
    if (!display_)
        return;
    selection_ = XInternAtom(display_, name.c_str(), False);
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (XFixesQueryExtension(display_, &event, &error) && XFixesQueryVersion(display_, &major, &minor) &&
        major >= 1) {
        XFixesSelectSelectionInput(display_, DefaultRootWindow(display_), selection_,
                                   XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                       XFixesSelectionClientCloseNotifyMask);
        ownerChangesAnnounced_ = true;
    }
}

InstanceLock::~InstanceLock()
{
    if (display_)
        XCloseDisplay(display_);
}

InstanceLock::Result InstanceLock::tryTake(Window window)
{
    if (!display_)
        return Result::Unavailable;
    ErrorTrap trap(display_);
    // No other client's request runs between looking at the owner and
    // setting it.
    XGrabServer(display_);
    Window owner = XGetSelectionOwner(display_, selection_);
    if (owner == None) {
        XSetSelectionOwner(display_, selection_, window, CurrentTime);
        owner = XGetSelectionOwner(display_, selection_);
    } else if (owner != window) {
        // Before the grab ends, so that no change of the holder's title
        // after this look goes unnoticed.
        XSelectInput(display_, owner, PropertyChangeMask);
    }
    XUngrabServer(display_);
    // The holder's window may be gone already (its selection then reverts,
    // which is announced): that error is no failure of ours.
    trap.failed();
    if (owner == window)
        return Result::Taken;
    return owner == None ? Result::Unavailable : Result::Held;
}

bool InstanceLock::waitForChange(std::chrono::steady_clock::time_point deadline)
{
    using namespace std::chrono;
    if (!display_)
        return false;
    pollfd connection{ConnectionNumber(display_), POLLIN, 0};
    for (;;) {
        if (XEventsQueued(display_, QueuedAfterFlush) > 0) {
            while (XPending(display_)) {
                XEvent event;
                XNextEvent(display_, &event);
            }
            return true;
        }
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        if (left <= 0)
            return false;
        const int timeout = static_cast<int>(ownerChangesAnnounced_ ? left : std::min<long long>(left, 50));
        if (poll(&connection, 1, timeout) == 0 && !ownerChangesAnnounced_)
            return steady_clock::now() < deadline;
    }
}

} // namespace x11
