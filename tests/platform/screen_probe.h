// The screen as another client sees it, for tests of shaped windows: the
// pointer and its left button through XTest, a window of the test's own
// beneath ours that counts the clicks it gets, the colour of screen pixels,
// a window's place, size and override-redirect flag from the server. Each
// call opens a connection of the test's own (tests/support/x11_fixture.h)
// and returns once the server has done what it asked. Kept apart from the
// Qt code of the tests: Xlib's macros clash with Qt's names.
#pragma once

#include "platform/types/win_types.h"
#include "tests/support/x11_fixture.h"

#include <cstdint>
#include <ostream>
#include <string>

// Rectangles compared and printed by the tests.
inline bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline void PrintTo(const RECT& r, std::ostream* out)
{
    *out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace probe {

void movePointer(int x, int y);
void pressLeft();
void releaseLeft();
void clickAt(int x, int y);

// Whether another client could grab the pointer now: false while a client
// holds it (an active grab, or a button held down).
bool pointerFree();

// 0xRRGGBB of a screen pixel (depth 24).
std::uint32_t pixelAt(int x, int y);

// The size of what the cursor the pointer shows now draws: the box around
// its pixels that are not transparent; 0x0 when it cannot be read. A cursor
// is told by its shape, not its name: the cursor libraries name theirs
// differently or (libxcb-cursor, under Qt 6.8) not at all.
struct CursorInk {
    int width = 0;
    int height = 0;
};
CursorInk cursorInk();

// Where the window lies on the screen, as the server has it.
RECT serverRect(HWND window);
bool overrideRedirect(HWND window);

// A plain window of the test's own, filled with colour (0xRRGGBB), not
// managed by any window manager, and mapped below the windows made after it.
class ClickTarget {
public:
    ClickTarget(int x, int y, int width, int height, std::uint32_t colour);
    ~ClickTarget();
    ClickTarget(const ClickTarget&) = delete;
    ClickTarget& operator=(const ClickTarget&) = delete;

    // The left-button presses it has received so far.
    int presses();

private:
    testx11::Connection connection_;
    unsigned long window_;
    int presses_ = 0;
};

} // namespace probe
