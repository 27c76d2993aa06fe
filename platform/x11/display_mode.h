// The current display mode: the size and place of the primary monitor in
// pixels and the bits each pixel takes in the screen's images.
#pragma once

#include "platform/types/win_types.h"

#include <X11/Xlib.h>

namespace x11 {

constexpr DWORD ENUM_CURRENT_SETTINGS = static_cast<DWORD>(-1);

struct DEVMODEA {
    DWORD dmSize; // sizeof(DEVMODEA)
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    POINT dmPosition; // the monitor's top-left corner in screen coordinates
};

// The rectangle of the monitor of DISPLAY's default screen that holds point
// (screen coordinates), or of the whole screen when RandR lists no
// monitors. FALSE when nothing holds the point or the display cannot be
// reached.
BOOL monitorRectAt(POINT point, RECT* rect);

// Fills the mode of the primary monitor of DISPLAY's default screen (see
// primary_monitor.h). device must be null (the one display) and modeNum
// ENUM_CURRENT_SETTINGS. FALSE when the display
// cannot be reached or the arguments ask for anything else.
BOOL EnumDisplaySettingsA(const char* device, DWORD modeNum, DEVMODEA* mode);

// The bits a pixel of the given depth takes in the server's images: depth 24
// is usually stored in 32 bits, depth 15 and 16 in 16. 0 for an unknown depth.
int bitsPerPixelOfDepth(Display* display, int depth);

} // namespace x11
