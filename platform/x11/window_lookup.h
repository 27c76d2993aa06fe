// Finding a top-level window by class and title, across processes, as
// FindWindowA does: among the top-level windows of the display, mapped or
// not, the topmost whose class and title both match. Under a reparenting
// window manager the client window inside each frame is what is compared
// and what is returned.
#pragma once

#include "platform/types/win_types.h"

#include <X11/Xlib.h>

#include <vector>

namespace x11 {

// The children of window, bottom to top; none when it is gone.
std::vector<Window> childrenOf(Display* display, Window window);

// A null className or title matches any. 0 when nothing matches. Windows
// that vanish during the search are skipped.
Window findTopLevelWindow(Display* display, const char* className, const char* title);

// The same on a connection of its own to the default display (DISPLAY), so
// that any thread may call it. 0 when nothing matches or there is no display.
HWND FindWindowA(const char* className, const char* title);

} // namespace x11
