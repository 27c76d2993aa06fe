// How a recording ends when its file cannot be written: the frame writer
// notes the first failed write and asks the panel to stop as the Stop
// button does; once the file is completed, the recording thread tells the
// user what happened and how much the file holds.
#pragma once

#include "platform/avifile/avifile.h"
#include "platform/types/win_types.h"

#include <atomic>
#include <cstdint>

// What the frame writers report of one recording's writes. Written by the
// frame writers, read by the recording thread and by the end at exit: each
// value is atomic, written with release and read with acquire.
class WriteRecord {
public:
    // A frame stored at frameNumber. Frame writer.
    void noteFrameWritten(std::int32_t frameNumber);

    // A write that failed with result. The first one of a recording asks the
    // panel for Stop (or raises stopRequested itself when there is no panel).
    // AVIERR_READONLY, a file completed under the writer because the process
    // is ending, is not a failure of the recording. Frame writer.
    void noteWriteFailure(HRESULT result);

    // The first failure noted, AVIERR_OK when none.
    HRESULT failure() const;

    // Frames in the file: one past the last frame stored, 0 when none.
    std::int32_t framesWritten() const;

private:
    std::atomic<HRESULT> firstFailure_{avifile::AVIERR_OK};
    std::atomic<std::int32_t> framesInFile_{0};
};
