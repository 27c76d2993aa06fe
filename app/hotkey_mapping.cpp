/*
 * Translates list positions into RegisterHotKey arguments; registerHotKey registers nothing unless
 * both yield a value.
 */
#include "app/hotkey_mapping.h"

#include "platform/x11/hotkey_keys.h"

std::optional<UINT> hotKeyModifiers(LRESULT position)
{
    switch (position) {
    case 0:
        return 0u;
    case 1:
        return x11::MOD_CONTROL;
    case 2:
        return x11::MOD_ALT;
    case 3:
        return x11::MOD_SHIFT;
    default:
        return std::nullopt;
    }
}

std::optional<UINT> hotKeyVirtualKey(LRESULT position)
{
    if (position < 1 || position > 12)
        return std::nullopt;
    // F1 is virtual key 112, so position 9 gives 120, F9.
    return static_cast<UINT>(111 + position);
}
