/*
 * Builds the x264 parameter set in layers: preset and tuning first, then fixed choices and the
 * caller's settings, and the High profile limits last.
 */
#include "x264vfw/encoder_params.h"

#include "x264vfw/codec_state.h"

namespace x264vfw {

namespace {

// H.264 colour description codes (VUI).
constexpr int kMatrixBt601 = 6;  // SMPTE 170M, the BT.601 coefficients libyuv uses

} // namespace

bool makeEncoderParams(const EncoderSettings& settings, x264_param_t& params)
{
    // This call fills the whole structure with defaults, so it has to precede every assignment
    // below.
    if (x264_param_default_preset(&params, presetName(settings.speed), "zerolatency") < 0)
        return false;
    params.i_log_level = X264_LOG_ERROR;
    params.i_csp = X264_CSP_I420;
    params.i_width = settings.width;
    params.i_height = settings.height;
    params.i_threads = X264_THREADS_AUTO;
    params.b_sliced_threads = 1;
    params.i_bframe = 0;
    params.rc.i_lookahead = 0;
    params.i_sync_lookahead = 0;

    // Numerator and denominator fall back separately: 0/0 becomes 25/1, while 30/0 becomes 30/1.
    params.i_fps_num = settings.fpsNum ? settings.fpsNum : 25;
    params.i_fps_den = settings.fpsDen ? settings.fpsDen : 1;
    // The timebase is the inverse of the rate, so one tick lasts one frame: 30000/1001 fps gives
    // 1001/30000.
    params.i_timebase_num = params.i_fps_den;
    params.i_timebase_den = params.i_fps_num;
    params.b_vfr_input = 0;

    if (settings.keyInterval > 0)
        params.i_keyint_max = settings.keyInterval;
    params.i_scenecut_threshold = 0;

    params.b_annexb = 1;
    params.b_repeat_headers = 1;

    params.rc.i_rc_method = X264_RC_CRF;
    params.rc.f_rf_constant = static_cast<float>(settings.rateFactor);

    params.vui.b_fullrange = settings.fullRange ? 1 : 0;
    params.vui.i_colmatrix = kMatrixBt601;

    return x264_param_apply_profile(&params, "high") == 0;
}

} // namespace x264vfw
