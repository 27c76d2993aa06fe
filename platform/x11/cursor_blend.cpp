#include "platform/x11/cursor_blend.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace x11 {

namespace {

// One colour channel of a surface pixel: where it lies and how wide it is.
struct Channel {
    int shift;
    std::uint32_t max; // the channel's largest value, e.g. 31 for 5 bits
};

Channel channelOf(DWORD mask)
{
    if (mask == 0)
        return {0, 0};
    int shift = std::countr_zero(mask);
    return {shift, mask >> shift};
}

std::uint32_t readPixel(const BYTE* p, DWORD bitsPerPixel)
{
    std::uint32_t v = 0;
    std::memcpy(&v, p, bitsPerPixel / 8); // surfaces are in the host's byte order
    return v;
}

void writePixel(BYTE* p, DWORD bitsPerPixel, std::uint32_t v)
{
    std::memcpy(p, &v, bitsPerPixel / 8);
}

// Source over destination with a premultiplied source channel, 8 bits each.
std::uint32_t over(std::uint32_t source, std::uint32_t dest, std::uint32_t alpha)
{
    return std::min<std::uint32_t>(255, source + (dest * (255 - alpha) + 127) / 255);
}

std::uint32_t blendChannel(std::uint32_t pixel, const Channel& c, std::uint32_t source,
                           std::uint32_t alpha)
{
    std::uint32_t dest = ((pixel >> c.shift) & c.max) * 255 / c.max;
    std::uint32_t out = over(source, dest, alpha);
    return ((out * c.max + 127) / 255) << c.shift;
}

} // namespace

bool blendCursorImage(const DeviceContext& dc, long x, long y, int width, int height,
                      const std::uint32_t* argb)
{
    DWORD bpp = dc.bitsPerPixel;
    if ((bpp != 32 && bpp != 24 && bpp != 16) || !dc.redMask || !dc.greenMask || !dc.blueMask)
        return false;
    const Channel red = channelOf(dc.redMask);
    const Channel green = channelOf(dc.greenMask);
    const Channel blue = channelOf(dc.blueMask);
    const std::uint32_t colourBits = dc.redMask | dc.greenMask | dc.blueMask;

    // The part of the image that falls on the surface.
    long left = std::max(0L, x), top = std::max(0L, y);
    long right = std::min<long>(dc.width, x + width);
    long bottom = std::min<long>(dc.height, y + height);
    for (long row = top; row < bottom; ++row) {
        const std::uint32_t* source = argb + (row - y) * width;
        BYTE* dest = dc.pixels + row * dc.pitch;
        for (long col = left; col < right; ++col) {
            std::uint32_t s = source[col - x];
            std::uint32_t alpha = s >> 24;
            if (alpha == 0 && (s & 0xFFFFFF) == 0)
                continue; // fully transparent
            BYTE* p = dest + col * (bpp / 8);
            std::uint32_t pixel = readPixel(p, bpp);
            std::uint32_t out = (pixel & ~colourBits) |
                                blendChannel(pixel, red, (s >> 16) & 0xFF, alpha) |
                                blendChannel(pixel, green, (s >> 8) & 0xFF, alpha) |
                                blendChannel(pixel, blue, s & 0xFF, alpha);
            writePixel(p, bpp, out);
        }
    }
    return true;
}

} // namespace x11
