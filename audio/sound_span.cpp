/*
 * Cuts recorded blocks to the picture's span by comparing two counts, the frames that came in and
 * the next frame the file needs.
 */
#include "audio/sound_span.h"

#include <algorithm>

SoundSpan::Piece SoundSpan::take(std::int64_t frames)
{
    const std::int64_t first = recorded_;
    const std::int64_t last = recorded_ + frames;  // one past the block
    recorded_ = last;

    Piece piece{0, 0, 0};
    // Silence for what the picture spans before the first recorded frame.
    piece.silence = std::max<std::int64_t>(0, std::min(first, end_) - next_);
    next_ += piece.silence;

    const std::int64_t from = std::max(next_, first);
    const std::int64_t to = std::min(last, end_);
    if (from < to) {
        piece.skip = from - first;
        piece.keep = to - from;
        next_ = to;
    }
    return piece;
}

std::int64_t SoundSpan::silenceToEnd() const
{
    // The distance to an open end would be an all but endless silence.
    if (end_ == kOpenEnd)
        return 0;
    return std::max<std::int64_t>(0, end_ - next_);
}

std::int64_t SoundSpan::silenceDue(std::int64_t now, std::int64_t piece) const
{
    // With 44100 frames taken, now at 140000 and pieces of 44100, 95900 are missing, which gives
    // 88200.
    const std::int64_t behind = std::min(now, end_) - recorded_;
    return behind >= piece ? behind / piece * piece : 0;
}
