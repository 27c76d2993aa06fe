// One running libx264 encoder with its conversion buffers: from the first
// frame of a compression to its end. It times every frame and follows the
// time with its analysis effort (effort_control.h). At the reopened effort
// level (effort_levels.h) a second, cheaper encoder takes the frames. Its
// first compressions cost several frame intervals (at 3840x2160 some 80 and
// 95 ms against 30), so it is opened and run through them on a thread of its
// own as soon as the effort first steps down, while the frames go on at the
// live levels; the frames move to it once it is ready and the effort asks
// for it. It is kept until the end, so that later switches cost a key frame
// and nothing more.
#pragma once

#include "platform/vfw/driver_protocol.h"
#include "x264vfw/effort_control.h"
#include "x264vfw/encoder_params.h"
#include "x264vfw/frame_converter.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

namespace x264vfw {

struct EncodedFrame {
    vfw::LRESULT result;  // ICERR_OK or the reason there is no frame
    vfw::DWORD bytes;
    bool keyFrame;
};

class Encoder {
public:
    // Milliseconds of a monotonic clock.
    using Clock = double (*)();
    static double steadyMs();

    explicit Encoder(Clock clock = steadyMs) : clock_(clock) {}
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
    ~Encoder() { end(); }

    // Opens the encoder and allocates everything a frame needs, then runs
    // its first, slow compressions on a picture of its own (see preRoll).
    vfw::LRESULT begin(const InputLayout& input, const EncoderSettings& settings);
    void end();
    bool running() const { return x264_ != nullptr; }

    void changeRateFactor(double rateFactor);

    // The effort level the next frame is coded at: 0 at the normal effort;
    // higher while frames take too long.
    int effortLevel() const;

    // Waits until the cheaper encoder that is being opened, if any, is ready
    // or has failed, so that a test's frames reach it at a known frame.
    void awaitReopened();

    // Frames compressed at each effort level since begin.
    static constexpr int kMostLevels = 16;
    const std::array<int, kMostLevels>& framesAtLevel() const { return framesAtLevel_; }

    // Compresses one frame into out, which holds capacity bytes. Every frame
    // comes out at once; a key frame carries the parameter sets.
    EncodedFrame encode(const void* frame, bool forceKeyFrame, void* out, std::size_t capacity);

private:
    enum class Reopened { closed, opening, ready, failed };

    void followEffort(double ms, bool keyFrame);
    void startOpeningReopened();
    bool reopenedReady() const;
    void chooseEncoder();
    void switchEncoder(bool toReopened);
    void logLevels() const;

    Clock clock_;
    x264_t* x264_ = nullptr;
    x264_param_t params_{};  // what the encoder runs with now
    x264_param_t normal_{};  // the same at the normal effort
    EncoderSettings settings_{};
    std::uint32_t speed_ = 0;
    EffortControl effort_;
    int reopenedLevel_ = 1;
    // The cheaper encoder: the opening thread writes reopened_ and then
    // publishes the state ready (release); the frames' thread reads
    // reopened_ only after it has seen ready (acquire), or after the join.
    std::thread opener_;
    std::atomic<Reopened> reopenedState_{Reopened::closed};
    x264_t* reopened_ = nullptr;
    bool onReopened_ = false;  // the frames go to reopened_
    bool switched_ = false;    // they have just moved: the next is a key frame
    bool lastWasKey_ = false;     // the frame before was a key frame
    std::array<int, kMostLevels> framesAtLevel_{};
    bool firstFrame_ = true;  // the caller's first frame: a key frame in any case
    x264_picture_t picture_{};
    FrameConverter converter_;
};

} // namespace x264vfw
