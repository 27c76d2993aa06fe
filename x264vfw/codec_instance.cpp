/*
 * Answers the Video for Windows compressor messages for one codec instance. The state, frame-info
 * and quality calls only store values; compressBegin gathers them into EncoderSettings and starts
 * the encoder, compress feeds it one frame at a time, and compressEnd stops it. Queries and
 * compressBegin pass the input header through describeInput first, so an input refused by one is
 * refused by the others. quality_ and state_ together decide the rate factor, which is worked out
 * anew whenever it is needed.
 */
#include "x264vfw/codec_instance.h"

#include "x264vfw/compressed_format.h"
#include "x264vfw/quality.h"

#include <cstring>

namespace x264vfw {

using namespace vfw;

LRESULT CodecInstance::getState(void* block, LPARAM size) const
{
    // A null block is the caller asking how much memory to provide.
    if (!block)
        return sizeof(CodecState);
    if (size < static_cast<LPARAM>(sizeof(CodecState)))
        return ICERR_BADSIZE;
    std::memcpy(block, &state_, sizeof state_);
    return sizeof(CodecState);
}

LRESULT CodecInstance::setState(const void* block, LPARAM size)
{
    if (!block) {
        // No block: back to the defaults, as the protocol asks.
        state_ = defaultCodecState();
        return 0;
    }
    if (size < 0)
        return ICERR_BADSIZE;
    // The check runs before the copy, so a refused block leaves the present settings untouched.
    LRESULT check = checkCodecState(block, static_cast<std::size_t>(size));
    if (check != ICERR_OK)
        return check;
    std::memcpy(&state_, block, sizeof state_);
    // A running compression keeps its speed, range and own rate factor
    // until the next ICM_COMPRESS_BEGIN; whether the caller's quality is
    // followed counts from the next frame.
    return sizeof(CodecState);
}

LRESULT CodecInstance::getInfo(ICINFO* info, LPARAM size) const
{
    if (!info)
        return sizeof(ICINFO);
    if (size < static_cast<LPARAM>(sizeof(ICINFO)))
        return 0;
    // Clearing the structure first also supplies the terminating zeros, since the copies below
    // stop one element short of each array.
    std::memset(info, 0, sizeof *info);
    info->dwSize = sizeof(ICINFO);
    info->fccType = ICTYPE_VIDEO;
    info->fccHandler = kOutputFourCC;
    info->dwFlags = VIDCF_QUALITY | VIDCF_TEMPORAL | VIDCF_COMPRESSFRAMES | VIDCF_FASTTEMPORALC;
    info->dwVersion = 1;
    info->dwVersionICM = 0x0104;
    std::strncpy(info->szName, "x264", sizeof info->szName - 1);
    std::strncpy(info->szDescription, "H.264 by libx264", sizeof info->szDescription - 1);
    return sizeof(ICINFO);
}

LRESULT CodecInstance::compressQuery(const BITMAPINFOHEADER* in, const BITMAPINFOHEADER* out) const
{
    auto input = describeInput(in);
    // The output header is optional; without one, only the input is judged.
    if (!input || (out && !acceptsOutput(*out, *input)))
        return ICERR_BADFORMAT;
    return ICERR_OK;
}

LRESULT CodecInstance::compressGetFormat(const BITMAPINFOHEADER* in, BITMAPINFOHEADER* out) const
{
    auto input = describeInput(in);
    if (!input)
        return ICERR_BADFORMAT;
    if (!out)
        return sizeof(BITMAPINFOHEADER);
    *out = compressedFormat(*input);
    return ICERR_OK;
}

LRESULT CodecInstance::compressGetSize(const BITMAPINFOHEADER* in, const BITMAPINFOHEADER*) const
{
    auto input = describeInput(in);
    if (!input)
        return ICERR_BADFORMAT;
    return maxCompressedBytes(*input);
}

LRESULT CodecInstance::compressFramesInfo(const ICCOMPRESSFRAMES* info, LPARAM size)
{
    if (!info || size < static_cast<LPARAM>(sizeof(ICCOMPRESSFRAMES)))
        return ICERR_BADPARAM;
    // Rate and scale must be both zero or both set. A pair of zeros keeps the earlier frame rate,
    // which is 25/1 at first.
    if (info->lKeyRate < 0 || (info->dwRate == 0) != (info->dwScale == 0))
        return ICERR_BADPARAM;
    keyRate_ = info->lKeyRate;
    if (info->dwRate) {
        rate_ = info->dwRate;
        scale_ = info->dwScale;
    }
    // A quality off the scale does not fail the call; the earlier one simply stays.
    if (info->lQuality >= 0 && isOnQualityScale(static_cast<DWORD>(info->lQuality)))
        quality_ = static_cast<DWORD>(info->lQuality);
    return ICERR_OK;
}

LRESULT CodecInstance::compressBegin(const BITMAPINFOHEADER* in, const BITMAPINFOHEADER* out)
{
    auto input = describeInput(in);
    if (!input || (out && !acceptsOutput(*out, *input)))
        return ICERR_BADFORMAT;
    // The encoder gets the values as they stand now, so frame rate and key interval have to be
    // told before this call to count for this compression.
    EncoderSettings settings{input->width, input->height, rate_, scale_, keyRate_,
                             rateFactor(), state_.speed, state_.fullRange != 0};
    LRESULT result = encoder_.begin(*input, settings);
    if (result != ICERR_OK)
        return result;
    // Recorded only once the encoder has started. compress measures each frame against this header
    // and passes this capacity on.
    begunInput_ = *in;
    outputCapacity_ = maxCompressedBytes(*input);
    return ICERR_OK;
}

LRESULT CodecInstance::compress(const ICCOMPRESS* frame, LPARAM size)
{
    if (!frame || size < static_cast<LPARAM>(sizeof(ICCOMPRESS)))
        return ICERR_BADPARAM;
    // Without a successful compressBegin there is no encoder to take the frame.
    if (!encoder_.running())
        return ICERR_ERROR;
    if (!frame->lpbiOutput || !frame->lpOutput || !frame->lpbiInput || !frame->lpInput)
        return ICERR_BADPARAM;
    if (!sameFrameShape(*frame->lpbiInput, begunInput_))
        return ICERR_BADFORMAT;

    // Done before encoding, so a new quality already applies to this frame. The comparison with
    // quality_ avoids touching the encoder when the caller repeats the same value.
    if (followsCallerQuality() && isOnQualityScale(frame->dwQuality) &&
        frame->dwQuality != quality_) {
        quality_ = frame->dwQuality;
        encoder_.changeRateFactor(rateFactor());
    }

    const bool forceKey = (frame->dwFlags & ICCOMPRESS_KEYFRAME) != 0;
    // The frame message carries no buffer length here, so the limit is the figure from
    // compressBegin. The caller's buffer must hold as much as compressGetSize answers for the same
    // input.
    EncodedFrame encoded = encoder_.encode(frame->lpInput, forceKey, frame->lpOutput, outputCapacity_);
    if (encoded.result != ICERR_OK)
        return encoded.result;
    frame->lpbiOutput->biSizeImage = encoded.bytes;
    // The flags pointer is optional, unlike the headers and buffers checked above.
    if (frame->lpdwFlags)
        *frame->lpdwFlags = encoded.keyFrame ? AVIIF_KEYFRAME : 0;
    return ICERR_OK;
}

LRESULT CodecInstance::compressEnd()
{
    encoder_.end();
    return ICERR_OK;
}

LRESULT CodecInstance::getDefaultQuality(DWORD* quality) const
{
    if (!quality)
        return ICERR_BADPARAM;
    *quality = kDefaultQuality;
    return ICERR_OK;
}

// While no usable quality has been given, this reports kDefaultQuality but does not store it, so
// rateFactor still falls back on the codec's own setting.
LRESULT CodecInstance::getQuality(DWORD* quality) const
{
    if (!quality)
        return ICERR_BADPARAM;
    *quality = isOnQualityScale(quality_) ? quality_ : kDefaultQuality;
    return ICERR_OK;
}

LRESULT CodecInstance::setQuality(DWORD quality)
{
    // ICQUALITY_DEFAULT is let through as well and serves as the mark for no particular choice.
    if (!isOnQualityScale(quality) && quality != ICQUALITY_DEFAULT)
        return ICERR_BADPARAM;
    quality_ = quality;
    return ICERR_OK;
}

bool CodecInstance::followsCallerQuality() const
{
    return state_.followCallerQuality != 0;
}

double CodecInstance::rateFactor() const
{
    // Both conditions must hold for the caller's quality to count. Otherwise the codec's own
    // factor applies: 190 tenths become 19.0.
    if (followsCallerQuality() && isOnQualityScale(quality_))
        return rateFactorForQuality(quality_);
    return state_.rateFactorTenths / 10.0;
}

} // namespace x264vfw
