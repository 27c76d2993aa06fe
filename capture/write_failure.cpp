/*
 * Holds one recording's progress and first write error in two atomics that other threads can read
 * while frames are being written.
 */
#include "capture/write_failure.h"

#include "capture/panel_stop.h"

void WriteRecord::noteFrameWritten(std::int32_t frameNumber)
{
    // Frame numbers start at 0, so storing frame 41 means 42 frames.
    framesInFile_.store(frameNumber + 1, std::memory_order_release);
}

void WriteRecord::noteWriteFailure(HRESULT result)
{
    if (result == avifile::AVIERR_OK || result == avifile::AVIERR_READONLY)
        return;
    HRESULT none = avifile::AVIERR_OK;
    // The exchange succeeds only while no failure is stored, so later ones neither replace the
    // first nor press Stop again.
    if (!firstFailure_.compare_exchange_strong(none, result, std::memory_order_acq_rel))
        return;
    pressStopOnPanel();
}

HRESULT WriteRecord::failure() const
{
    return firstFailure_.load(std::memory_order_acquire);
}

std::int32_t WriteRecord::framesWritten() const
{
    return framesInFile_.load(std::memory_order_acquire);
}
