/*
 * Drives a video codec by messages, from choosing it to handing back compressed frames. open()
 * stores the rate, quality and key-frame settings, begin() negotiates formats and sizes the
 * buffers, and compress() reuses those buffers for each frame, so the calls must come in that
 * order. The compressor handle stays with the object even when a later step fails, and the
 * destructor closes it.
 */
#include "platform/avifile/video_compressor.h"

#include <cstdlib>
#include <cstring>

namespace avifile {

using vfw::BITMAPINFOHEADER;
using vfw::ICSendMessage;

namespace {

template <typename T> DWORD_PTR asParam(T* pointer)
{
    return reinterpret_cast<DWORD_PTR>(pointer);
}

// Bytes of an uncompressed frame: rows rounded up to four bytes.
std::size_t dibFrameBytes(const BITMAPINFOHEADER& format)
{
    // A size stated in the header wins over the computed one.
    if (format.biSizeImage != 0)
        return format.biSizeImage;
    // Three pixels of 24 bits are 72 bits: (72 + 31) / 32 * 4 = 12 bytes, 9 of pixels and 3 of
    // padding.
    std::size_t rowBytes =
        (static_cast<std::size_t>(format.biWidth) * format.biBitCount + 31) / 32 * 4;
    // A negative height marks a top-down image and has the same number of rows.
    return rowBytes * static_cast<std::size_t>(std::abs(static_cast<long>(format.biHeight)));
}

} // namespace

VideoCompressor::~VideoCompressor()
{
    if (!compressor_)
        return;
    // begun_ is set only after the codec accepted ICM_COMPRESS_BEGIN, so an end message is never
    // sent without its begin.
    if (begun_)
        ICSendMessage(compressor_, vfw::ICM_COMPRESS_END, 0, 0);
    vfw::ICClose(compressor_);
}

HRESULT VideoCompressor::open(const AVICOMPRESSOPTIONS& options, DWORD rate, DWORD scale)
{
    // A caller-chosen output format is not offered: the codec chooses.
    if (options.lpFormat || options.cbFormat)
        return AVIERR_UNSUPPORTED;
    DWORD type = options.fccType ? options.fccType : vfw::ICTYPE_VIDEO;
    compressor_ = vfw::ICOpen(type, options.fccHandler, vfw::ICMODE_COMPRESS);
    if (!compressor_)
        return AVIERR_NOCOMPRESSOR;
    // Without a state block the codec keeps the settings it opened with.
    if (options.lpParms && options.cbParms) {
        LRESULT accepted = ICSendMessage(compressor_, vfw::ICM_SETSTATE, asParam(options.lpParms),
                                         options.cbParms);
        if (accepted <= 0)
            return AVIERR_COMPRESSOR;
    }
    // The interval and the data rate count only when their flag is set; otherwise they are stored
    // as 0, which for the interval means that only the first frame is asked for as a key frame.
    keyFrameEvery_ = (options.dwFlags & AVICOMPRESSF_KEYFRAMES) ? options.dwKeyFrameEvery : 0;
    bytesPerSecond_ = (options.dwFlags & AVICOMPRESSF_DATARATE) ? options.dwBytesPerSecond : 0;
    quality_ = options.dwQuality;
    rate_ = rate;
    scale_ = scale;
    return AVIERR_OK;
}

HRESULT VideoCompressor::begin(const void* format, std::size_t size)
{
    // A second begin would replace buffers that a running compression uses.
    if (begun_)
        return AVIERR_UNSUPPORTED;
    BITMAPINFOHEADER input;
    if (!format || size < sizeof input)
        return AVIERR_BADFORMAT;
    // Copied into a local header so that the checks need no alignment from the caller's pointer.
    std::memcpy(&input, format, sizeof input);
    // biSize may exceed the plain header but not the bytes supplied. A negative height passes, a
    // zero one does not.
    if (input.biSize < sizeof input || input.biSize > size || input.biWidth <= 0 ||
        input.biHeight == 0)
        return AVIERR_BADFORMAT;
    const auto* bytes = static_cast<const std::byte*>(format);
    // The whole block is kept, whatever follows the header included, because every compress() call
    // points the codec at it.
    inputFormat_.assign(bytes, bytes + size);
    auto* in = reinterpret_cast<BITMAPINFOHEADER*>(inputFormat_.data());

    if (ICSendMessage(compressor_, vfw::ICM_COMPRESS_QUERY, asParam(in), 0) != vfw::ICERR_OK)
        return AVIERR_BADFORMAT;
    // With no output pointer the codec answers with the size of its format; the second call below
    // fills a block of that size.
    LRESULT formatSize = ICSendMessage(compressor_, vfw::ICM_COMPRESS_GET_FORMAT, asParam(in), 0);
    if (formatSize < static_cast<LRESULT>(sizeof(BITMAPINFOHEADER)))
        return AVIERR_COMPRESSOR;
    outputFormat_.assign(static_cast<std::size_t>(formatSize), std::byte{0});
    auto* out = reinterpret_cast<BITMAPINFOHEADER*>(outputFormat_.data());
    if (ICSendMessage(compressor_, vfw::ICM_COMPRESS_GET_FORMAT, asParam(in), asParam(out)) !=
        vfw::ICERR_OK)
        return AVIERR_COMPRESSOR;
    LRESULT largest = ICSendMessage(compressor_, vfw::ICM_COMPRESS_GET_SIZE, asParam(in),
                                    asParam(out));
    if (largest <= 0)
        return AVIERR_COMPRESSOR;
    // Sized once for the largest frame the codec announces, so compress() allocates nothing.
    outputBuffer_.assign(static_cast<std::size_t>(largest), std::byte{0});
    frameFormat_ = outputFormat_;

    vfw::ICCOMPRESSFRAMES frames{};
    frames.lpbiOutput = out;
    frames.lpbiInput = in;
    frames.lQuality = static_cast<LONG>(quality_);
    frames.lDataRate = static_cast<LONG>(bytesPerSecond_ / 1024);
    frames.lKeyRate = static_cast<LONG>(keyFrameEvery_);
    frames.dwRate = rate_;
    frames.dwScale = scale_;
    // Informative only: a codec that ignores it still gets its key frames
    // asked for frame by frame.
    ICSendMessage(compressor_, vfw::ICM_COMPRESS_FRAMES_INFO, asParam(&frames), sizeof frames);

    // Comes after the format, size and frame information; only its success sets begun_.
    if (ICSendMessage(compressor_, vfw::ICM_COMPRESS_BEGIN, asParam(in), asParam(out)) !=
        vfw::ICERR_OK)
        return AVIERR_COMPRESSOR;
    inputFrameBytes_ = dibFrameBytes(*in);
    begun_ = true;
    return AVIERR_OK;
}

// Needs a successful begin(): until then the format blocks are empty. On failure output is left
// untouched.
HRESULT VideoCompressor::compress(const void* frame, Output* output)
{
    // With an interval of 5, frames 0, 5 and 10 are asked for as key frames. The counter moves
    // only on success, so a key frame that failed is asked for again on the next call.
    bool wantKey = keyFrameEvery_ == 0 ? framesCompressed_ == 0
                                       : framesCompressed_ % static_cast<LONG>(keyFrameEvery_) == 0;
    // The codec writes the produced size into the format it is given, so it
    // gets a fresh copy each time and the stored format stays as it was.
    std::memcpy(frameFormat_.data(), outputFormat_.data(), outputFormat_.size());
    auto* out = reinterpret_cast<BITMAPINFOHEADER*>(frameFormat_.data());
    // Goes in as the room available and is read back below as the size produced.
    out->biSizeImage = static_cast<DWORD>(outputBuffer_.size());
    DWORD chunkId = 0;
    DWORD flags = 0;

    vfw::ICCOMPRESS request{};
    request.dwFlags = wantKey ? vfw::ICCOMPRESS_KEYFRAME : 0;
    request.lpbiOutput = out;
    request.lpOutput = outputBuffer_.data();
    request.lpbiInput = reinterpret_cast<const BITMAPINFOHEADER*>(inputFormat_.data());
    request.lpInput = frame;
    request.lpckid = &chunkId;
    request.lpdwFlags = &flags;
    request.lFrameNum = framesCompressed_;
    request.dwQuality = quality_;
    if (ICSendMessage(compressor_, vfw::ICM_COMPRESS, asParam(&request), sizeof request) !=
        vfw::ICERR_OK)
        return AVIERR_COMPRESSOR;
    // A size beyond the buffer would make the caller read past its end.
    if (out->biSizeImage > outputBuffer_.size())
        return AVIERR_COMPRESSOR;
    ++framesCompressed_;
    // Points into outputBuffer_, which the next compress() overwrites, so the caller has to use or
    // copy the data before then.
    output->data = outputBuffer_.data();
    output->size = out->biSizeImage;
    // Taken from the codec's answer, not from wantKey, as the codec may decide otherwise.
    output->keyFrame = (flags & vfw::AVIIF_KEYFRAME) != 0;
    return AVIERR_OK;
}

} // namespace avifile
