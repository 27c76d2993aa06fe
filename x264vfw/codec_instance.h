// One open instance of the codec: its settings, what the caller told it
// about the frames to come, and its encoder while a compression runs. Each
// instance is independent; the caller sends one message at a time to an
// instance, from whichever thread.
#pragma once

#include "platform/vfw/driver_protocol.h"
#include "x264vfw/codec_state.h"
#include "x264vfw/encoder.h"
#include "x264vfw/input_format.h"

namespace x264vfw {

class CodecInstance {
public:
    vfw::LRESULT getState(void* block, vfw::LPARAM size) const;
    vfw::LRESULT setState(const void* block, vfw::LPARAM size);
    vfw::LRESULT getInfo(vfw::ICINFO* info, vfw::LPARAM size) const;

    vfw::LRESULT compressQuery(const vfw::BITMAPINFOHEADER* in,
                               const vfw::BITMAPINFOHEADER* out) const;
    vfw::LRESULT compressGetFormat(const vfw::BITMAPINFOHEADER* in,
                                   vfw::BITMAPINFOHEADER* out) const;
    vfw::LRESULT compressGetSize(const vfw::BITMAPINFOHEADER* in,
                                 const vfw::BITMAPINFOHEADER* out) const;
    vfw::LRESULT compressFramesInfo(const vfw::ICCOMPRESSFRAMES* info, vfw::LPARAM size);
    vfw::LRESULT compressBegin(const vfw::BITMAPINFOHEADER* in, const vfw::BITMAPINFOHEADER* out);
    vfw::LRESULT compress(const vfw::ICCOMPRESS* frame, vfw::LPARAM size);
    vfw::LRESULT compressEnd();

    vfw::LRESULT getDefaultQuality(vfw::DWORD* quality) const;
    vfw::LRESULT getQuality(vfw::DWORD* quality) const;
    vfw::LRESULT setQuality(vfw::DWORD quality);

private:
    bool followsCallerQuality() const;
    double rateFactor() const;

    CodecState state_ = defaultCodecState();
    vfw::DWORD quality_ = vfw::ICQUALITY_DEFAULT;  // the caller's, once given
    vfw::LONG keyRate_ = 0;
    vfw::DWORD rate_ = 25;
    vfw::DWORD scale_ = 1;

    // While a compression runs.
    Encoder encoder_;
    vfw::BITMAPINFOHEADER begunInput_{};
    vfw::DWORD outputCapacity_ = 0;
};

} // namespace x264vfw
