// Where the cursor image goes in a frame.
#pragma once

#include "platform/types/win_types.h"

// The surface pixel of the cursor image's top-left corner: the pointer's
// screen position less the hot spot (0, 0 when it is not known) and less the
// capture rectangle's screen origin.
POINT cursorDrawPosition(POINT pointer, POINT hotSpot, POINT captureOrigin);
