#include "audio/rate_control.h"

#include <algorithm>

namespace {

// The distance from where the input belongs is closed over this long, all
// but the last few milliseconds, which are within what the input clock can
// tell and are left alone: an exact input is then not stretched at all.
constexpr double kCatchUpSeconds = 10;
constexpr double kLeftAloneSeconds = 0.003;
// The most the sound is ever stretched or squeezed: beyond the error of any
// working sound card, and a tone moved by it stays within a third of a
// semitone.
constexpr double kMostStretch = 0.02;

} // namespace

void RateControl::start(std::int64_t originNs, const InputClock& clock)
{
    originNs_ = originNs;
    following_ = clock.known() && !clock.settled();
    fromFirstFrameNs_ = following_ ? originNs - clock.timeOf(0) : 0;
    inputFrames_ = 0;
    streamPosition_ = 0;
}

double RateControl::stretchFor(std::int64_t frames, const InputClock& clock)
{
    if (following_) {
        originNs_ = clock.timeOf(0) + fromFirstFrameNs_;
        following_ = !clock.settled();
    }
    const double belongs = static_cast<double>(clock.timeOf(inputFrames_) - originNs_) * rate_ / 1e9;
    const double distance = belongs - streamPosition_;
    const double leftAlone = kLeftAloneSeconds * rate_;
    const double behind = distance > leftAlone ? distance - leftAlone
                          : distance < -leftAlone ? distance + leftAlone
                                                  : 0;
    const double stretch = std::clamp(rate_ / clock.rate() + behind / (kCatchUpSeconds * rate_),
                                      1 - kMostStretch, 1 + kMostStretch);
    inputFrames_ += frames;
    streamPosition_ += stretch * static_cast<double>(frames);
    return stretch;
}
