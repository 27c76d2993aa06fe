#include "capture/recording_thread.h"

#include "audio/wave_capture.h"
#include "capture/capture_rect.h"
#include "capture/frame_pacing.h"
#include "capture/output_file_name.h"
#include "capture/record_video.h"
#include "capture/recording_failure.h"
#include "capture/write_failure.h"
#include "capture/write_failure_message.h"
#include "platform/avifile/avifile.h"
#include "platform/framework/clock.h"
#include "platform/framework/message_box.h"
#include "platform/framework/timers.h"
#include "platform/framework/window_calls.h"
#include "platform/framework/worker_thread.h"
#include "platform/x11/display_mode.h"
#include "platform/x11/window_lookup.h"
#include "shared/recording_state.h"
#include "shared/resource_ids.h"
#include "text/decode_text.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>

using namespace avifile;

namespace {

std::atomic<bool> threadActive{false};

// The region frame's class and title; its tracking timer is timer 1, every
// 10 ms.
constexpr const char* kFrameName = "selectrecwd";
constexpr UINT_PTR kFrameTrackingTimer = 1;
constexpr UINT kFrameTrackingPeriodMs = 10;

// Stop restarts the frame's timer. Stop and the timer's stop here both run
// on the user-interface thread, one after the other. A Stop handled first
// found the timer running and left it so; its flag, raised before, is seen
// here and the timer is restarted, or the frame would stay frozen for good.
// A Stop handled later restarts the timer itself.
void unfreezeIfStopped(HWND frame)
{
    if (recordingState.stopRequested.load(std::memory_order_acquire) != 0)
        platform::SetTimer(frame, kFrameTrackingTimer, kFrameTrackingPeriodMs);
}

// The whole primary monitor, or the hole inside the capture region frame when there
// is one, whose edge tracking is stopped for the recording.
CaptureRect chooseCaptureRect()
{
    x11::DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    x11::EnumDisplaySettingsA(nullptr, x11::ENUM_CURRENT_SETTINGS, &mode);
    CaptureRect rect = fullScreenCaptureRect(mode.dmPosition, static_cast<LONG>(mode.dmPelsWidth),
                                             static_cast<LONG>(mode.dmPelsHeight));
    if (HWND frame = x11::FindWindowA(kFrameName, kFrameName)) {
        platform::KillTimer(frame, kFrameTrackingTimer);
        platform::Sleep(30);
        // A frame that vanished meanwhile leaves the whole screen.
        RECT outer{};
        if (platform::GetWindowRect(frame, &outer))
            rect = captureRectInsideFrame(outer);
        unfreezeIfStopped(frame);
    }
    return withEvenSize(rect);
}

// Names already taken are tried no further than this.
constexpr int kMostNameAttempts = 999;

// Creates the recording's file under the local time's name, or the first
// free "name (n).avi" when that is taken: an existing file is never
// replaced. The file's name, or empty when none could be created.
std::string createOutputFile()
{
    const std::string base = makeOutputFileName();
    for (int attempt = 1; attempt <= kMostNameAttempts; ++attempt) {
        std::string name = outputFileCandidate(base, attempt);
        if (AVIFileOpenA(&recordingState.aviFile, name.c_str(), OF_WRITE | OF_CREATE, nullptr) ==
            AVIERR_OK)
            return name;
        // Anything of that name, a dangling link too, makes it taken.
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::symlink_status(name, error)))
            break;
    }
    return {};
}

void waitForSound()
{
    recordingState.audioHandshake.store(0, std::memory_order_release);
    while (recordingState.audioHandshake.load(std::memory_order_acquire) == 0)
        platform::Sleep(100);
}

} // namespace

UINT recordingThread(LPVOID)
{
    platform::setThreadName("recording");
    const CaptureRect rect = chooseCaptureRect();
    recordingState.captureLeft = rect.left;
    recordingState.captureTop = rect.top;
    recordingState.captureWidth = rect.width;
    recordingState.captureHeight = rect.height;

    AVIFileInit();
    const std::string fileName = createOutputFile();
    if (fileName.empty())
        failRecording(decodeText("xebvsgegmsmtrzpqntabamafhoafzitxjhstcfntufqedckrthzbxqocaiscuajfvvpfpfaltrnocwtlngnmtkwldkialkkijlfftyhuwxzcqjvxchdvxfftcvjrfvpmatvw", 0x3A71));

    resetWriteRecord();
    const bool withSound = recordingState.recordAudio != 0;
    if (withSound)
        startAudioCapture();
    recordVideo();
    if (withSound)
        waitForSound();

    // A failed write of either stream, or of the file's completion.
    int errorNumber = 0;
    HRESULT failure = AVIFileWriteError(recordingState.aviFile, &errorNumber);
    if (failure == AVIERR_OK)
        failure = writeFailure();
    const HRESULT completed = AVIFileRelease(recordingState.aviFile);
    if (failure == AVIERR_OK)
        failure = completed;
    recordingState.aviFile = nullptr;
    AVIFileExit();

    platform::SetDlgItemTextA(recordingState.dialogWindow, IDC_STOP,
                              decodeText("lzireqnfgydh", 0x5C2E).c_str());
    platform::SetDlgItemTextA(recordingState.dialogWindow, IDC_START,
                              decodeText("teauasgfteaz", 0x91D3).c_str());
    // The panel is idle again when the user learns why it stopped.
    if (failure != AVIERR_OK) {
        const std::uint32_t seconds =
            frameTimeMs(framesWritten(), recordingState.framesPerSecond) / 1000;
        platform::AfxMessageBox(writeFailureMessage(fileName, failure, errorNumber, seconds).c_str(), MB_OK, 0);
    }
    threadActive.store(false, std::memory_order_release);
    return 0;
}

bool beginRecordingThread()
{
    bool expected = false;
    if (!threadActive.compare_exchange_strong(expected, true, std::memory_order_acq_rel))
        return false;
    if (platform::AfxBeginThread(recordingThread, nullptr))
        return true;
    threadActive.store(false, std::memory_order_release);
    return false;
}

bool recordingThreadActive()
{
    return threadActive.load(std::memory_order_acquire);
}
