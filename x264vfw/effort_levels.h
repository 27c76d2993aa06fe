// What each effort level of the encoder analyses. Level 0 is the analysis of
// the speed chosen in the state block. Each level above it takes the
// analysis of the next faster x264 preset, down to superfast's; past
// superfast come three more steps that x264 can switch between frames:
//   1. no search for intra partitions in P-frames,
//   2. no intra partition search at all and no 8x8 transform,
//   3. no deblocking filter.
// Only analysis changes: rate factor, colour, key frames and the stream's
// parameter sets stay as they were, so a lower level gives a picture of about
// the same quality in a few more bits. Ultrafast has no lower level.
#pragma once

#include <cstdint>

#include <x264.h>

namespace x264vfw {

// How many levels a compression at this speed has, level 0 included.
int effortLevelCount(std::uint32_t speed);

// Sets the analysis fields of params to those of level for a compression
// whose normal parameters (level 0, as x264 reports them after opening)
// are normal. Fields x264 cannot change while it runs stay as in normal.
void applyEffortLevel(const x264_param_t& normal, std::uint32_t speed, int level,
                      x264_param_t& params);

} // namespace x264vfw
