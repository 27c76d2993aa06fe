// Looks at our windows from a connection of the test's own, as another
// process sees them; each call opens its own (tests/support/x11_fixture.h).
// Kept apart from the Qt code of the tests: Xlib's macros clash with Qt's
// names.
#pragma once

#include "platform/types/win_types.h"
#include "tests/support/x11_fixture.h"

#include <optional>
#include <string>

namespace probe {

using testx11::MapState;

MapState mapState(HWND window);
std::optional<std::string> windowClass(HWND window);
std::optional<std::string> windowTitle(HWND window);
// Where the window's top-left corner lies on the screen.
std::optional<POINT> screenPosition(HWND window);
// The window that has the input focus.
HWND inputFocus();
// Unmaps the window behind its owner's back.
void unmap(HWND window);

} // namespace probe
