/*
 * Turns an effort level into x264 analysis settings: faster presets first, then cuts on top of
 * superfast. The level counts fix where the live levels end and the reopened one begins, and
 * applying a level clamps to the live range. Opening at a level either builds an encoder at the
 * reopened speed or opens at the chosen speed and reconfigures it.
 */
#include "x264vfw/effort_levels.h"

#include "x264vfw/codec_state.h"

#include <algorithm>

namespace x264vfw {

namespace {

constexpr std::uint32_t kSuperfast = 1;
constexpr int kStepsPastSuperfast = 3;

// The analysis fields x264 takes from a reconfiguration, copied from a
// preset's parameters within what the running encoder allows: no more
// reference frames than it began with, sub-pixel refinement never down to 0
// (x264 cannot leave 0 again) and the 8x8 transform only if it began with it.
void copyAnalysis(const x264_param_t& from, const x264_param_t& normal, x264_param_t& to)
{
    to.i_frame_reference = std::min(from.i_frame_reference, normal.i_frame_reference);
    to.b_deblocking_filter = from.b_deblocking_filter;
    to.analyse.intra = from.analyse.intra;
    to.analyse.inter = from.analyse.inter;
    to.analyse.i_me_method = from.analyse.i_me_method;
    to.analyse.i_me_range = from.analyse.i_me_range;
    to.analyse.i_subpel_refine = std::max(from.analyse.i_subpel_refine, 1);
    to.analyse.i_trellis = from.analyse.i_trellis;
    to.analyse.b_mixed_references = from.analyse.b_mixed_references;
    to.analyse.b_transform_8x8 = from.analyse.b_transform_8x8 && normal.analyse.b_transform_8x8;
    to.analyse.b_chroma_me = from.analyse.b_chroma_me;
    to.analyse.b_fast_pskip = from.analyse.b_fast_pskip;
    to.analyse.b_dct_decimate = from.analyse.b_dct_decimate;
    to.analyse.f_psy_rd = from.analyse.f_psy_rd;
    to.analyse.f_psy_trellis = from.analyse.f_psy_trellis;
}

int liveLevelCount(std::uint32_t speed)
{
    if (speed < kSuperfast)
        return 1;
    // Speed 3 gives 1 + 2 + 3 = 6 live levels, 0 to 5, so its reopened level is 6.
    return 1 + static_cast<int>(speed - kSuperfast) + kStepsPastSuperfast;
}

} // namespace

int effortLevelCount(std::uint32_t speed)
{
    return speed > kReopenedSpeed ? liveLevelCount(speed) + 1 : liveLevelCount(speed);
}

int reopenedLevel(std::uint32_t speed)
{
    // Without a reopened level this equals the level count, one past the last valid level, so a
    // valid level never compares as reopened.
    return speed > kReopenedSpeed ? liveLevelCount(speed) : effortLevelCount(speed);
}

void applyEffortLevel(const x264_param_t& normal, std::uint32_t speed, int level,
                      x264_param_t& params)
{
    // Speed 0 has one live level, so the clamp gives 0 and the early return keeps the unsigned
    // subtraction below from wrapping.
    level = std::clamp(level, 0, liveLevelCount(speed) - 1);
    if (level == 0) {
        copyAnalysis(normal, normal, params);
        return;
    }
    // A faster preset, superfast at the fastest.
    const int presetsDown = std::min(level, static_cast<int>(speed - kSuperfast));
    x264_param_t preset;
    x264_param_default_preset(&preset, presetName(speed - static_cast<std::uint32_t>(presetsDown)),
                              "zerolatency");
    copyAnalysis(preset, normal, params);
    // At speed 3, level 4 spends 2 steps reaching superfast and leaves 2 here: the cuts add up, so
    // inter, intra and the 8x8 transform all go off.
    const int past = level - presetsDown;
    if (past >= 1)
        params.analyse.inter = 0;
    if (past >= 2) {
        params.analyse.intra = 0;
        params.analyse.b_transform_8x8 = 0;
    }
    if (past >= 3)
        params.b_deblocking_filter = 0;
}

x264_t* openAtEffortLevel(const EncoderSettings& settings, int level, x264_param_t& params)
{
    EncoderSettings opened = settings;
    if (level >= reopenedLevel(settings.speed))
        opened.speed = kReopenedSpeed;
    if (!makeEncoderParams(opened, params))
        return nullptr;
    x264_t* encoder = x264_encoder_open(&params);
    if (!encoder)
        return nullptr;
    x264_encoder_parameters(encoder, &params);
    if (opened.speed == settings.speed && level > 0) {
        // A copy is needed because params is overwritten while normal still supplies the limits on
        // reference frames and the 8x8 transform.
        const x264_param_t normal = params;
        applyEffortLevel(normal, settings.speed, level, params);
        x264_encoder_reconfig(encoder, &params);
    }
    return encoder;
}

} // namespace x264vfw
