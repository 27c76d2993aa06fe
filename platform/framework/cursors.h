// The mouse cursor over our windows: the standard cursors, and SetCursor,
// which gives the pointer its shape while it is over the window that is
// handling WM_SETCURSOR (the window the pointer is in). User-interface
// thread only.
#pragma once

#include "platform/framework/icons.h"
#include "platform/types/win_types.h"

namespace platform {

// Standard cursors, by their documented resource numbers.
constexpr UINT IDC_ARROW = 32512;
constexpr UINT IDC_SIZENS = 32645;
constexpr UINT IDC_SIZEWE = 32644;

// A standard cursor, shared for the life of the process; null for a number
// that is not one of the above.
HCURSOR LoadCursorA(UINT id);

// Shows cursor while the pointer is over the window that last received
// WM_SETCURSOR; null hides the pointer there. Returns the cursor set before
// (null at first).
HCURSOR SetCursor(HCURSOR cursor);

// The framework tells SetCursor which window the pointer is in, just before
// that window gets WM_SETCURSOR. 0 forgets the window (it is going away).
void setCursorWindow(HWND window);

} // namespace platform
