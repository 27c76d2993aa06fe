// System-wide hotkeys. A dedicated X connection and thread grab the keys on
// the root window, also with the Caps Lock and Num Lock variants so that a
// hotkey works whatever the locks are. A grab the server refuses (another
// client holds it) or a combination this process already holds is a failed
// registration. Presses are handed to the handler on the hotkey thread; the
// application forwards them to its user-interface thread.
#pragma once

#include "platform/types/win_types.h"

#include <functional>

namespace x11 {

using HotKeyHandler = std::function<void(HWND window, int id)>;

// Sets the function that receives hotkey presses (on the hotkey thread).
void setHotKeyHandler(HotKeyHandler handler);

// Registers modifiers + virtualKey as hotkey id of window. FALSE (0) when
// the key cannot be mapped, the display cannot be reached, the combination
// is held by this process already, or the server refuses the grab.
BOOL RegisterHotKey(HWND window, int id, UINT modifiers, UINT virtualKey);

// Removes every hotkey with that window and id; FALSE when there was none.
BOOL UnregisterHotKey(HWND window, int id);

// Ends the hotkey thread and closes its connection, for the end of the
// process: no press is handed on afterwards, and later registrations fail.
void endHotKeys();

} // namespace x11
