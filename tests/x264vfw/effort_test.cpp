// The codec's adaptive effort: the rule that follows frame times, and the
// encoder itself on a synthetic slow machine, whose clock says how long
// each frame took.
#include "tests/x264vfw/codec_harness.h"
#include "tests/x264vfw/h264_tools.h"
#include "tests/x264vfw/screen_content.h"
#include "x264vfw/effort_control.h"
#include "x264vfw/effort_levels.h"
#include "x264vfw/encoder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace codec_test;
using x264vfw::EffortControl;

namespace {

constexpr double kInterval = 40;  // ms: 25 frames per second

// The levels after each of count frames that took ms each.
std::vector<int> levelsAfter(EffortControl& control, int count, double ms, int keyEvery = 0)
{
    std::vector<int> levels;
    for (int i = 0; i < count; ++i)
        levels.push_back(control.took(ms, keyEvery > 0 && i % keyEvery == 0));
    return levels;
}

// The frame numbers (counted from 1) at which the level changed, and to what.
std::vector<std::pair<int, int>> changes(const std::vector<int>& levels, int from)
{
    std::vector<std::pair<int, int>> out;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (levels[i] != from)
            out.emplace_back(static_cast<int>(i) + 1, levels[i]);
        from = levels[i];
    }
    return out;
}

} // namespace

TEST(EffortControl, StepsDownWhileFramesTakeTooLongAndBackUpWithRoom)
{
    EffortControl control;
    control.start(4, kInterval);
    // 50 ms against 40: one step at once (after the first three frames),
    // then one every three frames, down to the lowest level and no further.
    EXPECT_EQ(changes(levelsAfter(control, 20, 50), 0),
              (std::vector<std::pair<int, int>>{{3, 1}, {6, 2}, {9, 3}}));
    // 30 ms is enough to keep up and too little room to go up.
    EXPECT_TRUE(changes(levelsAfter(control, 100, 30), 3).empty());
    // 10 ms: the average falls below 24 ms within a few frames, then one
    // step up per second (25 frames) of room.
    const auto up = changes(levelsAfter(control, 100, 10), 3);
    ASSERT_EQ(up.size(), 3u);
    EXPECT_EQ(up[0].second, 2);
    EXPECT_LE(up[0].first, 30);
    EXPECT_EQ(up[1], std::make_pair(up[0].first + 25, 1));
    EXPECT_EQ(up[2], std::make_pair(up[0].first + 50, 0));
}

TEST(EffortControl, SlowKeyFramesAloneChangeNothing)
{
    EffortControl control;
    control.start(4, kInterval);
    // Every 25th frame a key frame of twice the interval; the others fit.
    std::vector<int> levels;
    for (int i = 0; i < 200; ++i)
        levels.push_back(control.took(i % 25 == 0 ? 80 : 30, i % 25 == 0));
    EXPECT_TRUE(changes(levels, 0).empty());
}

TEST(EffortControl, AStepUpThatIsTooMuchDoublesTheWaitForTheNext)
{
    EffortControl control;
    control.start(3, kInterval);
    levelsAfter(control, 6, 50);  // down to level 2
    ASSERT_EQ(control.level(), 2);
    // Room: up to 1 after a second of it.
    auto seen = changes(levelsAfter(control, 40, 10), 2);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].second, 1);
    // Level 1 is too slow: down again at once, and now two seconds of room
    // are needed before the next step up.
    levelsAfter(control, 3, 60);
    ASSERT_EQ(control.level(), 2);
    seen = changes(levelsAfter(control, 60, 10), 2);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].second, 1);
    EXPECT_GT(seen[0].first, 50);
    EXPECT_LE(seen[0].first, 55);
}

TEST(EffortControl, ASingleLevelNeverChanges)
{
    EffortControl control;
    control.start(1, kInterval);
    EXPECT_TRUE(changes(levelsAfter(control, 50, 500), 0).empty());
}

TEST(EffortLevels, EachPresetStepsDownToSuperfastAndThreeStepsPast)
{
    EXPECT_EQ(x264vfw::effortLevelCount(0), 1);  // ultrafast: nothing lower
    EXPECT_EQ(x264vfw::effortLevelCount(1), 4);  // superfast
    EXPECT_EQ(x264vfw::effortLevelCount(5), 8);  // medium

    // From medium: level 0 is medium's analysis, the last is the cheapest.
    x264_param_t normal;
    ASSERT_EQ(x264_param_default_preset(&normal, "medium", "zerolatency"), 0);
    x264_param_t params = normal;
    x264vfw::applyEffortLevel(normal, 5, 7, params);
    EXPECT_EQ(params.analyse.inter, 0u);
    EXPECT_EQ(params.analyse.intra, 0u);
    EXPECT_EQ(params.analyse.b_transform_8x8, 0);
    EXPECT_EQ(params.b_deblocking_filter, 0);
    EXPECT_EQ(params.analyse.i_me_method, X264_ME_DIA);
    EXPECT_EQ(params.analyse.i_subpel_refine, 1);  // never 0: x264 could not leave it
    EXPECT_EQ(params.i_frame_reference, 1);
    // ... and back: level 0 restores every field.
    x264vfw::applyEffortLevel(normal, 5, 0, params);
    EXPECT_EQ(params.analyse.inter, normal.analyse.inter);
    EXPECT_EQ(params.analyse.i_me_method, normal.analyse.i_me_method);
    EXPECT_EQ(params.analyse.i_subpel_refine, normal.analyse.i_subpel_refine);
    EXPECT_EQ(params.i_frame_reference, normal.i_frame_reference);
    EXPECT_EQ(params.b_deblocking_filter, normal.b_deblocking_filter);
    EXPECT_EQ(params.rc.f_rf_constant, normal.rc.f_rf_constant);
}

namespace {

// The synthetic slow machine: its clock says each frame took frameMs.
double frameMs = 0;
double fakeNow = 0;

double scriptedClock()
{
    const double now = fakeNow;
    fakeNow += frameMs;  // the reading at a frame's end is one frameMs on
    return now;
}

} // namespace

TEST(EncoderEffort, OnASlowMachineEveryFrameComesOutAndTheEffortComesBack)
{
    constexpr int kWidth = 320, kHeight = 240;
    x264vfw::Encoder encoder(scriptedClock);
    const x264vfw::InputLayout input{kWidth, kHeight, x264vfw::PixelLayout::Bgrx32, 4, kWidth * 4};
    // Superfast (the codec's default), 25 frames per second, a key frame
    // every 25 frames, rate factor 19.
    ASSERT_EQ(encoder.begin(input, x264vfw::EncoderSettings{kWidth, kHeight, 25, 1, 25, 19.0, 1, false}),
              vfw::ICERR_OK);

    // 30 frames that take 60 ms against 40, then 110 that take 10.
    std::vector<int> levels;
    std::vector<std::uint8_t> stream, rgb, frame, out(kWidth * kHeight * 4 + (1 << 20));
    constexpr int kFrames = 140;
    for (int i = 0; i < kFrames; ++i) {
        frameMs = i < 30 ? 60 : 10;
        screen_content::drawScreen(kWidth, kHeight, i, rgb);
        packFrame(rgb, InputKind::Bgrx32, kWidth, kHeight, frame);
        const x264vfw::EncodedFrame encoded = encoder.encode(frame.data(), i % 25 == 0, out.data(), out.size());
        ASSERT_EQ(encoded.result, vfw::ICERR_OK) << "frame " << i;
        ASSERT_GT(encoded.bytes, 0u) << "frame " << i;
        stream.insert(stream.end(), out.begin(), out.begin() + encoded.bytes);
        levels.push_back(encoder.effortLevel());
    }
    encoder.end();

    // Down to the lowest of superfast's four levels while slow ...
    EXPECT_EQ(levels[29], 3);
    // ... and back to the normal effort, one level at a time.
    EXPECT_EQ(levels.back(), 0);
    for (std::size_t i = 1; i < levels.size(); ++i)
        EXPECT_LE(std::abs(levels[i] - levels[i - 1]), 1) << "frame " << i;

    // Every frame decodes, at every level, to its picture.
    ScratchDir dir;
    const auto file = dir.file("effort.h264");
    writeBytes(file, stream);
    const Decoded decoded = decodeH264(file, kWidth, kHeight);
    EXPECT_EQ(decoded.messages, "");
    ASSERT_EQ(decoded.frames.size(), static_cast<std::size_t>(kFrames));
    for (int i = 0; i < kFrames; i += 9) {
        screen_content::drawScreen(kWidth, kHeight, i, rgb);
        EXPECT_GT(psnr(decoded.frames[i], rgb), 30.0) << "frame " << i << " at level " << levels[i];
    }
}
