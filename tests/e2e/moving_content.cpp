// A window over the whole screen, below every other window, whose content
// tests record: the colour bars of content_pattern.h and, unless started
// with --still, a white square sweeping across the middle band 30 times a
// second. Runs until it is killed. Its title is "moving-content".
#include "tests/e2e/content_pattern.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

unsigned long pixelOf(Display* display, std::uint32_t rgb)
{
    // X colour channels have 16 bits: times 257 repeats the byte, so 0xFF becomes 0xFFFF and 0x80
    // becomes 0x8080. XAllocColor then writes the pixel value into the same structure.
    XColor colour{};
    colour.red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 257);
    colour.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 257);
    colour.blue = static_cast<unsigned short>((rgb & 0xFF) * 257);
    colour.flags = DoRed | DoGreen | DoBlue;
    XAllocColor(display, DefaultColormap(display, DefaultScreen(display)), &colour);
    return colour.pixel;
}

// main fills this in stages: colours first, since the window's background uses one, then window
// and gc. Neither paint method may run before both of those are set.
struct Painter {
    Display* display;
    Window window;
    GC gc;
    int width;
    int height;
    unsigned long bars[content::barCount];
    unsigned long white;

    // The bars in the rows top to top + rows.
    void paintBars(int top, int rows)
    {
        for (int bar = 0; bar < content::barCount; ++bar) {
            // Both edges are rounded up by the same formula, so each bar starts where the one
            // before ends and the last ends exactly at width. Eight bars across 100 pixels, for
            // example, would start at 0, 13, 25, 38 and so on.
            const int left = (bar * width + content::barCount - 1) / content::barCount;
            const int right = ((bar + 1) * width + content::barCount - 1) / content::barCount;
            XSetForeground(display, gc, bars[bar]);
            XFillRectangle(display, window, gc, left, top, static_cast<unsigned>(right - left),
                           static_cast<unsigned>(rows));
        }
    }

    void paintSquare(long tick)
    {
        const int band = height / 2 - content::squareSize / 2;
        // Wipes out the square of the previous tick; the rest of the window needs no repainting.
        paintBars(band, content::squareSize);
        const int travel = width - content::squareSize;
        // x stays below travel, so the square never leaves the window, and jumps back to the left
        // edge after a sweep. The screen must be wider than the square, since travel is the
        // divisor.
        const int x = static_cast<int>((tick * content::squareStep) % travel);
        XSetForeground(display, gc, white);
        XFillRectangle(display, window, gc, x, band, content::squareSize, content::squareSize);
    }
};

} // namespace

int main(int argc, char** argv)
{
    const bool still = argc > 1 && std::strcmp(argv[1], "--still") == 0;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "moving-content: no display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    Painter painter{display, 0, nullptr, DisplayWidth(display, screen), DisplayHeight(display, screen), {}, 0};
    for (int bar = 0; bar < content::barCount; ++bar)
        painter.bars[bar] = pixelOf(display, content::barColours[bar]);
    painter.white = pixelOf(display, 0xFFFFFF);

    XSetWindowAttributes attributes{};
    attributes.background_pixel = painter.bars[0];
    attributes.event_mask = ExposureMask;
    painter.window = XCreateWindow(display, RootWindow(display, screen), 0, 0,
                                   static_cast<unsigned>(painter.width),
                                   static_cast<unsigned>(painter.height), 0, CopyFromParent,
                                   InputOutput, CopyFromParent, CWBackPixel | CWEventMask,
                                   &attributes);
    XStoreName(display, painter.window, "moving-content");
    XClassHint hint{const_cast<char*>("moving-content"), const_cast<char*>("MovingContent")};
    XSetClassHint(display, painter.window, &hint);
    painter.gc = XCreateGC(display, painter.window, 0, nullptr);
    XMapWindow(display, painter.window);
    // A newly mapped window comes up on top; lowering it keeps it from covering the windows under
    // test.
    XLowerWindow(display, painter.window);

    for (long tick = 0;; ++tick) {
        bool exposed = false;
        // XPending keeps XNextEvent from blocking, so the square moves on without events. Several
        // exposures waiting together lead to a single repaint.
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            exposed = exposed || event.type == Expose;
        }
        // The full repaint comes before the square, which it would otherwise paint over.
        if (exposed)
            painter.paintBars(0, painter.height);
        if (!still)
            painter.paintSquare(tick);
        // Waits until the server has drawn this tick, so that requests cannot pile up on a slow
        // display.
        XSync(display, False);
        // At 30 ticks a second this sleeps 33333 microseconds; painting time comes on top, so the
        // real rate is slightly lower.
        usleep(1000000 / content::ticksPerSecond);
    }
}
