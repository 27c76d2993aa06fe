#include "app/crec_dlg.h"

using namespace platform;

// Start, Stop and the elapsed time on the Start button. Not built yet: Start
// and Stop do nothing, so no recording can run and the timer never starts.

void CrecDlg::OnStartClicked() {}

void CrecDlg::OnStopClicked() {}

void CrecDlg::OnTimer(UINT_PTR id)
{
    CDialog::OnTimer(id);
}
