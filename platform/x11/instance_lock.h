// A lock that one window at a time holds per X display, under a name: the X
// selection of that name, owned by the holder's window. Taking it is a test
// and set under a server grab, so of any number of processes that try at
// once exactly one gets it. The X server gives it up by itself when the
// holding window is destroyed or the connection that took it closes, also
// when its process is killed: nothing is left behind to clean up.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <string>

namespace x11 {

class InstanceLock {
public:
    enum class Result {
        Taken,       // window holds the lock (now or from before)
        Held,        // another window holds it
        Unavailable, // no display, or window is unknown to the server
    };

    // On a connection of its own to the default display (DISPLAY), which
    // stays open while this object lives: closing it releases the lock.
    explicit InstanceLock(const std::string& name);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock for window unless another window holds it. While
    // another does, a change of the holder's properties (its title) or of
    // the lock's holder wakes waitForChange.
    Result tryTake(Window window);

    // Waits until something that tryTake watches changes, or until
    // deadline; false when the deadline has passed. Without the XFixes
    // extension a change of holder is not announced, and the wait wakes
    // every 50 ms instead.
    bool waitForChange(std::chrono::steady_clock::time_point deadline);

private:
    Display* display_ = nullptr;
    Atom selection_ = None;
    bool ownerChangesAnnounced_ = false;
};

} // namespace x11
