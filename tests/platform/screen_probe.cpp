#include "screen_probe.h"

#include <algorithm>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

namespace probe {

namespace {

struct Connection {
    Display* display = XOpenDisplay(nullptr);
    ~Connection()
    {
        XSync(display, False);
        XCloseDisplay(display);
    }
};

void button(bool press)
{
    Connection c;
    XTestFakeButtonEvent(c.display, Button1, press ? True : False, CurrentTime);
}

} // namespace

void movePointer(int x, int y)
{
    Connection c;
    XTestFakeMotionEvent(c.display, DefaultScreen(c.display), x, y, CurrentTime);
}

void pressLeft()
{
    button(true);
}

void releaseLeft()
{
    button(false);
}

void clickAt(int x, int y)
{
    movePointer(x, y);
    pressLeft();
    releaseLeft();
}

bool pointerFree()
{
    Connection c;
    const int result = XGrabPointer(c.display, DefaultRootWindow(c.display), False, ButtonPressMask, GrabModeAsync,
                                    GrabModeAsync, None, None, CurrentTime);
    XUngrabPointer(c.display, CurrentTime);
    return result == GrabSuccess;
}

std::uint32_t pixelAt(int x, int y)
{
    Connection c;
    XImage* image = XGetImage(c.display, DefaultRootWindow(c.display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0xFFFFFFFF;
    const auto pixel = static_cast<std::uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

CursorInk cursorInk()
{
    Connection c;
    XFixesCursorImage* image = XFixesGetCursorImage(c.display);
    if (!image)
        return {};
    int left = image->width, right = -1, top = image->height, bottom = -1;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
            // ARGB, one pixel to an unsigned long.
            if ((image->pixels[y * image->width + x] >> 24) & 0xff) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    XFree(image);
    return right < 0 ? CursorInk{} : CursorInk{right - left + 1, bottom - top + 1};
}

RECT serverRect(HWND window)
{
    Connection c;
    XWindowAttributes attributes{};
    Window child = 0;
    int x = 0, y = 0;
    if (!XGetWindowAttributes(c.display, window, &attributes) ||
        !XTranslateCoordinates(c.display, window, DefaultRootWindow(c.display), 0, 0, &x, &y, &child))
        return RECT{};
    return RECT{x, y, x + attributes.width, y + attributes.height};
}

bool overrideRedirect(HWND window)
{
    Connection c;
    XWindowAttributes attributes{};
    return XGetWindowAttributes(c.display, window, &attributes) && attributes.override_redirect;
}

ClickTarget::ClickTarget(int x, int y, int width, int height, std::uint32_t colour)
    : display_(XOpenDisplay(nullptr))
{
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = colour;
    attributes.event_mask = ButtonPressMask;
    window_ = XCreateWindow(display_, DefaultRootWindow(display_), x, y, width, height, 0, CopyFromParent,
                            InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask,
                            &attributes);
    XMapWindow(display_, window_);
    XSync(display_, False);
}

ClickTarget::~ClickTarget()
{
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
}

int ClickTarget::presses()
{
    XSync(display_, False);
    while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == ButtonPress && event.xbutton.button == Button1)
            ++presses_;
    }
    return presses_;
}

} // namespace probe
