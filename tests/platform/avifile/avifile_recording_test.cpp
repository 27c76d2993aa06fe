// A recording written as the recorder writes it: the MP3 stream from one
// thread, H.264 frames from another, then read back by ffprobe and ffmpeg.
#include "platform/avifile/avifile.h"
#include "platform/avifile/riff_records.h"
#include "tests/platform/avifile/avi_index_reader.h"
#include "tests/platform/avifile/avi_probe.h"
#include "tests/platform/avifile/recording_streams.h"
#include "tests/x264vfw/h264_tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <latch>
#include <map>
#include <set>
#include <thread>

using namespace avifile;
using namespace avi_test;

namespace {

constexpr int width = 320;
constexpr int height = 240;
constexpr int framesPerSecond = 15;

// Frame positions as the capture clock hands them out: gaps where frames
// were late, and two positions handed out twice.
std::vector<long> framePositions()
{
    const std::set<long> skipped = {4, 9, 10, 11, 33};
    const std::set<long> repeated = {6, 20};
    std::vector<long> positions;
    for (long p = 0; p < 60; ++p) {
        if (skipped.count(p))
            continue;
        positions.push_back(p);
        if (repeated.count(p))
            positions.push_back(p);
    }
    return positions;
}

AVIMAINHEADER mainHeader(const std::filesystem::path& file)
{
    // RIFF header, LIST 'hdrl' header, then the avih chunk's header.
    std::ifstream in(file, std::ios::binary);
    in.seekg(sizeof(ListHeader) * 2 + sizeof(ChunkHeader));
    AVIMAINHEADER header{};
    in.read(reinterpret_cast<char*>(&header), sizeof header);
    return header;
}

} // namespace

TEST(AviRecording, TwoThreadsWriteAFileThatPlays)
{
    codec_test::ScratchDir dir;
    const auto file = dir.file("recording.avi");
    const auto mp3 = mp3Tone(40, 4410);  // four seconds in tenths
    const auto positions = framePositions();

    AVIFileInit();
    PAVIFILE avi = nullptr;
    ASSERT_EQ(AVIFileOpenA(&avi, file.c_str(), OF_WRITE | OF_CREATE, nullptr), AVIERR_OK);

    // The audio stream is made and written to before the video stream exists.
    std::latch audioStarted(1);
    std::atomic<HRESULT> audioResult{AVIERR_OK};
    std::thread audio([&] {
        AudioStream stream;
        HRESULT result = stream.create(avi);
        for (std::size_t i = 0; i < mp3.size() && result == AVIERR_OK; ++i) {
            result = stream.write(mp3[i]);
            if (i == 0)
                audioStarted.count_down();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (result != AVIERR_OK)
            audioStarted.count_down();
        HRESULT released = stream.release();
        audioResult = result != AVIERR_OK ? result : released;
    });

    audioStarted.wait();
    VideoStream video;
    HRESULT videoResult = video.create(avi, width, height, framesPerSecond);
    std::vector<std::uint8_t> frame, rgb;
    long previous = -1;
    for (long position : positions) {
        if (videoResult != AVIERR_OK)
            break;
        // A repeated position carries another picture, which must not show.
        screenFrame(width, height, position == previous ? position + 500 : position, frame, rgb);
        videoResult = video.write(position, frame);
        previous = position;
    }
    HRESULT videoReleased = video.release();
    audio.join();
    HRESULT fileReleased = AVIFileRelease(avi);
    AVIFileExit();
    ASSERT_EQ(videoResult, AVIERR_OK);
    ASSERT_EQ(videoReleased, AVIERR_OK);
    ASSERT_EQ(audioResult.load(), AVIERR_OK);
    ASSERT_EQ(fileReleased, AVIERR_OK);

    // What players are told.
    auto audioValues = streamValues(file, "a:0");
    EXPECT_EQ(audioValues["index"], "0");
    EXPECT_EQ(audioValues["codec_name"], "mp3");
    EXPECT_EQ(audioValues["sample_rate"], "44100");
    EXPECT_EQ(audioValues["channels"], "2");
    auto videoValues = streamValues(file, "v:0");
    EXPECT_EQ(videoValues["index"], "1");
    EXPECT_EQ(videoValues["codec_name"], "h264");
    EXPECT_EQ(videoValues["width"], std::to_string(width));
    EXPECT_EQ(videoValues["height"], std::to_string(height));
    EXPECT_EQ(videoValues["r_frame_rate"], "15/1");
    EXPECT_EQ(videoValues["nb_frames"], "60");
    EXPECT_EQ(videoValues["duration"], "4.000000");

    // The sound's bytes, all of them and in order.
    std::string written;
    for (const auto& block : mp3)
        written.append(block.begin(), block.end());
    EXPECT_EQ(audioBytes(file), written);
    // At 16000 one-byte samples a second, each MP3 frame is timed by where
    // its bytes lie in the stream (within a millisecond: ffmpeg's parser
    // times frames by their 26.06 ms length, rounded to the time base).
    long offset = 0;
    for (const Packet& packet : packets(file, "a")) {
        ASSERT_NEAR(packet.dts, offset, 16);
        offset += packet.size;
    }
    EXPECT_EQ(offset, static_cast<long>(written.size()));
    std::size_t indexed = 0;
    for (const IndexEntry& entry : standardIndex(file, 0)) {
        indexed += entry.size;
        EXPECT_TRUE(entry.keyFrame);
    }
    EXPECT_EQ(indexed, written.size());
    EXPECT_EQ(decodeErrors(file), "");

    // One packet per position, at its position, through either index.
    std::vector<long> unique;
    std::unique_copy(positions.begin(), positions.end(), std::back_inserter(unique));
    for (const char* options : {"", "-use_odml 0"}) {
        SCOPED_TRACE(options);
        std::vector<long> times;
        for (const Packet& packet : packets(file, "v", options))
            times.push_back(packet.dts);
        EXPECT_EQ(times, unique);
    }

    // Both indexes hold a chunk for every position, empty where no frame
    // came, and mark as key frames what the codec made key frames: every
    // 15th frame compressed, the first included (the caller flagged all).
    std::set<long> keyPositions;
    for (std::size_t i = 0; i < unique.size(); i += framesPerSecond)
        keyPositions.insert(unique[i]);
    std::uint32_t largestChunk = 0;
    for (const auto& index : {standardIndex(file, 1), legacyIndex(file, "01dc")}) {
        ASSERT_EQ(index.size(), 60u);
        for (long p = 0; p < 60; ++p) {
            bool present = std::count(unique.begin(), unique.end(), p) == 1;
            EXPECT_EQ(index[p].size > 0, present) << "position " << p;
            EXPECT_EQ(index[p].keyFrame, keyPositions.count(p) == 1) << "position " << p;
            largestChunk = std::max(largestChunk, index[p].size);
        }
    }

    // Every frame decodes, shows at its position and looks like its input:
    // at least 30 dB (the codec gives 34 dB and more on this picture at the
    // recorder's quality), and nearer to its own picture than to any other
    // frame's, the picture of a repeated write included. Neighbouring frames
    // of this screen differ in few pixels (up to 35 dB between them), so
    // the threshold alone could not tell a frame from its neighbour.
    auto picture = [&](long n) {
        screenFrame(width, height, n, frame, rgb);
        return rgb;
    };
    std::map<long, std::vector<std::uint8_t>> pictures;
    for (long p = 0; p < 60; ++p)
        pictures[p] = picture(p);
    for (long p : {6, 20})
        pictures[p + 500] = picture(p + 500);
    auto decoded = decodeVideo(file, width, height);
    EXPECT_EQ(decoded.errors, "");
    ASSERT_EQ(decoded.pts, unique);
    ASSERT_EQ(decoded.frames.size(), unique.size());
    double worst = 100;
    for (std::size_t i = 0; i < unique.size(); ++i) {
        double own = codec_test::psnr(decoded.frames[i], pictures[unique[i]]);
        worst = std::min(worst, own);
        for (const auto& [n, other] : pictures) {
            if (n != unique[i]) {
                EXPECT_LT(codec_test::psnr(decoded.frames[i], other), own)
                    << "frame at " << unique[i] << " looks like picture " << n;
            }
        }
    }
    EXPECT_GE(worst, 30.0);
    std::cout << "lowest PSNR of " << unique.size() << " frames: " << worst << " dB\n";

    AVIMAINHEADER main = mainHeader(file);
    EXPECT_EQ(main.dwMicroSecPerFrame, 66667u);
    EXPECT_EQ(main.dwTotalFrames, 60u);
    EXPECT_EQ(main.dwStreams, 2u);
    EXPECT_EQ(main.dwWidth, static_cast<DWORD>(width));
    EXPECT_EQ(main.dwHeight, static_cast<DWORD>(height));
    EXPECT_EQ(main.dwSuggestedBufferSize, largestChunk);
    EXPECT_NE(main.dwFlags & AVIF_HASINDEX, 0u);
}
