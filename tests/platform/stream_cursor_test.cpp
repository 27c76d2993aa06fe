// The cursor of a Wayland recording: which cursor mode is asked of the
// portal, how the stream's cursor metadata is taken, and how the cursor is
// drawn into a copied rectangle of the picture.
#include "platform/ddraw/stream_cursor_overlay.h"
#include "platform/screencast/cursor_mode.h"
#include "platform/screencast/stream_cursor.h"

#include <spa/buffer/meta.h>
#include <spa/param/video/raw.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace screencast;

TEST(CursorModeTest, FollowsTheCursorBoxAmongTheOfferedModes)
{
    struct Case {
        bool withCursor;
        std::uint32_t offered;
        std::uint32_t asked;
    };
    const std::uint32_t all = kCursorHidden | kCursorEmbedded | kCursorMetadata;
    const Case cases[] = {
        {true, all, kCursorEmbedded},
        {true, kCursorHidden | kCursorEmbedded, kCursorEmbedded},
        {true, kCursorHidden | kCursorMetadata, kCursorMetadata},
        {true, kCursorMetadata, kCursorMetadata},
        {true, kCursorHidden, kCursorHidden},
        {false, all, kCursorHidden},
        // Sent beside the picture and then not drawn: still no cursor.
        {false, kCursorEmbedded | kCursorMetadata, kCursorMetadata},
        // Nothing offered that fits: the mode is not asked at all.
        {false, kCursorEmbedded, 0},
        {true, 0, 0},
        {false, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseCursorMode(c.withCursor, c.offered), c.asked)
            << "cursor " << c.withCursor << ", offered " << c.offered;
}

// One buffer's cursor metadata as a producer lays it out: the cursor, then
// optionally a bitmap header and its pixels.
struct Metadata {
    std::vector<std::uint8_t> bytes;

    spa_meta_cursor& cursor() { return *reinterpret_cast<spa_meta_cursor*>(bytes.data()); }
    spa_meta_bitmap& bitmap()
    {
        return *reinterpret_cast<spa_meta_bitmap*>(bytes.data() + sizeof(spa_meta_cursor));
    }
    std::uint8_t* pixels() { return bytes.data() + sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap); }
    void takeInto(StreamCursor& c) { takeCursorMetadata(cursor(), bytes.size(), c); }
};

Metadata positionOnly(int x, int y)
{
    Metadata m{std::vector<std::uint8_t>(sizeof(spa_meta_cursor), 0)};
    m.cursor() = spa_meta_cursor{1, 0, {x, y}, {0, 0}, 0};
    return m;
}

// A width x height bitmap in the given format, every pixel the four bytes
// given, with its hot spot.
Metadata withBitmap(int x, int y, int hotX, int hotY, std::uint32_t format, int width, int height,
                    const std::uint8_t (&pixel)[4])
{
    Metadata m{std::vector<std::uint8_t>(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap) +
                                             static_cast<std::size_t>(width) * height * 4,
                                         0)};
    m.cursor() = spa_meta_cursor{1, 0, {x, y}, {hotX, hotY}, sizeof(spa_meta_cursor)};
    m.bitmap() = spa_meta_bitmap{format,
                                 {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)},
                                 width * 4, sizeof(spa_meta_bitmap)};
    for (int i = 0; i < width * height; ++i)
        std::memcpy(m.pixels() + i * 4, pixel, 4);
    return m;
}

StreamCursor emptyCursor()
{
    StreamCursor c;
    c.argb.resize(static_cast<std::size_t>(kMaxCursorSide) * kMaxCursorSide);
    return c;
}

TEST(StreamCursorTest, KeepsTheImageAcrossMovesAndHidesOnIdZero)
{
    StreamCursor c = emptyCursor();
    // Premultiplied red at half alpha, in the byte order R, G, B, A.
    withBitmap(100, 50, 3, 4, SPA_VIDEO_FORMAT_RGBA, 2, 3, {0x80, 0x00, 0x00, 0x80}).takeInto(c);
    EXPECT_TRUE(c.visible);
    EXPECT_EQ(c.x, 100);
    EXPECT_EQ(c.y, 50);
    EXPECT_EQ(c.hotX, 3);
    EXPECT_EQ(c.hotY, 4);
    ASSERT_EQ(c.width, 2);
    ASSERT_EQ(c.height, 3);
    EXPECT_EQ(c.argb[0], 0x80800000u);
    EXPECT_EQ(c.argb[5], 0x80800000u);

    // A move alone: the image and hot spot stay.
    positionOnly(400, 300).takeInto(c);
    EXPECT_TRUE(c.visible);
    EXPECT_EQ(c.x, 400);
    EXPECT_EQ(c.y, 300);
    EXPECT_EQ(c.hotX, 3);
    EXPECT_EQ(c.width, 2);

    Metadata gone = positionOnly(0, 0);
    gone.cursor().id = 0;
    gone.takeInto(c);
    EXPECT_FALSE(c.visible);

    positionOnly(10, 20).takeInto(c);
    EXPECT_TRUE(c.visible) << "back on the monitor with the image it had";
    EXPECT_EQ(c.width, 2);
    EXPECT_EQ(c.argb[0], 0x80800000u);
}

TEST(StreamCursorTest, ReadsEachByteOrderAsARGB)
{
    struct Case {
        std::uint32_t format;
        std::uint8_t pixel[4];
    };
    // Alpha 0xC0, red 0x30, green 0x20, blue 0x10 in each order.
    const Case cases[] = {
        {SPA_VIDEO_FORMAT_RGBA, {0x30, 0x20, 0x10, 0xC0}},
        {SPA_VIDEO_FORMAT_BGRA, {0x10, 0x20, 0x30, 0xC0}},
        {SPA_VIDEO_FORMAT_ARGB, {0xC0, 0x30, 0x20, 0x10}},
        {SPA_VIDEO_FORMAT_ABGR, {0xC0, 0x10, 0x20, 0x30}},
    };
    for (const Case& k : cases) {
        StreamCursor c = emptyCursor();
        withBitmap(0, 0, 0, 0, k.format, 1, 1, k.pixel).takeInto(c);
        ASSERT_EQ(c.width, 1) << "format " << k.format;
        EXPECT_EQ(c.argb[0], 0xC0302010u) << "format " << k.format;
    }
}

TEST(StreamCursorTest, ABitmapThatCannotBeTakenLeavesNoImage)
{
    const std::uint8_t white[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    std::vector<Metadata> bad;
    bad.push_back(withBitmap(5, 5, 0, 0, SPA_VIDEO_FORMAT_UNKNOWN, 0, 0, white)); // empty sprite
    bad.push_back(withBitmap(5, 5, 0, 0, SPA_VIDEO_FORMAT_RGB, 2, 2, white));
    bad.push_back(withBitmap(5, 5, 0, 0, SPA_VIDEO_FORMAT_RGBA, kMaxCursorSide + 1, 1, white));
    bad.push_back(withBitmap(5, 5, 0, 0, SPA_VIDEO_FORMAT_RGBA, 4, 4, white));
    bad.back().bitmap().stride = 8; // shorter than a row
    bad.push_back(withBitmap(5, 5, 0, 0, SPA_VIDEO_FORMAT_RGBA, 4, 4, white));
    bad.back().bytes.resize(bad.back().bytes.size() - 1); // last row cut short
    bad.push_back(withBitmap(5, 5, 0, 0, SPA_VIDEO_FORMAT_RGBA, 4, 4, white));
    bad.back().cursor().bitmap_offset = static_cast<std::uint32_t>(bad.back().bytes.size());
    bad.push_back(withBitmap(5, 5, 0, 0, SPA_VIDEO_FORMAT_RGBA, 4, 4, white));
    bad.back().bitmap().offset = 0; // an invisible cursor
    for (std::size_t i = 0; i < bad.size(); ++i) {
        StreamCursor c = emptyCursor();
        withBitmap(1, 1, 0, 0, SPA_VIDEO_FORMAT_RGBA, 2, 2, white).takeInto(c);
        bad[i].takeInto(c);
        EXPECT_TRUE(c.visible) << "case " << i;
        EXPECT_EQ(c.x, 5) << "case " << i;
        EXPECT_EQ(c.width * c.height, 0) << "case " << i;
    }
}

// A copied rectangle of 40 x 30 BGRx pixels, grey, with a guard column
// beyond its width that the overlay must not touch.
struct Copy {
    static constexpr int kWidth = 40;
    static constexpr int kHeight = 30;
    static constexpr long kPitch = (kWidth + 1) * 4;
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>((kWidth + 1) * kHeight, 0x00808080);
    BYTE* bytes() { return reinterpret_cast<BYTE*>(pixels.data()); }
    std::uint32_t at(int x, int y) const { return pixels[y * (kWidth + 1) + x]; }
};

StreamCursor opaqueWhite(int x, int y, int hotX, int hotY, int side)
{
    StreamCursor c = emptyCursor();
    const std::uint8_t white[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    withBitmap(x, y, hotX, hotY, SPA_VIDEO_FORMAT_RGBA, side, side, white).takeInto(c);
    return c;
}

TEST(StreamCursorOverlayTest, DrawsAtThePointerLessHotSpotInsideTheCopiedRectangle)
{
    // A region from picture point (300, 200); the pointer at (310, 215),
    // hot spot (2, 3): the image's corner lands at (8, 12) of the copy.
    Copy copy;
    const RECT region{300, 200, 300 + Copy::kWidth, 200 + Copy::kHeight};
    ddraw::drawStreamCursor(opaqueWhite(310, 215, 2, 3, 4), region, copy.bytes(), Copy::kPitch);
    EXPECT_EQ(copy.at(8, 12) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(copy.at(11, 15) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(copy.at(7, 12), 0x00808080u);
    EXPECT_EQ(copy.at(12, 15), 0x00808080u);
    EXPECT_EQ(copy.at(8, 11), 0x00808080u);
    EXPECT_EQ(copy.at(8, 16), 0x00808080u);
}

TEST(StreamCursorOverlayTest, ClipsToTheCopiedRectangleAndSkipsAHiddenCursor)
{
    Copy copy;
    const RECT region{300, 200, 300 + Copy::kWidth, 200 + Copy::kHeight};
    // Straddling the bottom-right corner: only its top-left part shows.
    ddraw::drawStreamCursor(opaqueWhite(338, 228, 0, 0, 8), region, copy.bytes(), Copy::kPitch);
    EXPECT_EQ(copy.at(39, 29) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(copy.at(38, 28) & 0xFFFFFF, 0xFFFFFFu);
    for (int y = 0; y < Copy::kHeight; ++y)
        EXPECT_EQ(copy.at(Copy::kWidth, y), 0x00808080u) << "guard column, row " << y;

    Copy untouched;
    StreamCursor hidden = opaqueWhite(310, 210, 0, 0, 4);
    hidden.visible = false;
    ddraw::drawStreamCursor(hidden, region, untouched.bytes(), Copy::kPitch);
    ddraw::drawStreamCursor(opaqueWhite(250, 150, 0, 0, 8), region, untouched.bytes(), Copy::kPitch);
    for (std::uint32_t p : untouched.pixels)
        ASSERT_EQ(p, 0x00808080u);
}

} // namespace
