#include "platform/ddraw/screen_connection.h"

#include <X11/extensions/XShm.h>

namespace ddraw {

namespace {

// The bits each pixel takes in an image of the given depth: depth 24 is
// usually stored in 32 bits, depth 15 and 16 in 16.
int bitsPerPixelOfDepth(Display* display, int depth)
{
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    int bits = 0;
    for (int i = 0; i < count; ++i) {
        if (formats[i].depth == depth)
            bits = formats[i].bits_per_pixel;
    }
    if (formats)
        XFree(formats);
    return bits;
}

} // namespace

ScreenConnection::~ScreenConnection()
{
    if (display)
        XCloseDisplay(display);
}

std::shared_ptr<ScreenConnection> ScreenConnection::open()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    auto screen = std::make_shared<ScreenConnection>();
    screen->display = display;
    int number = DefaultScreen(display);
    screen->root = RootWindow(display, number);
    screen->visual = DefaultVisual(display, number);
    screen->depth = DefaultDepth(display, number);
    screen->width = DisplayWidth(display, number);
    screen->height = DisplayHeight(display, number);
    screen->bitsPerPixel = bitsPerPixelOfDepth(display, screen->depth);
    screen->redMask = screen->visual->red_mask;
    screen->greenMask = screen->visual->green_mask;
    screen->blueMask = screen->visual->blue_mask;
    screen->hasShm = XShmQueryExtension(display);
    return screen;
}

} // namespace ddraw
