#include "app/crec_dlg.h"

using namespace platform;

// The tray icon and the system menu. Not built yet: there is no tray icon,
// and the system menu's commands do what they do by default.

LRESULT CrecDlg::OnTrayNotify(WPARAM, LPARAM)
{
    return 0;
}

void CrecDlg::OnSysCommand(UINT command, LPARAM lParam)
{
    CDialog::OnSysCommand(command, lParam);
}
