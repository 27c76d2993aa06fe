// Which recorded sound goes into the file, so that the sound covers exactly
// the picture's time. Frames are counted from the first frame the input
// recorded (frame 0); the picture runs from frame `start` to frame `end`,
// either of which may lie before 0 or beyond what was recorded. What the
// picture spans before frame 0 or after the last recorded frame is filled
// with silence; recorded sound outside it is left out.
#pragma once

#include <cstdint>
#include <limits>

class SoundSpan {
public:
    static constexpr std::int64_t kOpenEnd = std::numeric_limits<std::int64_t>::max();

    // What to do with one recorded block: write `silence` frames of silence,
    // then skip `skip` frames of the block and write the `keep` after them.
    struct Piece {
        std::int64_t silence;
        std::int64_t skip;
        std::int64_t keep;
    };

    explicit SoundSpan(std::int64_t start = 0) : next_(start), end_(kOpenEnd) {}

    // Fixes the end once it is known; before that the span is open.
    void setEnd(std::int64_t end) { end_ = end; }

    // Takes the next recorded block of `frames` frames.
    Piece take(std::int64_t frames);

    // The silence that still has to follow the blocks taken so far to reach
    // the end.
    std::int64_t silenceToEnd() const;

    // Once no sound comes any more, the stream goes on with silence as time
    // passes: the whole pieces of `piece` frames that take the blocks taken
    // so far on towards frame `now` of the stream, the end not passed.
    std::int64_t silenceDue(std::int64_t now, std::int64_t piece) const;

private:
    std::int64_t next_;          // the next frame the file needs
    std::int64_t end_;
    std::int64_t recorded_ = 0;  // frames of the blocks taken so far
};
