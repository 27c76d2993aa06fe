/*
 * Makes the sound and picture data for recording tests and feeds them to AVIFile streams. Sound
 * comes from LAME as separate blocks, which AudioStream writes one after another while keeping its
 * own position. VideoStream installs the codec, prepares its state and puts a compressed stream
 * over a plain one; frames go into the compressed one at positions the caller chooses. In both
 * classes create must succeed before write, and release ends the use of the streams. VideoStream's
 * release also removes the codec, so it comes after the last frame.
 */
#include "tests/platform/avifile/recording_streams.h"

#include "platform/vfw/compressor_manager.h"
#include "tests/x264vfw/codec_harness.h"
#include "tests/x264vfw/screen_content.h"

#include <lame/lame.h>

#include <cmath>

namespace avi_test {

using namespace avifile;

std::vector<std::vector<std::uint8_t>> mp3Tone(int blocks, int samplesPerBlock)
{
    lame_global_flags* lame = lame_init();
    lame_set_in_samplerate(lame, 44100);
    lame_set_num_channels(lame, 2);
    lame_init_params(lame);
    std::vector<short> pcm(static_cast<std::size_t>(samplesPerBlock) * 2);
    // LAME's worst case for one call is 1.25 times the samples plus 7200 bytes: 12712 for blocks
    // of 4410.
    std::vector<std::uint8_t> buffer(7200 + static_cast<std::size_t>(samplesPerBlock) * 5 / 4);
    std::vector<std::vector<std::uint8_t>> out;
    long sample = 0;
    for (int block = 0; block < blocks; ++block) {
        // sample runs on across blocks, so the tone has no jump in phase where one block meets the
        // next.
        for (int i = 0; i < samplesPerBlock; ++i, ++sample) {
            auto value = static_cast<short>(8000 * std::sin(2 * M_PI * 440 * sample / 44100.0));
            pcm[2 * i] = pcm[2 * i + 1] = value;
        }
        int bytes = lame_encode_buffer_interleaved(lame, pcm.data(), samplesPerBlock,
                                                   buffer.data(), static_cast<int>(buffer.size()));
        // A negative result is an encoder error and becomes an empty block, which keeps block
        // numbers in step with calls.
        out.emplace_back(buffer.begin(), buffer.begin() + std::max(bytes, 0));
    }
    // LAME holds samples back between calls; without the flush the end of the tone would be
    // missing.
    int bytes = lame_encode_flush(lame, buffer.data(), 7200);
    out.emplace_back(buffer.begin(), buffer.begin() + std::max(bytes, 0));
    lame_close(lame);
    return out;
}

HRESULT AudioStream::create(PAVIFILE file)
{
    AVISTREAMINFOA info{};
    info.fccType = streamtypeAUDIO;
    info.dwFlags = AVISTREAMINFO_DISABLED;
    info.dwScale = 1;
    // With one-byte samples and a scale of 1, the rate is bytes per second: 128000 / 8 = 16000,
    // the same as avgBytesPerSec.
    info.dwRate = 16000;
    info.dwQuality = 0xFFFFFFFF;
    info.dwSampleSize = 1;
    if (HRESULT result = AVIFileCreateStreamA(file, &stream_, &info); result != AVIERR_OK)
        return result;
#pragma pack(push, 1)
    struct {
        WORD formatTag = 0x55, channels = 2;
        DWORD samplesPerSec = 44100, avgBytesPerSec = 16000;
        // extraSize counts the 12 bytes from id to codecDelay that follow the 18-byte base format.
        WORD blockAlign = 1, bitsPerSample = 0, extraSize = 12, id = 1;
        DWORD flags = 2;
        WORD blockSize = 427, framesPerBlock = 1, codecDelay = 1393;
    } format;
#pragma pack(pop)
    // Without the packing, the DWORD alignment would pad the end and give 32 bytes.
    static_assert(sizeof format == 30);
    return AVIStreamSetFormat(stream_, 0, &format, sizeof format);
}

HRESULT AudioStream::write(const std::vector<std::uint8_t>& bytes)
{
    // Positions and counts in two-byte units, the byte count exact.
    auto count = static_cast<LONG>((bytes.size() + 1) / 2);
    HRESULT result = AVIStreamWrite(stream_, static_cast<LONG>(position_), count, bytes.data(),
                                    static_cast<LONG>(bytes.size()), 0, nullptr, nullptr);
    // Advances even when the write failed, so later blocks keep their place in time.
    position_ += static_cast<DWORD>(count);
    return result;
}

// stream_ keeps its value, so call this once, after a create that made the stream.
HRESULT AudioStream::release()
{
    return AVIStreamRelease(stream_);
}

HRESULT VideoStream::create(PAVIFILE file, int width, int height, int framesPerSecond)
{
    constexpr DWORD x264 = makeFourCC('X', '2', '6', '4');
    constexpr DWORD h264 = makeFourCC('H', '2', '6', '4');
    vfw::DriverProcFn proc = codec_test::driverProc();
    if (!proc)
        return AVIERR_NOCOMPRESSOR;
    vfw::ICInstall(vfw::ICTYPE_VIDEO, x264, reinterpret_cast<LPARAM>(proc), nullptr,
                   vfw::ICINSTALL_FUNCTION);
    // Opened as H264 although installed as X264: the manager offers the unregistered handler to
    // the installed driver.
    vfw::HIC hic = vfw::ICOpen(vfw::ICTYPE_VIDEO, h264, vfw::ICMODE_COMPRESS);
    auto stateSize = vfw::ICSendMessage(hic, vfw::ICM_GETSTATE, 0, 0);
    // A null buffer asks for the size. At least 605 bytes are kept so that the edits at 28 and 604
    // stay in range whatever the codec answers.
    state_.assign(static_cast<std::size_t>(std::max<LRESULT>(stateSize, 605)), 0);
    vfw::ICSendMessage(hic, vfw::ICM_GETSTATE, reinterpret_cast<DWORD_PTR>(state_.data()),
                       state_.size());
    vfw::ICClose(hic);
    // Edited only after the codec has filled the block, which would otherwise overwrite these
    // values.
    state_[604] = 0;
    state_[28] = 1;

    AVISTREAMINFOA info{};
    info.fccType = streamtypeVIDEO;
    info.fccHandler = h264;
    info.dwFlags = AVISTREAMINFO_FORMATCHANGES;
    info.dwScale = 1;
    info.dwRate = static_cast<DWORD>(framesPerSecond);
    info.dwSuggestedBufferSize = static_cast<DWORD>(width * height * 4);
    info.rcFrame = {0, 0, width, height};
    if (HRESULT result = AVIFileCreateStreamA(file, &plain_, &info); result != AVIERR_OK)
        return result;

    AVICOMPRESSOPTIONS options{};
    options.fccType = vfw::ICTYPE_VIDEO;
    options.fccHandler = h264;
    // One key frame is asked for per second of video.
    options.dwKeyFrameEvery = static_cast<DWORD>(framesPerSecond);
    options.dwQuality = 7500;
    options.dwFlags = AVICOMPRESSF_KEYFRAMES | AVICOMPRESSF_VALID;
    options.lpParms = state_.data();
    options.cbParms = static_cast<DWORD>(state_.size());
    if (HRESULT result = AVIMakeCompressedStream(&compressed_, plain_, &options, nullptr);
        result != AVIERR_OK)
        return result;

    vfw::BITMAPINFOHEADER format{};
    format.biSize = sizeof format;
    format.biWidth = width;
    format.biHeight = height;
    format.biPlanes = 1;
    format.biBitCount = 32;
    format.biSizeImage = static_cast<DWORD>(width * height * 4);
    return AVIStreamSetFormat(compressed_, 0, &format, sizeof format);
}

HRESULT VideoStream::write(long position, const std::vector<std::uint8_t>& frame)
{
    return AVIStreamWrite(compressed_, static_cast<LONG>(position), 1, frame.data(),
                          static_cast<LONG>(frame.size()), AVIIF_KEYFRAME, nullptr, nullptr);
}

HRESULT VideoStream::release()
{
    // The compressed stream goes before the plain one it was made over, and the codec is removed
    // last. Null checks let this run after a create that stopped half way, and the first error is
    // the one returned.
    HRESULT first = compressed_ ? AVIStreamRelease(compressed_) : AVIERR_OK;
    HRESULT second = plain_ ? AVIStreamRelease(plain_) : AVIERR_OK;
    compressed_ = plain_ = nullptr;
    vfw::ICRemove(vfw::ICTYPE_VIDEO, makeFourCC('X', '2', '6', '4'), 0);
    return first != AVIERR_OK ? first : second;
}

void screenFrame(int width, int height, int n, std::vector<std::uint8_t>& frame,
                 std::vector<std::uint8_t>& rgb)
{
    // Drawn first because packFrame converts from rgb into frame.
    screen_content::drawScreen(width, height, n, rgb);
    codec_test::packFrame(rgb, codec_test::InputKind::Bgrx32, width, height, frame);
}

} // namespace avi_test
