#include "grab_probe.h"

#include "platform/x11/error_trap.h"
#include "platform/x11/hotkey_keys.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace grabs {

namespace {

KeyCode keycodeOf(Display* display, Combination combination)
{
    return XKeysymToKeycode(display, x11::keySymFor(combination.virtualKey));
}

} // namespace

Probe::Probe() : display_(XOpenDisplay(nullptr)) {}

Probe::~Probe()
{
    if (display_)
        XCloseDisplay(display_);
}

bool Probe::hold(Combination combination)
{
    if (!display_)
        return false;
    x11::ErrorTrap trap(display_);
    XGrabKey(display_, keycodeOf(display_, combination), x11::modifierMask(combination.modifiers),
             DefaultRootWindow(display_), False, GrabModeAsync, GrabModeAsync);
    return !trap.failed();
}

void Probe::release(Combination combination)
{
    if (!display_)
        return;
    x11::ErrorTrap trap(display_);
    XUngrabKey(display_, keycodeOf(display_, combination), x11::modifierMask(combination.modifiers),
               DefaultRootWindow(display_));
    trap.failed();
}

bool Probe::held(Combination combination)
{
    if (!hold(combination))
        return true;
    release(combination);
    return false;
}

void Probe::type(const std::vector<const char*>& keys)
{
    if (!display_)
        return;
    for (const char* name : keys) {
        const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(name));
        XTestFakeKeyEvent(display_, code, True, 0);
        XTestFakeKeyEvent(display_, code, False, 0);
    }
    XSync(display_, False);
}

} // namespace grabs
