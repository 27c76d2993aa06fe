// The identity of a top-level window as other processes see it: its class
// (the class part of WM_CLASS) and its title (_NET_WM_NAME, or WM_NAME for
// clients that set only that).
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>

namespace x11 {

// Sets WM_CLASS to instanceName and className. Toolkits set their own class
// when they create a window; this replaces it.
void setWindowClass(Display* display, Window window, const char* instanceName, const char* className);

// The class part of WM_CLASS; nothing when the window has no WM_CLASS or is
// gone. Errors are trapped.
std::optional<std::string> readWindowClass(Display* display, Window window);

// The title in UTF-8; nothing when the window has none or is gone.
std::optional<std::string> readWindowTitle(Display* display, Window window);

} // namespace x11
