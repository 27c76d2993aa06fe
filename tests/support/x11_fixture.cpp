/*
 * Drives and observes an X display for tests through plain Xlib calls on whatever connection the
 * caller passes in. Attribute, position and property queries run under an error trap and report a
 * vanished window as a value, such as Gone or an empty optional. Simulated input goes through
 * XTest and ends in XSync, so the server has processed it before the test continues. Screen reads
 * turn raw pixels into 8-bit channels using the image's own colour masks.
 */
#include "tests/support/x11_fixture.h"

#include "platform/x11/error_trap.h"
#include "platform/x11/window_lookup.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <bit>
#include <sstream>

namespace testx11 {

namespace {

// Matches lower-case words only; NoSymbol tells pressKeys to look the word up as an X key name
// instead.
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

void button(Display* display, unsigned number, bool down)
{
    XTestFakeButtonEvent(display, number, down ? True : False, CurrentTime);
    // Without the sync the request could stay in Xlib's output buffer while the test already waits
    // for its effect.
    XSync(display, False);
}

} // namespace

Connection::Connection() : display_(XOpenDisplay(nullptr)) {}

Connection::~Connection()
{
    if (display_)
        XCloseDisplay(display_); // waits for the server, as XSync does
}

MapState mapState(Display* display, HWND window)
{
    // The window may be destroyed at any moment, and Xlib's default handler ends the process on
    // such an error.
    x11::ErrorTrap trap(display);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || trap.failed())
        return MapState::Gone;
    switch (attributes.map_state) {
    case IsViewable:
        return MapState::Viewable;
    case IsUnviewable:
        return MapState::Unviewable;
    }
    return MapState::Unmapped;
}

bool overrideRedirect(Display* display, HWND window)
{
    x11::ErrorTrap trap(display);
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && !trap.failed() && attributes.override_redirect;
}

std::optional<POINT> screenPosition(Display* display, HWND window)
{
    x11::ErrorTrap trap(display);
    int x = 0;
    int y = 0;
    Window child = 0;
    // Translates the window's own origin, which lies inside its border, so a border is not
    // counted. The child result is unused, but the call needs somewhere to put it.
    if (!XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child) || trap.failed())
        return std::nullopt;
    return POINT{x, y};
}

std::optional<RECT> screenRect(Display* display, HWND window)
{
    x11::ErrorTrap trap(display);
    XWindowAttributes attributes{};
    // The attributes give x and y relative to the parent, so the place comes from screenPosition
    // and only the size from them. Right and bottom are exclusive: 600 by 400 at (100, 100) gives
    // {100, 100, 700, 500}.
    const std::optional<POINT> at = screenPosition(display, window);
    if (!at || !XGetWindowAttributes(display, window, &attributes) || trap.failed())
        return std::nullopt;
    return RECT{at->x, at->y, at->x + attributes.width, at->y + attributes.height};
}

HWND inputFocus(Display* display)
{
    Window focus = 0;
    int revert = 0;
    // The result can also be None (0) or PointerRoot (1), which are not windows.
    XGetInputFocus(display, &focus, &revert);
    return focus;
}

std::vector<HWND> childrenOf(Display* display, HWND window)
{
    const std::vector<Window> children = x11::childrenOf(display, window);
    return {children.begin(), children.end()};
}

std::vector<HWND> topLevelWindows(Display* display)
{
    return childrenOf(display, DefaultRootWindow(display));
}

std::vector<long> propertyItems(Display* display, HWND window, const char* property, long most)
{
    x11::ErrorTrap trap(display);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::vector<long> items;
    if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, most, False,
                           AnyPropertyType, &type, &format, &count, &remaining, &data) == Success &&
        data && format == 32) {
        // Xlib hands 32-bit items over as longs.
        const auto* values = reinterpret_cast<const long*>(data);
        items.assign(values, values + count);
    }
    // Xlib can return a buffer even when the format is not 32 or there are no items, so it is
    // freed outside the branch above.
    if (data)
        XFree(data);
    if (trap.failed())
        items.clear();
    return items;
}

std::optional<long> firstPropertyItem(Display* display, HWND window, const char* property)
{
    const std::vector<long> items = propertyItems(display, window, property, 1);
    if (items.empty())
        return std::nullopt;
    return items.front();
}

void closeBox(Display* display, HWND window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server sends the event to the client that created the window.
    // The sync below doesn't wait for that client to act on it, so a test must still wait for the
    // window to close.
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

void movePointer(Display* display, int x, int y)
{
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    XSync(display, False);
}

void pressButton(Display* display, unsigned number)
{
    button(display, number, true);
}

void releaseButton(Display* display, unsigned number)
{
    button(display, number, false);
}

void click(Display* display, int x, int y, unsigned number)
{
    movePointer(display, x, y);
    pressButton(display, number);
    releaseButton(display, number);
}

void pressKeys(Display* display, const std::string& combination)
{
    std::vector<KeyCode> codes;
    std::istringstream words(combination);
    std::string word;
    while (std::getline(words, word, '+')) {
        KeySym symbol = modifierKey(word);
        if (symbol == NoSymbol)
            symbol = XStringToKeysym(word.c_str());
        const KeyCode code = XKeysymToKeycode(display, symbol);
        // Code 0 means no key has this symbol. Only the key itself is found, with no Shift
        // implied, so "A" presses the same key as "a".
        if (code != 0)
            codes.push_back(code);
    }
    for (KeyCode code : codes)
        XTestFakeKeyEvent(display, code, True, CurrentTime);
    for (auto code = codes.rbegin(); code != codes.rend(); ++code)
        XTestFakeKeyEvent(display, *code, False, CurrentTime);
    XSync(display, False);
}

std::vector<Rgb> pixels(Display* display, int left, int top, int width, int height)
{
    std::vector<Rgb> out;
    XImage* image = XGetImage(display, DefaultRootWindow(display), left, top, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image)
        return out;
    out.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            // Row by row order puts pixel (x, y) at index y * width + x.
            out.push_back(Rgb{channelValue(pixel, image->red_mask), channelValue(pixel, image->green_mask),
                              channelValue(pixel, image->blue_mask)});
        }
    }
    XDestroyImage(image);
    return out;
}

std::uint32_t channelBits(unsigned value, unsigned long mask)
{
    // A zero mask has no lowest set bit, and the shift would then be as wide as the type.
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const unsigned long maximum = mask >> shift;
    // Expects a value from 0 to 255; a larger one would spill past the mask. With mask 0xF800 the
    // shift is 11 and the maximum 31, so 128 becomes 15 and the result is 0x7800.
    return static_cast<std::uint32_t>((value * maximum / 255) << shift);
}

int channelValue(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const unsigned long maximum = mask >> shift;
    // Rounds down, so narrow channels don't round-trip: 0x7800 under mask 0xF800 gives 15 * 255 /
    // 31 = 123, not the 128 that channelBits started from. Eight-bit channels come back exactly.
    return static_cast<int>(((pixel & mask) >> shift) * 255 / maximum);
}

} // namespace testx11
