// The messages the system sends to dialog controls, carried out on their Qt
// widgets: texts of buttons and labels, check states, combo box lists and
// selections. User-interface thread only.
#pragma once

#include "platform/types/win_types.h"

class QWidget;

namespace platform {

// WM_SETTEXT, WM_GETTEXT, BM_GETCHECK, BM_SETCHECK,
// CB_INSERTSTRING, CB_SETCURSEL and CB_GETCURSEL, with their documented
// parameters and results. Texts are UTF-8. A message the control does not
// take returns 0 and is reported on standard error.
LRESULT sendControlMessage(QWidget* control, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace platform
