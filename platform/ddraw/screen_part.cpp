/*
 * Clips a rectangle to the screen and blackens what the screen cannot give. onScreenPart works out
 * the overlap, and its result steers either placeOnBlack, which moves packed rows to their places
 * and then clears, or clearAroundPart alone when the rows are already in place.
 */
#include "platform/ddraw/screen_part.h"

#include <algorithm>
#include <cstring>

namespace ddraw {

// On a 1920 x 1080 screen, {-100, 50, 300, 250} gives screen position (0, 50), image position
// (100, 0) and size 300 x 200.
ScreenPart onScreenPart(const RECT& source, int screenWidth, int screenHeight)
{
    const LONG left = std::max<LONG>(source.left, 0);
    const LONG top = std::max<LONG>(source.top, 0);
    const LONG right = std::min<LONG>(source.right, screenWidth);
    const LONG bottom = std::min<LONG>(source.bottom, screenHeight);
    // A rectangle that only touches an edge, such as one starting at x = 1920 on that screen, also
    // counts as empty.
    if (left >= right || top >= bottom)
        return ScreenPart{};
    return ScreenPart{static_cast<int>(left),          static_cast<int>(top),
                      static_cast<int>(left - source.left), static_cast<int>(top - source.top),
                      static_cast<int>(right - left),  static_cast<int>(bottom - top)};
}

void placeOnBlack(unsigned char* image, std::ptrdiff_t pitch, int rows, const ScreenPart& part,
                  std::ptrdiff_t packedPitch, int bytesPerPixel)
{
    const std::ptrdiff_t left = static_cast<std::ptrdiff_t>(part.imageLeft) * bytesPerPixel;
    const std::ptrdiff_t used = static_cast<std::ptrdiff_t>(part.width) * bytesPerPixel;
    // Every row moves to an address at or after its packed one, so going
    // from the last row up never overwrites a row not yet moved.
    for (int r = part.height - 1; r >= 0; --r) {
        unsigned char* to = image + (part.imageTop + r) * pitch + left;
        const unsigned char* from = image + r * packedPitch;
        // A row shifted by less than its own length overlaps itself, hence memmove.
        if (to != from)
            std::memmove(to, from, static_cast<std::size_t>(used));
    }
    // Must follow the moves, since clearing first would erase packed rows.
    clearAroundPart(image, pitch, rows, part, bytesPerPixel);
}

void clearAroundPart(unsigned char* image, std::ptrdiff_t pitch, int rows, const ScreenPart& part,
                     int bytesPerPixel)
{
    if (part.empty()) {
        std::memset(image, 0, static_cast<std::size_t>(pitch) * rows);
        return;
    }
    const std::ptrdiff_t left = static_cast<std::ptrdiff_t>(part.imageLeft) * bytesPerPixel;
    const std::ptrdiff_t used = static_cast<std::ptrdiff_t>(part.width) * bytesPerPixel;
    for (int y = 0; y < rows; ++y) {
        unsigned char* row = image + y * pitch;
        if (y < part.imageTop || y >= part.imageTop + part.height) {
            std::memset(row, 0, static_cast<std::size_t>(pitch));
            continue;
        }
        std::memset(row, 0, static_cast<std::size_t>(left));
        // Runs to the full pitch, padding included: pitch 1600, left 0 and used 1200 clear the
        // last 400 bytes.
        std::memset(row + left + used, 0, static_cast<std::size_t>(pitch - left - used));
    }
}

} // namespace ddraw
