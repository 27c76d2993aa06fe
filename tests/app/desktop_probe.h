// What a user sees and does on the desktop around Trelvik's panel, through
// the test's own X connection: the panel's icon in a system tray, the
// keyboard locks, the window manager's minimise and what it lists. The
// windows' state, the pointer and its buttons are the fixture's
// (tests/support/x11_fixture.h). Kept apart from code that includes Qt:
// Xlib's macros clash with Qt's names.
#pragma once

#include "platform/types/win_types.h"

typedef struct _XDisplay Display;

namespace desktop {

// The program's icon embedded in the system tray: a viewable window of
// WM_CLASS class "trelvik" inside a window of class "trayer". 0 while none.
HWND findTrayIcon(Display* display);

// A top-level window by class and title, under a reparenting window manager
// too, shown or not (platform/x11/window_lookup.h). 0 while none.
HWND findTopLevel(Display* display, const char* className, const char* title);

// A message box of the program on a display without a window manager: a
// viewable top-level window titled "trelvik" that is not a popup (the
// panel's lists open in override-redirect windows of the same title).
HWND findMessageBox(Display* display);

// Whether the window manager lists the window among its clients
// (_NET_CLIENT_LIST), as it does for minimised windows: what taskbars show.
bool listedByWindowManager(Display* display, HWND window);

// Locks or unlocks Num Lock.
void setNumLock(Display* display, bool on);

// Asks the window manager to minimise the window (ICCCM WM_CHANGE_STATE),
// as its minimise box does.
void minimise(Display* display, HWND window);

// The windows of that class at the top or one level down (in a frame),
// shown or not.
int windowsOfClass(Display* display, const char* className);

// The state in WM_STATE (1 normal, 3 iconic); 0 when the window has none,
// as a window withdrawn by its client.
long windowManagerState(Display* display, HWND window);

// Whether a window manager announces itself (_NET_SUPPORTING_WM_CHECK).
bool windowManagerRuns(Display* display);

} // namespace desktop
