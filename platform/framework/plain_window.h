// Plain top-level windows with a window procedure, made from a registered
// window class (window_class.h). The procedure gets, on the user-interface
// thread:
//   WM_SIZE        (SIZE_RESTORED, MAKELPARAM(width, height)) at creation,
//                  before the window first shows, and after every change of
//                  size by SetWindowPos
//   WM_SETCURSOR   (window, MAKELPARAM(HTCLIENT, mouse message)) when the
//                  pointer enters or moves inside the window and before a
//                  button press; SetCursor then shapes the pointer there
//   WM_LBUTTONDOWN (MK_LBUTTON, MAKELPARAM(x, y)) for a press, the second
//                  press of a double click included
//   WM_LBUTTONUP   (0, MAKELPARAM(x, y)) for a release over the window's
//                  region, or anywhere while the window holds the mouse
//                  capture (x and y then may lie outside the window)
//   WM_CAPTURECHANGED (0, the new holder or 0) when the window loses the
//                  mouse capture: ReleaseCapture, SetCapture on another
//                  window, or the window destroyed
//   WM_TIMER       from its timers (timers.h)
//   WM_CLOSE       when posted (PostMessageA)
// A plain window is filled with its class background and gets no WM_PAINT.
// Other messages are the caller's own (PostMessageA).
#pragma once

#include "platform/types/win_types.h"

namespace platform {

constexpr LPARAM MAKELPARAM(WORD low, WORD high)
{
    return static_cast<LPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}

// Styles.
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;

// GetWindowLongA and SetWindowLongA.
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;

// SetWindowPos.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;

// Message parameters.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WORD HTCLIENT = 1;
constexpr WPARAM MK_LBUTTON = 0x0001;

// Creates a top-level window of a registered class with the given title,
// screen position and size. How it sits on the screen follows its styles:
// WS_EX_TOOLWINDOW gives it no taskbar entry, WS_EX_TOPMOST keeps it above
// other windows, no WS_CAPTION leaves it undecorated; a WS_POPUP tool window
// without a caption is placed by us alone, with no window manager moving,
// decorating or focusing it (override-redirect). WS_VISIBLE shows it at
// once. Its X11 WM_CLASS class is the class name, so that x11::FindWindowA
// finds it by class and title from any process. Returns 0 when the class is
// not registered or the window cannot be made. Any thread; the window
// belongs to the user-interface thread.
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                     int width, int height);

// Destroys a plain window: its timers stop, the mouse capture it holds is
// released (WM_CAPTURECHANGED comes first), its messages still queued are
// dropped, and it is gone from the screen and from every lookup when the
// call returns. Safe inside the window's own procedure; called there for a
// mouse message, the X window itself goes once that message is handled.
// FALSE for a window that is not a plain window of ours.
BOOL DestroyWindow(HWND window);

// The default processing: WM_CLOSE destroys the window, WM_SETCURSOR shows
// the class cursor; everything else is ignored. Returns 0.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Moves and sizes a window of ours (SWP_NOMOVE and SWP_NOSIZE keep the
// position or the size). Without SWP_NOZORDER the window is raised to the
// top; insertAfter is taken as the top in any case. A change of size is
// sent as WM_SIZE before the call returns. Any thread.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);

// The style words of a plain window (GWL_STYLE, GWL_EXSTYLE); 0 for others.
// The window's place on the screen is fixed at creation: a later change of
// the words is kept but does not make a new kind of window. SetWindowLongA
// returns the previous value.
LONG GetWindowLongA(HWND window, int index);
LONG SetWindowLongA(HWND window, int index, LONG value);

// The mouse capture. While a shown window of ours holds it, the pointer is
// grabbed from the X server (as a window manager grabs it for a move), so
// that the button's release reaches this window wherever it happens, over
// other clients' windows included. SetCapture returns the window that held
// the capture before, or 0; that window gets WM_CAPTURECHANGED. 0 and no
// change when window is not a window of ours.
HWND SetCapture(HWND window);
// Ends the capture, if a window holds it, and tells that window with
// WM_CAPTURECHANGED. TRUE.
BOOL ReleaseCapture();
// The window that holds the capture, or 0.
HWND GetCapture();

// Paints a shown window of ours now rather than at the next round of
// events. FALSE when the window is not one of ours.
BOOL UpdateWindow(HWND window);

} // namespace platform
