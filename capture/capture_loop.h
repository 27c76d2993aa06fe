// The capture loop and the frame writer. The loop wakes at frame boundaries
// of the millisecond clock (frame_pacing.h), has the screen grabber fill the
// free slot, waits until the previous writer is done (the writer wakes it)
// and starts a writer thread for the frame, which compresses and stores it
// at its number. Frames the machine cannot deliver in time are skipped,
// never queued.
#pragma once

#include "platform/types/win_types.h"

#include <cstdint>

// The one record handed to the writers; rewritten only while none runs.
struct FrameJob {
    std::int32_t frameNumber;
    std::int32_t slot;
};

// Runs until recordingState.stopRequested is seen set at the top of an
// iteration, then waits for the last writer. Needs the frame geometry, the
// screen grabber and videoStream ready.
void runCaptureLoop();

// Writes the frame of job (a FrameJob) into videoStream, then lowers
// writerBusy and wakes the loop if it waits. Returns 0.
UINT frameWriterThread(LPVOID job);
