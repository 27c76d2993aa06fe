// Where a wave-in device's sound comes from: read without waiting.
#pragma once

#include <cstdint>

namespace wavein {

class SoundSource {
public:
    // Results of read besides a frame count.
    static constexpr long kRecovered = -1;  // sound was lost in an overrun; capture goes on from now()
    static constexpr long kFailed = -2;     // the source can no longer capture

    virtual ~SoundSource() = default;

    // The monotonic moment (nanoseconds) at which the next frame to be read
    // was captured.
    virtual std::int64_t nextFrameTime() = 0;

    // Reads up to `frames` frames into `into`: the number read (0 when none
    // is ready), kRecovered or kFailed.
    virtual long read(void* into, long frames) = 0;

    // Now on the monotonic clock, in nanoseconds.
    virtual std::int64_t now() = 0;
};

} // namespace wavein
