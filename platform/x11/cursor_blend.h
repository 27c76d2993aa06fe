// Blends a cursor image into the pixels of a drawing context. Pure pixel
// work, kept apart from the X calls that fetch the image.
#pragma once

#include "platform/types/device_context.h"

#include <cstdint>

namespace x11 {

// Draws a width x height image of premultiplied ARGB pixels (alpha in the top
// byte, rows top-down) with its top-left corner at (x, y) of dc, clipped to
// dc. Works on true-colour surfaces of 32, 24 and 16 bits per pixel, using
// the surface's colour masks; returns false, drawing nothing, on any other.
bool blendCursorImage(const DeviceContext& dc, long x, long y, int width, int height,
                      const std::uint32_t* argb);

} // namespace x11
