// The windows of this process by handle. A handle is the X11 window id of a
// top-level window, so the handle that another process finds by class and
// title (x11::FindWindowA) is the one the calls of window_calls.h take.
// Everything here runs on the user-interface thread, except
// isWindowRegistered.
#pragma once

#include "platform/types/win_types.h"

class QRegion;
class QWidget;

namespace platform {

// A top-level window of ours: its widget, its window procedure and, for a
// dialog, its controls by id.
class WindowObject {
public:
    virtual QWidget* widget() = 0;
    // Handles a message: the message map of a dialog, the window procedure
    // of a plain window.
    virtual LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual QWidget* dialogItem(int id);
    // Limits the window to region, in its own coordinates: outside it the
    // window neither shows nor takes the mouse. Null gives it back its whole
    // rectangle. By default the window's X Shape (window_region.cpp).
    virtual void setWindowRegion(const QRegion* region);
    // The class other processes see in WM_CLASS and GetClassNameA returns.
    virtual const char* windowClassName() const = 0;

protected:
    ~WindowObject() = default;
};

// Creates the native window of window.widget() (not shown), sets its
// WM_CLASS and enters it in the registry. Returns its handle, which the X
// server knows by then.
HWND registerWindow(WindowObject& window);

// Removes the window and stops its timers. Its messages still queued are
// dropped.
void unregisterWindow(HWND handle);

// The window of that handle, or null when it is not one of ours (or gone).
WindowObject* windowFromHandle(HWND handle);

// Whether the handle names a window of this process; any thread.
bool isWindowRegistered(HWND handle);

} // namespace platform
