#include "app/tray_icon.h"

#include "app/crec_dlg.h"
#include "platform/framework/window_calls.h"
#include "shared/resource_ids.h"

#include <cstring>

using namespace platform;

NOTIFYICONDATAA trayIconData{};

void updateTrayIcon(HWND window, UINT iconId, DWORD action)
{
    trayIconData.cbSize = sizeof trayIconData;
    trayIconData.hIcon = LoadIconA(iconId);
    trayIconData.hWnd = window;
    char caption[100] = {};
    GetWindowTextA(window, caption, sizeof caption);
    static_assert(sizeof caption <= sizeof trayIconData.szTip);
    std::strcpy(trayIconData.szTip, caption);
    trayIconData.uCallbackMessage = WM_TRAYNOTIFY;
    trayIconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    // Without a notification area the panel goes on without an icon.
    Shell_NotifyIconA(action, &trayIconData);
}

// A left or right press on the icon brings the panel back, in front.
LRESULT CrecDlg::OnTrayNotify(WPARAM, LPARAM lParam)
{
    if (lParam == WM_LBUTTONDOWN || lParam == WM_RBUTTONDOWN) {
        ShowWindow(m_hWnd, SW_RESTORE);
        ShowWindow(m_hWnd, SW_SHOW);
        SetForegroundWindow(m_hWnd);
    }
    return 0;
}

// Minimising hides the panel, leaving only the tray icon; closing removes
// the icon first.
void CrecDlg::OnSysCommand(UINT command, LPARAM lParam)
{
    switch (command & 0xFFF0) {
    case SC_MINIMIZE:
        ShowWindow(m_hWnd, SW_HIDE);
        return;
    case SC_CLOSE:
        Shell_NotifyIconA(NIM_DELETE, &trayIconData);
        break;
    }
    CDialog::OnSysCommand(command, lParam);
}
