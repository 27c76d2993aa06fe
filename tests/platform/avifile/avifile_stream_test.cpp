// The compressed stream against a scripted codec whose every message is
// recorded, and the failures the AVIFile calls report.
#include "platform/avifile/avifile.h"
#include "platform/vfw/compressor_manager.h"
#include "tests/platform/avifile/avi_index_reader.h"
#include "tests/platform/avifile/avi_probe.h"
#include "tests/platform/avifile/recording_streams.h"
#include "tests/x264vfw/h264_tools.h"

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cstring>
#include <vector>

using namespace avifile;
using namespace avi_test;

namespace {

// One driver answers for both handlers, but only scripted is installed. refusesState reaches it
// because the compressor manager offers a handler that nobody registered to the installed drivers,
// and DRV_OPEN then chooses the behaviour.
constexpr DWORD scripted = makeFourCC('S', 'C', 'R', 'P');
constexpr DWORD refusesState = makeFourCC('N', 'O', 'S', 'T');

// What the scripted codec was told.
struct CodecLog {
    std::vector<unsigned int> messages;
    std::vector<std::uint8_t> state;
    vfw::ICCOMPRESSFRAMES framesInfo{};
    // This and frameNumbers gain one entry per ICM_COMPRESS, so entry i of each belongs to the
    // same compressed frame.
    std::vector<bool> keyFramesAsked;
    std::vector<LONG> frameNumbers;
};
// Global because the driver is a plain function with no object behind it; SetUp empties it so that
// one test's messages do not leak into the next.
CodecLog codecLog;

// A codec that takes 32-bit frames only, makes a 44-byte "SCRP" format with
// four bytes of its own after the header, and marks every third frame a key
// frame, whatever it was asked, so the index shows whose flags it carries.
LRESULT scriptedDriver(DWORD_PTR id, vfw::HDRVR, unsigned int message, LPARAM p1, LPARAM p2)
{
    using namespace vfw;
    codecLog.messages.push_back(message);
    // Holds a format only for ICM_COMPRESS_QUERY and ICM_COMPRESS_GET_FORMAT; for other messages
    // p1 is something else, and in must not be dereferenced.
    auto* in = reinterpret_cast<const BITMAPINFOHEADER*>(p1);
    switch (message) {
    case DRV_OPEN: {
        auto* open = reinterpret_cast<ICOPEN*>(p2);
        // The value returned here comes back as id with later messages, which is how ICM_SETSTATE
        // tells the two handlers apart. Zero refuses the open.
        return open->fccHandler == scripted ? 1 : open->fccHandler == refusesState ? 2 : 0;
    }
    case ICM_SETSTATE:
        if (id == 2)
            return 0;
        codecLog.state.assign(reinterpret_cast<const std::uint8_t*>(p1),
                              reinterpret_cast<const std::uint8_t*>(p1) + p2);
        // The answer is the number of bytes taken, so the 0 returned for id 2 means the state was
        // refused.
        return p2;
    case ICM_COMPRESS_QUERY:
        return in->biBitCount == 32 ? ICERR_OK : ICERR_BADFORMAT;
    case ICM_COMPRESS_GET_FORMAT: {
        // A null output asks only for the size: the 40-byte header plus 4 bytes. The caller asks
        // once for the size and once for the format, hence two ICM_COMPRESS_GET_FORMAT entries in
        // the expected set-up.
        if (!p2)
            return 44;
        auto* out = reinterpret_cast<BITMAPINFOHEADER*>(p2);
        *out = *in;
        out->biSize = 44;
        out->biCompression = scripted;
        out->biBitCount = 24;
        // out + 1 points just past the 40-byte header, so these bytes fill offsets 40 to 43 and
        // make up the 44 promised in biSize.
        std::memcpy(out + 1, "XTRA", 4);
        return ICERR_OK;
    }
    case ICM_COMPRESS_GET_SIZE:
        // An upper bound for one compressed frame; the frames made below take 1 to 3 bytes.
        return 16;
    case ICM_COMPRESS_FRAMES_INFO:
        codecLog.framesInfo = *reinterpret_cast<const ICCOMPRESSFRAMES*>(p1);
        return ICERR_OK;
    case ICM_COMPRESS: {
        auto* request = reinterpret_cast<ICCOMPRESS*>(p1);
        codecLog.keyFramesAsked.push_back(request->dwFlags & ICCOMPRESS_KEYFRAME);
        codecLog.frameNumbers.push_back(request->lFrameNum);
        // The size depends on the frame number, so a stored size shows which frame it came from:
        // frame 3 gives 1 byte, frame 4 gives 2 and frame 5 gives 3.
        request->lpbiOutput->biSizeImage = 1 + request->lFrameNum % 3;
        std::memset(request->lpOutput, request->lFrameNum, request->lpbiOutput->biSizeImage);
        *request->lpdwFlags = request->lFrameNum % 3 == 0 ? vfw::AVIIF_KEYFRAME : 0;
        return ICERR_OK;
    }
    default:
        // Driver messages up to DRV_FREE report success with a non-zero value, while compressor
        // messages report it with ICERR_OK, which is zero. ICM_COMPRESS_BEGIN and ICM_COMPRESS_END
        // end up here.
        return message <= DRV_FREE ? 1 : ICERR_OK;
    }
}

class AviStreams : public ::testing::Test {
protected:
    void SetUp() override
    {
        codecLog = {};
        vfw::ICInstall(vfw::ICTYPE_VIDEO, scripted, reinterpret_cast<LPARAM>(&scriptedDriver),
                       nullptr, vfw::ICINSTALL_FUNCTION);
        ASSERT_EQ(AVIFileOpenA(&file_, path_.c_str(), OF_WRITE | OF_CREATE, nullptr), AVIERR_OK);
        AVISTREAMINFOA info{};
        info.fccType = streamtypeVIDEO;
        // Differs from the codec's handler, so the SCRP tag read back from the finished file
        // cannot have come from this description.
        info.fccHandler = makeFourCC('Z', 'Z', 'Z', 'Z');
        info.dwScale = 1;
        info.dwRate = 8;
        ASSERT_EQ(AVIFileCreateStreamA(file_, &plain_, &info), AVIERR_OK);
        // The last byte and one in the middle are non-zero, so a block that arrives shifted or cut
        // short does not compare equal to state_.
        state_.assign(605, 0);
        state_[28] = 1;
        state_[604] = 7;
    }

    void TearDown() override
    {
        // Null when a test has already released the file to read it back.
        if (file_)
            AVIFileRelease(file_);
        vfw::ICRemove(vfw::ICTYPE_VIDEO, scripted, 0);
    }

    // Wraps plain_ in a compressed stream that asks for a key frame every 4 frames and hands
    // state_ to the codec. The result is returned unchecked so that tests can expect failures.
    HRESULT makeCompressed(DWORD handler, PAVISTREAM* compressed)
    {
        AVICOMPRESSOPTIONS options{};
        options.fccType = vfw::ICTYPE_VIDEO;
        options.fccHandler = handler;
        options.dwKeyFrameEvery = 4;
        options.dwQuality = 7500;
        options.dwFlags = AVICOMPRESSF_KEYFRAMES | AVICOMPRESSF_VALID;
        options.lpParms = state_.data();
        options.cbParms = static_cast<DWORD>(state_.size());
        return AVIMakeCompressedStream(compressed, plain_, &options, nullptr);
    }

    static vfw::BITMAPINFOHEADER frameFormat(WORD bits)
    {
        vfw::BITMAPINFOHEADER format{};
        format.biSize = sizeof format;
        format.biWidth = 8;
        format.biHeight = 8;
        format.biPlanes = 1;
        format.biBitCount = bits;
        // 256 bytes at 32 bits and 128 at 16. Rows are 32 or 16 bytes, already multiples of four,
        // so no row padding is needed.
        format.biSizeImage = 8 * 8 * bits / 8;
        return format;
    }

    // The default of 256 bytes is exactly one 8 x 8 frame at 32 bits. Every write claims to be a
    // key frame, yet the index is expected to follow the codec's flags instead.
    HRESULT write(PAVISTREAM stream, LONG position, std::size_t bytes = 256)
    {
        std::vector<std::uint8_t> frame(bytes, 0x40);
        return AVIStreamWrite(stream, position, 1, frame.data(), static_cast<LONG>(frame.size()),
                              AVIIF_KEYFRAME, nullptr, nullptr);
    }

    codec_test::ScratchDir dir_;
    std::filesystem::path path_ = dir_.file("streams.avi");
    PAVIFILE file_ = nullptr;
    PAVISTREAM plain_ = nullptr;
    std::vector<std::uint8_t> state_;
};

} // namespace

TEST_F(AviStreams, CompressedStreamDrivesTheCodecAndStoresWhatItMakes)
{
    using namespace vfw;
    PAVISTREAM compressed = nullptr;
    ASSERT_EQ(makeCompressed(scripted, &compressed), AVIERR_OK);
    auto format = frameFormat(32);
    ASSERT_EQ(AVIStreamSetFormat(compressed, 0, &format, sizeof format), AVIERR_OK);
    // Position 1 twice, 2 never: ten frames compressed over positions 0..10.
    for (LONG position : {0, 1, 1, 3, 4, 5, 6, 7, 8, 9, 10})
        ASSERT_EQ(write(compressed, position), AVIERR_OK);
    // Released before the codec log is checked, because the closing messages are sent only when
    // the compressed stream goes away.
    ASSERT_EQ(AVIStreamRelease(compressed), AVIERR_OK);

    EXPECT_EQ(codecLog.state, state_);
    EXPECT_EQ(codecLog.framesInfo.lKeyRate, 4);
    EXPECT_EQ(codecLog.framesInfo.lQuality, 7500);
    EXPECT_EQ(codecLog.framesInfo.dwRate, 8u);
    EXPECT_EQ(codecLog.framesInfo.dwScale, 1u);
    // These count compressed frames, not positions: the repeated write at 1 succeeds without
    // reaching the codec and the gap at 2 uses no number, so position 3 is frame 2 and position 10
    // is frame 9.
    EXPECT_EQ(codecLog.frameNumbers, (std::vector<LONG>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Requests fall on frames 0, 4 and 8, following dwKeyFrameEvery.
    EXPECT_EQ(codecLog.keyFramesAsked, (std::vector<bool>{true, false, false, false, true, false,
                                                          false, false, true, false}));
    // Set-up before the first frame, and the end after the last.
    std::vector<unsigned int> setUp(codecLog.messages.begin(),
                                    codecLog.messages.begin() + 10);
    EXPECT_EQ(setUp, (std::vector<unsigned int>{DRV_LOAD, DRV_ENABLE, DRV_OPEN, ICM_SETSTATE,
                                                ICM_COMPRESS_QUERY, ICM_COMPRESS_GET_FORMAT,
                                                ICM_COMPRESS_GET_FORMAT, ICM_COMPRESS_GET_SIZE,
                                                ICM_COMPRESS_FRAMES_INFO, ICM_COMPRESS_BEGIN}));
    std::vector<unsigned int> end(codecLog.messages.end() - 4, codecLog.messages.end());
    EXPECT_EQ(end, (std::vector<unsigned int>{ICM_COMPRESS_END, DRV_CLOSE, DRV_DISABLE, DRV_FREE}));

    ASSERT_EQ(AVIStreamRelease(plain_), AVIERR_OK);
    ASSERT_EQ(AVIFileRelease(file_), AVIERR_OK);
    // Keeps TearDown from releasing the file a second time.
    file_ = nullptr;

    // The codec's format is the stream's; its sizes and key frames are the index's.
    auto values = streamValues(path_, "v:0");
    EXPECT_EQ(values["codec_tag_string"], "SCRP");
    EXPECT_EQ(values["width"], "8");
    EXPECT_EQ(values["nb_frames"], "11");
    EXPECT_EQ(values["extradata_size"], "4");
    // Position 2 was never written and has an empty entry. From there on a position is one ahead
    // of its frame: position 4 holds frame 3, so 1 + 3 % 3 = 1 byte and a key frame. Key frames
    // therefore fall on 0, 4, 7 and 10, not where they were asked for.
    const std::vector<std::uint32_t> sizes = {1, 2, 0, 3, 1, 2, 3, 1, 2, 3, 1};
    const std::vector<bool> keys = {true, false, false, false, true, false, false, true, false,
                                    false, true};
    for (const auto& index : {standardIndex(path_, 0), legacyIndex(path_, "00dc")}) {
        ASSERT_EQ(index.size(), sizes.size());
        for (std::size_t p = 0; p < sizes.size(); ++p) {
            EXPECT_EQ(index[p].size, sizes[p]) << "position " << p;
            EXPECT_EQ(index[p].keyFrame, keys[p]) << "position " << p;
        }
    }
}

TEST_F(AviStreams, CompressorsThatCannotBeUsedAreReported)
{
    // A non-null start value proves that the failing call itself clears the pointer.
    PAVISTREAM compressed = reinterpret_cast<PAVISTREAM>(1);
    EXPECT_EQ(makeCompressed(makeFourCC('N', 'O', 'N', 'E'), &compressed), AVIERR_NOCOMPRESSOR);
    EXPECT_EQ(compressed, nullptr);

    // A codec that refuses the state block is closed again.
    compressed = reinterpret_cast<PAVISTREAM>(1);
    EXPECT_EQ(makeCompressed(refusesState, &compressed), AVIERR_COMPRESSOR);
    EXPECT_EQ(compressed, nullptr);
    EXPECT_EQ(codecLog.messages.back(), vfw::DRV_FREE);

    // A format the codec refuses: an error, and frames are refused after it
    // instead of reaching a codec that never began.
    ASSERT_EQ(makeCompressed(scripted, &compressed), AVIERR_OK);
    auto format = frameFormat(16);
    EXPECT_EQ(AVIStreamSetFormat(compressed, 0, &format, sizeof format), AVIERR_BADFORMAT);
    // 128 bytes is the right size for the 16-bit format, so the refusal comes from the format and
    // not from the length.
    EXPECT_EQ(write(compressed, 0, 128), AVIERR_BADFORMAT);
    // A frame shorter than the format says is not handed to the codec.
    format = frameFormat(32);
    // The same stream accepts a usable format after a refused one.
    ASSERT_EQ(AVIStreamSetFormat(compressed, 0, &format, sizeof format), AVIERR_OK);
    EXPECT_EQ(write(compressed, 0, 255), AVIERR_BADSIZE);
    // None of the refused writes led to an ICM_COMPRESS.
    EXPECT_TRUE(codecLog.frameNumbers.empty());
    EXPECT_EQ(AVIStreamRelease(compressed), AVIERR_OK);
}

TEST(AviFile, AFileThatCannotBeCreatedIsAnError)
{
    PAVIFILE file = reinterpret_cast<PAVIFILE>(1);
    EXPECT_EQ(AVIFileOpenA(&file, "/nonexistent-folder/recording.avi", OF_WRITE | OF_CREATE,
                           nullptr),
              AVIERR_FILEOPEN);
    EXPECT_EQ(file, nullptr);
}

namespace {

// A 2 MB file system of its own, mounted for the test and unmounted after.
class SmallFileSystem {
public:
    SmallFileSystem() : path_(dir_.file("small"))
    {
        std::filesystem::create_directory(path_);
        mounted_ = mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=2m") == 0;
    }
    // Runs before the members are destroyed, so the file system is unmounted before dir_ goes.
    // Files on it must be closed by then, since a busy mount cannot be unmounted.
    ~SmallFileSystem()
    {
        if (mounted_)
            umount(path_.c_str());
    }
    bool mounted() const { return mounted_; }
    std::filesystem::path file(const char* name) const { return path_ / name; }

private:
    // Must stay declared before path_, whose initialiser uses it.
    codec_test::ScratchDir dir_;
    std::filesystem::path path_;
    bool mounted_ = false;
};

} // namespace

TEST(AviFile, WritesOnAFullDiskFailAndTheFileSoFarStaysReadable)
{
    SmallFileSystem disk;
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root): " << std::strerror(errno);
    const auto path = disk.file("full.avi");
    PAVIFILE file = nullptr;
    ASSERT_EQ(AVIFileOpenA(&file, path.c_str(), OF_WRITE | OF_CREATE, nullptr), AVIERR_OK);

    AudioStream audio;
    ASSERT_EQ(audio.create(file), AVIERR_OK);
    // Uncompressed 128x128 frames of 64 KiB, each filled with its number.
    constexpr int side = 128;
    AVISTREAMINFOA info{};
    info.fccType = streamtypeVIDEO;
    info.dwScale = 1;
    info.dwRate = 10;
    info.rcFrame = {0, 0, side, side};
    PAVISTREAM video = nullptr;
    ASSERT_EQ(AVIFileCreateStreamA(file, &video, &info), AVIERR_OK);
    // 128 * 128 * 4 = 65536 bytes a frame, so 60 frames need 3.75 MiB and fewer than 32 fit on the
    // 2 MiB disk beside the sound and headers.
    vfw::BITMAPINFOHEADER format{sizeof format, side, side, 1, 32, 0, side * side * 4, 0, 0, 0, 0};
    ASSERT_EQ(AVIStreamSetFormat(video, 0, &format, sizeof format), AVIERR_OK);

    // 4410 samples are a tenth of a second, matching one video frame at rate 10. The flush output,
    // block 60, is not written.
    const auto mp3 = mp3Tone(60, 4410);
    std::string audioWritten;
    std::vector<std::uint8_t> frame(side * side * 4);
    int framesWritten = 0;
    int failures = 0;
    for (int n = 0; n < 60; ++n) {
        // At most 59 * 4 = 236, so each frame has its own byte value.
        std::fill(frame.begin(), frame.end(), static_cast<std::uint8_t>(n * 4));
        if (AVIStreamWrite(video, n, 1, frame.data(), static_cast<LONG>(frame.size()),
                           AVIIF_KEYFRAME, nullptr, nullptr) == AVIERR_OK) {
            // The first refusal must be final; a later success would leave a gap in the numbering
            // checked below.
            ASSERT_EQ(failures, 0) << "a frame was stored after one was refused";
            ++framesWritten;
        } else {
            ++failures;
        }
        if (audio.write(mp3[n]) == AVIERR_OK)
            audioWritten.append(mp3[n].begin(), mp3[n].end());
    }
    EXPECT_GT(failures, 0) << "the disk never filled";
    EXPECT_GT(framesWritten, 10);
    int errorNumber = 0;
    // The error is still reported after the loop, together with the system's error number.
    EXPECT_EQ(AVIFileWriteError(file, &errorNumber), AVIERR_FILEWRITE);
    EXPECT_EQ(errorNumber, ENOSPC);
    audio.release();
    AVIStreamRelease(video);
    // Nothing was added after the failure, so the legacy index fits where
    // the refused frame's bytes had begun: the file is completed.
    EXPECT_EQ(AVIFileRelease(file), AVIERR_OK);
    // The sound stream was created first and is stream 00, which makes the video 01.
    EXPECT_EQ(legacyIndex(path, "01dc").size(), static_cast<std::size_t>(framesWritten));

    // Every frame and every byte of sound whose write succeeded is there.
    auto decoded = decodeVideo(path, side, side);
    EXPECT_EQ(decoded.errors, "");
    ASSERT_EQ(decoded.frames.size(), static_cast<std::size_t>(framesWritten));
    for (int n = 0; n < framesWritten; ++n) {
        EXPECT_EQ(decoded.pts[n], n);
        EXPECT_EQ(decoded.frames[n][0], n * 4) << "frame " << n;
    }
    EXPECT_EQ(audioBytes(path), audioWritten);
    EXPECT_EQ(decodeErrors(path), "");
}
