#include "app/recording_controls.h"

#include "app/crec_dlg.h"
#include "app/tray_icon.h"
#include "capture/elapsed_caption.h"
#include "capture/recording_thread.h"
#include "platform/framework/message_box.h"
#include "platform/framework/timers.h"
#include "platform/framework/ui_thread.h"
#include "platform/framework/window_calls.h"
#include "platform/wavein/wave_in.h"
#include "platform/x11/window_lookup.h"
#include "shared/recording_state.h"
#include "shared/region_frame_ids.h"
#include "shared/resource_ids.h"
#include "shared/unfinished_recording.h"
#include "text/decode_text.h"

using namespace platform;

namespace {

// The panel's one-second timer that counts the elapsed time.
constexpr UINT_PTR kElapsedTimer = 1;
constexpr UINT kElapsedPeriodMs = 1000;

void raiseStopFlag()
{
    recordingState.stopRequested.store(StopState::stopped, std::memory_order_release);
}

// A Start pressed while the previous recording's file was still being
// completed: it is taken once that recording's thread has ended.
// User-interface thread only.
bool startHeld = false;
// Set once the program is ending: no recording starts any more.
bool programEnding = false;

} // namespace

std::int32_t framesPerSecondAt(long position, std::int32_t current)
{
    switch (position) {
    case 0:
        return 8;
    case 1:
        return 15;
    case 2:
        return 25;
    default:
        return current;
    }
}

// Does nothing while a recording runs. While the previous recording thread
// is still completing its file (both would share the one RecordingState),
// the Start is held and taken when that thread has ended; the Start button
// meanwhile keeps the finishing caption. The elapsed time counts from the
// recording's first picture, not from here.
void CrecDlg::OnStartClicked()
{
    if (recordingState.stopRequested.load(std::memory_order_acquire) != StopState::stopped || programEnding)
        return;
    if (recordingThreadActive()) {
        startHeld = true;
        return;
    }
    startHeld = false;
    recordingState.stopRequested.store(StopState::recording, std::memory_order_release);
    recordingState.elapsedSeconds = 0;
    recordingState.drawCursor = SendDlgItemMessage(IDC_SHOW_CURSOR, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
    recordingState.recordAudio = SendDlgItemMessage(IDC_RECORD_SOUND, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
    recordingState.framesPerSecond =
        framesPerSecondAt(static_cast<long>(SendDlgItemMessage(IDC_FRAME_RATE, CB_GETCURSEL, 0, 0)),
                          recordingState.framesPerSecond);
    // Without a sound input the recording is made without sound, and the
    // sound box says so.
    if (recordingState.recordAudio != 0 && wavein::waveInGetNumDevs() < 1) {
        recordingState.recordAudio = 0;
        SendDlgItemMessage(IDC_RECORD_SOUND, BM_SETCHECK, BST_UNCHECKED, 0);
    }
    if (!beginRecordingThread()) {
        // Nothing started: back to idle, and the user learns why.
        raiseStopFlag();
        // "无法开始录制：系统不能再创建线程。"
        // (Cannot start recording: the system cannot create any more threads.)
        AfxMessageBox(decodeText("rwrskktpgmsiekqermgpwqohjvyuphrkvzbewrtdmjenjhpshxckehcmvpilrvaycialdsnunkklxtjszbbdwkmgrzsadqjmrcjbot", 0xB417).c_str(), MB_OK, 0);
        return;
    }
    updateTrayIcon(m_hWnd, IDI_RECORDING, NIM_MODIFY);
}

// Also withdraws a held Start: the panel stays finishing, then idle.
void CrecDlg::OnStopClicked()
{
    startHeld = false;
    if (recordingState.stopRequested.load(std::memory_order_acquire) != StopState::recording)
        return;
    // "正在保存…" (Saving…)
    SetDlgItemTextA(recordingState.dialogWindow, IDC_START, decodeText("kgwjrtubhanvjxxgxwbovuiiftymld", 0x6A3D).c_str());
    raiseStopFlag();
    KillTimer(m_hWnd, kElapsedTimer);
    if (const HWND frame = x11::FindWindowA(regionFrameName, regionFrameName))
        SetTimer(frame, frameTrackingTimer, frameTrackingPeriod);
    updateTrayIcon(m_hWnd, IDI_PANEL, NIM_MODIFY);
}

void CrecDlg::OnTimer(UINT_PTR id)
{
    if (id == kElapsedTimer) {
        ++recordingState.elapsedSeconds;
        SetDlgItemTextA(m_hWnd, IDC_START, elapsedCaption(recordingState.elapsedSeconds).c_str());
    }
    CDialog::OnTimer(id);
}

// The first picture of a recording still running starts the one-second
// timer; a recording stopped before its first picture never counted.
LRESULT CrecDlg::OnPicturesBegin(WPARAM, LPARAM)
{
    if (recordingState.stopRequested.load(std::memory_order_acquire) == StopState::recording) {
        recordingState.elapsedSeconds = 0;
        SetTimer(m_hWnd, kElapsedTimer, kElapsedPeriodMs);
    }
    return 0;
}

LRESULT CrecDlg::OnRecordingEnded(WPARAM, LPARAM)
{
    if (startHeld)
        OnStartClicked();
    return 0;
}

void finishRecordingBeforeExit()
{
    programEnding = true;
    startHeld = false;
    raiseStopFlag();
    pumpEventsUntil([] { return !recordingThreadActive(); }, 50);
}

void finishRecordingFileBeforeExit()
{
    raiseStopFlag();
    pumpEventsUntil([] { return !recordingUnfinished(); }, 50);
}
