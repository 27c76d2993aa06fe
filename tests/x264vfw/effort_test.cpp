// The codec's adaptive effort: the rule that follows frame times, and the
// encoder itself on a synthetic slow machine, whose clock says how long
// each frame took.
#include "platform/avifile/avifile.h"
#include "tests/platform/avifile/avi_probe.h"
#include "tests/x264vfw/codec_harness.h"
#include "tests/x264vfw/h264_tools.h"
#include "tests/x264vfw/screen_content.h"
#include "x264vfw/compressed_format.h"
#include "x264vfw/effort_control.h"
#include "x264vfw/effort_levels.h"
#include "x264vfw/encoder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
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
    // Near the interval (38 ms against 40): one step once the average is
    // above 90 % of it, then one every three frames. Over it (50 ms):
    // frames are being lost, one step at every frame. Down to the lowest
    // level either way and no further.
    const struct {
        double ms;
        std::vector<std::pair<int, int>> steps;
    } cases[] = {{38, {{3, 1}, {6, 2}, {9, 3}}}, {50, {{1, 1}, {2, 2}, {3, 3}}}};
    for (const auto& c : cases) {
        EffortControl control;
        control.start(4, kInterval, 4, 1.0);
        EXPECT_EQ(changes(levelsAfter(control, 20, c.ms), 0), c.steps) << c.ms << " ms";
    }
    EffortControl control;
    control.start(4, kInterval, 4, 1.0);
    levelsAfter(control, 3, 50);
    ASSERT_EQ(control.level(), 3);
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

TEST(EffortControl, OneStallAmongFastFramesChangesNothing)
{
    EffortControl control;
    control.start(4, kInterval, 4, 1.0);
    // A second-long frame among 16 ms ones counts as two intervals; frames
    // that stay long still take the effort down.
    std::vector<int> levels;
    for (int i = 0; i < 100; ++i)
        levels.push_back(control.took(i == 50 ? 1000 : 16, false));
    EXPECT_TRUE(changes(levels, 0).empty());
    EXPECT_EQ(changes(levelsAfter(control, 3, 1000), 0),
              (std::vector<std::pair<int, int>>{{2, 1}, {3, 2}}));
}

TEST(EffortControl, SlowKeyFramesAloneChangeNothing)
{
    EffortControl control;
    control.start(4, kInterval, 4, 1.0);
    // Every 25th frame a key frame of twice the interval; the others fit.
    std::vector<int> levels;
    for (int i = 0; i < 200; ++i)
        levels.push_back(control.took(i % 25 == 0 ? 80 : 30, i % 25 == 0));
    EXPECT_TRUE(changes(levels, 0).empty());
}

TEST(EffortControl, AStepUpThatIsTooMuchDoublesTheWaitForTheNext)
{
    EffortControl control;
    control.start(3, kInterval, 3, 1.0);
    levelsAfter(control, 2, 50);  // down to level 2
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
    control.start(1, kInterval, 1, 1.0);
    EXPECT_TRUE(changes(levelsAfter(control, 50, 500), 0).empty());
}

TEST(EffortControl, TheReopenedLevelIsLeftAfterThreeSecondsWithRoomForTheLevelAbove)
{
    // Levels 0 to 3 live, 4 reopened at half the cost of level 3.
    EffortControl control;
    control.start(5, kInterval, 4, 0.5);
    // Late frames go down into it a level a frame.
    EXPECT_EQ(changes(levelsAfter(control, 4, 50), 0),
              (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {3, 3}, {4, 4}}));
    // Very fast frames at once: it stays for 3 seconds (75 frames) all the
    // same, then steps up.
    EXPECT_EQ(changes(levelsAfter(control, 80, 5), 4), (std::vector<std::pair<int, int>>{{75, 3}}));

    control.start(5, kInterval, 4, 0.5);
    levelsAfter(control, 12, 50);
    ASSERT_EQ(control.level(), 4);
    // 16 ms is room at a live level (below 24) but not here (below 12): at
    // twice the cost level 3 would be too slow.
    EXPECT_TRUE(changes(levelsAfter(control, 200, 16), 4).empty());
}

TEST(EffortLevels, EachPresetStepsDownToSuperfastAndThreeStepsPast)
{
    EXPECT_EQ(x264vfw::effortLevelCount(0), 1);  // ultrafast: nothing lower
    EXPECT_EQ(x264vfw::reopenedLevel(0), 1);     // ... and no reopened level
    EXPECT_EQ(x264vfw::effortLevelCount(1), 5);  // superfast: 4 live, 1 reopened
    EXPECT_EQ(x264vfw::reopenedLevel(1), 4);
    EXPECT_EQ(x264vfw::effortLevelCount(5), 9);  // medium
    EXPECT_EQ(x264vfw::reopenedLevel(5), 8);

    // From medium: level 0 is medium's analysis, the last is the cheapest.
    x264_param_t normal;
    ASSERT_EQ(x264_param_default_preset(&normal, "medium", "zerolatency"), 0);
    x264_param_t params = normal;
    x264vfw::applyEffortLevel(normal, 5, 8, params);  // the reopened level: the last live one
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

namespace {

// The entropy coder that the picture parameter set in front of a frame
// chooses: 1 CABAC, 0 CAVLC, -1 when the frame carries none. x264 numbers
// its only sequence and picture parameter sets 0, so the PPS begins with
// two one-bit codes of 0 and then the entropy coding mode flag.
int entropyCoderOfParameterSet(const std::vector<std::uint8_t>& frame)
{
    for (std::size_t i = 0; i + 4 < frame.size(); ++i) {
        if (frame[i] == 0 && frame[i + 1] == 0 && frame[i + 2] == 1 && (frame[i + 3] & 0x1F) == 8) {
            const std::uint8_t first = frame[i + 4];
            return (first & 0xC0) == 0xC0 ? (first >> 5) & 1 : -2;
        }
    }
    return -1;
}

// The frames as an AVI file holds them: a video stream with the codec's
// compressed format, one chunk per frame, key frames flagged.
void writeAvi(const std::filesystem::path& path, const x264vfw::InputLayout& input,
              const std::vector<std::vector<std::uint8_t>>& frames, const std::vector<bool>& keys)
{
    using namespace avifile;
    PAVIFILE file = nullptr;
    ASSERT_EQ(AVIFileOpenA(&file, path.c_str(), OF_WRITE | OF_CREATE, nullptr), AVIERR_OK);
    AVISTREAMINFOA info{};
    info.fccType = streamtypeVIDEO;
    info.fccHandler = kH264;
    info.dwScale = 1;
    info.dwRate = 25;
    info.rcFrame = {0, 0, input.width, input.height};
    PAVISTREAM stream = nullptr;
    ASSERT_EQ(AVIFileCreateStreamA(file, &stream, &info), AVIERR_OK);
    const vfw::BITMAPINFOHEADER format = x264vfw::compressedFormat(input);
    ASSERT_EQ(AVIStreamSetFormat(stream, 0, &format, sizeof format), AVIERR_OK);
    for (std::size_t i = 0; i < frames.size(); ++i)
        ASSERT_EQ(AVIStreamWrite(stream, static_cast<LONG>(i), 1, frames[i].data(),
                                 static_cast<LONG>(frames[i].size()), keys[i] ? AVIIF_KEYFRAME : 0,
                                 nullptr, nullptr),
                  AVIERR_OK);
    ASSERT_EQ(AVIStreamRelease(stream), AVIERR_OK);
    ASSERT_EQ(AVIFileRelease(file), AVIERR_OK);
}

// GStreamer's pictures of the file, as a player plugs its elements together.
std::vector<std::vector<std::uint8_t>> gstreamerPictures(const std::filesystem::path& file, int width,
                                                         int height, std::string& errors)
{
    const auto raw = std::filesystem::path(file).replace_extension(".gst.rgb");
    const avi_test::CommandResult result = avi_test::run(
        "gst-launch-1.0 -q filesrc location=" + avi_test::quoted(file) +
        " ! decodebin ! videoconvert ! video/x-raw,format=RGB ! filesink location=" +
        avi_test::quoted(raw));
    errors = result.exitCode == 0 ? "" : result.out + result.errors;
    std::ifstream in(raw, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::vector<std::uint8_t>> pictures;
    const std::size_t frameBytes = static_cast<std::size_t>(width) * height * 3;
    for (std::size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes)
        pictures.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                              bytes.begin() + static_cast<std::ptrdiff_t>(at + frameBytes));
    return pictures;
}

} // namespace

// The slow machine drives the effort down through the live levels onto the
// reopened encoder and, once it is fast again, back up to the normal one.
// The file stays one stream that ffmpeg and GStreamer decode whole.
TEST(EncoderEffort, OnASlowMachineEveryFrameComesOutAcrossTheReopenedEncoder)
{
    ASSERT_EQ(avi_test::run("gst-inspect-1.0 h264parse && gst-inspect-1.0 avdec_h264").exitCode, 0)
        << "GStreamer's H.264 parser or decoder is missing: scripts/setup.sh --tests installs them";
    constexpr int kWidth = 320, kHeight = 240;
    x264vfw::Encoder encoder(scriptedClock);
    const x264vfw::InputLayout input{kWidth, kHeight, x264vfw::PixelLayout::Bgrx32, 4, kWidth * 4};
    // Superfast (the codec's default), 25 frames per second, a key frame
    // every 25 frames, rate factor 19.
    ASSERT_EQ(encoder.begin(input, x264vfw::EncoderSettings{kWidth, kHeight, 25, 1, 25, 19.0, 1, false}),
              vfw::ICERR_OK);
    const int reopened = x264vfw::reopenedLevel(1);

    // 40 frames that take 60 ms against 40, then 160 that take 10.
    std::vector<int> levels{0};  // levels[i]: the level frame i is coded at
    std::vector<std::vector<std::uint8_t>> frames;
    std::vector<bool> keys;
    std::vector<std::uint8_t> rgb, frame, out(kWidth * kHeight * 4 + (1 << 20));
    constexpr int kFrames = 200;
    for (int i = 0; i < kFrames; ++i) {
        frameMs = i < 40 ? 60 : 10;
        screen_content::drawScreen(kWidth, kHeight, i, rgb);
        packFrame(rgb, InputKind::Bgrx32, kWidth, kHeight, frame);
        const x264vfw::EncodedFrame encoded = encoder.encode(frame.data(), i % 25 == 0, out.data(), out.size());
        // The cheaper encoder opens beside the frames; here it is waited
        // for, so that the frames reach it at the same frame in every run.
        encoder.awaitReopened();
        ASSERT_EQ(encoded.result, vfw::ICERR_OK) << "frame " << i;
        ASSERT_GT(encoded.bytes, 0u) << "frame " << i;
        frames.emplace_back(out.begin(), out.begin() + encoded.bytes);
        keys.push_back(encoded.keyFrame);
        levels.push_back(encoder.effortLevel());
    }
    const auto atLevel = encoder.framesAtLevel();
    encoder.end();

    // Down one level at a time onto the reopened encoder while slow, and
    // back to the normal effort.
    EXPECT_EQ(levels[39], reopened);
    EXPECT_EQ(levels[kFrames - 1], 0);
    for (std::size_t i = 1; i < levels.size(); ++i)
        EXPECT_LE(std::abs(levels[i] - levels[i - 1]), 1) << "frame " << i;
    EXPECT_GT(atLevel[static_cast<std::size_t>(reopened)], 70);

    // Parameter sets come with key frames only, CAVLC ones from the reopened
    // encoder and CABAC ones from the normal one: the stream changes encoder
    // twice, each time at a key frame with the new encoder's sets.
    std::vector<int> keyCoders;
    for (int i = 0; i < kFrames; ++i) {
        const int coder = entropyCoderOfParameterSet(frames[i]);
        if (!keys[i]) {
            EXPECT_EQ(coder, -1) << "frame " << i;
            continue;
        }
        EXPECT_EQ(coder, levels[i] == reopened ? 0 : 1) << "frame " << i << " at level " << levels[i];
        if (keyCoders.empty() || keyCoders.back() != coder)
            keyCoders.push_back(coder);
    }
    EXPECT_EQ(keyCoders, (std::vector<int>{1, 0, 1}));

    // ffmpeg and GStreamer decode every frame of the file to its picture.
    ScratchDir dir;
    const auto file = dir.file("effort.avi");
    writeAvi(file, input, frames, keys);
    const avi_test::DecodedVideo ffmpeg = avi_test::decodeVideo(file, kWidth, kHeight);
    EXPECT_EQ(ffmpeg.errors, "");
    std::string gstErrors;
    const auto gstreamer = gstreamerPictures(file, kWidth, kHeight, gstErrors);
    EXPECT_EQ(gstErrors, "");
    ASSERT_EQ(ffmpeg.frames.size(), static_cast<std::size_t>(kFrames));
    ASSERT_EQ(gstreamer.size(), static_cast<std::size_t>(kFrames));
    for (int i = 0; i < kFrames; ++i) {
        screen_content::drawScreen(kWidth, kHeight, i, rgb);
        EXPECT_GT(psnr(ffmpeg.frames[i], rgb), 30.0) << "ffmpeg, frame " << i << " at level " << levels[i];
        EXPECT_GT(psnr(gstreamer[i], rgb), 30.0) << "GStreamer, frame " << i << " at level " << levels[i];
    }
}
