/*
 * Turns the cursor metadata of a stream buffer into a StreamCursor. The offsets and sizes in the
 * metadata are checked against the bytes present before pixels are read, then the rows are
 * repacked without padding into the caller's preallocated array.
 */
#include "platform/screencast/stream_cursor.h"

#include <spa/buffer/meta.h>
#include <spa/param/video/raw.h>

namespace screencast {

namespace {

// Where alpha, red, green and blue lie in the four bytes of a bitmap pixel.
struct ByteOrder {
    int a, r, g, b;
};

// Gives byte positions in memory order: BGRA stores blue first, so b is 0 and a is 3. An unknown
// format leaves order untouched.
bool byteOrderOf(std::uint32_t format, ByteOrder& order)
{
    switch (format) {
    case SPA_VIDEO_FORMAT_RGBA:
        order = {3, 0, 1, 2};
        return true;
    case SPA_VIDEO_FORMAT_BGRA:
        order = {3, 2, 1, 0};
        return true;
    case SPA_VIDEO_FORMAT_ARGB:
        order = {0, 1, 2, 3};
        return true;
    case SPA_VIDEO_FORMAT_ABGR:
        order = {0, 3, 2, 1};
        return true;
    default:
        return false;
    }
}

// The bitmap, size bytes from its start on, into cursor; false when it
// cannot be taken.
bool takeBitmap(const spa_meta_bitmap& bitmap, std::size_t size, StreamCursor& cursor)
{
    ByteOrder order{};
    // The sizes are widened to 64 bits so that the products below cannot wrap. The last row needs
    // only its pixels, not a full stride: 32 x 32 at offset 20 with stride 128 needs 20 + 128 * 31
    // + 128 = 4116 bytes.
    const std::uint64_t width = bitmap.size.width;
    const std::uint64_t height = bitmap.size.height;
    if (width == 0 || height == 0 || bitmap.offset < sizeof(spa_meta_bitmap) ||
        !byteOrderOf(bitmap.format, order) ||
        width > kMaxCursorSide || height > kMaxCursorSide || width * height > cursor.argb.size() || bitmap.stride < 0 ||
        static_cast<std::uint64_t>(bitmap.stride) < width * 4 ||
        bitmap.offset + bitmap.stride * (height - 1) + width * 4 > size)
        return false;
    const auto* rows = reinterpret_cast<const std::uint8_t*>(&bitmap) + bitmap.offset;
    std::uint32_t* out = cursor.argb.data();
    for (std::uint64_t y = 0; y < height; ++y) {
        const std::uint8_t* p = rows + y * bitmap.stride;
        // BGRA bytes 10 20 30 FF (hexadecimal) become 0xFF302010.
        for (std::uint64_t x = 0; x < width; ++x, p += 4)
            *out++ = std::uint32_t{p[order.a]} << 24 | std::uint32_t{p[order.r]} << 16 |
                     std::uint32_t{p[order.g]} << 8 | p[order.b];
    }
    cursor.width = static_cast<int>(width);
    cursor.height = static_cast<int>(height);
    return true;
}

} // namespace

void takeCursorMetadata(const spa_meta_cursor& meta, std::size_t size, StreamCursor& cursor)
{
    // Hiding keeps the image, so the cursor can reappear without a new bitmap.
    cursor.visible = meta.id != 0;
    if (!cursor.visible)
        return;
    cursor.x = meta.position.x;
    cursor.y = meta.position.y;
    // Without a bitmap only the pointer moved: the image and its hot spot
    // stay.
    if (meta.bitmap_offset == 0)
        return;
    cursor.hotX = meta.hotspot.x;
    cursor.hotY = meta.hotspot.y;
    const bool bitmapInside = meta.bitmap_offset >= sizeof(spa_meta_cursor) &&
                              meta.bitmap_offset + sizeof(spa_meta_bitmap) <= size;
    // The pointer is read only after bitmapInside has passed, which the order of the test below
    // ensures.
    const auto* bitmap = reinterpret_cast<const spa_meta_bitmap*>(
        reinterpret_cast<const std::uint8_t*>(&meta) + meta.bitmap_offset);
    if (!bitmapInside || !takeBitmap(*bitmap, size - meta.bitmap_offset, cursor)) {
        cursor.width = 0;
        cursor.height = 0;
    }
}

} // namespace screencast
