// The libx264 settings of the codec, shared with the benchmark so that both
// measure the same encoder.
#pragma once

#include <cstdint>

#include <x264.h>

namespace x264vfw {

struct EncoderSettings {
    int width;
    int height;
    std::uint32_t fpsNum;
    std::uint32_t fpsDen;
    int keyInterval;  // frames between forced key frames; 0: x264's default
    double rateFactor;
    std::uint32_t speed;  // see CodecState::speed
    bool fullRange;
};

// Fills params for one frame in, one frame out: the "zerolatency" tuning
// (no B-frames, no look-ahead, threads that split a frame into slices rather
// than working on several frames), Annex B with the parameter sets in front
// of every key frame, no scene-cut key frames (key frames come exactly at the
// interval or when asked for), constant rate factor, 4:2:0 High profile,
// BT.601 colour marked in the stream. False when x264 refuses the settings.
bool makeEncoderParams(const EncoderSettings& settings, x264_param_t& params);

} // namespace x264vfw
