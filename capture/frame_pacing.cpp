#include "capture/frame_pacing.h"

FramePacing framePacingFor(std::int32_t framesPerSecond)
{
    return FramePacing{1000 / framesPerSecond, 3000 / framesPerSecond};
}

FrameDue nextFrameDue(std::uint32_t elapsedMs, const FramePacing& pacing)
{
    auto interval = static_cast<std::uint32_t>(pacing.frameInterval);
    auto period = static_cast<std::uint32_t>(pacing.framePeriod);
    std::uint32_t q = elapsedMs / period;
    std::uint32_t r = elapsedMs % period;
    FrameDue due{static_cast<std::int32_t>(3 * q + r / interval), 0};
    std::uint32_t s = r % interval;
    if (s != 0) {
        due.sleepMs = interval - s;
        due.frameNumber += 1;
    }
    return due;
}
