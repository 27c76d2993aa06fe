// For tests on a virtual display: a connection of the test's own (the X11
// fixture's, tests/support/x11_fixture.h) that paints known colours onto the
// root window, in the screen's pixel format.
#pragma once

#include "platform/x11/display_mode.h"
#include "tests/support/x11_fixture.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <cstring>

class TestScreen {
public:
    TestScreen() : display_(connection_.display())
    {
        if (!display_)
            return;
        root_ = DefaultRootWindow(display_);
        visual_ = DefaultVisual(display_, DefaultScreen(display_));
        gc_ = XCreateGC(display_, root_, 0, nullptr);
        bitsPerPixel_ = x11::bitsPerPixelOfDepth(display_, DefaultDepth(display_, DefaultScreen(display_)));
    }
    ~TestScreen()
    {
        if (display_)
            XFreeGC(display_, gc_);
    }
    TestScreen(const TestScreen&) = delete;
    TestScreen& operator=(const TestScreen&) = delete;

    Display* display() const { return display_; }
    Window root() const { return root_; }
    int width() const { return DisplayWidth(display_, DefaultScreen(display_)); }
    int height() const { return DisplayHeight(display_, DefaultScreen(display_)); }
    int bitsPerPixel() const { return bitsPerPixel_; }

    // The pixel value of an 8-bit-per-channel colour in the screen's format.
    std::uint32_t pixel(unsigned r, unsigned g, unsigned b) const
    {
        return testx11::channelBits(r, visual_->red_mask) | testx11::channelBits(g, visual_->green_mask) |
               testx11::channelBits(b, visual_->blue_mask);
    }

    void fill(int x, int y, int w, int h, std::uint32_t pixel)
    {
        XSetForeground(display_, gc_, pixel);
        XFillRectangle(display_, root_, gc_, x, y, w, h);
        XSync(display_, False);
    }

    // Reads pixel x of a row of pixels in the screen's format.
    std::uint32_t at(const unsigned char* row, int x) const
    {
        std::uint32_t v = 0;
        std::memcpy(&v, row + x * (bitsPerPixel_ / 8), bitsPerPixel_ / 8);
        return v;
    }

private:
    testx11::Connection connection_;
    Display* display_;
    Window root_ = 0;
    Visual* visual_ = nullptr;
    GC gc_ = nullptr;
    int bitsPerPixel_ = 0;
};
