/*
 * Translates hotkey flags and virtual keys into X11 values with bit tests and offset arithmetic,
 * holding no state and asking no server.
 */
#include "platform/x11/hotkey_keys.h"

#include <X11/keysym.h>

namespace x11 {

unsigned int modifierMask(UINT modifiers)
{
    unsigned int mask = 0;
    if (modifiers & MOD_ALT)
        mask |= Mod1Mask;
    if (modifiers & MOD_CONTROL)
        mask |= ControlMask;
    if (modifiers & MOD_SHIFT)
        mask |= ShiftMask;
    if (modifiers & MOD_WIN)
        mask |= Mod4Mask;
    return mask;
}

KeySym keySymFor(UINT virtualKey)
{
    // Both ranges run consecutively, so 0x74 has offset 4 and gives XK_F5.
    if (virtualKey >= VK_F1 && virtualKey <= VK_F12)
        return XK_F1 + (virtualKey - VK_F1);
    if (virtualKey >= '0' && virtualKey <= '9')
        return XK_0 + (virtualKey - '0');
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return XK_a + (virtualKey - 'A');
    return NoSymbol;
}

} // namespace x11
