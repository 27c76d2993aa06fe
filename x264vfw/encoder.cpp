#include "x264vfw/encoder.h"

#include "x264vfw/effort_levels.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace x264vfw {

namespace {

constexpr int kMaxQp = 51;  // of 8-bit H.264

// The file to which each compression appends the frames it coded at each
// effort level, when this variable names one (bench/record_bench.sh).
constexpr const char* kLevelLogVariable = "TRELVIK_CODEC_EFFORT_LOG";

// An encoder's first two frames cost many times a later one (at 1920x1080
// some 350 and 170 ms against 20): its frame buffers are allocated and
// touched for the first time and its threads get going. They are paid
// before they can cost the caller a frame, by compressing a key frame and a
// frame predicted from it of a plain grey picture and throwing them away.
// Their quantisers are fixed at what the rate factor gives to a key frame
// and to a predicted frame, so the rate control does not learn from the
// grey picture and the caller's first frames are coded as they would have
// been; the caller's first frame on the encoder is a key frame whatever it
// asks for, as nothing before it is in the stream.
void preRoll(x264_t* encoder, const x264_param_t& params, x264_picture_t& picture)
{
    const auto lumaBytes = static_cast<std::size_t>(picture.img.i_stride[0]) * params.i_height;
    const std::size_t chromaBytes = static_cast<std::size_t>(picture.img.i_stride[1]) * params.i_height / 2;
    std::memset(picture.img.plane[0], 126, lumaBytes);
    std::memset(picture.img.plane[1], 128, chromaBytes);
    std::memset(picture.img.plane[2], 128, chromaBytes);
    const double rateFactor = params.rc.f_rf_constant;
    const double keyOffset = 6 * std::log2(std::max(params.rc.f_ip_factor, 1.0f));
    const struct {
        int type;
        double qp;
    } frames[] = {{X264_TYPE_IDR, rateFactor - keyOffset}, {X264_TYPE_P, rateFactor}};
    for (const auto& frame : frames) {
        picture.i_type = frame.type;
        picture.i_qpplus1 = std::clamp(static_cast<int>(std::lround(frame.qp)), 1, kMaxQp) + 1;
        x264_nal_t* nals = nullptr;
        int nalCount = 0;
        x264_picture_t produced;
        x264_encoder_encode(encoder, &nals, &nalCount, &picture, &produced);
        ++picture.i_pts;
    }
    picture.i_qpplus1 = X264_QP_AUTO;
}

// The cheaper encoder, opened and run through its first compressions on a
// grey picture of its own; null when x264 refuses it.
x264_t* openReopened(const x264_param_t& params)
{
    x264_param_t opened = params;
    x264_t* encoder = x264_encoder_open(&opened);
    if (!encoder)
        return nullptr;
    x264_picture_t grey;
    if (x264_picture_alloc(&grey, X264_CSP_I420, params.i_width, params.i_height) < 0) {
        x264_encoder_close(encoder);
        return nullptr;
    }
    preRoll(encoder, params, grey);
    x264_picture_clean(&grey);
    return encoder;
}

void setRateFactor(x264_t* encoder, float rateFactor)
{
    x264_param_t params;
    x264_encoder_parameters(encoder, &params);
    if (params.rc.f_rf_constant == rateFactor)
        return;
    params.rc.f_rf_constant = rateFactor;
    x264_encoder_reconfig(encoder, &params);
}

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
    onReopened_ = false;
    switched_ = false;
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
    preRoll(x264_, params_, picture_);
    firstFrame_ = true;
    return vfw::ICERR_OK;
}

void Encoder::end()
{
    if (x264_) {
        logLevels();
        x264_encoder_close(x264_);
        x264_ = nullptr;
    }
    if (opener_.joinable())
        opener_.join();
    if (reopened_) {
        x264_encoder_close(reopened_);
        reopened_ = nullptr;
    }
    reopenedState_.store(Reopened::closed, std::memory_order_relaxed);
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
    // The cheaper encoder takes the rate factor when the frames move to it.
    if (onReopened_)
        setRateFactor(reopened_, params_.rc.f_rf_constant);
}

int Encoder::effortLevel() const
{
    return onReopened_ ? reopenedLevel_ : std::min(effort_.level(), reopenedLevel_ - 1);
}

void Encoder::startOpeningReopened()
{
    if (reopenedLevel_ >= effortLevelCount(speed_) ||
        reopenedState_.load(std::memory_order_relaxed) != Reopened::closed)
        return;
    EncoderSettings cheaper = settings_;
    cheaper.speed = kReopenedSpeed;
    cheaper.rateFactor = params_.rc.f_rf_constant;
    x264_param_t params;
    if (!makeEncoderParams(cheaper, params)) {
        reopenedState_.store(Reopened::failed, std::memory_order_relaxed);
        return;
    }
    reopenedState_.store(Reopened::opening, std::memory_order_relaxed);
    try {
        opener_ = std::thread([this, params] {
            reopened_ = openReopened(params);
            reopenedState_.store(reopened_ ? Reopened::ready : Reopened::failed, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        reopenedState_.store(Reopened::failed, std::memory_order_relaxed);
    }
}

bool Encoder::reopenedReady() const
{
    return reopenedState_.load(std::memory_order_acquire) == Reopened::ready;
}

void Encoder::awaitReopened()
{
    if (opener_.joinable())
        opener_.join();
}

// Decided after each frame, so that effortLevel() tells the next frame's
// level. The encoders change at a key frame of the new one. Not right after
// a key frame of the old one: two key frames in a row must differ in their
// identifier, which each encoder alternates on its own.
void Encoder::chooseEncoder()
{
    const bool wantReopened = effort_.level() >= reopenedLevel_ && reopenedReady();
    if (wantReopened != onReopened_ && !lastWasKey_) {
        switchEncoder(wantReopened);
        switched_ = true;
    }
}

void Encoder::switchEncoder(bool toReopened)
{
    if (toReopened) {
        if (opener_.joinable())
            opener_.join();  // it has ended: it published ready as its last act
        setRateFactor(reopened_, params_.rc.f_rf_constant);
    }
    onReopened_ = toReopened;
}

EncodedFrame Encoder::encode(const void* frame, bool forceKeyFrame, void* out, std::size_t capacity)
{
    if (!x264_)
        return {vfw::ICERR_ERROR, 0, false};
    const double started = clock_();
    converter_.convert(static_cast<const std::uint8_t*>(frame));
    const bool keyFrame = forceKeyFrame || firstFrame_ || switched_;
    firstFrame_ = false;
    switched_ = false;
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
    if (effortLevel() < kMostLevels)
        ++framesAtLevel_[static_cast<std::size_t>(effortLevel())];
    followEffort(clock_() - started, produced.b_keyframe != 0);
    chooseEncoder();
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
    if (level == before)
        return;
    // The first step down says the machine is at its limit: the cheaper
    // encoder is made ready meanwhile, so that it can take over the moment
    // the live levels are not enough.
    if (level > before)
        startOpeningReopened();
    if (level >= reopenedLevel_)
        return;
    // Takes effect from the next frame. The first encoder waits at the last
    // live level while the reopened one runs, so coming back changes nothing.
    applyEffortLevel(normal_, speed_, level, params_);
    x264_encoder_reconfig(x264_, &params_);
}

} // namespace x264vfw
