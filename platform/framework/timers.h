// Window timers, per window and id. A timer delivers WM_TIMER with its id to
// the window's procedure on the user-interface thread. Any thread may set
// or kill a timer; the call returns once it is in effect.
#pragma once

#include "platform/types/win_types.h"

namespace platform {

// Starts timer id of window with the given period (at least 10 ms), or
// restarts it with the new period if it runs. Returns id, or 0 when the
// window is not one of ours.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds);

// Stops timer id of window. FALSE when no such timer ran.
BOOL KillTimer(HWND window, UINT_PTR id);

// Stops every timer of window (when the window goes away).
void killWindowTimers(HWND window);

} // namespace platform
