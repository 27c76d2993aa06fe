// Global string atoms: the same 16-bit value for the same string on every
// call, handed out from 0xC000 up, as hotkey identifiers are made from them.
#pragma once

#include "platform/types/win_types.h"

namespace x11 {

// 0 when the string is empty or the table is full.
ATOM GlobalAddAtomA(const char* name);

} // namespace x11
