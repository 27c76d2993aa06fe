#include "capture/write_failure.h"

#include "capture/panel_stop.h"
#include "platform/avifile/avifile.h"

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
    pressStopOnPanel();
}

HRESULT writeFailure()
{
    return firstFailure.load(std::memory_order_acquire);
}

std::int32_t framesWritten()
{
    return framesInFile.load(std::memory_order_acquire);
}
