// Whether this copy of the program goes on or hands over to a copy that is
// already running: the order of the one-copy check, with the display behind
// the steps so that the order can be tried without one.
//
// A copy first tries to take the instance lock, then looks for a running
// panel by its class and versioned title. A panel found wins in any case (it
// may belong to a program that takes no lock). With no panel, the copy that
// holds the lock goes on; the others wait until the holder's panel carries
// its versioned title or the lock is given up (its holder ended), and try
// again.
#pragma once

#include "platform/types/win_types.h"

#include <functional>

enum class InstanceLockState { Taken, Held, Unavailable };

struct InstanceSteps {
    std::function<InstanceLockState()> tryLock;
    std::function<HWND()> findRunningPanel;
    // Waits for a change of the lock or of its holder's panel; false once
    // the wait's bound has passed.
    std::function<bool()> waitForChange;
};

struct InstanceVerdict {
    enum Kind {
        GoOn,        // this copy is the one
        HandOver,    // bring `running` to the front and end
        NoPanel,     // another copy holds the lock but showed no panel in time
    } kind;
    HWND running = 0;
};

// Without the lock (no display for it) the search alone decides, as it did
// before there was a lock.
InstanceVerdict resolveInstance(const InstanceSteps& steps);
