// Mapping of hotkey modifiers and virtual keys to X11 masks and key symbols.
#pragma once

#include "platform/types/win_types.h"

#include <X11/X.h>

namespace x11 {

constexpr UINT MOD_ALT = 0x0001;
constexpr UINT MOD_CONTROL = 0x0002;
constexpr UINT MOD_SHIFT = 0x0004;
constexpr UINT MOD_WIN = 0x0008;

constexpr UINT VK_F1 = 0x70;   // 112
constexpr UINT VK_F12 = 0x7B;  // 123

// X modifier mask for the hotkey modifier flags; unknown bits are ignored.
unsigned int modifierMask(UINT modifiers);

// X key symbol for a virtual key, or NoSymbol for keys we do not map
// (F1 to F12, digits and letters are mapped).
KeySym keySymFor(UINT virtualKey);

} // namespace x11
