#include "capture/write_failure.h"

#include "shared/resource_ids.h"
#include "shared/recording_state.h"
#include "platform/avifile/avifile.h"
#include "platform/framework/window_calls.h"

#include <atomic>

namespace {

std::atomic<HRESULT> firstFailure{avifile::AVIERR_OK};
std::atomic<std::int32_t> framesInFile{0};

} // namespace

void resetWriteRecord()
{
    firstFailure.store(avifile::AVIERR_OK, std::memory_order_release);
    framesInFile.store(0, std::memory_order_release);
}

void noteFrameWritten(std::int32_t frameNumber)
{
    framesInFile.store(frameNumber + 1, std::memory_order_release);
}

void noteWriteFailure(HRESULT result)
{
    if (result == avifile::AVIERR_OK || result == avifile::AVIERR_READONLY)
        return;
    HRESULT none = avifile::AVIERR_OK;
    if (!firstFailure.compare_exchange_strong(none, result, std::memory_order_acq_rel))
        return;
    // The panel does what its Stop button does: the captions, the timer, the
    // frame and the tray icon follow, and stopRequested ends the loop.
    if (!platform::PostMessageA(recordingState.dialogWindow, WM_COMMAND,
                                MAKEWPARAM(IDC_STOP, BN_CLICKED), 0))
        recordingState.stopRequested.store(1, std::memory_order_release);
}

HRESULT writeFailure()
{
    return firstFailure.load(std::memory_order_acquire);
}

std::int32_t framesWritten()
{
    return framesInFile.load(std::memory_order_acquire);
}
