/*
 * Fills a bitmap header for uncompressed frames and adds colour masks only for a 16-bit layout
 * other than 5-6-5. The byte count is read back from the compression field, so it covers the masks
 * exactly when they were filled in.
 */
#include "capture/frame_format.h"

namespace {

constexpr ColourMasks kRgb565{0xF800, 0x07E0, 0x001F};

bool isRgb565(ColourMasks masks)
{
    return masks.red == kRgb565.red && masks.green == kRgb565.green && masks.blue == kRgb565.blue;
}

} // namespace

FrameFormat frameFormatFor(std::int32_t width, std::int32_t height, int bitsPerPixel,
                           std::int32_t frameSize, ColourMasks masks)
{
    FrameFormat format{};
    vfw::BITMAPINFOHEADER& header = format.header;
    header.biSize = sizeof(vfw::BITMAPINFOHEADER);
    header.biWidth = width;
    header.biHeight = height; // positive: bottom row first
    header.biPlanes = 1;
    header.biBitCount = static_cast<vfw::WORD>(bitsPerPixel);
    header.biCompression = vfw::BI_RGB;
    header.biSizeImage = static_cast<vfw::DWORD>(frameSize);
    // One zero mask is enough to count as unknown, and the frame then stays BI_RGB.
    const bool masksKnown = masks.red != 0 && masks.green != 0 && masks.blue != 0;
    // At 16 bits, masks 0x7C00, 0x03E0, 0x001F select BI_BITFIELDS; at 32 bits the masks are
    // ignored.
    if (bitsPerPixel == 16 && masksKnown && !isRgb565(masks)) {
        header.biCompression = vfw::BI_BITFIELDS;
        format.colourMasks[0] = masks.red;
        format.colourMasks[1] = masks.green;
        format.colourMasks[2] = masks.blue;
    }
    return format;
}

std::int32_t frameFormatBytes(const FrameFormat& format)
{
    constexpr auto header = static_cast<std::int32_t>(sizeof(vfw::BITMAPINFOHEADER));
    constexpr auto masks = static_cast<std::int32_t>(sizeof format.colourMasks);
    return format.header.biCompression == vfw::BI_BITFIELDS ? header + masks : header;
}
