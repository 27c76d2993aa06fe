// System-wide hotkeys through the GlobalShortcuts interface of
// xdg-desktop-portal, for Wayland desktops that offer it (KDE; GNOME 48 and
// later), where X key grabs on XWayland see keys only while an X window has
// the focus.
//
// Each hotkey is a shortcut of one portal session, named after its id, with
// its combination as the preferred trigger; the desktop may let the user
// choose another. Registrations only change the set; bindShortcuts binds the
// whole set afresh (in a new session where the desktop takes only one bind a
// session) on a thread of its own, since the desktop may ask the user first.
// Activations are handed to the handler on that thread.
#pragma once

#include "platform/types/win_types.h"

#include <functional>

namespace portal {

using ShortcutHandler = std::function<void(HWND window, int id)>;

// Whether the session bus's portal offers GlobalShortcuts. Asks the portal
// once; later calls give the same answer.
bool globalShortcutsOffered();

// Sets the function that receives activations (on the portal thread).
void setShortcutHandler(ShortcutHandler handler);

// modifiers + virtualKey (as platform/x11/hotkey_keys.h) as hotkey id of
// window. FALSE when the key has no trigger name, the id or the combination
// is held already, the session bus cannot be reached, or the service ended.
BOOL RegisterHotKey(HWND window, int id, UINT modifiers, UINT virtualKey);

// Removes the window's hotkey id; FALSE when there was none.
BOOL UnregisterHotKey(HWND window, int id);

// Binds the set as it is when the portal thread comes to it, and returns at
// once: one bind for any number of calls before then. Each bind may show the
// user a dialog of the desktop's.
void bindShortcuts();

// For the end of the process: no activation is handed on afterwards, and
// later registrations fail. The desktop drops the session with the bus
// connection.
void endGlobalShortcuts();

} // namespace portal
