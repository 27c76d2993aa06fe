// The capture loop and the frame writer. The loop wakes at frame boundaries
// of the millisecond clock (frame_pacing.h), has the screen grabber fill the
// free slot, waits until the previous writer is done (the writer wakes it)
// and starts a writer thread for the frame, which compresses and stores it
// at its number. Frames the machine cannot deliver in time are skipped,
// never queued.
#pragma once

#include "platform/types/win_types.h"

#include <cstdint>

struct Recording;
class WriteRecord;

// The one record handed to the writers; rewritten only while none runs.
struct FrameJob {
    std::int32_t frameNumber;
    std::int32_t slot;
    // Where the writer reports its write: the recording's.
    WriteRecord* writes;
};

// Runs until recordingState.stopRequested is seen set at the top of an
// iteration, then waits for the last writer. Needs the frame geometry, the
// screen grabber and videoStream ready. Gives the recording's picture times
// (with sound), has its writes noted and notes the end of a shared screen.
void runCaptureLoop(Recording& recording);

// Writes the frame of job (a FrameJob) into videoStream, notes it in the
// job's write record, then lowers writerBusy and wakes the loop if it
// waits. Returns 0.
UINT frameWriterThread(LPVOID job);
