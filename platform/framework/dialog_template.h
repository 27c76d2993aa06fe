// A dialog described as data: the window's style, place, size, caption and
// font, and its controls in tab order. Positions and sizes are dialog units
// (dialog_units.h); texts are UTF-8.
#pragma once

#include "platform/types/win_types.h"

#include <span>

namespace platform {

enum class ControlKind {
    PushButton,
    CheckBox, // BS_AUTOCHECKBOX: toggles itself when clicked
    ComboBox, // CBS_DROPDOWNLIST: a list to choose from, no typing
    Static,   // a label
};

struct DialogItemTemplate {
    int id; // -1 for controls nobody addresses
    ControlKind kind;
    DWORD style;
    short x;
    short y;
    short cx;
    short cy;
    const char* text;
};

struct DialogTemplate {
    DWORD style;
    DWORD exStyle;
    short x;
    short y;
    short cx; // client area
    short cy;
    const char* caption;
    const char* fontFace;
    int fontPointSize;
    std::span<const DialogItemTemplate> items;
};

} // namespace platform
