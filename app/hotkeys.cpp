#include "app/crec_dlg.h"

using namespace platform;

// The start and stop hotkeys. Not built yet: nothing is registered.

LRESULT CrecDlg::OnHotKeyMessage(WPARAM, LPARAM)
{
    return 0;
}

void CrecDlg::OnStartHotKeyChanged() {}

void CrecDlg::OnStopHotKeyChanged() {}
