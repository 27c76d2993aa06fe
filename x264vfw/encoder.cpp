#include "x264vfw/encoder.h"

#include "x264vfw/effort_levels.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace x264vfw {

namespace {

constexpr int kMaxQp = 51;  // of 8-bit H.264

// The file to which each compression appends the frames it coded at each
// effort level, when this variable names one (bench/record_bench.sh).
constexpr const char* kLevelLogVariable = "TRELVIK_CODEC_EFFORT_LOG";

} // namespace

double Encoder::steadyMs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_nsec) / 1e6;
}

vfw::LRESULT Encoder::begin(const InputLayout& input, const EncoderSettings& settings)
{
    end();
    if (!makeEncoderParams(settings, params_))
        return vfw::ICERR_BADPARAM;
    x264_ = x264_encoder_open(&params_);
    if (!x264_)
        return vfw::ICERR_INTERNAL;
    // Read back what x264 made of the settings, so later changes start from it.
    x264_encoder_parameters(x264_, &params_);
    normal_ = params_;
    settings_ = settings;
    speed_ = settings.speed;
    reopenedLevel_ = reopenedLevel(settings.speed);
    effort_.start(effortLevelCount(settings.speed),
                  1000.0 * params_.i_fps_den / static_cast<double>(params_.i_fps_num),
                  reopenedLevel_, kReopenedCostShare);
    reopenedFailed_ = false;
    onReopened_ = false;
    lastWasKey_ = false;
    framesAtLevel_.fill(0);

    converter_.allocate(input, settings.fullRange);
    x264_picture_init(&picture_);
    picture_.img.i_csp = X264_CSP_I420;
    picture_.img.i_plane = 3;
    for (int i = 0; i < 3; ++i) {
        picture_.img.plane[i] = converter_.plane(i);
        picture_.img.i_stride[i] = converter_.planeStride(i);
    }
    picture_.i_pts = 0;
    preRoll();
    return vfw::ICERR_OK;
}

// An encoder's first two frames cost many times a later one (at 1920x1080
// some 350 and 170 ms against 20): its frame buffers are allocated and
// touched for the first time and its threads get going. They are paid here,
// before the caller's clock starts, by compressing a key frame and a frame
// predicted from it of a plain grey picture and throwing them away. Their
// quantisers are fixed at what the rate factor gives to a key frame and to
// a predicted frame, so the rate control does not learn from the grey
// picture and the caller's first frames are coded as they would have been;
// the caller's first frame is a key frame whatever it asks for, as nothing
// before it is in the stream.
void Encoder::preRoll()
{
    const auto lumaBytes = static_cast<std::size_t>(picture_.img.i_stride[0]) * params_.i_height;
    const std::size_t chromaBytes = lumaBytes / 4;
    std::memset(picture_.img.plane[0], 126, lumaBytes);
    std::memset(picture_.img.plane[1], 128, chromaBytes);
    std::memset(picture_.img.plane[2], 128, chromaBytes);
    const double rateFactor = params_.rc.f_rf_constant;
    const double keyOffset = 6 * std::log2(std::max(params_.rc.f_ip_factor, 1.0f));
    const struct {
        int type;
        double qp;
    } frames[] = {{X264_TYPE_IDR, rateFactor - keyOffset}, {X264_TYPE_P, rateFactor}};
    for (const auto& frame : frames) {
        picture_.i_type = frame.type;
        picture_.i_qpplus1 = std::clamp(static_cast<int>(std::lround(frame.qp)), 1, kMaxQp) + 1;
        x264_nal_t* nals = nullptr;
        int nalCount = 0;
        x264_picture_t produced;
        x264_encoder_encode(x264_, &nals, &nalCount, &picture_, &produced);
        ++picture_.i_pts;
    }
    picture_.i_qpplus1 = X264_QP_AUTO;
    firstFrame_ = true;
}

void Encoder::end()
{
    if (x264_) {
        logLevels();
        x264_encoder_close(x264_);
        x264_ = nullptr;
    }
    if (reopened_) {
        x264_encoder_close(reopened_);
        reopened_ = nullptr;
    }
    converter_.release();
}

void Encoder::logLevels() const
{
    const char* path = std::getenv(kLevelLogVariable);
    if (!path || !*path)
        return;
    std::FILE* log = std::fopen(path, "a");
    if (!log)
        return;
    std::fprintf(log, "fps %u/%u frames at each effort level:", params_.i_fps_num, params_.i_fps_den);
    for (int level = 0; level < std::min(effortLevelCount(speed_), kMostLevels); ++level)
        std::fprintf(log, " %d", framesAtLevel_[static_cast<std::size_t>(level)]);
    std::fprintf(log, " (level %d reopened)\n", reopenedLevel_);
    std::fclose(log);
}

void Encoder::changeRateFactor(double rateFactor)
{
    if (!x264_)
        return;
    params_.rc.f_rf_constant = static_cast<float>(rateFactor);
    normal_.rc.f_rf_constant = params_.rc.f_rf_constant;
    x264_encoder_reconfig(x264_, &params_);
    if (reopened_) {
        x264_param_t reopened;
        x264_encoder_parameters(reopened_, &reopened);
        reopened.rc.f_rf_constant = params_.rc.f_rf_constant;
        x264_encoder_reconfig(reopened_, &reopened);
    }
}

// The reopened encoder is opened without a pre-roll: the frame that opens
// it is a key frame, which the effort control leaves out, and its start-up
// cost falls on that one frame once per compression.
bool Encoder::switchEncoder(bool toReopened)
{
    if (toReopened && !reopened_) {
        EncoderSettings cheaper = settings_;
        cheaper.speed = kReopenedSpeed;
        cheaper.rateFactor = params_.rc.f_rf_constant;
        x264_param_t params;
        if (makeEncoderParams(cheaper, params))
            reopened_ = x264_encoder_open(&params);
        if (!reopened_) {
            reopenedFailed_ = true;
            return false;
        }
    }
    onReopened_ = toReopened;
    return true;
}

EncodedFrame Encoder::encode(const void* frame, bool forceKeyFrame, void* out, std::size_t capacity)
{
    if (!x264_)
        return {vfw::ICERR_ERROR, 0, false};
    const double started = clock_();
    converter_.convert(static_cast<const std::uint8_t*>(frame));
    bool keyFrame = forceKeyFrame || firstFrame_;
    firstFrame_ = false;
    // The encoders change at a key frame of the new one. Not right after a
    // key frame of the old one: two key frames in a row must differ in
    // their identifier, which each encoder alternates on its own.
    const bool wantReopened = effort_.level() >= reopenedLevel_ && !reopenedFailed_;
    if (wantReopened != onReopened_ && !lastWasKey_ && switchEncoder(wantReopened))
        keyFrame = true;
    picture_.i_type = keyFrame ? X264_TYPE_IDR : X264_TYPE_AUTO;

    x264_nal_t* nals = nullptr;
    int nalCount = 0;
    x264_picture_t produced;
    const int bytes =
        x264_encoder_encode(onReopened_ ? reopened_ : x264_, &nals, &nalCount, &picture_, &produced);
    ++picture_.i_pts;
    if (bytes <= 0 || nalCount <= 0)
        return {vfw::ICERR_INTERNAL, 0, false};
    lastWasKey_ = produced.b_keyframe != 0;
    if (effort_.level() < kMostLevels)
        ++framesAtLevel_[static_cast<std::size_t>(effort_.level())];
    followEffort(clock_() - started, produced.b_keyframe != 0);
    if (static_cast<std::size_t>(bytes) > capacity)
        return {vfw::ICERR_MEMORY, 0, false};
    // The payloads of one frame's units lie one after another in memory.
    std::memcpy(out, nals[0].p_payload, static_cast<std::size_t>(bytes));
    return {vfw::ICERR_OK, static_cast<vfw::DWORD>(bytes), produced.b_keyframe != 0};
}

void Encoder::followEffort(double ms, bool keyFrame)
{
    const int before = effort_.level();
    const int level = effort_.took(ms, keyFrame);
    if (level == before || level >= reopenedLevel_)
        return;
    // Takes effect from the next frame. The first encoder waits at the last
    // live level while the reopened one runs, so coming back changes nothing.
    applyEffortLevel(normal_, speed_, level, params_);
    x264_encoder_reconfig(x264_, &params_);
}

} // namespace x264vfw
