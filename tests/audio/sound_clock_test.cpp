// The input clock and the rate control against a simulated sound card: its
// clock runs fast or slow by a known amount, it hands over periods of 25 ms,
// and the audio thread looks at how much has arrived every 10 ms or so,
// late by a varying few milliseconds. Everything runs on a fake clock.
#include "audio/input_clock.h"
#include "audio/rate_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr unsigned kRate = 44100;
constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kPeriod = 1102;
constexpr std::int64_t kStartNs = 5'000'000 * kMs;

// A sound card whose clock makes `trueRate` frames per second, started at
// kStartNs. Frame k is captured at kStartNs + k / trueRate; a period is
// handed over once its last frame is captured, or when a stall ends.
struct Card {
    double trueRate;
    // Moments (ns after the start) and lengths of stalls: nothing arrives
    // during one, then everything owed at once.
    std::vector<std::pair<std::int64_t, std::int64_t>> stalls;

    double capturedAt(double frame) const { return kStartNs + frame * 1e9 / trueRate; }

    // Frames handed over by the moment ns.
    std::int64_t arrivedBy(std::int64_t ns) const
    {
        for (const auto& [at, length] : stalls) {
            if (ns >= kStartNs + at && ns < kStartNs + at + length)
                ns = kStartNs + at;
        }
        const auto captured = static_cast<std::int64_t>(std::floor((ns - kStartNs) * trueRate / 1e9));
        return captured < 0 ? 0 : captured / kPeriod * kPeriod;
    }
};

// The audio thread's look every pass: 10 ms plus a late wake-up of 0 to 7
// ms, the same every run.
struct Observer {
    std::int64_t now = kStartNs;
    std::uint32_t seed = 12345;

    std::int64_t next()
    {
        seed = seed * 1103515245 + 12345;
        now += 10 * kMs + static_cast<std::int64_t>((seed >> 16) % 8) * kMs;
        return now;
    }
};

// Observes the card until `untilNs` after its start.
void watch(InputClock& clock, const Card& card, Observer& observer, std::int64_t untilNs)
{
    while (observer.now < kStartNs + untilNs) {
        const std::int64_t now = observer.next();
        clock.observe(card.arrivedBy(now), now);
    }
}

double msOff(const InputClock& clock, const Card& card, std::int64_t frame)
{
    return (static_cast<double>(clock.timeOf(frame)) - card.capturedAt(static_cast<double>(frame))) / kMs;
}

} // namespace

TEST(InputClock, LearnsTheRateAndTheMomentOfEachFrame)
{
    struct Case {
        const char* what;
        double factor;
        std::vector<std::pair<std::int64_t, std::int64_t>> stalls;
    };
    const Case cases[] = {
        {"exact", 1.0, {}},
        {"0.5 % fast", 1.005, {}},
        {"0.5 % slow", 0.995, {}},
        {"0.1 % fast", 1.001, {}},
        // Late buffers of tens of milliseconds, often: not a drift.
        {"exact with stalls", 1.0, {{3000 * kMs, 40 * kMs}, {7500 * kMs, 80 * kMs}, {12200 * kMs, 60 * kMs},
                                    {15000 * kMs, 30 * kMs}, {18900 * kMs, 70 * kMs}}},
        {"0.5 % slow with stalls", 0.995, {{4100 * kMs, 80 * kMs}, {9000 * kMs, 50 * kMs}, {17500 * kMs, 90 * kMs}}},
        // Nothing for more than a second, once: that second is left out.
        {"0.5 % fast with a long stall", 1.005, {{6900 * kMs, 1300 * kMs}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Card card{kRate * c.factor, c.stalls};
        InputClock clock(kRate);
        Observer observer;
        EXPECT_FALSE(clock.known());
        watch(clock, card, observer, 20'000 * kMs);
        ASSERT_TRUE(clock.known());
        EXPECT_NEAR(clock.rate() / kRate, c.factor, 0.0001);
        // The moment the count of frames reached a frame is the moment that
        // frame was captured; the fitted moments lie within a few ms of it,
        // old and new frames alike.
        for (std::int64_t frame : {0L, 300'000L, 880'000L}) {
            EXPECT_GT(msOff(clock, card, frame), -1.0) << frame;
            EXPECT_LT(msOff(clock, card, frame), 3.0) << frame;
        }
        const std::int64_t at = clock.timeOf(500'000);
        EXPECT_NEAR(static_cast<double>(clock.frameAt(at)), 500'000, 1);
    }
}

TEST(InputClock, BeforeASecondHasPassedTheNominalRateIsTaken)
{
    const Card card{kRate * 1.005, {}};
    InputClock clock(kRate);
    Observer observer;
    clock.observe(0, kStartNs);  // nothing arrived: says nothing
    EXPECT_FALSE(clock.known());
    watch(clock, card, observer, 600 * kMs);
    EXPECT_DOUBLE_EQ(clock.rate(), kRate);
    EXPECT_NEAR(msOff(clock, card, 0), 0, 3.0);
}

namespace {

// The rate control's stream against the truth: where input frame k went in
// the stream, less where the moment it was captured belongs, in ms.
struct ControlRun {
    std::vector<double> stretches;
    std::vector<double> msOff;  // after each piece
};

ControlRun control(const Card& card, std::int64_t originErrorNs, int pieces)
{
    InputClock clock(kRate);
    Observer observer;
    RateControl rate(kRate);
    ControlRun run;
    // The first piece comes back once a second of sound has arrived.
    std::int64_t consumed = 0;
    watch(clock, card, observer, static_cast<std::int64_t>(44100 / card.trueRate * 1e9) + 30 * kMs);
    const std::int64_t origin = clock.timeOf(0) + originErrorNs;
    rate.start(origin, clock);
    for (int piece = 0; piece < pieces; ++piece) {
        run.stretches.push_back(rate.stretchFor(44100, clock));
        consumed += 44100;
        const double belongs = (card.capturedAt(static_cast<double>(consumed)) - origin) * kRate / 1e9;
        run.msOff.push_back((rate.streamPosition() - belongs) * 1000 / kRate);
        watch(clock, card, observer, static_cast<std::int64_t>((consumed + 44100) / card.trueRate * 1e9) + 30 * kMs);
    }
    return run;
}

} // namespace

TEST(RateControl, TheStreamKeepsTheInputsFramesAtTheirMoments)
{
    for (double factor : {1.005, 0.995, 1.0}) {
        SCOPED_TRACE(factor);
        const ControlRun run = control(Card{kRate * factor, {}}, 0, 60);
        for (std::size_t i = 0; i < run.msOff.size(); ++i)
            EXPECT_LT(std::abs(run.msOff[i]), 12.0) << "after piece " << i;
        EXPECT_NEAR(run.stretches.back(), 1 / factor, 0.0001);
        // A slow loop: once the rate is known (after the first piece), the
        // stretch glides from piece to piece.
        for (std::size_t i = 2; i < run.stretches.size(); ++i)
            EXPECT_LT(std::abs(run.stretches[i] - run.stretches[i - 1]), 0.003) << "piece " << i;
    }
}

TEST(RateControl, ADistanceIsClosedOverSecondsAndTheStretchStaysBounded)
{
    // The stream's origin 30 ms later than the input's first frame: closed
    // gradually, not in one piece, to within the 3 ms left alone.
    const ControlRun small = control(Card{kRate, {}}, 30 * kMs, 40);
    EXPECT_GT(small.msOff[0], 15.0);
    EXPECT_LT(std::abs(small.msOff.back()), 4.0);

    // A second off: the stretch never goes beyond 2 %.
    const ControlRun large = control(Card{kRate, {}}, -1000 * kMs, 10);
    for (double stretch : large.stretches) {
        EXPECT_LE(stretch, 1.02 + 1e-9);
        EXPECT_GE(stretch, 0.98 - 1e-9);
    }
}

TEST(RateControl, AStreamStartedAtTheInputsFirstLookKeepsThePitchThatLookMisplaced)
{
    // The first look at the input comes 20 ms late (a busy machine), and the
    // stream starts right after it, fed in pieces of 50 ms as they arrive.
    // The clock's moment of the first frame moves back as better looks come;
    // the stream's origin moves with it until the clock has settled, so the
    // sound is never stretched for that late look.
    const Card card{kRate, {}};
    InputClock clock(kRate);
    Observer observer;
    observer.now = kStartNs + 90 * kMs;
    clock.observe(card.arrivedBy(kStartNs + 70 * kMs), observer.now);
    RateControl rate(kRate);
    rate.start(clock.timeOf(0), clock);
    EXPECT_FALSE(clock.settled());
    constexpr std::int64_t kPiece = 2205;
    std::int64_t consumed = 0;
    double furthest = 0;
    for (int piece = 0; piece < 200; ++piece) {
        while (card.arrivedBy(observer.now) < consumed + kPiece) {
            const std::int64_t now = observer.next();
            clock.observe(card.arrivedBy(now), now);
        }
        furthest = std::max(furthest, std::abs(rate.stretchFor(kPiece, clock) - 1));
        consumed += kPiece;
    }
    EXPECT_TRUE(clock.settled());
    // Left for the control: the few milliseconds by which the first settled
    // seconds still misplace the input, closed over seconds as always (a
    // stretch of 0.03 %). Followed from the late look, 20 ms would be: 0.14 %.
    EXPECT_LT(furthest, 0.0005) << "a 440 Hz tone moved by " << furthest * 440 << " Hz";
}
