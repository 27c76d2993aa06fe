// The two start-up checks of the panel: only one running copy, and the
// codec library present in the current directory.

#include "app/crec_dlg.h"

#include "platform/framework/message_box.h"
#include "platform/framework/window_calls.h"
#include "platform/x11/window_lookup.h"
#include "shared/recording_state.h"
#include "text/decode_text.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

using namespace platform;

// A running copy is any top-level window of the panel's class whose title is
// the panel's caption with the version suffix. This panel is not found: its
// caption does not carry the suffix yet. A copy that is found is brought to
// the front, also from hidden, and this process ends without a word.
void CrecDlg::checkSingleInstance()
{
    char className[100] = {};
    char caption[100] = {};
    GetClassNameA(m_hWnd, className, sizeof className);
    GetWindowTextA(m_hWnd, caption, sizeof caption);
    const std::string versionedTitle = std::string(caption) + "v1.0";

    const HWND running = x11::FindWindowA(className, versionedTitle.c_str());
    if (running) {
        ShowWindow(running, SW_RESTORE);
        ShowWindow(running, SW_SHOW);
        SetForegroundWindow(running);
        std::exit(1);
    }
    recordingState.dialogWindow = m_hWnd;
    SetWindowTextA(m_hWnd, versionedTitle.c_str());
}

// Only whether the file exists, in the current directory: loading it is the
// recording's business.
void CrecDlg::checkCodecLibrary()
{
    if (access("x264vfw.dll", F_OK) != 0) {
        AfxMessageBox(decodeText("ketzcccsggitgmfbjpikgrznfnglmnuhizmucyspgzptdhieqiyxrdpdkkgzqjwiirubcmdylfqijafrvhgxcesrqkrvtgemuplczfmxsgopxflfurntaihxyqheqqqedwretrxuxcenomwftzlggidcqsiqvsswxwrdxgfozraokmgdrguisloghphyplzbrxiyrx", 0x6C1D).c_str(), MB_OK);
        std::exit(1);
    }
}
