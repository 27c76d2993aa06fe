// What each effort level of the encoder analyses. Level 0 is the analysis of
// the speed chosen in the state block. Each level above it takes the
// analysis of the next faster x264 preset, down to superfast's; past
// superfast come three more steps that x264 can switch between frames:
//   1. no search for intra partitions in P-frames,
//   2. no intra partition search at all and no 8x8 transform,
//   3. no deblocking filter.
// Only analysis changes: rate factor, colour, key frames and the stream's
// parameter sets stay as they were, so a lower level gives a picture of about
// the same quality in a few more bits.
//
// These live steps save little, because the big costs (CABAC, adaptive
// quantisation, the number of reference frames) are fixed when x264 opens.
// So below the last of them lies one more level that runs on a second
// encoder opened at ultrafast's settings (CAVLC, no adaptive quantisation,
// one reference frame, diamond search, no deblocking) with the same rate
// factor, size and colour: the reopened level. The stream changes encoder
// only at a key frame, which carries the new encoder's parameter sets.
// Ultrafast has no lower level.
#pragma once

#include "x264vfw/encoder_params.h"

#include <cstdint>

#include <x264.h>

namespace x264vfw {

// How many levels a compression at this speed has, level 0 included.
int effortLevelCount(std::uint32_t speed);

// The level that runs on the reopened encoder: the last one, or
// effortLevelCount(speed) when the speed has none.
int reopenedLevel(std::uint32_t speed);

// The speed of the reopened encoder.
constexpr std::uint32_t kReopenedSpeed = 0;  // ultrafast

// What a frame costs on the reopened encoder, as a share of its cost at the
// last live level: 139 against 203 million instructions per 3840x2160 frame
// of moving screen content (bench/codec_bench under callgrind, one thread).
constexpr double kReopenedCostShare = 0.7;

// Sets the analysis fields of params to those of level for a compression
// whose normal parameters (level 0, as x264 reports them after opening)
// are normal. Fields x264 cannot change while it runs stay as in normal.
// The reopened level leaves the first encoder at the last live level.
void applyEffortLevel(const x264_param_t& normal, std::uint32_t speed, int level,
                      x264_param_t& params);

// Opens an encoder that runs at level from its first frame, as the codec
// runs it there (the reopened level on an encoder of its own), for the
// benchmarks; params receives what it runs with. Null when x264 refuses.
x264_t* openAtEffortLevel(const EncoderSettings& settings, int level, x264_param_t& params);

} // namespace x264vfw
