// The panel's start and stop hotkeys, each chosen by a modifier list and a
// key list and identified by the global atom of its own string.
#pragma once

#include "platform/types/win_types.h"

// Unregisters the hotkey and registers it afresh from the panel's lists.
// The no-choice key leaves it unregistered without a word; a combination
// that cannot be had sets the key list to the no-choice entry and shows a
// warning.
void registerStartHotKey(HWND panel);
void registerStopHotKey(HWND panel);
