// Synthetic pictures that look like a desktop being worked on: a background
// gradient, a window with a title bar and lines of small black-on-white
// text with one-pixel strokes, a taskbar, and things that move from frame
// to frame (a dragged window, scrolling text, the pointer).
#pragma once

#include <cstdint>
#include <vector>

namespace screen_content {

struct Area {
    int left;
    int top;
    int width;
    int height;
};

// The picture as 8-bit R, G, B, top row first, three bytes a pixel.
void drawScreen(int width, int height, int frameIndex, std::vector<std::uint8_t>& rgb);

// Where the text lies: a white area with black one-pixel glyph strokes that
// nothing else covers, at the same place in every frame.
Area textArea(int width, int height);

} // namespace screen_content
