/*
 * Converts between frame counts and nanoseconds in 64-bit integers, so no floating-point error
 * creeps in.
 */
#include "platform/wavein/capture_clock.h"

#include <chrono>

namespace wavein {

namespace {
constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
}

std::int64_t monotonicNanoseconds()
{
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
}

std::int64_t framesInSpan(std::int64_t nanoseconds, unsigned rate)
{
    // Whole seconds and the rest apart, so that long spans cannot overflow.
    std::int64_t seconds = nanoseconds / kNanosecondsPerSecond;
    // The rest stays under a second, so its product with a 32-bit rate fits in 64 bits. For 1.5 s
    // at 44100 Hz: 44100 + 22050 = 66150 frames.
    std::int64_t rest = nanoseconds % kNanosecondsPerSecond;
    std::int64_t scaled = rest * rate;
    std::int64_t half = kNanosecondsPerSecond / 2;
    std::int64_t restFrames = scaled >= 0 ? (scaled + half) / kNanosecondsPerSecond
                                          : (scaled - half) / kNanosecondsPerSecond;
    return seconds * rate + restFrames;
}

std::int64_t captureTimeOfNextFrame(std::int64_t nowNs, std::int64_t delayFrames, unsigned rate)
{
    if (rate == 0)
        return nowNs;
    // 480 frames at 48000 Hz lie 10 ms back.
    return nowNs - delayFrames * kNanosecondsPerSecond / rate;
}

} // namespace wavein
