// System-wide hotkeys of our windows. The keys are grabbed by the X11 hotkey
// service (platform/x11/global_hotkeys.h), or on a Wayland session whose
// desktop offers it bound through the GlobalShortcuts portal
// (platform/portal/global_shortcuts.h); a press reaches the window that
// registered it as WM_HOTKEY on the user-interface thread, with the
// hotkey's id as wParam and 0 as lParam, whichever application is active
// and whether the window is shown or hidden. A window's hotkeys are given
// back when the window is destroyed.
#pragma once

#include "platform/types/win_types.h"

namespace platform {

// modifiers (MOD_ALT, MOD_CONTROL, MOD_SHIFT of platform/x11/hotkey_keys.h)
// + virtualKey as hotkey id of window. FALSE when the combination is taken,
// by another client or already in this process, cannot be grabbed, or
// window is not one of ours.
BOOL RegisterHotKey(HWND window, int id, UINT modifiers, UINT virtualKey);

// Removes the window's hotkey id; FALSE when there was none.
BOOL UnregisterHotKey(HWND window, int id);

// Whether hotkeys reach us only while one of our windows has the keyboard
// focus: on a Wayland session whose desktop offers no GlobalShortcuts
// portal, where the X grabs through XWayland see only keys meant for X
// windows.
bool hotKeysNeedFocus();

} // namespace platform
