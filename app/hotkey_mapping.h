// What the positions of the panel's hotkey lists stand for.
#pragma once

#include "platform/types/win_types.h"

#include <optional>

// The modifier flags of a modifier-list position: 0 (the no-choice entry)
// the key alone, 1 Ctrl, 2 Alt, 3 Shift. Nothing for no selection (-1) or
// a position the list does not have.
std::optional<UINT> hotKeyModifiers(LRESULT position);

// The virtual key of a key-list position: F1 to F12 for 1 to 12. Nothing
// for the no-choice entry (0), no selection (-1) or a position the list
// does not have.
std::optional<UINT> hotKeyVirtualKey(LRESULT position);
