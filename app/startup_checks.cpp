// The two start-up checks of the panel: only one running copy, and the
// codec library present in the current directory.

#include "app/crec_dlg.h"
#include "app/single_instance.h"

#include "platform/framework/message_box.h"
#include "platform/framework/process_end.h"
#include "platform/framework/qt_x11.h"
#include "platform/framework/window_calls.h"
#include "platform/x11/instance_lock.h"
#include "platform/x11/window_lookup.h"
#include "shared/error_report.h"
#include "shared/recording_state.h"
#include "text/decode_text.h"

#include <unistd.h>

#include <chrono>
#include <string>

using namespace platform;

namespace {

// How long a copy waits for the panel of the copy that holds the instance
// lock to carry its versioned title. The holder sets it right after taking
// the lock; only a machine under heavy load makes this wait at all.
constexpr auto holderPanelWait = std::chrono::seconds(10);

} // namespace

// A running copy is any top-level window of the panel's class whose title is
// the panel's caption with the version suffix. This panel is not found: its
// caption does not carry the suffix yet. A copy that is found is brought to
// the front, also from hidden, and this process ends without a word.
//
// Copies started at the same moment would each find nothing, so the search
// is preceded by a lock per display that only one copy gets (held by the
// panel's window, given up when the window or the process ends); a copy
// that does not get it waits for the holder's panel (bounded) and hands
// over to it.
void CrecDlg::checkSingleInstance()
{
    char className[100] = {};
    char caption[100] = {};
    GetClassNameA(m_hWnd, className, sizeof className);
    GetWindowTextA(m_hWnd, caption, sizeof caption);
    const std::string versionedTitle = std::string(caption) + "v1.0";

    static x11::InstanceLock lock(std::string("_TRELVIK_PANEL ") + className + " " + versionedTitle);
    const auto deadline = std::chrono::steady_clock::now() + holderPanelWait;
    const InstanceSteps steps{
        [&] {
            switch (lock.tryTake(m_hWnd)) {
            case x11::InstanceLock::Result::Taken: return InstanceLockState::Taken;
            case x11::InstanceLock::Result::Held: return InstanceLockState::Held;
            case x11::InstanceLock::Result::Unavailable: break;
            }
            return InstanceLockState::Unavailable;
        },
        [&] { return x11::FindWindowA(className, versionedTitle.c_str()); },
        [&] { return lock.waitForChange(deadline); },
    };
    const InstanceVerdict verdict = resolveInstance(steps);
    if (verdict.kind == InstanceVerdict::HandOver) {
        ShowWindow(verdict.running, SW_RESTORE);
        ShowWindow(verdict.running, SW_SHOW);
        SetForegroundWindow(verdict.running);
        platform::endProcess(1, platform::ExitHandlers::Run);
    }
    if (verdict.kind == InstanceVerdict::NoPanel) {
        reportError(Subsystem::Panel, "another copy is starting on this display but shows no panel; ending");
        platform::endProcess(1, platform::ExitHandlers::Run);
    }
    recordingState.dialogWindow = m_hWnd;
    SetWindowTextA(m_hWnd, versionedTitle.c_str());
    // Copies waiting for this panel look for its title on the server.
    if (Display* display = qtDisplay())
        XSync(display, False);
}

// Only whether the file exists, in the current directory: loading it is the
// recording's business.
void CrecDlg::checkCodecLibrary()
{
    if (access("x264vfw.dll", F_OK) != 0) {
        // "找不到编码器 x264vfw.dll。请把它放到启动本软件的文件夹里，再重新启动。"
        // (The encoder x264vfw.dll cannot be found. Put it in the folder this program is started
        // from, then start it again.)
        AfxMessageBox(decodeText("ketzcccsggitgmfbjpikgrznfnglmnuhizmucyspgzptdhieqiyxrdpdkkgzqjwiirubcmdylfqijafrvhgxcesrqkrvtgemuplczfmxsgopxflfurntaihxyqheqqqedwretrxuxcenomwftzlggidcqsiqvsswxwrdxgfozraokmgdrguisloghphyplzbrxiyrx", 0x6C1D).c_str(), MB_OK);
        platform::endProcess(1, platform::ExitHandlers::Run);
    }
}
