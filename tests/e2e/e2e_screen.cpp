/*
 * Finds windows by title and class, works out where the panel's controls lie on the screen and
 * sends mouse and keyboard input there, all through one display connection. clickControl adds the
 * control's place within the panel to the panel's current origin, so the panel must be showing and
 * must not move before the click.
 */
#include "tests/e2e/e2e_driver.h"

#include "platform/x11/error_trap.h"
#include "platform/x11/window_identity.h"
#include "tests/e2e/panel_layout.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace e2e {

Screen::Screen() : display_(connection_.display())
{
    if (!display_)
        std::abort(); // the end-to-end tests run under the harness's display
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
    return testx11::exists(display_, window);
}

HWND Screen::findWindow(const std::string& title, const char* className)
{
    // A window may be destroyed between the listing and the questions about it; Xlib's default
    // error handler would then end the whole test process.
    x11::ErrorTrap trap(display_);
    const std::vector<HWND> windows = testx11::topLevelWindows(display_);
    // Topmost first.
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        XWindowAttributes attributes{};
        // A window that is not viewable yet is passed over, so waitForWindow goes on polling until
        // it can be seen.
        if (!XGetWindowAttributes(display_, *window, &attributes) || attributes.map_state != IsViewable)
            continue;
        if (x11::readWindowTitle(display_, *window) != title)
            continue;
        if (className && x11::readWindowClass(display_, *window) != std::string(className))
            continue;
        return *window;
    }
    return 0;
}

HWND Screen::waitForWindow(const std::string& title, const char* className)
{
    HWND window = 0;
    // The assignment inside the condition carries the window out; when time runs out it is still
    // 0.
    pollUntil([&] { return (window = findWindow(title, className)) != 0; });
    return window;
}

HWND Screen::waitForPanel()
{
    return waitForWindow("Trelvikv1.0", "#32770");
}

POINT Screen::origin(HWND window)
{
    // Without a position the result is the screen's corner, the same as for a window that really
    // is there.
    return testx11::screenPosition(display_, window).value_or(POINT{0, 0});
}

POINT Screen::controlCentre(HWND panel, int id)
{
    const POINT inside = controlCentreInPanel(id);
    const POINT at = origin(panel);
    // A panel at (100, 50) with a control at (30, 20) inside it gives (130, 70).
    return POINT{at.x + inside.x, at.y + inside.y};
}

void Screen::clickControl(HWND panel, int id)
{
    const POINT at = controlCentre(panel, id);
    click(at.x, at.y);
}

void Screen::movePointer(int x, int y)
{
    testx11::movePointer(display_, x, y);
}

void Screen::click(int x, int y)
{
    testx11::click(display_, x, y);
}

void Screen::key(const std::string& combination)
{
    testx11::pressKeys(display_, combination);
}

void Screen::focus(HWND window)
{
    x11::ErrorTrap trap(display_);
    XRaiseWindow(display_, window);
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    // Makes the server handle both requests before the trap goes, so that an error, such as
    // focusing a window that is not viewable, arrives while it is still set.
    XSync(display_, False);
}

void Screen::closeBox(HWND window)
{
    testx11::closeBox(display_, window);
}

std::vector<Rgb> Screen::pixels(int left, int top, int width, int height)
{
    return testx11::pixels(display_, left, top, width, height);
}

} // namespace e2e
