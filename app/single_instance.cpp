/*
 * Alternates lock attempts and panel searches until one settles the verdict; only waitForChange
 * bounds the loop.
 */
#include "app/single_instance.h"

InstanceVerdict resolveInstance(const InstanceSteps& steps)
{
    for (;;) {
        const InstanceLockState lock = steps.tryLock();
        if (const HWND running = steps.findRunningPanel())
            return {InstanceVerdict::HandOver, running};
        if (lock != InstanceLockState::Held)
            return {InstanceVerdict::GoOn, 0};
        if (!steps.waitForChange()) {
            // One last search, for a panel that appeared as the wait ran out.
            if (const HWND running = steps.findRunningPanel())
                return {InstanceVerdict::HandOver, running};
            return {InstanceVerdict::NoPanel, 0};
        }
    }
}
