// When the picture of a recording starts and ends, handed from the recording
// engine's capture loop to the sound capture, which cuts the sound to it.
// The moments are kept in nanoseconds of the monotonic clock that the sound
// input stamps its frames with (wavein::monotonicNanoseconds), written with
// release and read with acquire; kPictureTimeNotGiven until given. Each
// recording has its own (capture/recording.h).
#pragma once

#include "platform/types/win_types.h"

#include <atomic>
#include <cstdint>
#include <limits>

constexpr std::int64_t kPictureTimeNotGiven = std::numeric_limits<std::int64_t>::min();

struct PictureTimes {
    // The moment of the picture's first frame.
    std::atomic<std::int64_t> startNs{kPictureTimeNotGiven};
    // The end of the last frame's interval.
    std::atomic<std::int64_t> endNs{kPictureTimeNotGiven};

    // Give the moments as readings of the capture clock (timeGetTime).
    void setStart(DWORD captureClockTime);
    void setEnd(DWORD captureClockTime);
};
