/*
 * Feeds blocks of sound frames to a SoundSpan and compares what take() answers for each: silence
 * to write first, frames to skip, frames to keep. The span's start is fixed when it is built,
 * while setEnd() may come before, between or after the blocks. From then on silenceToEnd() tells
 * what is still owed, so silence and kept frames together must fill end minus start. Later tests
 * pad a lost input with silence as the clock advances.
 */
#include "audio/sound_span.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A recording as the audio thread sees it: the picture's start in frames of
// the sound, the blocks that come back in order, and the picture's end,
// which becomes known after `blocksBeforeEnd` blocks.
struct Scenario {
    const char* what;
    std::int64_t start;
    std::vector<std::int64_t> blocks;
    std::size_t blocksBeforeEnd;
    std::int64_t end;
    std::vector<SoundSpan::Piece> pieces;
    std::int64_t trailingSilence;
};

} // namespace

TEST(SoundSpan, TheFileGetsExactlyThePicturesTime)
{
    // The first case traced: block one loses the 13230 frames before the picture and keeps 30870,
    // block two is kept whole, and at frame 88200 only 11800 remain before the end at 100000. The
    // sum is 86770, which is 100000 - 13230.
    const Scenario scenarios[] = {
        {"picture starts 0.3 s into the sound; ends inside the partly filled block", 13230,
         {44100, 44100, 20000}, 2, 100000,
         {{0, 13230, 30870}, {0, 0, 44100}, {0, 0, 11800}}, 0},
        {"sound begins 0.2 s after the picture; the input falls short of the end", -8820,
         {44100, 0}, 1, 60000,
         {{8820, 0, 44100}, {0, 0, 0}}, 15900},
        {"end known early: the blocks after it are left out", 0,
         {44100, 44100, 44100}, 0, 50000,
         {{0, 0, 44100}, {0, 0, 5900}, {0, 0, 0}}, 0},
        {"no sound at all", 0, {}, 0, 17640, {}, 17640},
        {"the picture lies wholly before the sound", -30000,
         {44100}, 0, -10000,
         {{20000, 0, 0}}, 0},
        {"the picture starts after all the sound", 50000,
         {44100}, 1, 60000,
         {{0, 0, 0}}, 10000},
    };
    for (const Scenario& s : scenarios) {
        SoundSpan span(s.start);
        std::int64_t written = 0;
        for (std::size_t i = 0; i < s.blocks.size(); ++i) {
            // The end is set before block i is taken, so that very block is already cut by it.
            if (i == s.blocksBeforeEnd)
                span.setEnd(s.end);
            SoundSpan::Piece piece = span.take(s.blocks[i]);
            written += piece.silence + piece.keep;
            // Stops the test before pieces is read beyond its last entry.
            ASSERT_LT(i, s.pieces.size()) << s.what;
            EXPECT_EQ(piece.silence, s.pieces[i].silence) << s.what << ", block " << i;
            EXPECT_EQ(piece.skip, s.pieces[i].skip) << s.what << ", block " << i;
            EXPECT_EQ(piece.keep, s.pieces[i].keep) << s.what << ", block " << i;
        }
        // Covers an end that comes after the last block, and the case without blocks, where the
        // loop body never runs.
        if (s.blocksBeforeEnd >= s.blocks.size())
            span.setEnd(s.end);
        EXPECT_EQ(span.silenceToEnd(), s.trailingSilence) << s.what;
        written += span.silenceToEnd();
        EXPECT_EQ(written, std::max<std::int64_t>(0, s.end - s.start)) << s.what;
    }
}

TEST(SoundSpan, AnOpenSpanKeepsEverythingAndOwesNoSilence)
{
    SoundSpan span(0);
    for (int i = 0; i < 3; ++i) {
        SoundSpan::Piece piece = span.take(44100);
        EXPECT_EQ(piece.silence, 0);
        EXPECT_EQ(piece.skip, 0);
        EXPECT_EQ(piece.keep, 44100);
    }
    // Without setEnd() there is no length to fill, so nothing is owed.
    EXPECT_EQ(span.silenceToEnd(), 0);
}

TEST(SoundSpan, AfterTheInputIsLostSilenceKeepsUpWithTheClockABlockAtATime)
{
    constexpr std::int64_t kBlock = 44100;
    constexpr std::int64_t kStart = 13230;
    constexpr std::int64_t kEnd = 400000;
    SoundSpan span(kStart);
    // A full block, then the partly filled one the lost input still held.
    std::int64_t written = span.take(kBlock).keep + span.take(30000).keep;
    // Counts the skipped frames too, because the clock runs from the start of the sound; written
    // leaves them out.
    std::int64_t taken = kBlock + 30000;
    // The audio thread's passes, 10 ms apart on the picture's clock.
    for (std::int64_t now = taken; now < kEnd; now += 441) {
        for (std::int64_t due = span.silenceDue(now, kBlock); due > 0; due -= kBlock) {
            SoundSpan::Piece piece = span.take(kBlock);
            written += piece.silence + piece.keep;
            taken += kBlock;
        }
        EXPECT_LE(taken, now) << "never ahead of the clock, at frame " << now;
        EXPECT_GT(taken, now - kBlock) << "less than a block behind it, at frame " << now;
    }
    span.setEnd(kEnd);
    // Seven silent blocks bring taken to 382800, and an eighth would pass the end, so 17200 frames
    // are left to owe.
    EXPECT_LT(span.silenceToEnd(), kBlock) << "the end owes less than a block";
    EXPECT_EQ(written + span.silenceToEnd(), kEnd - kStart);
}

TEST(SoundSpan, SilenceDueComesInWholeBlocksUpToTheEnd)
{
    struct Case {
        const char* what;
        std::int64_t end;  // SoundSpan::kOpenEnd: not known yet
        std::int64_t now;
        // A multiple of the block: 154350 frames behind give three blocks, 132300. With the end
        // 50000 frames on, one block is due however late the clock is.
        std::int64_t due;
    };
    // 74100 frames were taken.
    const Case cases[] = {
        {"less than a block behind", SoundSpan::kOpenEnd, 74100 + 44099, 0},
        {"the thread was held up for 3.5 blocks", SoundSpan::kOpenEnd, 74100 + 154350, 132300},
        {"the stream is ahead of the clock", SoundSpan::kOpenEnd, 70000, 0},
        {"the end comes 50000 frames on", 74100 + 50000, 1000000, 44100},
        {"the end lies before what was taken", 60000, 1000000, 0},
    };
    for (const Case& c : cases) {
        SoundSpan span(0);
        span.take(44100);
        span.take(30000);
        span.setEnd(c.end);
        EXPECT_EQ(span.silenceDue(c.now, 44100), c.due) << c.what;
    }
}
