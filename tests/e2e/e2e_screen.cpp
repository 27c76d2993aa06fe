#include "tests/e2e/e2e_driver.h"

#include "platform/x11/error_trap.h"
#include "platform/x11/window_identity.h"
#include "tests/e2e/panel_layout.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <sstream>

namespace e2e {

namespace {

// 8 bits of a pixel's component under mask, scaled up from fewer bits.
int component(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const unsigned long maximum = mask >> shift;
    return static_cast<int>(((pixel & mask) >> shift) * 255 / maximum);
}

KeySym modifierKey(const std::string& word)
{
    if (word == "ctrl")
        return XK_Control_L;
    if (word == "alt")
        return XK_Alt_L;
    if (word == "shift")
        return XK_Shift_L;
    return NoSymbol;
}

} // namespace

Screen::Screen() : display_(XOpenDisplay(nullptr))
{
    if (!display_)
        std::abort(); // the end-to-end tests run under the harness's display
}

Screen::~Screen()
{
    XCloseDisplay(display_);
}

int Screen::width() const
{
    return DisplayWidth(display_, DefaultScreen(display_));
}

int Screen::height() const
{
    return DisplayHeight(display_, DefaultScreen(display_));
}

bool Screen::exists(HWND window)
{
    x11::ErrorTrap trap(display_);
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display_, window, &attributes) && !trap.failed();
}

HWND Screen::findWindow(const std::string& title, const char* className)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    x11::ErrorTrap trap(display_);
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
        return 0;
    HWND found = 0;
    // Topmost first.
    for (unsigned int i = count; i-- > 0 && !found;) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display_, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        if (x11::readWindowTitle(display_, children[i]) != title)
            continue;
        if (className && x11::readWindowClass(display_, children[i]) != std::string(className))
            continue;
        found = children[i];
    }
    if (children)
        XFree(children);
    return found;
}

HWND Screen::waitForWindow(const std::string& title, const char* className)
{
    HWND window = 0;
    pollUntil([&] { return (window = findWindow(title, className)) != 0; });
    return window;
}

HWND Screen::waitForPanel()
{
    return waitForWindow("Trelvikv1.0", "#32770");
}

POINT Screen::origin(HWND window)
{
    int x = 0;
    int y = 0;
    Window child = 0;
    x11::ErrorTrap trap(display_);
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return POINT{x, y};
}

POINT Screen::controlCentre(HWND panel, int id)
{
    const POINT inside = controlCentreInPanel(id);
    const POINT at = origin(panel);
    return POINT{at.x + inside.x, at.y + inside.y};
}

void Screen::clickControl(HWND panel, int id)
{
    const POINT at = controlCentre(panel, id);
    click(at.x, at.y);
}

void Screen::movePointer(int x, int y)
{
    XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
    XSync(display_, False);
}

void Screen::click(int x, int y)
{
    movePointer(x, y);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
}

void Screen::key(const std::string& combination)
{
    std::vector<KeyCode> codes;
    std::istringstream words(combination);
    std::string word;
    while (std::getline(words, word, '+')) {
        KeySym symbol = modifierKey(word);
        if (symbol == NoSymbol)
            symbol = XStringToKeysym(word.c_str());
        const KeyCode code = XKeysymToKeycode(display_, symbol);
        if (code != 0)
            codes.push_back(code);
    }
    for (KeyCode code : codes)
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
    for (auto code = codes.rbegin(); code != codes.rend(); ++code)
        XTestFakeKeyEvent(display_, *code, False, CurrentTime);
    XSync(display_, False);
}

void Screen::focus(HWND window)
{
    x11::ErrorTrap trap(display_);
    XRaiseWindow(display_, window);
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    XSync(display_, False);
}

void Screen::closeBox(HWND window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
}

std::vector<Rgb> Screen::pixels(int left, int top, int width, int height)
{
    std::vector<Rgb> out;
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), left, top,
                              static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image)
        return out;
    out.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            out.push_back(Rgb{component(pixel, image->red_mask), component(pixel, image->green_mask),
                              component(pixel, image->blue_mask)});
        }
    }
    XDestroyImage(image);
    return out;
}

} // namespace e2e
