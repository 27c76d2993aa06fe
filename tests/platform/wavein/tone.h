// Measures of a recorded tone in interleaved 16-bit stereo sound.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

// The frequency of the left channel from its upward zero crossings: the
// periods between the first and the last crossing over the time they span.
// 0 when there are fewer than two crossings.
inline double toneFrequency(const std::int16_t* stereo, std::size_t frames, unsigned rate)
{
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t crossings = 0;
    for (std::size_t i = 1; i < frames; ++i) {
        if (stereo[2 * (i - 1)] < 0 && stereo[2 * i] >= 0) {
            if (crossings == 0)
                first = i;
            last = i;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0;
    return static_cast<double>(crossings - 1) * rate / static_cast<double>(last - first);
}

// The root mean square of the left channel, 0 to 32768.
inline double toneLevel(const std::int16_t* stereo, std::size_t frames)
{
    if (frames == 0)
        return 0;
    double sum = 0;
    for (std::size_t i = 0; i < frames; ++i)
        sum += static_cast<double>(stereo[2 * i]) * stereo[2 * i];
    return std::sqrt(sum / static_cast<double>(frames));
}
