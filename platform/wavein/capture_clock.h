// The sound's place in time. Frame k of a recording belongs to the moment of
// its first frame plus k / rate on the monotonic clock; these functions turn
// between the two.
#pragma once

#include <cstdint>

namespace wavein {

// Now on the monotonic clock (CLOCK_MONOTONIC, steady_clock), in nanoseconds.
std::int64_t monotonicNanoseconds();

// The number of frames at `rate` in a span of nanoseconds, rounded to the
// nearest frame; a negative span gives a negative count.
std::int64_t framesInSpan(std::int64_t nanoseconds, unsigned rate);

// The moment at which the next frame to be read was captured, when the
// device reports `delayFrames` frames between that frame and `nowNs`.
std::int64_t captureTimeOfNextFrame(std::int64_t nowNs, std::int64_t delayFrames, unsigned rate);

} // namespace wavein
