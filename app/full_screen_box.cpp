#include "app/crec_dlg.h"

using namespace platform;

// The full-screen box. Not built yet: the box only toggles.

void CrecDlg::OnFullScreenClicked() {}
