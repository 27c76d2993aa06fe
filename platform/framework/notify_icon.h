// Icons of our windows in the notification area (the system tray), over
// QSystemTrayIcon. A mouse press on an icon reaches its window as the
// icon's callback message, posted to the user-interface thread, with the
// icon's id as wParam and the mouse message as lParam: WM_LBUTTONDOWN,
// WM_RBUTTONDOWN, WM_MBUTTONDOWN or WM_LBUTTONDBLCLK. An icon has no menu.
// An icon lives at most as long as its window.
#pragma once

#include "platform/framework/icons.h"
#include "platform/types/win_types.h"

namespace platform {

// The icon record: the fields the program sets, nothing more.
struct NOTIFYICONDATAA {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    char szTip[128]; // UTF-8, zero-terminated
};

// uFlags: which of the fields a call takes.
constexpr UINT NIF_MESSAGE = 0x1;
constexpr UINT NIF_ICON = 0x2;
constexpr UINT NIF_TIP = 0x4;

// Actions.
constexpr DWORD NIM_ADD = 0;
constexpr DWORD NIM_MODIFY = 1;
constexpr DWORD NIM_DELETE = 2;

// Adds, changes or deletes the icon (hWnd, uID). FALSE when the record's
// cbSize is not sizeof(NOTIFYICONDATAA), hWnd is not a window of ours, an
// added icon exists already or a changed or deleted one does not, and when
// an icon is added while no notification area is on the display (it is
// kept and shows as soon as one appears).
BOOL Shell_NotifyIconA(DWORD action, NOTIFYICONDATAA* data);

} // namespace platform
