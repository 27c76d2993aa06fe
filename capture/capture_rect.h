// The screen rectangle a recording captures: the whole screen, or the hole
// inside the capture region frame, with an even width and height (the codec
// works on 2x2 blocks of colour).
#pragma once

#include "platform/types/win_types.h"
#include "shared/region_frame_ids.h"

struct CaptureRect {
    LONG left;
    LONG top;
    LONG width;
    LONG height;
};

// The whole primary monitor of the given size, from its top-left corner in
// screen coordinates.
CaptureRect fullScreenCaptureRect(POINT origin, LONG screenWidth, LONG screenHeight);

// The hole inside a frame window with the given outer rectangle. Not clipped
// to the screen: a frame dragged partly off the screen gives a rectangle
// partly off the screen.
CaptureRect captureRectInsideFrame(const RECT& outer);

// Odd sizes lose one: the rightmost column or the bottom row.
CaptureRect withEvenSize(CaptureRect rect);
