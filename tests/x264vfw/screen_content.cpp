/*
 * Paints a fake desktop into an RGB buffer, as a pure function of picture size and frame index, so
 * a test can draw the same frame again for comparison. drawScreen wraps the buffer in a Canvas and
 * paints from back to front: background, main window, scrolling band, second window, taskbar,
 * pointer. Text comes from a hash of line number and character position, so no font or random
 * state is needed. textArea gives the part of the main window that stays still, and drawScreen
 * uses it to place the moving things around it.
 */
#include "tests/x264vfw/screen_content.h"

#include <algorithm>

namespace screen_content {

namespace {

struct Colour {
    std::uint8_t r, g, b;
};

class Canvas {
public:
    Canvas(int width, int height, std::vector<std::uint8_t>& rgb)
        : width_(width), height_(height), rgb_(rgb)
    {
        rgb_.resize(static_cast<std::size_t>(width) * height * 3);
    }

    void put(int x, int y, Colour c)
    {
        // Clipping happens here for every pixel, so callers may pass shapes that run over the
        // edges.
        if (x < 0 || y < 0 || x >= width_ || y >= height_)
            return;
        std::uint8_t* p = &rgb_[(static_cast<std::size_t>(y) * width_ + x) * 3];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    }

    void fill(Area a, Colour c)
    {
        for (int y = a.top; y < a.top + a.height; ++y)
            for (int x = a.left; x < a.left + a.width; ++x)
                put(x, y, c);
    }

    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_;
    int height_;
    std::vector<std::uint8_t>& rgb_;
};

// Mixes the bits by shifts and wrapping unsigned multiplication, so the result is the same on
// every run and platform.
std::uint32_t hash(std::uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// A 5x7 glyph whose strokes are one pixel wide: a pseudo-random bit pattern
// per character code, like the strokes of a small bitmap font.
bool glyphBit(std::uint32_t code, int column, int row)
{
    // A glyph has 35 cells, numbered 0 to 34, so a step of 64 per code keeps the inputs of
    // different codes apart. Testing two bits against zero sets about one cell in four.
    return (hash(code * 64 + static_cast<std::uint32_t>(row * 5 + column)) & 3) == 0;
}

void drawText(Canvas& canvas, Area area, int firstLine)
{
    constexpr int kLineHeight = 10;
    constexpr int kAdvance = 6;
    const Colour black{0, 0, 0};
    canvas.fill(area, {255, 255, 255});
    // Only lines that fit whole are drawn: a height of 35 gives three. The glyph fills rows 2 to 8
    // of its ten, which leaves white between lines.
    for (int line = 0; (line + 1) * kLineHeight <= area.height; ++line) {
        const std::uint32_t textLine = static_cast<std::uint32_t>(firstLine + line);
        // Lines have 10 to 49 characters, cut where the area's width ends.
        const int length = 10 + static_cast<int>(hash(textLine) % 40);
        for (int ch = 0; ch < length && (ch + 1) * kAdvance <= area.width; ++ch) {
            const std::uint32_t code = hash(textLine * 131 + static_cast<std::uint32_t>(ch)) % 60;
            if (code < 8)
                continue;  // a space
            for (int row = 0; row < 7; ++row)
                for (int column = 0; column < 5; ++column)
                    if (glyphBit(code, column, row))
                        canvas.put(area.left + ch * kAdvance + column,
                                   area.top + line * kLineHeight + 2 + row, black);
        }
    }
}

void drawBackground(Canvas& canvas)
{
    for (int y = 0; y < canvas.height(); ++y) {
        // The shade runs from 40 at the top to just under 160: row 50 of 100 gives 100.
        const auto shade = static_cast<std::uint8_t>(40 + 120 * y / canvas.height());
        for (int x = 0; x < canvas.width(); ++x)
            canvas.put(x, y, {static_cast<std::uint8_t>(shade / 2),
                              static_cast<std::uint8_t>(shade / 2 + 40 * x / canvas.width()),
                              shade});
    }
}

void drawWindow(Canvas& canvas, Area frame, Colour title, int firstTextLine)
{
    canvas.fill(frame, {200, 200, 200});
    canvas.fill({frame.left + 1, frame.top + 1, frame.width - 2, 14}, title);
    drawText(canvas, {frame.left + 4, frame.top + 18, frame.width - 8, frame.height - 22},
             firstTextLine);
}

void drawPointer(Canvas& canvas, int x, int y)
{
    // Each row spans row / 2 + 2 pixels, from two at the tip to seven in row 11, with black ends
    // and white between.
    for (int row = 0; row < 12; ++row)
        for (int column = 0; column <= row / 2 + 1; ++column)
            canvas.put(x + column, y + row,
                       column == 0 || column == row / 2 + 1 ? Colour{0, 0, 0} : Colour{255, 255, 255});
}

} // namespace

// The offsets 4 and 18 and the width less 8 repeat the text inset in drawWindow, and the eighth,
// tenth and half repeat the main window in drawScreen, so these must change together. For 640 by
// 480 the result is left 84, top 66, width 312, height 130: 138 rounded down to whole text lines.
Area textArea(int width, int height)
{
    // The main window's text, minus the band that scrolls.
    return {width / 8 + 4, height / 10 + 18, width / 2 - 8, std::max(10, height / 3 - 22) / 10 * 10};
}

void drawScreen(int width, int height, int frameIndex, std::vector<std::uint8_t>& rgb)
{
    Canvas canvas(width, height, rgb);
    drawBackground(canvas);

    // The main window: fixed text above, text that scrolls one line every
    // second frame below.
    const Area text = textArea(width, height);
    const Area main{width / 8, height / 10, width / 2, height * 7 / 10};
    drawWindow(canvas, main, {40, 90, 200}, 0);
    drawText(canvas, {text.left, text.top + text.height + 4, text.width,
                      main.top + main.height - text.top - text.height - 8},
             1000 + frameIndex / 2);

    // A second window being dragged across the screen.
    const int span = std::max(1, width / 3);
    const Area dragged{width / 2 + (frameIndex * 6) % span - span / 2, height / 2 + 10,
                       width / 4, height / 3};
    // Keeps the window at least 8 pixels right of the fixed text. At 640 by 480 the limit is 404:
    // frame 31 would put it at 400 and is held there, while frame 32 puts it at 406.
    const Area draggedSafe{std::max(dragged.left, text.left + text.width + 8), dragged.top,
                           dragged.width, dragged.height};
    drawWindow(canvas, draggedSafe, {180, 60, 40}, 500);

    // Taskbar and pointer.
    canvas.fill({0, height - height / 20 - 2, width, height / 20 + 2}, {30, 30, 40});
    // The position wraps at the right edge, where put clips the part that sticks out.
    drawPointer(canvas, (width / 3 + frameIndex * 9) % width, height * 3 / 4);
}

} // namespace screen_content
