/*
 * Grabs and ungrabs travel over a separate XCB connection, and each waits for the server's
 * verdict; key codes and typing use the Xlib connection in keys_. A query is a trial grab, undone
 * at once when it succeeds.
 */
#include "grab_probe.h"

#include "platform/x11/hotkey_keys.h"

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace grabs {

Probe::Probe()
{
    int screenNumber = 0;
    grabs_ = xcb_connect(nullptr, &screenNumber);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(grabs_));
    // Screen number 1 takes one step; if the list runs out first, root_ stays 0 and hold refuses.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (!xcb_connection_has_error(grabs_) && screens.rem > 0)
        root_ = screens.data->root;
}

Probe::~Probe()
{
    xcb_disconnect(grabs_);
}

bool Probe::hold(Combination combination)
{
    if (!root_ || !keys_.display())
        return false;
    const KeyCode key = XKeysymToKeycode(keys_.display(), x11::keySymFor(combination.virtualKey));
    const auto cookie = xcb_grab_key_checked(grabs_, 0, root_, static_cast<uint16_t>(x11::modifierMask(combination.modifiers)),
                                             key, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    // Blocks until the server has answered; null means the grab was granted.
    xcb_generic_error_t* error = xcb_request_check(grabs_, cookie);
    std::free(error);
    return error == nullptr;
}

void Probe::release(Combination combination)
{
    if (!root_ || !keys_.display())
        return;
    const KeyCode key = XKeysymToKeycode(keys_.display(), x11::keySymFor(combination.virtualKey));
    const auto cookie =
        xcb_ungrab_key_checked(grabs_, key, root_, static_cast<uint16_t>(x11::modifierMask(combination.modifiers)));
    // The result is dropped, but waiting for it ensures the combination is free for other clients
    // on return.
    std::free(xcb_request_check(grabs_, cookie));
}

bool Probe::held(Combination combination)
{
    if (!hold(combination))
        return true;
    // Left in place, the trial grab would block the panel's own registration.
    release(combination);
    return false;
}

void Probe::type(const std::vector<const char*>& keys)
{
    if (!keys_.display())
        return;
    for (const char* name : keys)
        testx11::pressKeys(keys_.display(), name);
}

} // namespace grabs
