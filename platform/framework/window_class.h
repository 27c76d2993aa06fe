// Window classes: a name that stands for a window procedure, a background
// and a cursor, registered once per process and shared by every plain window
// created with it (plain_window.h). Classes are process-wide and are never
// unregistered. Any thread.
#pragma once

#include "platform/framework/icons.h"
#include "platform/types/win_types.h"

namespace platform {

using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A colour as 0x00BBGGRR.
using COLORREF = DWORD;
constexpr COLORREF RGB(BYTE red, BYTE green, BYTE blue)
{
    return static_cast<COLORREF>(red) | (static_cast<COLORREF>(green) << 8) | (static_cast<COLORREF>(blue) << 16);
}

// A solid brush. Brushes of one colour are one object that lives as long as
// the process, so a class background never needs deleting.
struct BrushObject {
    COLORREF colour;
};
using HBRUSH = const BrushObject*;
HBRUSH CreateSolidBrush(COLORREF colour);

// Class styles. A plain window is repainted whole after every size change
// whatever its class style says, which is what these two ask for.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;

// The class description. There is one module per process, and icons and
// menus of plain windows are not drawn, so the record has no instance, icon
// or menu; it keeps what the framework uses.
struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    HCURSOR hCursor;      // shown by DefWindowProcA on WM_SETCURSOR
    HBRUSH hbrBackground; // fills the window; null leaves it unpainted
    const char* lpszClassName;
};

// Registers the class under its name. Returns a nonzero atom, or 0 when the
// name is empty, the procedure is missing or a class of that name exists.
ATOM RegisterClassA(const WNDCLASSA* windowClass);

// Fills windowClass with the registered class of that name (its name then
// points at the registry's own copy). FALSE when there is none.
BOOL GetClassInfoA(const char* className, WNDCLASSA* windowClass);

} // namespace platform
