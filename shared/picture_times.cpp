#include "shared/picture_times.h"

#include "platform/kernel/clock.h"
#include "platform/wavein/capture_clock.h"

std::atomic<std::int64_t> pictureStartNs{kPictureTimeNotGiven};
std::atomic<std::int64_t> pictureEndNs{kPictureTimeNotGiven};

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

void setPictureStart(DWORD captureClockTime)
{
    pictureStartNs.store(nanosecondsOf(captureClockTime), std::memory_order_release);
}

void setPictureEnd(DWORD captureClockTime)
{
    pictureEndNs.store(nanosecondsOf(captureClockTime), std::memory_order_release);
}
