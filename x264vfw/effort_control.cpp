#include "x264vfw/effort_control.h"

#include <algorithm>

namespace x264vfw {

namespace {

constexpr double kNewestWeight = 0.25;  // of the running average
constexpr double kSlowShare = 0.9;      // of the interval: step down above it
constexpr double kRoomShare = 0.6;      // of the interval: step up below it
constexpr double kLongestCounted = 2;   // intervals: a longer frame counts as this long
constexpr int kSettleFrames = 3;        // after a change, before the next step down, unless late
constexpr int kMostPatienceSeconds = 8;
constexpr int kReopenedStaySeconds = 3;  // at least, before stepping up out of it

} // namespace

void EffortControl::start(int levels, double frameMs, int reopened, double reopenedShare)
{
    levels_ = std::max(levels, 1);
    reopened_ = reopened;
    reopenedShare_ = reopenedShare;
    frameMs_ = frameMs > 0 ? frameMs : 40;
    oneSecond_ = std::max(1, static_cast<int>(1000 / frameMs_ + 0.5));
    upPatience_ = oneSecond_;
    level_ = 0;
    average_ = 0;
    averaged_ = false;
    sinceChange_ = 0;
    roomFrames_ = 0;
    lastWasUp_ = false;
}

int EffortControl::took(double ms, bool keyFrame)
{
    ++sinceChange_;
    if (keyFrame || levels_ <= 1)
        return level_;
    ms = std::min(ms, kLongestCounted * frameMs_);
    average_ = averaged_ ? average_ + (ms - average_) * kNewestWeight : ms;
    averaged_ = true;

    // A step up that has held for twice its wait was right.
    if (lastWasUp_ && sinceChange_ >= 2 * upPatience_) {
        upPatience_ = oneSecond_;
        lastWasUp_ = false;
    }
    roomFrames_ = average_ < roomMs() ? roomFrames_ + 1 : 0;

    const bool mayLeave = level_ != reopened_ || sinceChange_ >= kReopenedStaySeconds * oneSecond_;
    // Frames that take longer than the interval are being lost: no waiting
    // to see what the last step saved.
    const bool late = average_ > frameMs_;
    if (average_ > kSlowShare * frameMs_ && level_ + 1 < levels_ &&
        (sinceChange_ >= kSettleFrames || late)) {
        // The last step up was too much: wait longer before the next.
        if (lastWasUp_)
            upPatience_ = std::min(2 * upPatience_, kMostPatienceSeconds * oneSecond_);
        change(level_ + 1, false);
    } else if (level_ > 0 && roomFrames_ >= upPatience_ && mayLeave) {
        change(level_ - 1, true);
    }
    return level_;
}

double EffortControl::roomMs() const
{
    const double share = level_ == reopened_ ? kRoomShare * reopenedShare_ : kRoomShare;
    return share * frameMs_;
}

void EffortControl::change(int level, bool up)
{
    level_ = level;
    sinceChange_ = 0;
    roomFrames_ = 0;
    lastWasUp_ = up;
}

} // namespace x264vfw
