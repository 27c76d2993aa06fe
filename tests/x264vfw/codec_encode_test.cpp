// What the codec module produces, checked from outside: ffmpeg decodes it
// back and the pictures are compared with what went in.
#include "tests/x264vfw/codec_harness.h"
#include "tests/x264vfw/h264_tools.h"
#include "tests/x264vfw/screen_content.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>

using namespace vfw;
using namespace codec_test;

namespace {

// Decoded frames are compared with the pictures that went in by PSNR over
// R, G and B. On the synthetic desktop the conversion to 4:2:0 alone (half
// the colour resolution at the many coloured edges) allows at most about
// 36 dB; the encoded frames at the recorder's quality come back at 33-35 dB.
// The faults this is to catch score far lower on the same pictures:
// upside down 8 dB, shifted by one pixel 12 dB, red and blue swapped 16 dB,
// limited range shown as full range 26 dB. 30 dB lies between the two.
constexpr double kMinPsnr = 30.0;

std::vector<std::uint8_t> screen(int width, int height, int index)
{
    std::vector<std::uint8_t> rgb;
    screen_content::drawScreen(width, height, index, rgb);
    return rgb;
}

std::vector<std::uint8_t> joined(const std::vector<CompressedFrame>& frames)
{
    std::vector<std::uint8_t> stream;
    for (const auto& f : frames)
        stream.insert(stream.end(), f.bytes.begin(), f.bytes.end());
    return stream;
}

// Every frame compressed, at once, with some bytes: one in, one out.
void expectOneOutPerFrame(const std::vector<CompressedFrame>& frames, int count)
{
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].result, ICERR_OK) << "frame " << i;
        EXPECT_FALSE(frames[i].bytes.empty()) << "frame " << i;
    }
}

std::vector<int> keyFrameNumbers(const std::vector<CompressedFrame>& frames)
{
    std::vector<int> keys;
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (frames[i].keyFrame)
            keys.push_back(static_cast<int>(i));
    return keys;
}

} // namespace

TEST(CodecEncode, EveryInputLayoutDecodesBackToItsPicture)
{
    struct Case {
        const char* what;
        InputKind kind;
        int width;
        int height;
    } cases[] = {
        {"32 bits", InputKind::Bgrx32, 320, 240},
        {"24 bits, packed rows", InputKind::Bgr24Packed, 322, 180},
        {"24 bits, DIB rows", InputKind::Bgr24Dib, 322, 180},
        {"16 bits", InputKind::Rgb565, 320, 240},
        {"16 bits, 565 masks", InputKind::Rgb565Bitfields, 320, 240},
        {"16 bits, 555 masks", InputKind::Rgb555Bitfields, 320, 240},
    };
    ScratchDir dir;
    constexpr int kFrames = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Codec codec;
        ASSERT_TRUE(codec.isOpen());
        Settings settings;
        settings.keyRate = 25;
        const auto frames = codec.compress(c.kind, c.width, c.height, kFrames, settings);
        expectOneOutPerFrame(frames, kFrames);

        const auto file = dir.file("layout.h264");
        writeBytes(file, joined(frames));
        const Decoded decoded = decodeH264(file, c.width, c.height);
        EXPECT_EQ(decoded.exitCode, 0);
        EXPECT_EQ(decoded.messages, "");
        ASSERT_EQ(decoded.frames.size(), static_cast<std::size_t>(kFrames));
        for (int i = 0; i < kFrames; ++i) {
            const double p = psnr(decoded.frames[i], carriedPicture(screen(c.width, c.height, i), c.kind));
            EXPECT_GE(p, kMinPsnr) << "frame " << i;
        }
    }
}

TEST(CodecEncode, SmallTextStaysSharpAtTheRecorderQuality)
{
    constexpr int kWidth = 640, kHeight = 480, kFrames = 3;
    const screen_content::Area text = screen_content::textArea(kWidth, kHeight);
    struct Case {
        DWORD quality;
        bool sharp;
    } cases[] = {{7500, true}, {0, false}};
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quality);
        Codec codec;
        Settings settings;
        settings.quality = c.quality;
        settings.keyRate = 25;
        const auto frames = codec.compress(InputKind::Bgrx32, kWidth, kHeight, kFrames, settings);
        expectOneOutPerFrame(frames, kFrames);
        const auto file = dir.file("text.h264");
        writeBytes(file, joined(frames));
        const Decoded decoded = decodeH264(file, kWidth, kHeight);
        ASSERT_EQ(decoded.frames.size(), static_cast<std::size_t>(kFrames));

        // Every pixel of the text area, read as ink or paper by its
        // brightness, must be what it was: a stroke one pixel wide that
        // smears or fades is a changed pixel.
        for (int i = 0; i < kFrames; ++i) {
            const auto input = screen(kWidth, kHeight, i);
            int wrong = 0, ink = 0;
            for (int y = text.top; y < text.top + text.height; ++y) {
                for (int x = text.left; x < text.left + text.width; ++x) {
                    const std::size_t at = (static_cast<std::size_t>(y) * kWidth + x) * 3;
                    const bool wasInk = input[at + 1] < 128;
                    ink += wasInk;
                    wrong += wasInk != (decoded.frames[i][at + 1] < 128);
                }
            }
            ASSERT_GT(ink, 1000) << "the text area holds text";
            if (c.sharp)
                EXPECT_EQ(wrong, 0) << "frame " << i;
            else
                EXPECT_GT(wrong, ink / 20) << "frame " << i;
        }
    }
}

TEST(CodecEncode, KeyFramesComeAtTheIntervalAndWhenAskedFor)
{
    struct Case {
        const char* what;
        LONG keyRate;
        bool flagEveryKeyRate;
        std::set<int> forced;
        std::vector<int> keys;
    } cases[] = {
        {"interval alone", 5, false, {}, {0, 5, 10, 15}},
        {"interval, flagged as a recorder does", 5, true, {}, {0, 5, 10, 15}},
        {"forced, no interval", 0, false, {0, 3, 11}, {0, 3, 11}},
        {"forced between, interval counts on from it", 6, false, {2}, {0, 2, 8, 14}},
    };
    constexpr int kFrames = 17;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Codec codec;
        Settings settings;
        settings.keyRate = c.keyRate;
        settings.flagEveryKeyRate = c.flagEveryKeyRate;
        settings.forcedKeyFrames = c.forced;
        const auto frames = codec.compress(InputKind::Bgrx32, 160, 120, kFrames, settings);
        expectOneOutPerFrame(frames, kFrames);
        EXPECT_EQ(keyFrameNumbers(frames), c.keys);
        // A key frame is an IDR picture with both parameter sets in front;
        // the others carry neither.
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const auto types = nalTypes(frames[i].bytes);
            const bool idr = std::count(types.begin(), types.end(), 5) > 0;
            const bool sps = std::count(types.begin(), types.end(), 7) > 0;
            const bool pps = std::count(types.begin(), types.end(), 8) > 0;
            EXPECT_EQ(idr, frames[i].keyFrame) << "frame " << i;
            EXPECT_EQ(sps && pps, frames[i].keyFrame) << "frame " << i;
        }
    }
}

TEST(CodecEncode, EachKeyFrameDecodesOnItsOwn)
{
    constexpr int kWidth = 320, kHeight = 240, kFrames = 12;
    Codec codec;
    Settings settings;
    settings.keyRate = 4;
    const auto frames = codec.compress(InputKind::Bgrx32, kWidth, kHeight, kFrames, settings);
    expectOneOutPerFrame(frames, kFrames);
    ASSERT_EQ(keyFrameNumbers(frames), (std::vector<int>{0, 4, 8}));
    ScratchDir dir;
    for (int i : keyFrameNumbers(frames)) {
        SCOPED_TRACE(i);
        const auto file = dir.file("key.h264");
        writeBytes(file, frames[i].bytes);
        const Decoded decoded = decodeH264(file, kWidth, kHeight);
        EXPECT_EQ(decoded.exitCode, 0);
        EXPECT_EQ(decoded.messages, "");
        ASSERT_EQ(decoded.frames.size(), 1u);
        EXPECT_GE(psnr(decoded.frames[0], screen(kWidth, kHeight, i)), kMinPsnr);
    }
}

TEST(CodecEncode, NoFrameOutgrowsTheSizeTheCodecGives)
{
    // Noise at the highest quality, every frame a key frame: the most bytes
    // a frame can take. The harness stops with ICERR_MEMORY at a frame
    // larger than ICM_COMPRESS_GET_SIZE said.
    std::mt19937 random(7);
    Codec codec;
    Settings settings;
    settings.quality = 10000;
    settings.keyRate = 1;
    const auto frames = codec.compress(InputKind::Bgrx32, 320, 240, 3, settings,
                                       [&](int, std::vector<std::uint8_t>& rgb) {
                                           rgb.resize(320 * 240 * 3);
                                           for (auto& b : rgb)
                                               b = static_cast<std::uint8_t>(random());
                                       });
    expectOneOutPerFrame(frames, 3);
    // Noise this fine costs most of a byte a pixel in every frame.
    for (const auto& frame : frames)
        EXPECT_GT(frame.bytes.size(), 320u * 240 * 3 / 4);
}

TEST(CodecState, Byte28MakesTheCallersQualityCount)
{
    struct Case {
        bool follow;
        bool qualityMatters;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.follow);
        std::size_t bytes[2] = {};
        const DWORD qualities[2] = {2000, 9000};
        for (int q = 0; q < 2; ++q) {
            Codec codec;
            Settings settings;
            settings.followCallerQuality = c.follow;
            settings.quality = qualities[q];
            const auto frames = codec.compress(InputKind::Bgrx32, 320, 240, 4, settings);
            expectOneOutPerFrame(frames, 4);
            bytes[q] = joined(frames).size();
        }
        if (c.qualityMatters)
            EXPECT_GT(bytes[1], 3 * bytes[0]);
        else
            EXPECT_EQ(bytes[1], bytes[0]);
    }
}

TEST(CodecState, Byte604ChoosesTheColourRangeAndMarksIt)
{
    struct Case {
        bool fullRange;
        const char* range;
    } cases[] = {{false, "tv"}, {true, "pc"}};
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        Codec codec;
        Settings settings;
        settings.fullRange = c.fullRange;
        const auto frames = codec.compress(InputKind::Bgrx32, 320, 240, 2, settings);
        expectOneOutPerFrame(frames, 2);
        const auto file = dir.file("range.h264");
        writeBytes(file, joined(frames));
        EXPECT_EQ(probeStream(file, "color_range"), c.range);
        EXPECT_EQ(probeStream(file, "color_space"), "smpte170m");
        // ffmpeg follows the mark, so the colours come back right either way.
        const Decoded decoded = decodeH264(file, 320, 240);
        ASSERT_EQ(decoded.frames.size(), 2u);
        EXPECT_GE(psnr(decoded.frames[1], screen(320, 240, 1)), kMinPsnr);
    }
}

TEST(CodecInstances, InstancesOnTwoThreadsDoNotDisturbEachOther)
{
    // Two different jobs, each first alone and then both at once on two
    // threads: each must give the same bytes both times.
    struct Job {
        InputKind kind;
        int width;
        int height;
        Settings settings;
        std::vector<CompressedFrame> alone;
        std::vector<CompressedFrame> together;
    };
    Settings fullRange;
    fullRange.fullRange = true;
    fullRange.keyRate = 3;
    Job jobs[2] = {{InputKind::Bgrx32, 320, 240, Settings{}, {}, {}},
                   {InputKind::Bgr24Packed, 322, 180, fullRange, {}, {}}};
    constexpr int kFrames = 10;
    for (Job& job : jobs) {
        Codec codec;
        job.alone = codec.compress(job.kind, job.width, job.height, kFrames, job.settings);
    }
    std::vector<std::thread> threads;
    for (Job& job : jobs)
        threads.emplace_back([&job] {
            Codec codec;
            job.together = codec.compress(job.kind, job.width, job.height, kFrames, job.settings);
        });
    for (auto& t : threads)
        t.join();
    for (const Job& job : jobs) {
        expectOneOutPerFrame(job.together, kFrames);
        ASSERT_EQ(job.alone.size(), job.together.size());
        for (int i = 0; i < kFrames; ++i)
            EXPECT_EQ(job.alone[i].bytes, job.together[i].bytes) << "frame " << i;
    }
}
