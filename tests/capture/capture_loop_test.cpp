// The capture loop against a fake world: a millisecond clock that moves only
// when the loop sleeps, grabs or waits for a writer, writer threads that
// finish when the fake time says so, and a video stream that records what it is given. Built with
// the loop's own source and these stand-ins in place of the clock, the
// thread start, the grabber, the AVI library, the sound's picture times,
// the write record and the check for a shared screen that ended.
#include "capture/capture_loop.h"
#include "capture/frame_geometry.h"
#include "capture/recording.h"
#include "capture/screen_grabber.h"
#include "capture/share_ended.h"
#include "capture/video_stream.h"
#include "capture/write_failure.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/thread_flag.h"
#include "platform/kernel/worker_thread.h"
#include "shared/picture_times.h"
#include "shared/recording_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct Write {
    LONG start;
    LONG samples;
    int slot;
    LONG bytes;
    DWORD flags;
};

struct FakeWorld {
    // Settings of a run.
    DWORD now = 0;
    DWORD tickAfterStartReading = 0; // time passing right after the loop's first clock reading
    DWORD grabMs = 1;
    DWORD writerMs = 0; // 0: a writer is done as soon as it starts
    bool threadsFail = false;
    int stopAtGrab = 1; // raise stopRequested during this grab (1 = the first)
    std::size_t failFromWrite = SIZE_MAX; // writes from this one on (0 = the first) fail

    // What happened.
    int clockReadings = 0;
    std::vector<int> grabbedSlots;
    std::vector<Write> writes;
    std::vector<DWORD> sleeps;
    std::vector<DWORD> writerStarts; // fake times at which writers were started
    int wakes = 0;                   // wake-ups given by finishing writers
    int overlaps = 0; // a slot or the job touched while a writer used it
    std::vector<DWORD> pictureStarts;
    std::vector<DWORD> pictureEnds;
    std::vector<std::int32_t> framesNoted;
    std::vector<HRESULT> failuresNoted;
    std::vector<const WriteRecord*> recordsNoted; // the record of each note
    std::vector<const PictureTimes*> timesGiven;  // the picture times of each one given

    // The writer thread that has been started and has not yet finished.
    platform::AFX_THREADPROC writer = nullptr;
    LPVOID writerJob = nullptr;
    FrameJob jobAtStart{};
    DWORD writerDoneAt = 0;

    void finishWriterIfDue()
    {
        if (writer && static_cast<std::int32_t>(now - writerDoneAt) >= 0) {
            const auto* job = static_cast<const FrameJob*>(writerJob);
            if (job->frameNumber != jobAtStart.frameNumber || job->slot != jobAtStart.slot)
                ++overlaps;
            platform::AFX_THREADPROC proc = writer;
            writer = nullptr;
            proc(writerJob);
        }
    }
};

FakeWorld world;
BYTE frames[2 * 16];

class CaptureLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world = FakeWorld{};
        frameSize = 16;
        frameRowBytes = 16;
        frameBuffer = frames;
        frameSlot = 0;
        writerBusy.store(0);
        videoFormat = FrameFormat{};
        videoFormat.header.biSizeImage = 16;
        recordingState.stopRequested.store(StopState::recording);
        recordingState.framesPerSecond = 15;
        recordingState.recordAudio = 0;
    }

    Recording recording;

    std::vector<LONG> numbersWritten() const
    {
        std::vector<LONG> numbers;
        for (const Write& w : world.writes)
            numbers.push_back(w.start);
        return numbers;
    }
};

TEST_F(CaptureLoopTest, StopRaisedBeforeTheLoopGrabsNothing)
{
    recordingState.stopRequested.store(StopState::stopped);
    recordingState.recordAudio = 1;
    world.now = 5000;
    runCaptureLoop(recording);
    EXPECT_TRUE(world.grabbedSlots.empty());
    EXPECT_TRUE(world.writes.empty());
    EXPECT_TRUE(world.sleeps.empty());
    // A picture of no length: the sound is empty too.
    EXPECT_EQ(world.pictureStarts, (std::vector<DWORD>{5000}));
    EXPECT_EQ(world.pictureEnds, (std::vector<DWORD>{5000}));
}

TEST_F(CaptureLoopTest, FramesGoToAlternateSlotsAtTheirNumbers)
{
    world.grabMs = 5;
    world.stopAtGrab = 6;
    world.now = 1000;
    recordingState.recordAudio = 1;
    runCaptureLoop(recording);
    // 15 fps: 0 at once, then the boundaries at 66, 132, 198, 266, 332 ms.
    EXPECT_EQ(numbersWritten(), (std::vector<LONG>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(world.sleeps, (std::vector<DWORD>{61, 61, 61, 63, 61}));
    EXPECT_EQ(world.grabbedSlots, (std::vector<int>{0, 1, 0, 1, 0, 1}));
    for (size_t i = 0; i < world.writes.size(); ++i) {
        EXPECT_EQ(world.writes[i].slot, world.grabbedSlots[i]);
        EXPECT_EQ(world.writes[i].samples, 1);
        EXPECT_EQ(world.writes[i].bytes, 16);
        EXPECT_EQ(world.writes[i].flags, avifile::AVIIF_KEYFRAME);
    }
    EXPECT_EQ(writerBusy.load(), 0);
    // The sound is cut to the picture: from sample 0 to the end of frame 5.
    EXPECT_EQ(world.pictureStarts, (std::vector<DWORD>{1000}));
    EXPECT_EQ(world.pictureEnds, (std::vector<DWORD>{1000 + 400}));
    EXPECT_EQ(world.timesGiven, (std::vector<const PictureTimes*>(2, &recording.picture)));
}

TEST_F(CaptureLoopTest, ALateFirstIterationNeverWritesSampleZero)
{
    world.tickAfterStartReading = 1;
    world.stopAtGrab = 2;
    runCaptureLoop(recording);
    EXPECT_EQ(numbersWritten(), (std::vector<LONG>{1, 2}));
    EXPECT_EQ(world.sleeps.front(), 65u);
}

TEST_F(CaptureLoopTest, SlowGrabsSkipNumbersInsteadOfQueueing)
{
    recordingState.framesPerSecond = 25;
    world.grabMs = 70;
    world.stopAtGrab = 5;
    runCaptureLoop(recording);
    EXPECT_EQ(numbersWritten(), (std::vector<LONG>{0, 2, 4, 6, 8}));
}

TEST_F(CaptureLoopTest, OneWriterAtATimeAndItsSlotIsLeftAlone)
{
    recordingState.framesPerSecond = 25;
    world.writerMs = 100; // longer than two intervals
    world.stopAtGrab = 6;
    runCaptureLoop(recording);
    ASSERT_EQ(world.writes.size(), 6u);
    EXPECT_EQ(world.overlaps, 0);
    // Frame 1 is grabbed while frame 0 is written; each later hand-off waits
    // for a writer that outlasts two intervals, and the boundaries passed
    // meanwhile get no frame.
    EXPECT_EQ(numbersWritten(), (std::vector<LONG>{0, 1, 3, 6, 8, 11}));
    // Each writer woke the loop as it finished, and the next one started in
    // that same millisecond: no polling in between.
    EXPECT_EQ(world.writerStarts, (std::vector<DWORD>{1, 101, 201, 301, 401, 501}));
    EXPECT_EQ(world.wakes, 6);
    EXPECT_EQ(writerBusy.load(), 0);
}

TEST_F(CaptureLoopTest, StopDuringAWriteReturnsOnlyAfterIt)
{
    world.writerMs = 50;
    world.stopAtGrab = 1;
    runCaptureLoop(recording);
    EXPECT_EQ(world.writes.size(), 1u);
    EXPECT_EQ(writerBusy.load(), 0);
    EXPECT_GE(world.now, 50u);
}

TEST_F(CaptureLoopTest, FramesAreWrittenWhenNoWriterThreadStarts)
{
    world.threadsFail = true;
    world.stopAtGrab = 3;
    runCaptureLoop(recording);
    EXPECT_EQ(numbersWritten(), (std::vector<LONG>{0, 1, 2}));
    EXPECT_EQ(writerBusy.load(), 0);
    EXPECT_TRUE(world.pictureStarts.empty()) << "no sound, no picture times";
    EXPECT_TRUE(world.pictureEnds.empty());
}

TEST_F(CaptureLoopTest, EachWriteReportsWhatItStoredOrHowItFailed)
{
    world.failFromWrite = 2;
    world.stopAtGrab = 4;
    runCaptureLoop(recording);
    EXPECT_EQ(world.framesNoted, (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(world.failuresNoted,
              (std::vector<HRESULT>{avifile::AVIERR_FILEWRITE, avifile::AVIERR_FILEWRITE}));
    // All of it into the recording's own record.
    EXPECT_EQ(world.recordsNoted, (std::vector<const WriteRecord*>(4, &recording.writes)));
}

TEST_F(CaptureLoopTest, NumbersRunOnAcrossTheClockWrap)
{
    recordingState.framesPerSecond = 25;
    world.now = 0xFFFFFFFFu - 100;
    world.stopAtGrab = 6;
    runCaptureLoop(recording);
    EXPECT_EQ(numbersWritten(), (std::vector<LONG>{0, 1, 2, 3, 4, 5}));
}

} // namespace

// Stand-ins for the loop's surroundings.

void PictureTimes::setStart(DWORD captureClockTime)
{
    world.pictureStarts.push_back(captureClockTime);
    world.timesGiven.push_back(this);
}

void PictureTimes::setEnd(DWORD captureClockTime)
{
    world.pictureEnds.push_back(captureClockTime);
    world.timesGiven.push_back(this);
}

DWORD platform::timeGetTime()
{
    DWORD reading = world.now;
    if (world.clockReadings++ == 0)
        world.now += world.tickAfterStartReading;
    return reading;
}

void platform::Sleep(DWORD milliseconds)
{
    world.sleeps.push_back(milliseconds);
    // A day of fake time: the loop is waiting for something that never comes.
    if (world.sleeps.size() > 24u * 3600 * 100) {
        ADD_FAILURE() << "the loop sleeps for ever";
        std::abort();
    }
    world.now += milliseconds;
    world.finishWriterIfDue();
}

// The loop blocks until the writer finishes: the fake time runs on to it.
void platform::waitWhileEqual(const std::atomic<std::int32_t>& flag, std::int32_t value)
{
    if (flag.load() != value)
        return;
    if (!world.writer) {
        ADD_FAILURE() << "the loop waits for a writer that is not running";
        std::abort();
    }
    if (static_cast<std::int32_t>(world.writerDoneAt - world.now) > 0)
        world.now = world.writerDoneAt;
    world.finishWriterIfDue();
}

void platform::wakeWaiters(std::atomic<std::int32_t>&)
{
    ++world.wakes;
}

bool platform::AfxBeginThread(AFX_THREADPROC proc, LPVOID parameter)
{
    world.writerStarts.push_back(world.now);
    if (world.threadsFail)
        return false;
    if (world.writer)
        ++world.overlaps; // a second writer while one runs
    world.writer = proc;
    world.writerJob = parameter;
    world.jobAtStart = *static_cast<const FrameJob*>(parameter);
    world.writerDoneAt = world.now + world.writerMs;
    world.finishWriterIfDue();
    return true;
}

void grabFrame(int slot)
{
    if (world.writer && world.jobAtStart.slot == slot)
        ++world.overlaps;
    world.grabbedSlots.push_back(slot);
    world.now += world.grabMs;
    if (static_cast<int>(world.grabbedSlots.size()) == world.stopAtGrab)
        recordingState.stopRequested.store(StopState::stopped);
}

HRESULT avifile::AVIStreamWrite(PAVISTREAM, LONG start, LONG samples, const void* buffer,
                                LONG bufferSize, DWORD flags, LONG*, LONG*)
{
    int slot = static_cast<int>((static_cast<const BYTE*>(buffer) - frameBuffer) / frameSize);
    world.writes.push_back(Write{start, samples, slot, bufferSize, flags});
    return world.writes.size() > world.failFromWrite ? avifile::AVIERR_FILEWRITE : avifile::AVIERR_OK;
}

// The shared screen never ends here; the Wayland tests meet that end.
void checkShareEnded(std::atomic<bool>&) {}

void WriteRecord::noteFrameWritten(std::int32_t frameNumber)
{
    world.framesNoted.push_back(frameNumber);
    world.recordsNoted.push_back(this);
}

void WriteRecord::noteWriteFailure(HRESULT result)
{
    world.failuresNoted.push_back(result);
    world.recordsNoted.push_back(this);
}
