// Where the mouse pointer is, asked of the X server.
#pragma once

#include "platform/types/win_types.h"

namespace x11 {

// The pointer's position in screen coordinates. Each thread that asks keeps
// a connection of its own to the default display (DISPLAY), opened at its
// first question. FALSE when the display cannot be reached.
BOOL GetCursorPos(POINT* point);

} // namespace x11
