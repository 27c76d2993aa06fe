#include "audio/input_clock.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kNsPerSecond = 1e9;
// A line through few seconds says little about the rate: the earliest look
// of a second still scatters by a millisecond or two, more on a busy
// machine. The slope is drawn toward the nominal rate by as much as the
// scatter (kScatterNs) makes it uncertain against the drift real cards have
// (kDrift): a line through three seconds halfway, one through ten hardly.
constexpr double kScatterNs = 4e6;
constexpr double kDrift = 0.003;

} // namespace

InputClock::InputClock(unsigned nominalRate)
    : nominalNsPerFrame_(kNsPerSecond / nominalRate), nominalRate_(nominalRate)
{
}

InputClock::Point InputClock::pointOf(std::int64_t frames, std::int64_t ns) const
{
    const auto frame = static_cast<double>(frames - referenceFrame_);
    return {frame, static_cast<double>(ns - referenceNs_) - frame * nominalNsPerFrame_};
}

void InputClock::observe(std::int64_t frames, std::int64_t ns)
{
    // "None had arrived yet" says nothing about when they arrive.
    if (frames <= 0)
        return;
    if (!observed_) {
        observed_ = true;
        referenceFrame_ = frames;
        referenceNs_ = ns;
        openSecond_ = frames / nominalRate_;
        openBest_ = pointOf(frames, ns);
        intercept_ = openBest_.lateNs;
        return;
    }
    const Point point = pointOf(frames, ns);
    const std::int64_t second = frames / nominalRate_;
    if (second > openSecond_) {
        closeSecond();
        openSecond_ = second;
        openBest_ = point;
    } else if (second == openSecond_ && point.lateNs < openBest_.lateNs) {
        openBest_ = point;
    }
    if (closedCount_ == 0)
        intercept_ = openBest_.lateNs;
}

void InputClock::closeSecond()
{
    closed_[static_cast<std::size_t>(closedNext_)] = openBest_;
    closedNext_ = (closedNext_ + 1) % kWindow;
    closedCount_ = std::min(closedCount_ + 1, kWindow);
    fit();
}

void InputClock::fit()
{
    double sumFrame = 0, sumLate = 0;
    for (int i = 0; i < closedCount_; ++i) {
        sumFrame += closed_[i].frame;
        sumLate += closed_[i].lateNs;
    }
    const double meanFrame = sumFrame / closedCount_, meanLate = sumLate / closedCount_;
    double sxx = 0, sxy = 0;
    for (int i = 0; i < closedCount_; ++i) {
        sxx += (closed_[i].frame - meanFrame) * (closed_[i].frame - meanFrame);
        sxy += (closed_[i].frame - meanFrame) * (closed_[i].lateNs - meanLate);
    }
    const double driftNsPerFrame = kDrift * nominalNsPerFrame_;
    slope_ = sxy / (sxx + kScatterNs * kScatterNs / (driftNsPerFrame * driftNsPerFrame));
    intercept_ = meanLate - slope_ * meanFrame;
}

std::int64_t InputClock::timeOf(std::int64_t frame) const
{
    const auto relative = static_cast<double>(frame - referenceFrame_);
    const double ns = relative * (nominalNsPerFrame_ + slope_) + intercept_;
    return referenceNs_ + std::llround(ns);
}

std::int64_t InputClock::frameAt(std::int64_t ns) const
{
    const double relative = (static_cast<double>(ns - referenceNs_) - intercept_) /
                            (nominalNsPerFrame_ + slope_);
    return referenceFrame_ + std::llround(relative);
}

double InputClock::rate() const
{
    return kNsPerSecond / (nominalNsPerFrame_ + slope_);
}
