#include "capture/frame_geometry.h"

#include <cstring>
#include <limits>

std::int32_t bytesPerPixel = 0;
std::int32_t frameRowBytes = 0;
std::int32_t frameSize = 0;
RECT captureSourceRect{};
BYTE* frameBuffer = nullptr;
std::int32_t frameSlot = 0;
std::atomic<std::int32_t> writerBusy{0};

FrameGeometry frameGeometryFor(const CaptureRect& capture, int bitsPerPixel)
{
    FrameGeometry g{};
    g.bytesPerPixel = bitsPerPixel / 8;
    g.captureSourceRect = RECT{capture.left, capture.top, capture.left + capture.width,
                               capture.top + capture.height};
    // Two slots of a frame must fit in a signed 32-bit size.
    std::int64_t rowBytes = std::int64_t{g.bytesPerPixel} * capture.width;
    std::int64_t size = rowBytes * capture.height;
    g.usable = g.bytesPerPixel > 0 && capture.width > 0 && capture.height > 0 &&
               2 * size <= std::numeric_limits<std::int32_t>::max();
    if (g.usable) {
        g.frameRowBytes = static_cast<std::int32_t>(rowBytes);
        g.frameSize = static_cast<std::int32_t>(size);
    }
    return g;
}

void setFrameGeometry(const FrameGeometry& g)
{
    bytesPerPixel = g.bytesPerPixel;
    frameRowBytes = g.frameRowBytes;
    frameSize = g.frameSize;
    captureSourceRect = g.captureSourceRect;
}

void copyRowsBottomUp(BYTE* slot, const BYTE* top, LONG pitch, std::int32_t rowBytes,
                      std::int32_t rows)
{
    for (std::int32_t i = 0; i < rows; ++i)
        std::memcpy(slot + static_cast<std::size_t>(rows - 1 - i) * rowBytes,
                    top + static_cast<std::ptrdiff_t>(i) * pitch, rowBytes);
}
