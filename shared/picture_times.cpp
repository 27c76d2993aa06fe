#include "shared/picture_times.h"

#include "platform/kernel/clock.h"
#include "platform/wavein/capture_clock.h"

namespace {

// A capture clock reading (milliseconds of the same monotonic clock, in 32
// bits) as nanoseconds of the monotonic clock, taken relative to now so that
// the 32-bit wrap does not matter.
std::int64_t nanosecondsOf(DWORD captureClockTime)
{
    std::int64_t nowNs = wavein::monotonicNanoseconds();
    auto aheadMs = static_cast<std::int32_t>(captureClockTime - platform::timeGetTime());
    return nowNs + static_cast<std::int64_t>(aheadMs) * 1'000'000;
}

} // namespace

void PictureTimes::setStart(DWORD captureClockTime)
{
    startNs.store(nanosecondsOf(captureClockTime), std::memory_order_release);
}

void PictureTimes::setEnd(DWORD captureClockTime)
{
    endNs.store(nanosecondsOf(captureClockTime), std::memory_order_release);
}
