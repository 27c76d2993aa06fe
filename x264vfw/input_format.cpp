/*
 * Checks a DIB header and turns it into the layout the frame converter works from. describeInput
 * tests the header and the dimensions first, lets pixelLayout choose the pixel format, and then
 * derives the row distance from biSizeImage. A refusal at any step yields nullopt.
 */
#include "x264vfw/input_format.h"

#include <cstring>

namespace x264vfw {

namespace {

std::optional<PixelLayout> pixelLayout(const vfw::BITMAPINFOHEADER& format)
{
    if (format.biCompression == vfw::BI_RGB) {
        switch (format.biBitCount) {
        case 32: return PixelLayout::Bgrx32;
        case 24: return PixelLayout::Bgr24;
        case 16: return PixelLayout::Rgb565;
        default: return std::nullopt;
        }
    }
    if (format.biCompression == vfw::BI_BITFIELDS && format.biBitCount == 16) {
        std::uint32_t masks[3];
        std::memcpy(masks, reinterpret_cast<const std::uint8_t*>(&format) + 40, sizeof masks);
        if (masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F)
            return PixelLayout::Rgb565;
        if (masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F)
            return PixelLayout::Rgb555;
    }
    return std::nullopt;
}

} // namespace

std::optional<InputLayout> describeInput(const vfw::BITMAPINFOHEADER* format)
{
    if (!format || format->biSize < sizeof(vfw::BITMAPINFOHEADER) || format->biPlanes != 1)
        return std::nullopt;
    const std::int64_t width = format->biWidth;
    const std::int64_t height = format->biHeight;  // negative: top-down, refused
    // Both dimensions must be even because the chroma planes halve them, and 16-bit frames are
    // converted two rows at a time.
    if (width < 2 || height < 2 || width > kMaxDimension || height > kMaxDimension ||
        width % 2 != 0 || height % 2 != 0)
        return std::nullopt;
    auto pixels = pixelLayout(*format);
    if (!pixels)
        return std::nullopt;

    const std::int64_t bytesPerPixel = format->biBitCount / 8;
    const std::int64_t packed = width * bytesPerPixel;
    const std::int64_t aligned = (packed + 3) / 4 * 4;
    const std::int64_t imageSize = format->biSizeImage;
    std::int64_t rowBytes;
    // For 24 bits at 6 x 4, packed is 18 and aligned 20: a biSizeImage of 72 selects 18, 0 or at
    // least 80 selects 20, and 76 is refused.
    if (imageSize == packed * height)
        rowBytes = packed;
    else if (imageSize == 0 || imageSize >= aligned * height)
        rowBytes = aligned;
    else
        return std::nullopt;

    return InputLayout{static_cast<int>(width), static_cast<int>(height), *pixels,
                       static_cast<int>(bytesPerPixel), static_cast<int>(rowBytes)};
}

// biSizeImage takes no part in the comparison, so headers differing only there still match.
bool sameFrameShape(const vfw::BITMAPINFOHEADER& format, const vfw::BITMAPINFOHEADER& begun)
{
    return format.biWidth == begun.biWidth && format.biHeight == begun.biHeight &&
           format.biBitCount == begun.biBitCount && format.biCompression == begun.biCompression;
}

} // namespace x264vfw
