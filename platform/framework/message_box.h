// Message boxes, from any thread. Each blocks its caller until the user has
// closed it, while the user-interface thread goes on handling its windows
// and timers; postMessageBox alone does not. Texts are UTF-8. The program uses one OK button only, so the
// type selects nothing else.
#pragma once

#include "platform/types/win_types.h"

namespace platform {

// A framework message box: captioned with the application name (the
// executable's file name without extension), with a warning icon, over the
// main window when that is shown. Returns IDOK.
int AfxMessageBox(const char* text, UINT type = 0, UINT helpId = 0);

// A framework message box that nobody waits for: queued for the
// user-interface thread, and this returns at once. The box is modeless: the
// panel stays usable while it shows, until the user closes it. False when
// there is no application.
bool postMessageBox(const char* text);

// A message box owned by window (a window of ours, or 0 for none) with the
// given caption and no icon. Returns IDOK.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

} // namespace platform
