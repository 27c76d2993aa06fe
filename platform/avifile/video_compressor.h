// The codec behind a compressed stream, driven through the compressor
// manager: opened by handler, configured with the caller's state block,
// key-frame interval and quality, then fed one frame at a time.
#pragma once

#include "platform/avifile/avifile.h"
#include "platform/vfw/compressor_manager.h"

#include <cstddef>
#include <vector>

namespace avifile {

class VideoCompressor {
public:
    VideoCompressor() = default;
    VideoCompressor(const VideoCompressor&) = delete;
    VideoCompressor& operator=(const VideoCompressor&) = delete;
    // Ends the compression and closes the compressor.
    ~VideoCompressor();

    // Opens the compressor named in options and hands it the state block.
    // rate/scale is the frame rate of the stream it compresses for.
    HRESULT open(const AVICOMPRESSOPTIONS& options, DWORD rate, DWORD scale);
    // Takes the input format, asks the codec for its output format and the
    // largest output frame, and begins the compression.
    HRESULT begin(const void* format, std::size_t size);
    bool begun() const { return begun_; }
    const std::vector<std::byte>& outputFormat() const { return outputFormat_; }
    // Bytes of one input frame.
    std::size_t inputFrameBytes() const { return inputFrameBytes_; }

    struct Output {
        const void* data;
        std::size_t size;
        bool keyFrame;   // as the codec marked it
    };
    // Compresses one frame of inputFrameBytes() bytes. A key frame is asked
    // for on every keyFrameEvery-th frame compressed, the first included.
    HRESULT compress(const void* frame, Output* output);

private:
    vfw::HIC compressor_ = nullptr;
    DWORD keyFrameEvery_ = 0;
    DWORD quality_ = 0;
    DWORD bytesPerSecond_ = 0;
    DWORD rate_ = 0;
    DWORD scale_ = 0;
    bool begun_ = false;
    LONG framesCompressed_ = 0;
    std::size_t inputFrameBytes_ = 0;
    std::vector<std::byte> inputFormat_;
    std::vector<std::byte> outputFormat_;
    std::vector<std::byte> frameFormat_;   // output format handed to each compress call
    std::vector<std::byte> outputBuffer_;
};

} // namespace avifile
