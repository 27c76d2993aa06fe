// A file that grows past 1 GiB: uncompressed 4 MiB frames, so that it
// needs a second RIFF segment, read to its end and seeked past 1 GiB.
#include "platform/avifile/avifile.h"
#include "platform/avifile/riff_records.h"
#include "platform/vfw/driver_protocol.h"
#include "tests/platform/avifile/avi_index_reader.h"
#include "tests/platform/avifile/avi_probe.h"
#include "tests/x264vfw/h264_tools.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace avifile;
using namespace avi_test;

namespace {

constexpr int side = 1024;
constexpr int frames = 300;   // 1.2 GiB
constexpr int rate = 25;

// Frame n: every pixel the same colour, different for each frame.
std::uint8_t red(int n) { return static_cast<std::uint8_t>(n % 251); }
std::uint8_t green(int n) { return static_cast<std::uint8_t>(n / 251 * 100 + 50); }

} // namespace

TEST(AviLargeFile, GrowsPastOneGibibyteAndReadsToTheEnd)
{
    codec_test::ScratchDir dir;
    const auto path = dir.file("large.avi");
    PAVIFILE file = nullptr;
    ASSERT_EQ(AVIFileOpenA(&file, path.c_str(), OF_WRITE | OF_CREATE, nullptr), AVIERR_OK);
    AVISTREAMINFOA info{};
    info.fccType = streamtypeVIDEO;
    info.dwScale = 1;
    info.dwRate = rate;
    info.rcFrame = {0, 0, side, side};
    PAVISTREAM video = nullptr;
    ASSERT_EQ(AVIFileCreateStreamA(file, &video, &info), AVIERR_OK);
    vfw::BITMAPINFOHEADER format{sizeof format, side, side, 1, 32, 0, side * side * 4, 0, 0, 0, 0};
    ASSERT_EQ(AVIStreamSetFormat(video, 0, &format, sizeof format), AVIERR_OK);

    std::vector<std::uint8_t> frame(static_cast<std::size_t>(side) * side * 4);
    for (int n = 0; n < frames; ++n) {
        for (std::size_t i = 0; i < frame.size(); i += 4) {
            frame[i + 1] = green(n);
            frame[i + 2] = red(n);
        }
        ASSERT_EQ(AVIStreamWrite(video, n, 1, frame.data(), static_cast<LONG>(frame.size()),
                                 AVIIF_KEYFRAME, nullptr, nullptr),
                  AVIERR_OK);
    }
    ASSERT_EQ(AVIStreamRelease(video), AVIERR_OK);
    ASSERT_EQ(AVIFileRelease(file), AVIERR_OK);
    ASSERT_GT(std::filesystem::file_size(path), 1ull << 30);

    auto values = streamValues(path, "v:0");
    EXPECT_EQ(values["nb_frames"], std::to_string(frames));
    EXPECT_EQ(values["duration"], "12.000000");
    std::vector<Packet> read = packets(path, "v");
    ASSERT_EQ(read.size(), static_cast<std::size_t>(frames));
    for (int n = 0; n < frames; ++n)
        EXPECT_EQ(read[n].dts, n);

    // The OpenDML index covers every frame, the legacy one the first
    // segment only, and the main header counts the frames of that segment.
    auto chunks = standardIndex(path, 0);
    ASSERT_EQ(chunks.size(), static_cast<std::size_t>(frames));
    EXPECT_GT(chunks.back().chunk, 1ull << 30);
    auto legacy = legacyIndex(path, "00dc");
    EXPECT_GT(legacy.size(), 200u);
    EXPECT_LT(legacy.size(), static_cast<std::size_t>(frames));
    AVIMAINHEADER main{};
    std::ifstream in(path, std::ios::binary);
    in.seekg(sizeof(ListHeader) * 2 + sizeof(ChunkHeader));
    in.read(reinterpret_cast<char*>(&main), sizeof main);
    EXPECT_EQ(main.dwTotalFrames, legacy.size());

    // Seeking to frames that lie past 1 GiB, and the last frame.
    for (int n : {280, frames - 1}) {
        ASSERT_GT(chunks[n].chunk, 1ull << 30);
        auto seek = run("ffmpeg -nostdin -v error -ss " + std::to_string(n / double(rate)) +
                        " -i " + quoted(path) + " -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
        EXPECT_EQ(seek.errors, "");
        ASSERT_EQ(seek.out.size(), static_cast<std::size_t>(side) * side * 3);
        EXPECT_EQ(static_cast<std::uint8_t>(seek.out[0]), red(n)) << "frame " << n;
        EXPECT_EQ(static_cast<std::uint8_t>(seek.out[1]), green(n)) << "frame " << n;
    }
    EXPECT_EQ(decodeErrors(path), "");
}
