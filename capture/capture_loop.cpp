#include "capture/capture_loop.h"

#include "capture/frame_geometry.h"
#include "capture/frame_pacing.h"
#include "capture/recording.h"
#include "capture/screen_grabber.h"
#include "capture/share_ended.h"
#include "capture/video_stream.h"
#include "capture/write_failure.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/thread_flag.h"
#include "platform/kernel/worker_thread.h"
#include "shared/recording_state.h"

namespace {

// Blocks until the writer has lowered writerBusy: it wakes the loop as its
// last act, so the next frame is handed off as soon as the writer is done.
void waitForWriter()
{
    for (;;) {
        const std::int32_t busy = writerBusy.load(std::memory_order_acquire);
        if (busy == 0)
            return;
        platform::waitWhileEqual(writerBusy, busy);
    }
}

bool stopSeen()
{
    return recordingState.stopRequested.load(std::memory_order_acquire) != StopState::recording;
}

} // namespace

UINT frameWriterThread(LPVOID job)
{
    const auto* frame = static_cast<const FrameJob*>(job);
    // The first failed write (of this frame, or of the sound before it, as
    // the file then refuses every write) ends the recording.
    const HRESULT result = avifile::AVIStreamWrite(
        videoStream, frame->frameNumber, 1, frameBuffer + static_cast<std::size_t>(frame->slot) * frameSize,
        static_cast<LONG>(videoFormat.header.biSizeImage), avifile::AVIIF_KEYFRAME, nullptr, nullptr);
    if (result == avifile::AVIERR_OK)
        frame->writes->noteFrameWritten(frame->frameNumber);
    else
        frame->writes->noteWriteFailure(result);
    writerBusy.fetch_sub(1, std::memory_order_release);
    platform::wakeWaiters(writerBusy);
    return 0;
}

void runCaptureLoop(Recording& recording)
{
    const DWORD loopStartTime = platform::timeGetTime();
    const std::int32_t framesPerSecond = recordingState.framesPerSecond;
    const FramePacing pacing = framePacingFor(framesPerSecond);
    const bool withSound = recordingState.recordAudio != 0;
    // The sound is cut to the picture: it starts with sample 0.
    if (withSound)
        recording.picture.setStart(loopStartTime);
    FrameJob job{};
    std::int32_t lastFrameNumber = -1;
    while (!stopSeen()) {
        // Unsigned difference: the clock's wrap does no harm.
        FrameDue due = nextFrameDue(platform::timeGetTime() - loopStartTime, pacing);
        if (due.sleepMs != 0)
            platform::Sleep(due.sleepMs);
        grabFrame(frameSlot);
        checkShareEnded(recording.shareEnded);
        waitForWriter();
        job = FrameJob{due.frameNumber, frameSlot, &recording.writes};
        lastFrameNumber = due.frameNumber;
        writerBusy.fetch_add(1, std::memory_order_release);
        // Without a thread the frame is written here, so that it is kept and
        // writerBusy falls again.
        if (!platform::AfxBeginThread(frameWriterThread, &job))
            frameWriterThread(&job);
        frameSlot = frameSlot >= 1 ? 0 : frameSlot + 1;
    }
    waitForWriter();
    // ... and ends with the last frame's interval.
    if (withSound)
        recording.picture.setEnd(loopStartTime + frameTimeMs(lastFrameNumber + 1, framesPerSecond));
}
