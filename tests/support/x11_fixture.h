// The harness's display as another client sees it, for the tests: a
// connection of the test's own, what the server says of a window, the
// pointer, buttons and keys through XTest, the close box a window manager
// would press, and the screen's pixels. Every call returns once the server
// has done what it asked or answered. No X header is included here: Xlib's
// macros clash with Qt's names, and Qt tests use this too.
#pragma once

#include "platform/types/win_types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace testx11 {

// A connection to the display in DISPLAY, closed (after the server has
// done all that was asked on it) when this ends. display() is null when
// there is no display.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Display* display() const { return display_; }

private:
    Display* display_;
};

// --- Windows ----------------------------------------------------------------

enum class MapState { Unmapped, Unviewable, Viewable, Gone };

MapState mapState(Display* display, HWND window);
// Mapped, and all its ancestors are.
inline bool viewable(Display* display, HWND window)
{
    return mapState(display, window) == MapState::Viewable;
}
inline bool exists(Display* display, HWND window)
{
    return mapState(display, window) != MapState::Gone;
}
bool overrideRedirect(Display* display, HWND window);

// Where the window's top-left corner lies on the screen; nothing when the
// window is gone.
std::optional<POINT> screenPosition(Display* display, HWND window);
// The window's place and size on the screen, as the server has it.
std::optional<RECT> screenRect(Display* display, HWND window);

// The window that has the input focus.
HWND inputFocus(Display* display);

// The window's children, bottom of the stacking order first; none when the
// server refuses (errors go to the caller's trap, if any).
std::vector<HWND> childrenOf(Display* display, HWND window);
std::vector<HWND> topLevelWindows(Display* display);

// Up to the first `most` 32-bit items of a window's property (a list of
// windows, say); none when the window has no such property or is gone.
std::vector<long> propertyItems(Display* display, HWND window, const char* property, long most);
// The first of them; nothing when there is none.
std::optional<long> firstPropertyItem(Display* display, HWND window, const char* property);

// What a window manager sends when the window's close box is pressed
// (WM_PROTOCOLS, WM_DELETE_WINDOW).
void closeBox(Display* display, HWND window);

// --- Input through XTest ----------------------------------------------------

void movePointer(Display* display, int x, int y);
// Button 1 left, 2 middle, 3 right.
void pressButton(Display* display, unsigned button);
void releaseButton(Display* display, unsigned button);
// Moves the pointer to (x, y) and presses and releases the button there.
void click(Display* display, int x, int y, unsigned button = 1);
// Presses and releases a combination such as "space", "Home", "ctrl+F9" or
// "alt+shift+F12" (X key names; modifiers ctrl, alt, shift): all keys down
// in that order, then up in the reverse. Names without a key are left out.
void pressKeys(Display* display, const std::string& combination);

// --- Pixels -----------------------------------------------------------------

// 8-bit R, G, B of a pixel.
struct Rgb {
    int r;
    int g;
    int b;
};

// The screen's pixels in a rectangle, row by row, top row first; empty when
// they cannot be read.
std::vector<Rgb> pixels(Display* display, int left, int top, int width, int height);

// A visual's colour channel under mask: the bits of an 8-bit value, and the
// 8-bit value of a pixel's bits (scaled up from fewer bits).
std::uint32_t channelBits(unsigned value, unsigned long mask);
int channelValue(unsigned long pixel, unsigned long mask);

} // namespace testx11
