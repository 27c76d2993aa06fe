// The mouse cursor that a screen-cast stream sends beside its pictures (the
// portal's metadata cursor mode): where the pointer is in the picture, and
// the cursor's image with its hot spot. A producer sends the image only when
// it changes, and the position with every picture and every pointer move.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct spa_meta_cursor;

namespace screencast {

// Larger cursor images are not taken (the stream is asked for room for at
// most this).
constexpr int kMaxCursorSide = 384;

struct StreamCursor {
    bool visible = false;
    int x = 0; // the pointer in the picture, where the hot spot goes
    int y = 0;
    int hotX = 0;
    int hotY = 0;
    int width = 0; // 0: no image
    int height = 0;
    // Premultiplied ARGB (alpha in the top byte), rows top-down, width x
    // height of them used. Sized once by its owner, for the largest image
    // it takes (kMaxCursorSide squared).
    std::vector<std::uint32_t> argb;
};

// Takes the news of one buffer's cursor metadata, size bytes of it, into
// cursor: id 0 hides the cursor; otherwise the position, and, when a bitmap
// comes along, the image and its hot spot (an empty bitmap, or one larger
// than kMaxCursorSide or than cursor.argb holds, of an unknown format or
// reaching past the metadata, leaves no image). Allocates nothing.
void takeCursorMetadata(const spa_meta_cursor& meta, std::size_t size, StreamCursor& cursor);

} // namespace screencast
