// How much each piece of recorded sound is stretched on its way to the
// encoder, so that the stream keeps the picture's clock: stream frame j
// belongs to the moment origin + j / rate of the monotonic clock, and input
// frame k is put where the input clock says it arrived. The stretch follows
// the input's measured rate, and closes the distance between where the input
// frames went and where they belong slowly, over a few seconds, so that a
// correction is never heard.
#pragma once

#include "audio/input_clock.h"

#include <cstdint>

class RateControl {
public:
    explicit RateControl(unsigned rate) : rate_(rate) {}

    // A new stream whose frame 0 is the moment originNs. When the input
    // clock knows the input already but has not settled, the moment it
    // gives the input's first frame still moves; the origin then keeps its
    // distance from that moment as it is now, until the clock settles, so
    // that a stream started at the input's first look keeps its pitch.
    void start(std::int64_t originNs, const InputClock& clock);

    // The stretch (stream frames per input frame) for the next `frames`
    // input frames, which are taken as given.
    double stretchFor(std::int64_t frames, const InputClock& clock);

    // Where in the stream the next input frame goes.
    double streamPosition() const { return streamPosition_; }

private:
    unsigned rate_;
    std::int64_t originNs_ = 0;
    bool following_ = false;
    std::int64_t fromFirstFrameNs_ = 0;  // the origin less the input's first frame
    std::int64_t inputFrames_ = 0;
    double streamPosition_ = 0;
};
