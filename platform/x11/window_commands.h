// Showing and activating a window of another process. Our processes listen
// for a client message of their own on their top-level windows and carry
// out the command with their toolkit, which also works for a window that is
// hidden (unmapped) and with no window manager. Activation also asks the
// window manager through the EWMH _NET_ACTIVE_WINDOW request.
#pragma once

#include "platform/types/win_types.h"

namespace x11 {

// The type of the client message; data.l[0] is the command, data.l[1] its
// argument.
inline constexpr const char* windowCommandAtomName = "_TRELVIK_WINDOW_COMMAND";

enum WindowCommand : long {
    ShowWindowCommand = 1,       // argument: the ShowWindow command (SW_...)
    ActivateWindowCommand = 2,   // raise and give the input focus
};

// Each sends on a connection of its own and returns once the server has the
// request. False when the display cannot be reached or the window is gone.
bool sendShowWindow(HWND window, int showCommand);
bool sendSetForegroundWindow(HWND window);

} // namespace x11
