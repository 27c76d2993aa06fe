#include "capture/recording_thread.h"

#include "audio/wave_capture.h"
#include "capture/capture_rect.h"
#include "capture/frame_pacing.h"
#include "capture/monitor_pixels.h"
#include "capture/output_file_name.h"
#include "capture/panel_notices.h"
#include "capture/panel_stop.h"
#include "capture/record_video.h"
#include "capture/recording.h"
#include "capture/share_ended.h"
#include "capture/wayland_monitor.h"
#include "capture/write_failure.h"
#include "capture/write_failure_message.h"
#include "platform/avifile/avifile.h"
#include "platform/kernel/clock.h"
#include "platform/framework/message_box.h"
#include "platform/framework/window_messages.h"
#include "platform/framework/timers.h"
#include "platform/framework/window_calls.h"
#include "platform/kernel/worker_thread.h"
#include "platform/x11/display_mode.h"
#include "platform/screencast/session_type.h"
#include "platform/x11/window_lookup.h"
#include "shared/picture_times.h"
#include "shared/recording_failure.h"
#include "shared/recording_state.h"
#include "shared/region_frame_ids.h"
#include "shared/resource_ids.h"
#include "shared/unfinished_recording.h"
#include "text/decode_text.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

using namespace avifile;

namespace {

std::atomic<bool> threadActive{false};

// The recording whose file the end at exit completes: its thread's, from
// the file's creation until the file is complete. The lock keeps the
// recording from going while the end at exit works on it; nothing else
// takes it.
std::mutex currentLock;
Recording* current = nullptr;

void holdAsCurrent(Recording* recording)
{
    std::lock_guard<std::mutex> hold(currentLock);
    current = recording;
}

// Stop restarts the frame's timer. Stop and the timer's stop here both run
// on the user-interface thread, one after the other. A Stop handled first
// found the timer running and left it so; its flag, raised before, is seen
// here and the timer is restarted, or the frame would stay frozen for good.
// A Stop handled later restarts the timer itself.
void unfreezeIfStopped(HWND frame)
{
    if (recordingState.stopRequested.load(std::memory_order_acquire) != StopState::recording)
        platform::SetTimer(frame, frameTrackingTimer, frameTrackingPeriod);
}

// The primary monitor of the X display, whose pixels are its coordinates.
MonitorPixels primaryMonitor()
{
    x11::DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    x11::EnumDisplaySettingsA(nullptr, x11::ENUM_CURRENT_SETTINGS, &mode);
    const auto width = static_cast<LONG>(mode.dmPelsWidth);
    const auto height = static_cast<LONG>(mode.dmPelsHeight);
    const POINT corner = mode.dmPosition;
    return MonitorPixels{RECT{corner.x, corner.y, corner.x + width, corner.y + height}, width,
                         height};
}

// The whole monitor, or the hole inside the capture region frame when there
// is one, whose edge tracking is stopped for the recording; in the
// monitor's pixels.
CaptureRect chooseCaptureRect(const MonitorPixels& monitor)
{
    CaptureRect rect = fullScreenCaptureRect(POINT{monitor.desktop.left, monitor.desktop.top},
                                             monitor.width, monitor.height);
    if (HWND frame = x11::FindWindowA(regionFrameName, regionFrameName)) {
        platform::KillTimer(frame, frameTrackingTimer);
        platform::Sleep(30);
        // A frame that vanished meanwhile leaves the whole screen.
        RECT outer{};
        if (platform::GetWindowRect(frame, &outer))
            rect = inMonitorPixels(captureRectInsideFrame(outer), monitor);
        unfreezeIfStopped(frame);
    }
    return withEvenSize(rect);
}

// The thread's last act: the next recording may begin, and the panel, which
// holds a Start pressed while this recording was being completed, learns it.
void endRecordingThread()
{
    threadActive.store(false, std::memory_order_release);
    tellPanelRecordingEnded();
}

void putCaptionsBack()
{
    platform::SetDlgItemTextA(recordingState.dialogWindow, IDC_STOP,
                              decodeText("lzireqnfgydh", 0x5C2E).c_str());  // "停止" (Stop)
    platform::SetDlgItemTextA(recordingState.dialogWindow, IDC_START,
                              decodeText("teauasgfteaz", 0x91D3).c_str());  // "开始" (Start)
}

// The screen was not shared (the user refused, or the desktop failed to):
// nothing is recorded and no file made. The panel takes a Stop as if
// pressed, which puts it back to idle, before the user learns why: the
// elapsed time and the recording icon must not go on while the message says
// nothing records.
void endUnrecorded(const std::string& why)
{
    pressStopOnPanel();
    while (recordingState.stopRequested.load(std::memory_order_acquire) == StopState::recording)
        platform::Sleep(10);
    putCaptionsBack();
    settleUnfinishedRecording();
    platform::AfxMessageBox(why.c_str(), MB_OK, 0);
    endRecordingThread();
}

// Stop came (or the program is ending) before the desktop shared the
// screen: nothing is recorded, and the panel is idle again without a word.
void endStoppedBeforeShared()
{
    putCaptionsBack();
    settleUnfinishedRecording();
    endRecordingThread();
}

// A granted monitor, given by its corner on the desktop and its pictures'
// size, in X coordinates as XWayland lists it; a monitor that XWayland does
// not list is taken as unscaled.
MonitorPixels grantedMonitor(const RECT& granted)
{
    const LONG width = granted.right - granted.left;
    const LONG height = granted.bottom - granted.top;
    RECT desktop = granted;
    if (!x11::monitorRectAt(POINT{granted.left, granted.top}, &desktop) ||
        desktop.left != granted.left || desktop.top != granted.top)
        desktop = granted;
    return MonitorPixels{desktop, width, height};
}

// The monitor a full-screen recording covers: on a Wayland session the one
// the user shares through the desktop's dialog, else the X display's
// primary monitor. Empty when none was shared; the recording has then
// ended here.
std::optional<MonitorPixels> fullScreenMonitor()
{
    if (!screencast::runningOnWayland())
        return primaryMonitor();
    RECT monitor{};
    switch (grantWaylandMonitor(recordingState.drawCursor != 0, monitor)) {
    case MonitorGrant::Granted:
        return grantedMonitor(monitor);
    case MonitorGrant::Refused:
        // "屏幕共享被拒绝或取消：没有录制。下次开始时会再次询问。"
        // (Screen sharing was refused or cancelled: nothing was recorded. The next Start asks
        // again.)
        endUnrecorded(decodeText("vfhktokpqaozrstsxtfcoblmjplwkgqxeblqojngfouyhbgstjfdxttsjcnffrzfwhjtbkrsqovlrsjrgyferiglpvsvzykrhypuuzguzashhmpgaytbwtqehncatzshriceneutshnkhweelqkimmjnwiqzeolusv", 0x4C1B));
        return std::nullopt;
    case MonitorGrant::Stopped:
        endStoppedBeforeShared();
        return std::nullopt;
    case MonitorGrant::Failed:
        // The desktop's services may come back (a portal that is started
        // again): the program stays, and the next Start asks anew.
        // "屏幕共享未成功：桌面的共享服务出错或没有及时响应，没有录制。可以再按开始重试。"
        // (Screen sharing did not succeed: the desktop's sharing service failed or did not answer
        // in time; nothing was recorded. Press Start to try again.)
        endUnrecorded(decodeText("ccpajqhfjqtlmxwwrhcagfxsrhqrceswvfgmziryekrngocgbflrjlqijthzyjoritcqqtalincskqypjekgsfrbhorumzvpwuquqseqxlhvpfmehtrbpdjpobctiiveqyjbqecxvefxgjglhjcxfzuqqtkgswycfwsxsrljtwrxuhhyrlfxxmkvkiydbmpmqexwydgwdjbmiunazevlbbahjdmhdhwsxcziaabfjn", 0x5D37));
        return std::nullopt;
    case MonitorGrant::NoScreenModule:
        break;
    }
    // The screen cannot be read at all, as when the screen grabber cannot be
    // set up.
    // "无法通过屏幕共享门户录制 Wayland 桌面。"
    // (Cannot record the Wayland desktop through the screen-sharing portal.)
    failRecording(Subsystem::Capture, decodeText("wdbryapculmokcgchddzmzqytzaskaqojqhukkyxoclffovrcjeyhffhabvnrkgkrsfxzwfamiugtavjuvccwkupjkavxzgijgwpgeutbnlb", 0x27E5));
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

void waitForSound(Recording& recording)
{
    recordingState.audioHandshake.store(AudioHandshake::finishRequested, std::memory_order_release);
    while (recordingState.audioHandshake.load(std::memory_order_acquire) == AudioHandshake::finishRequested)
        platform::Sleep(100);
    recording.soundRunning.store(false, std::memory_order_release);
}

// Waits in 10 ms steps, up to `ms`, until `done` holds.
template <typename Done>
bool waitAtMost(DWORD ms, Done done)
{
    for (DWORD waited = 0; !done(); waited += 10) {
        if (waited >= ms)
            return false;
        platform::Sleep(10);
    }
    return true;
}

// How long the end at exit waits for the video part to end (the capture
// loop at its next frame), and for the audio thread to put the sound up to the picture's end
// into the file (it waits up to a second for the last of it to arrive).
constexpr DWORD kLoopEndWaitMs = 500;
constexpr DWORD kSoundEndWaitMs = 1500;

// The process ends during a recording with sound without Stop (the display
// server went away, and Qt or the X error handler ends it with exit), and
// the file is completed at exit with what it holds. Before that, as far as
// the recording's threads can still go, the recording ends as Stop ends it:
// the sound is cut at once where the stored frames end, so that the audio
// thread encodes no sound beyond them while the capture loop is given time
// to end at its next frame, which gives the picture's true end; then the
// audio thread finishes its stream up to that end. A capture loop that does
// not end (its display is gone) leaves the picture ending with its last
// stored frame. Runs at exit, before the file is completed; bounded, so
// that the process always ends.
void finishSoundAtExit()
{
    std::lock_guard<std::mutex> hold(currentLock);
    if (!current || !current->soundRunning.load(std::memory_order_acquire))
        return;
    Recording& recording = *current;
    recordingState.stopRequested.store(StopState::stopped, std::memory_order_release);
    const std::int64_t start = recording.picture.startNs.load(std::memory_order_acquire);
    if (start != kPictureTimeNotGiven) {
        const std::int64_t storedMs =
            frameTimeMs(recording.writes.framesWritten(), recordingState.framesPerSecond);
        // The loop's own end, when it came first, stands.
        std::int64_t notGiven = kPictureTimeNotGiven;
        recording.picture.endNs.compare_exchange_strong(notGiven, start + storedMs * 1'000'000,
                                                        std::memory_order_acq_rel);
    }
    waitAtMost(kLoopEndWaitMs, [&] { return recording.videoEnded.load(std::memory_order_acquire); });
    recordingState.audioHandshake.store(AudioHandshake::finishRequested, std::memory_order_release);
    waitAtMost(kSoundEndWaitMs, [] {
        return recordingState.audioHandshake.load(std::memory_order_acquire) != AudioHandshake::finishRequested;
    });
}

} // namespace

UINT recordingThread(LPVOID)
{
    platform::setThreadName("recording");
    holdUnfinishedRecording();
    const std::optional<MonitorPixels> monitor = fullScreenMonitor();
    if (!monitor)
        return 0;
    const CaptureRect rect = chooseCaptureRect(*monitor);
    recordingState.captureLeft = rect.left;
    recordingState.captureTop = rect.top;
    recordingState.captureWidth = rect.width;
    recordingState.captureHeight = rect.height;

    AVIFileInit();
    const std::string fileName = createOutputFile();
    if (fileName.empty())
        // "无法创建录像文件，请检查当前文件夹是否可写。"
        // (Cannot make the recording file; check that the current folder is writable.)
        failRecording(Subsystem::Capture, decodeText("xebvsgegmsmtrzpqntabamafhoafzitxjhstcfntufqedckrthzbxqocaiscuajfvvpfpfaltrnocwtlngnmtkwldkialkkijlfftyhuwxzcqjvxchdvxfftcvjrfvpmatvw", 0x3A71));

    // Registered after the file library's own exit handler, so it runs
    // before that one completes the file.
    static std::once_flag atExit;
    std::call_once(atExit, [] { std::atexit(finishSoundAtExit); });

    Recording recording;
    holdAsCurrent(&recording);
    const bool withSound = recordingState.recordAudio != 0;
    if (withSound) {
        recording.sound = std::make_unique<SoundCapture>(recording.picture);
        startAudioCapture(*recording.sound);
        recording.soundRunning.store(true, std::memory_order_release);
    }
    recordVideo(recording);
    recording.videoEnded.store(true, std::memory_order_release);
    if (withSound)
        waitForSound(recording);

    // A failed write of either stream, or of the file's completion.
    int errorNumber = 0;
    HRESULT failure = AVIFileWriteError(recordingState.aviFile, &errorNumber);
    if (failure == AVIERR_OK)
        failure = recording.writes.failure();
    const HRESULT completed = AVIFileRelease(recordingState.aviFile);
    if (failure == AVIERR_OK)
        failure = completed;
    recordingState.aviFile = nullptr;
    AVIFileExit();
    settleUnfinishedRecording();
    holdAsCurrent(nullptr);

    putCaptionsBack();
    // The panel is idle again when the user learns why it stopped.
    if (failure != AVIERR_OK) {
        const std::uint32_t seconds =
            frameTimeMs(recording.writes.framesWritten(), recordingState.framesPerSecond) / 1000;
        platform::AfxMessageBox(writeFailureMessage(fileName, failure, errorNumber, seconds).c_str(), MB_OK, 0);
    } else if (recording.shareEnded.load(std::memory_order_acquire)) {
        platform::AfxMessageBox(shareEndedMessage(fileName).c_str(), MB_OK, 0);
    }
    endRecordingThread();
    return 0;
}

bool beginRecordingThread()
{
    bool expected = false;
    if (!threadActive.compare_exchange_strong(expected, true, std::memory_order_acq_rel))
        return false;
    if (platform::AfxBeginThread(recordingThread, nullptr))
        return true;
    endRecordingThread();
    return false;
}

bool recordingThreadActive()
{
    return threadActive.load(std::memory_order_acquire);
}
