/*
 * Acts on the X server and reads its state back through Xlib and the testx11 helpers. The free
 * functions share nothing, as each has a local connection that ends with the call; a press
 * therefore lasts beyond pressLeft and is ended by a separate releaseLeft. ClickTarget instead
 * keeps one connection for its whole life, because its window and the queue of its events belong
 * to that connection.
 */
#include "screen_probe.h"

#include <algorithm>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

namespace probe {

using testx11::Connection;

void movePointer(int x, int y)
{
    Connection c;
    testx11::movePointer(c.display(), x, y);
}

void pressLeft()
{
    Connection c;
    testx11::pressButton(c.display(), Button1);
}

void releaseLeft()
{
    Connection c;
    testx11::releaseButton(c.display(), Button1);
}

void clickAt(int x, int y)
{
    Connection c;
    testx11::click(c.display(), x, y, Button1);
}

bool pointerFree()
{
    Connection c;
    // The grab itself is the test: the server answers with something other than GrabSuccess while
    // another client holds the pointer.
    const int result = XGrabPointer(c.display(), DefaultRootWindow(c.display()), False, ButtonPressMask,
                                    GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    // Gives back a grab just won; after a refused one it changes nothing, since a client can
    // release only its own grab.
    XUngrabPointer(c.display(), CurrentTime);
    return result == GrabSuccess;
}

std::uint32_t pixelAt(int x, int y)
{
    Connection c;
    const std::vector<testx11::Rgb> pixel = testx11::pixels(c.display(), x, y, 1, 1);
    // The failure value has its top byte set, so it can't be confused with white, 0x00FFFFFF.
    if (pixel.empty())
        return 0xFFFFFFFF;
    return static_cast<std::uint32_t>(pixel[0].r << 16 | pixel[0].g << 8 | pixel[0].b);
}

CursorInk cursorInk()
{
    Connection c;
    XFixesCursorImage* image = XFixesGetCursorImage(c.display());
    if (!image)
        return {};
    // The box starts inside out, so the first visible pixel sets all four sides; right stays -1 if
    // there is none.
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
    // Both edges are inclusive, hence the + 1: visible columns 3 to 10 make a width of 8.
    return right < 0 ? CursorInk{} : CursorInk{right - left + 1, bottom - top + 1};
}

RECT serverRect(HWND window)
{
    Connection c;
    return testx11::screenRect(c.display(), window).value_or(RECT{});
}

bool overrideRedirect(HWND window)
{
    Connection c;
    return testx11::overrideRedirect(c.display(), window);
}

ClickTarget::ClickTarget(int x, int y, int width, int height, std::uint32_t colour)
{
    Display* display = connection_.display();
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = colour;
    attributes.event_mask = ButtonPressMask;
    window_ = XCreateWindow(display, DefaultRootWindow(display), x, y, width, height, 0, CopyFromParent,
                            InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask,
                            &attributes);
    XMapWindow(display, window_);
    // Waits until the server has handled the creation and mapping, so that windows made afterwards
    // by other clients stack above this one. False keeps queued events.
    XSync(display, False);
}

ClickTarget::~ClickTarget()
{
    XDestroyWindow(connection_.display(), window_);
}

int ClickTarget::presses()
{
    Display* display = connection_.display();
    // The round trip brings in presses the server has already sent; False keeps them in the queue
    // for the loop. XPending then guards XNextEvent, which would block on an empty queue.
    XSync(display, False);
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ButtonPress && event.xbutton.button == Button1)
            ++presses_;
    }
    return presses_;
}

} // namespace probe
