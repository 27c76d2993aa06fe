// The sound input's clock as the monotonic clock sees it. A sound card's
// sample clock is never exactly its nominal rate: this learns when each of
// its frames really arrived, from how many frames had arrived at moments of
// the monotonic clock (the clock the picture is paced by).
//
// Each observation says "by this moment, this many frames had arrived", so
// it can only be late, never early: a busy machine, a late buffer or a
// stalled input make it later. Per second of input only the earliest
// observation (the one nearest to the truth) is kept, and a line through
// those of the last minute gives the input's rate and the moment of each
// frame. A stall of tens of milliseconds leaves the earliest observations
// of the seconds around it as they were, so it is not taken for a drift.
#pragma once

#include <array>
#include <cstdint>

class InputClock {
public:
    explicit InputClock(unsigned nominalRate);

    // By the moment `ns` (monotonic nanoseconds), `frames` frames had arrived.
    void observe(std::int64_t frames, std::int64_t ns);

    // Whether anything was observed yet.
    bool known() const { return observed_; }

    // Whether a whole second of input has been observed: until then the
    // moments of the frames rest on the few looks so far, and one late look
    // (a busy machine) puts them all late.
    bool settled() const { return closedCount_ > 0; }

    // The moment frame `frame` arrived (or will), on the monotonic clock.
    // Before a second of input has passed, the nominal rate is assumed.
    std::int64_t timeOf(std::int64_t frame) const;

    // The frame that arrives at the moment `ns`.
    std::int64_t frameAt(std::int64_t ns) const;

    // Frames per second of the monotonic clock.
    double rate() const;

private:
    // The earliest observation of one second of input: its frame and how far
    // its moment lies after where the nominal rate from the reference would
    // put it, in nanoseconds.
    struct Point {
        double frame;
        double lateNs;
    };
    static constexpr int kWindow = 60;

    Point pointOf(std::int64_t frames, std::int64_t ns) const;
    void closeSecond();
    void fit();

    double nominalNsPerFrame_;
    unsigned nominalRate_;
    bool observed_ = false;
    // Frames and moments are kept relative to the first observation.
    std::int64_t referenceFrame_ = 0;
    std::int64_t referenceNs_ = 0;

    std::int64_t openSecond_ = 0;  // the second of input being observed
    Point openBest_{0, 0};
    std::array<Point, kWindow> closed_{};  // a ring of the last seconds
    int closedCount_ = 0;
    int closedNext_ = 0;

    // The fitted line: lateNs = intercept_ + slope_ * frame.
    double intercept_ = 0;
    double slope_ = 0;
};
