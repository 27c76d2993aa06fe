#include "capture/frame_pacing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

TEST(FramePacing, IntervalsAndPeriodsPerRate)
{
    struct Case {
        int fps, interval, period;
    } cases[] = {{8, 125, 375}, {15, 66, 200}, {20, 50, 150}, {25, 40, 120}, {30, 33, 100},
                   {0, 1000, 3000}, {-5, 1000, 3000}, {1000, 1, 3}, {5000, 1, 3}};
    for (const Case& c : cases) {
        FramePacing p = framePacingFor(c.fps);
        EXPECT_EQ(p.frameInterval, c.interval) << c.fps;
        EXPECT_EQ(p.framePeriod, c.period) << c.fps;
    }
}

// An iteration beginning at elapsed ms takes frame `number` after sleeping
// `sleep` ms.
TEST(FramePacing, IterationsTakeTheNextBoundary)
{
    struct Case {
        int fps;
        std::uint32_t elapsed;
        std::int32_t number;
        std::uint32_t sleep;
    } cases[] = {
        {8, 0, 0, 0},      {8, 1, 1, 124},     {8, 125, 1, 0},     {8, 250, 2, 0},
        {8, 251, 3, 124},  {8, 375, 3, 0},     {8, 749, 6, 1},     //
        {15, 0, 0, 0},     {15, 66, 1, 0},     {15, 132, 2, 0},    {15, 133, 3, 65},
        {15, 197, 3, 1},   {15, 198, 3, 0},    {15, 199, 4, 65},   {15, 200, 3, 0},
        {15, 399, 7, 65},  //
        {20, 0, 0, 0},     {20, 49, 1, 1},     {20, 100, 2, 0},    {20, 101, 3, 49},
        {20, 150, 3, 0},   //
        {25, 0, 0, 0},     {25, 1, 1, 39},     {25, 80, 2, 0},     {25, 119, 3, 1},
        {25, 120, 3, 0},   {25, 1000, 25, 0},  //
        {30, 0, 0, 0},     {30, 33, 1, 0},     {30, 66, 2, 0},     {30, 67, 3, 32},
        {30, 98, 3, 1},    {30, 99, 3, 0},     {30, 100, 3, 0},    {30, 101, 4, 32},
        {30, 199, 6, 0},   {30, 1000, 30, 0},
    };
    for (const Case& c : cases) {
        FrameDue due = nextFrameDue(c.elapsed, framePacingFor(c.fps));
        EXPECT_EQ(due.frameNumber, c.number) << c.fps << " fps at " << c.elapsed;
        EXPECT_EQ(due.sleepMs, c.sleep) << c.fps << " fps at " << c.elapsed;
    }
}

// A loop run on a fake clock whose grab and hand-off take `work` ms (at least
// one tick), for every work time up to two intervals: no iteration sleeps a
// whole interval, the numbers handed on never go down, every frame is taken
// within 3 ms of the moment the video shows it, so the video keeps real time,
// and numbers are skipped exactly when the work outlasts an interval.
TEST(FramePacing, KeepsRealTimeWithNumbersInOrder)
{
    for (int fps : {8, 15, 20, 25, 30}) {
        FramePacing p = framePacingFor(fps);
        const auto interval = static_cast<std::uint32_t>(p.frameInterval);
        for (std::uint32_t work = 1; work < 2 * interval; ++work) {
            std::int32_t last = -1;
            std::set<std::int32_t> taken;
            for (std::uint32_t now = 0; now < 10 * static_cast<std::uint32_t>(p.framePeriod);) {
                FrameDue due = nextFrameDue(now, p);
                std::uint32_t wake = now + due.sleepMs;
                ASSERT_LT(due.sleepMs, interval);
                long long shownAt = due.frameNumber * 1000LL; // in ms x fps
                ASSERT_LE(std::llabs(shownAt - static_cast<long long>(wake) * fps), 3LL * fps)
                    << fps << " fps at " << now;
                ASSERT_GE(due.frameNumber, last) << fps << " fps at " << now;
                last = due.frameNumber;
                taken.insert(due.frameNumber);
                now = wake + work;
            }
            bool skipped = false;
            for (std::int32_t n = 0; n <= last; ++n)
                skipped |= !taken.count(n);
            EXPECT_EQ(skipped, work > interval) << fps << " fps, work " << work;
        }
    }
}

TEST(FramePacing, FrameTimesFollowTheRate)
{
    EXPECT_EQ(frameTimeMs(0, 15), 0u);
    EXPECT_EQ(frameTimeMs(6, 15), 400u);
    EXPECT_EQ(frameTimeMs(46, 15), 3066u);
    EXPECT_EQ(frameTimeMs(1, 30), 33u);
    EXPECT_EQ(frameTimeMs(25 * 3600 * 24, 25), 24u * 3600 * 1000); // a day in
}
