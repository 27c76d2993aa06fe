/*
 * Turns a frame rate into whole-millisecond lengths, and elapsed time into the next frame's number
 * and wait; both uses of the rate clamp it alike.
 */
#include "capture/frame_pacing.h"

#include <algorithm>

namespace {

std::int32_t usableRate(std::int32_t framesPerSecond)
{
    return std::clamp<std::int32_t>(framesPerSecond, 1, 1000);
}

} // namespace

FramePacing framePacingFor(std::int32_t framesPerSecond)
{
    const std::int32_t fps = usableRate(framesPerSecond);
    return FramePacing{1000 / fps, 3000 / fps};
}

FrameDue nextFrameDue(std::uint32_t elapsedMs, const FramePacing& pacing)
{
    auto interval = static_cast<std::uint32_t>(pacing.frameInterval);
    auto period = static_cast<std::uint32_t>(pacing.framePeriod);
    std::uint32_t q = elapsedMs / period;
    std::uint32_t r = elapsedMs % period;
    FrameDue due{static_cast<std::int32_t>(3 * q + r / interval), 0};
    // At 30 frames a second, 70 ms in: r is 70, s is 4, so frame 3 after 29 ms.
    std::uint32_t s = r % interval;
    if (s != 0) {
        due.sleepMs = interval - s;
        due.frameNumber += 1;
    }
    return due;
}

std::uint32_t frameTimeMs(std::int32_t frameNumber, std::int32_t framesPerSecond)
{
    // Widened before multiplying: 32 bits would overflow beyond frame 2147483.
    return static_cast<std::uint32_t>(std::int64_t{frameNumber} * 1000 / usableRate(framesPerSecond));
}
