// A rectangle read from the screen that reaches beyond the screen's edges:
// which part of it the screen can give, and laying that part out in an
// image of the whole rectangle with everything else black.
#pragma once

#include "platform/ddraw/ddraw.h"

#include <cstddef>

namespace ddraw {

// The on-screen part of a source rectangle: where it starts on the screen,
// where it lands in an image of the rectangle's size, and its size (zero
// when nothing of the rectangle is on the screen).
struct ScreenPart {
    int screenLeft = 0;
    int screenTop = 0;
    int imageLeft = 0;
    int imageTop = 0;
    int width = 0;
    int height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
};

ScreenPart onScreenPart(const RECT& source, int screenWidth, int screenHeight);

// An image of rows rows, pitch bytes apart, whose first part.height rows hold
// the on-screen part packed packedPitch bytes apart (as the X server writes
// an image of the part's width): moves each row to its place in the image
// and clears the rest of the image to zero, which is black in the screen's
// true-colour formats. bytesPerPixel converts the part's columns to bytes.
void placeOnBlack(unsigned char* image, std::ptrdiff_t pitch, int rows, const ScreenPart& part,
                  std::ptrdiff_t packedPitch, int bytesPerPixel);

// An image of rows rows, pitch bytes apart, that already holds the
// on-screen part in its place: clears everything around it to zero.
void clearAroundPart(unsigned char* image, std::ptrdiff_t pitch, int rows, const ScreenPart& part,
                     int bytesPerPixel);

} // namespace ddraw
