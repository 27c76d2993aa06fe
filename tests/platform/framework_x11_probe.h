// Looks at our windows from a connection of the test's own, as another
// process sees them. Kept apart from the Qt code of the tests: Xlib's macros
// clash with Qt's names.
#pragma once

#include "platform/types/win_types.h"

#include <optional>
#include <string>

typedef struct _XDisplay Display;

namespace probe {

enum class MapState { Unmapped, Unviewable, Viewable, Gone };

MapState mapState(HWND window);
std::optional<std::string> windowClass(HWND window);
std::optional<std::string> windowTitle(HWND window);
// Where the window's top-left corner lies on the screen.
std::optional<POINT> screenPosition(HWND window);
// The window that has the input focus.
HWND inputFocus();
// Unmaps the window behind its owner's back.
void unmap(HWND window);

// The first 32-bit item of a window's property, read on display; nothing
// when the window has no such property or is gone.
std::optional<long> firstPropertyItem(Display* display, HWND window, const char* property);

} // namespace probe
