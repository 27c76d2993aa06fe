// Draws the current mouse cursor into a frame.
#pragma once

#include "platform/types/device_context.h"

// Draws the cursor at the pointer's position, less its hot spot, less the
// capture origin, into dc, a drawing context on the capture surface whose
// pixel (0, 0) is the screen point (captureLeft, captureTop). Draws nothing
// when the cursor cannot be read.
void drawCursorOverlay(HDC dc);
