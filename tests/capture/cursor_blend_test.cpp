/*
 * Blends small ARGB cursor images into surfaces held in plain memory and reads the pixels back.
 * Each Surface describes its own bytes through dc, which is what blendCursorImage draws into.
 * Guard bytes around the rows reveal a write past the right edge or the end. The tests cover the
 * blending sum, clipping at the corners and the pixel formats.
 */
#include "platform/x11/cursor_blend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A small surface with guard bytes after every row and after the last one,
// so that writes outside the picture show up.
struct Surface {
    static constexpr int kGuard = 4;
    std::vector<BYTE> memory;
    // Points into memory, so a Surface must not be copied: the copy's dc would still refer to the
    // first one's bytes.
    DeviceContext dc{};

    Surface(int width, int height, DWORD bits, DWORD r, DWORD g, DWORD b, std::uint32_t fill)
    {
        LONG pitch = width * static_cast<LONG>(bits / 8) + kGuard;
        // The last row has its own guard as well, so the block ends in eight guard bytes.
        memory.assign(static_cast<size_t>(pitch) * height + kGuard, 0xEE);
        dc = DeviceContext{memory.data(), pitch, width, height, bits, r, g, b};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                std::memcpy(at(x, y), &fill, bits / 8);
    }
    BYTE* at(int x, int y) { return memory.data() + y * dc.pitch + x * (dc.bitsPerPixel / 8); }
    std::uint32_t pixel(int x, int y)
    {
        // Starts at zero so that the bytes a narrower pixel lacks compare as zero.
        std::uint32_t v = 0;
        std::memcpy(&v, at(x, y), dc.bitsPerPixel / 8);
        return v;
    }
    bool guardsIntact()
    {
        // x equal to the width addresses the first guard byte after the row.
        for (int y = 0; y < dc.height; ++y)
            for (int i = 0; i < kGuard; ++i)
                if (at(dc.width, y)[i] != 0xEE)
                    return false;
        for (int i = 0; i < kGuard; ++i)
            if (memory[memory.size() - 1 - i] != 0xEE)
                return false;
        return true;
    }
};

Surface rgb32(int w, int h, std::uint32_t fill)
{
    return Surface(w, h, 32, 0xFF0000, 0x00FF00, 0x0000FF, fill);
}

} // namespace

TEST(CursorBlend, AlphaBlendsPremultipliedPixels)
{
    Surface s = rgb32(3, 1, 0xFFFFFF);
    // opaque red; half-transparent red (premultiplied); fully transparent
    const std::uint32_t image[] = {0xFFFF0000, 0x80800000, 0x00000000};
    ASSERT_TRUE(x11::blendCursorImage(s.dc, 0, 0, 3, 1, image));
    EXPECT_EQ(s.pixel(0, 0), 0xFF0000u);
    // Colour is added as it stands, and the white below is weighted by 255 - 128 = 127: red 128 +
    // 127 = 255, green and blue 127 = 0x7F.
    EXPECT_EQ(s.pixel(1, 0), 0xFF7F7Fu);
    EXPECT_EQ(s.pixel(2, 0), 0xFFFFFFu);
}

TEST(CursorBlend, ClipsToTheSurfaceOnEverySide)
{
    // A 4 x 4 opaque image at each corner, half outside a 6 x 5 surface.
    std::vector<std::uint32_t> image(16, 0xFF00FF00);
    struct Case {
        long x, y;
        int left, top; // where the visible 2 x 2 lands
    } cases[] = {{-2, -2, 0, 0}, {4, -2, 4, 0}, {-2, 3, 0, 3}, {4, 3, 4, 3}};
    for (const Case& c : cases) {
        Surface s = rgb32(6, 5, 0x000000);
        ASSERT_TRUE(x11::blendCursorImage(s.dc, c.x, c.y, 4, 4, image.data()));
        int green = 0;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) {
                bool inside = x >= c.left && x < c.left + 2 && y >= c.top && y < c.top + 2;
                EXPECT_EQ(s.pixel(x, y), inside ? 0x00FF00u : 0u) << x << "," << y;
                green += inside;
            }
        // Counts expected positions, not drawn pixels: it proves that the case's 2 x 2 lies wholly
        // on the surface.
        EXPECT_EQ(green, 4);
        EXPECT_TRUE(s.guardsIntact());
    }
    Surface s = rgb32(6, 5, 0x123456);
    // An image that misses the surface still counts as success; false is for a format that cannot
    // be blended.
    ASSERT_TRUE(x11::blendCursorImage(s.dc, 100, -100, 4, 4, image.data()));
    EXPECT_EQ(s.pixel(5, 0), 0x123456u); // far outside: nothing drawn
    EXPECT_TRUE(s.guardsIntact());
}

TEST(CursorBlend, FollowsTheSurfaceFormat)
{
    const std::uint32_t image[] = {0xFF00FF00, 0xFFFF0000};
    // 24 bits: three bytes a pixel, same masks as 32.
    Surface s24(2, 1, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0x0000FF);
    ASSERT_TRUE(x11::blendCursorImage(s24.dc, 0, 0, 2, 1, image));
    EXPECT_EQ(s24.pixel(0, 0), 0x00FF00u);
    EXPECT_EQ(s24.pixel(1, 0), 0xFF0000u);
    EXPECT_TRUE(s24.guardsIntact());
    // 16 bits, 5-6-5.
    Surface s16(2, 1, 16, 0xF800, 0x07E0, 0x001F, 0x001F);
    // The blue fill, 0x001F, must vanish under opaque pixels, and full green has to land in the
    // six bits of 0x07E0.
    ASSERT_TRUE(x11::blendCursorImage(s16.dc, 0, 0, 2, 1, image));
    EXPECT_EQ(s16.pixel(0, 0), 0x07E0u);
    EXPECT_EQ(s16.pixel(1, 0), 0xF800u);
    EXPECT_TRUE(s16.guardsIntact());
    // 8 bits: palette indices, nothing to blend into.
    Surface s8(2, 1, 8, 0, 0, 0, 0x07);
    EXPECT_FALSE(x11::blendCursorImage(s8.dc, 0, 0, 2, 1, image));
    EXPECT_EQ(s8.pixel(0, 0), 0x07u);
}
