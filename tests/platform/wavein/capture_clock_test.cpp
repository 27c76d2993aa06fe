/*
 * Checks the conversions between nanoseconds and sound frames at 44100 frames a second, in both
 * directions.
 */
#include "platform/wavein/capture_clock.h"

#include <gtest/gtest.h>

using namespace wavein;

namespace {
constexpr std::int64_t kSecond = 1'000'000'000;
}

TEST(CaptureClock, FramesInSpanRoundsToTheNearestFrame)
{
    struct Case {
        std::int64_t nanoseconds;
        std::int64_t frames;
    };
    // Negative spans mirror positive ones: -11'338 ns is about -0.50001 frame and gives -1, so
    // rounding goes to the nearest frame, not toward zero.
    const Case cases[] = {
        {0, 0},
        {kSecond, 44100},
        {kSecond / 2, 22050},
        {-kSecond, -44100},
        {11'337, 0},          // 0.49996 frame
        {11'338, 1},          // 0.50001 frame
        {-11'338, -1},
        {3 * kSecond + 11'338, 3 * 44100 + 1},
        {36'000 * kSecond, 36'000LL * 44100},  // ten hours do not overflow
    };
    for (const Case& c : cases)
        EXPECT_EQ(framesInSpan(c.nanoseconds, 44100), c.frames) << c.nanoseconds << " ns";
}

TEST(CaptureClock, NextFrameLiesTheDelayBeforeNow)
{
    // A delay of 44100 frames is one second, and 441 frames are 10 ms.
    EXPECT_EQ(captureTimeOfNextFrame(10 * kSecond, 44100, 44100), 9 * kSecond);
    EXPECT_EQ(captureTimeOfNextFrame(10 * kSecond, 0, 44100), 10 * kSecond);
    EXPECT_EQ(captureTimeOfNextFrame(10 * kSecond, 441, 44100), 10 * kSecond - kSecond / 100);
}
