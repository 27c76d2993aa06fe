#include "app/crec_dlg.h"

#include "platform/framework/window_calls.h"
#include "platform/framework/window_messages.h"
#include "platform/x11/window_lookup.h"
#include "region/region_frame.h"
#include "shared/resource_ids.h"

using namespace platform;

// The box has already toggled. Ticked: full screen, so the frame goes;
// unticked: the frame shows, unless one is there already.
void CrecDlg::OnFullScreenClicked()
{
    const bool fullScreen = SendDlgItemMessage(IDC_FULL_SCREEN, BM_GETCHECK, 0, 0) == BST_CHECKED;
    const HWND frame = x11::FindWindowA(regionFrameName, regionFrameName);
    if (fullScreen) {
        if (frame)
            PostMessageA(frame, WM_CLOSE, 0, 0);
    } else if (!frame) {
        createRegionFrame();
    }
}
