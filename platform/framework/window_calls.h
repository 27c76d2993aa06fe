// The window calls of the system, by handle, from any thread. The work is
// done on the user-interface thread; a call made elsewhere waits until it is
// done there (PostMessageA excepted). A handle that is not a window of this
// process reaches another process's window through X11 where that makes
// sense (showing and activating it); other calls fail on it.
#pragma once

#include "platform/types/win_types.h"

namespace platform {

// SW_HIDE, SW_SHOW, SW_SHOWNORMAL, SW_RESTORE, SW_MINIMIZE,
// SW_SHOWMINIMIZED. A window of this process is handled at once and the
// result tells whether it was visible before; a window of another process
// is sent the command and the result tells whether it was sent.
BOOL ShowWindow(HWND window, int showCommand);

// Raises the window and gives it the input focus, also through the window
// manager; showing it first is the caller's business (ShowWindow).
BOOL SetForegroundWindow(HWND window);

// The outer rectangle of the window in screen coordinates.
BOOL GetWindowRect(HWND window, RECT* rect);

// Title of the window as UTF-8 into buffer (see copyToBuffer); the bytes
// copied.
int GetWindowTextA(HWND window, char* buffer, int size);
BOOL SetWindowTextA(HWND window, const char* text);

// The class the window was registered with; the bytes copied.
int GetClassNameA(HWND window, char* buffer, int size);

// A message to control id of dialog window (control_messages.h).
LRESULT SendDlgItemMessageA(HWND window, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemTextA(HWND window, int id, const char* text);

// Queues the message for the window's procedure and returns at once. FALSE
// when the window is not one of ours.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// SM_CXICON and SM_CYICON: the size of a large icon, 32 pixels.
int GetSystemMetrics(int index);

// Carries out a show command or an activation on a window of this process;
// also what another process's request turns into. User-interface thread.
bool applyShowWindow(HWND window, int showCommand);
void applySetForegroundWindow(HWND window);

} // namespace platform
