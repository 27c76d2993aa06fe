// Draws the cursor that a screen-cast stream sends beside its pictures into
// a copy of part of a picture. Pure pixel work, apart from the stream.
#pragma once

#include "platform/ddraw/ddraw.h"
#include "platform/screencast/stream_cursor.h"

namespace ddraw {

// destination holds the copy of the picture's rectangle copied (picture
// coordinates) in 32-bit BGRx, rows pitch bytes apart. Blends the cursor's
// image with its hot spot at the pointer, clipped to that rectangle;
// nothing when the cursor is not visible or has no image.
void drawStreamCursor(const screencast::StreamCursor& cursor, const RECT& copied, BYTE* destination,
                      long pitch);

} // namespace ddraw
