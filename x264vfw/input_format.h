// Which uncompressed frames the codec takes, and how their bytes are laid out.
//
// Frames are bottom-up (positive biHeight), of even width and height, one
// plane, in one of these layouts:
//   32 bits, BI_RGB          B, G, R, unused byte
//   24 bits, BI_RGB          B, G, R
//   16 bits, BI_RGB          RGB565: what an X server at depth 16 delivers.
//                            (Windows calls 16-bit BI_RGB RGB555; this codec
//                            serves an X11 recorder and takes the screen's
//                            layout. A 555 source says so with BI_BITFIELDS.)
//   16 bits, BI_BITFIELDS    the three masks after the 40-byte header must
//                            describe RGB565 (F800/07E0/001F) or RGB555
//                            (7C00/03E0/001F)
//
// Row distance. DIB rules round every row up to a multiple of 4 bytes; some
// producers (our recorder among them) pack the rows without the rounding.
// The two differ only for 24-bit frames whose width is not a multiple of 4,
// and biSizeImage tells them apart: exactly width * 3 * height means packed
// rows, 0 or at least the rounded size means DIB rows. Any other size is too
// small for the frame and is refused.
#pragma once

#include "platform/vfw/driver_protocol.h"

#include <cstdint>
#include <optional>

namespace x264vfw {

enum class PixelLayout { Bgrx32, Bgr24, Rgb565, Rgb555 };

struct InputLayout {
    int width;
    int height;
    PixelLayout pixels;
    int bytesPerPixel;
    int rowBytes;  // distance between the starts of two rows
};

constexpr int kMaxDimension = 16384;

// What the codec makes of a frame description; nothing when it cannot take
// it. With BI_BITFIELDS the masks are read from the 12 bytes after the first
// 40 bytes of the description, so the caller must provide them.
std::optional<InputLayout> describeInput(const vfw::BITMAPINFOHEADER* format);

// True when a frame description given with a frame matches the one the
// compression began with.
bool sameFrameShape(const vfw::BITMAPINFOHEADER& format, const vfw::BITMAPINFOHEADER& begun);

} // namespace x264vfw
