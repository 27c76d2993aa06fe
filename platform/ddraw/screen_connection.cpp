/*
 * Opens the X display and takes a snapshot of its default screen's size, visual and pixel format,
 * which is not refreshed here if the screen changes later. The returned shared_ptr owns the
 * display, which is closed when the last holder lets go.
 */
#include "platform/ddraw/screen_connection.h"

#include "platform/x11/display_mode.h"

#include <X11/extensions/XShm.h>

namespace ddraw {

ScreenConnection::~ScreenConnection()
{
    // display is null in an object that open did not fill in.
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
    screen->bitsPerPixel = x11::bitsPerPixelOfDepth(display, screen->depth);
    screen->redMask = screen->visual->red_mask;
    screen->greenMask = screen->visual->green_mask;
    screen->blueMask = screen->visual->blue_mask;
    screen->hasShm = XShmQueryExtension(display);
    return screen;
}

} // namespace ddraw
