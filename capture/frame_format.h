// The description of a recording's uncompressed frames, as the video stream
// is given it and the codec reads it.
//
// Frames keep the screen's pixels unconverted. The codec takes 16-bit BI_RGB
// as 5-6-5, the X server's layout at depth 16; any other 16-bit layout (5-5-5
// at depth 15) is described with BI_BITFIELDS and its three colour masks
// after the 40-byte header, so that its colours are read as they are.
#pragma once

#include "platform/vfw/driver_protocol.h"

#include <cstddef>
#include <cstdint>

struct FrameFormat {
    vfw::BITMAPINFOHEADER header;
    // Red, green and blue, when header.biCompression is BI_BITFIELDS.
    vfw::DWORD colourMasks[3];
};
// Handed on as one block of bytes: the masks follow the header directly.
static_assert(offsetof(FrameFormat, colourMasks) == 40 && sizeof(FrameFormat) == 52);

// Where red, green and blue lie in a screen pixel; all 0 when not known.
struct ColourMasks {
    vfw::DWORD red;
    vfw::DWORD green;
    vfw::DWORD blue;
};

// Frames of width x height pixels at bitsPerPixel, frameSize bytes each,
// bottom row first, in the screen's colour masks.
FrameFormat frameFormatFor(std::int32_t width, std::int32_t height, int bitsPerPixel,
                           std::int32_t frameSize, ColourMasks masks);

// The bytes of the description: 40, or 52 with the colour masks.
std::int32_t frameFormatBytes(const FrameFormat& format);
