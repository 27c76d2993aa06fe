#include "platform/wavein/capture_queue.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <deque>
#include <vector>

using namespace wavein;

namespace {

constexpr std::int64_t kMillisecond = 1'000'000;

// A source that plays a script: runs of frames of one sample value, gaps
// with nothing ready, overruns, a failure. Mono 16-bit at 1000 frames a
// second, so a frame is a millisecond.
class ScriptedSource : public SoundSource {
public:
    struct Step {
        long result;               // frames, 0, kRecovered or kFailed
        std::int16_t value;        // sample value of the frames
        std::int64_t captureTime;  // when the first of them was captured
        std::int64_t now;          // the clock when they are read
    };

    std::deque<Step> steps;
    std::int64_t clock = 0;
    int frameBytes = 2;  // 16-bit mono; 1 for 8-bit

    std::int64_t nextFrameTime() override { return steps.empty() ? clock : steps.front().captureTime; }
    std::int64_t now() override { return clock; }

    long read(void* into, long frames) override
    {
        if (steps.empty())
            return 0;
        Step& step = steps.front();
        clock = step.now;
        if (step.result <= 0) {
            const long result = step.result;
            steps.pop_front();
            return result;
        }
        long taken = std::min(frames, step.result);
        if (frameBytes == 1) {
            std::memset(into, step.value, static_cast<size_t>(taken));
        } else {
            auto* samples = static_cast<std::int16_t*>(into);
            for (long i = 0; i < taken; ++i)
                samples[i] = step.value;
        }
        step.result -= taken;
        step.captureTime += taken * kMillisecond;
        if (step.result == 0)
            steps.pop_front();
        return taken;
    }
};

constexpr WAVEFORMATEX kMono{WAVE_FORMAT_PCM, 1, 1000, 2000, 2, 16, 0};
constexpr int kFrames = 100;  // a buffer holds 0.1 s

struct Buffers {
    std::array<std::array<std::int16_t, kFrames>, 8> data{};
    std::array<WAVEHDR, 8> headers{};
    std::vector<WAVEHDR*> handedBack;

    static void note(void* owner, WAVEHDR* header) { static_cast<Buffers*>(owner)->handedBack.push_back(header); }

    void queueAll(CaptureQueue& queue)
    {
        for (std::size_t k = 0; k < headers.size(); ++k) {
            data[k].fill(-1);
            headers[k] = WAVEHDR{};
            headers[k].lpData = reinterpret_cast<char*>(data[k].data());
            headers[k].dwBufferLength = kFrames * 2;
            queue.add(&headers[k]);
        }
    }

    // The samples of the buffers handed back, in order.
    std::vector<std::int16_t> recorded() const
    {
        std::vector<std::int16_t> all;
        for (WAVEHDR* header : handedBack) {
            auto* samples = reinterpret_cast<const std::int16_t*>(header->lpData);
            all.insert(all.end(), samples, samples + header->dwBytesRecorded / 2);
        }
        return all;
    }
};

} // namespace

TEST(CaptureQueue, AnOverrunIsFilledWithTheSilenceOfTheTimeLost)
{
    Buffers buffers;
    CaptureQueue queue(kMono, Buffers::note, &buffers);
    buffers.queueAll(queue);
    ScriptedSource source;
    // 150 ms of sound captured from 1.000 s on; an overrun noticed at
    // 1.500 s; then 50 ms more from that moment.
    source.steps = {{0, 0, 0, 990 * kMillisecond},
                    {150, 7, 1000 * kMillisecond, 1150 * kMillisecond},
                    {SoundSource::kRecovered, 0, 0, 1500 * kMillisecond},
                    {50, 9, 1500 * kMillisecond, 1550 * kMillisecond}};
    while (!source.steps.empty())
        ASSERT_TRUE(queue.fill(source));
    ASSERT_TRUE(queue.fill(source));  // puts in the silence and the last sound
    queue.handBackPartial();

    ASSERT_TRUE(queue.firstFrameTime().has_value());
    EXPECT_EQ(*queue.firstFrameTime(), 1000 * kMillisecond);  // not the empty read before
    EXPECT_EQ(queue.position(), 550);  // the sound keeps its place: 1.550 s
    std::vector<std::int16_t> expected;
    expected.insert(expected.end(), 150, 7);
    expected.insert(expected.end(), 350, 0);
    expected.insert(expected.end(), 50, 9);
    EXPECT_EQ(buffers.recorded(), expected);
    ASSERT_EQ(buffers.handedBack.size(), 6u);
    for (std::size_t k = 0; k < buffers.handedBack.size(); ++k) {
        EXPECT_EQ(buffers.handedBack[k], &buffers.headers[k]) << "in queue order";
        EXPECT_EQ(buffers.headers[k].dwFlags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
    }
}

TEST(CaptureQueue, AnOverrunLateInARecordingOwesTheTimeLostWhateverTheCardsClock)
{
    // A card 0.5 % fast or slow has delivered 70 frames more or less than
    // 14 s hold by the time it was last read empty, at 14 s; the overrun is
    // noticed at 14.5 s. Half a second was lost, whatever it delivered before.
    for (long delivered : {14070L, 13930L, 14000L}) {
        SCOPED_TRACE(delivered);
        std::vector<std::int16_t> data(16000);
        WAVEHDR header{};
        header.lpData = reinterpret_cast<char*>(data.data());
        header.dwBufferLength = static_cast<DWORD>(data.size() * 2);
        CaptureQueue queue(kMono, [](void*, WAVEHDR*) {}, nullptr);
        queue.add(&header);
        ScriptedSource source;
        source.steps = {{delivered, 3, 0, 14000 * kMillisecond},
                        {SoundSource::kRecovered, 0, 0, 14500 * kMillisecond},
                        {10, 4, 14500 * kMillisecond, 14510 * kMillisecond}};
        while (!source.steps.empty())
            ASSERT_TRUE(queue.fill(source));
        ASSERT_TRUE(queue.fill(source));
        EXPECT_EQ(queue.position(), delivered + 500 + 10);
        EXPECT_EQ(data[static_cast<std::size_t>(delivered) + 499], 0);
        EXPECT_EQ(data[static_cast<std::size_t>(delivered) + 500], 4);
    }
}

TEST(CaptureQueue, SilenceOfEightBitSoundIsTheMiddleValue)
{
    WAVEFORMATEX eightBit{WAVE_FORMAT_PCM, 1, 1000, 1000, 1, 8, 0};
    std::array<unsigned char, 50> data{};
    WAVEHDR header{};
    header.lpData = reinterpret_cast<char*>(data.data());
    header.dwBufferLength = data.size();
    std::vector<WAVEHDR*> back;
    CaptureQueue queue(eightBit, [](void* owner, WAVEHDR* h) { static_cast<std::vector<WAVEHDR*>*>(owner)->push_back(h); },
                       &back);
    queue.add(&header);
    ScriptedSource source;
    source.frameBytes = 1;
    source.steps = {{10, 0x40, 0, 10 * kMillisecond},
                    {SoundSource::kRecovered, 0, 0, 60 * kMillisecond}};
    queue.fill(source);
    queue.fill(source);
    queue.fill(source);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(header.dwBytesRecorded, 50u);
    EXPECT_EQ(data[9], 0x40);
    for (std::size_t i = 10; i < data.size(); ++i)
        EXPECT_EQ(data[i], 0x80) << i;
}

TEST(CaptureQueue, AFailedSourceKeepsWhatWasRecordedAndResetHandsItBack)
{
    Buffers buffers;
    CaptureQueue queue(kMono, Buffers::note, &buffers);
    buffers.queueAll(queue);
    ScriptedSource source;
    source.steps = {{130, 5, 0, 130 * kMillisecond}, {SoundSource::kFailed, 0, 0, 140 * kMillisecond}};
    EXPECT_FALSE(queue.fill(source));
    ASSERT_EQ(buffers.handedBack.size(), 1u);
    queue.reset();
    ASSERT_EQ(buffers.handedBack.size(), buffers.headers.size());
    EXPECT_EQ(buffers.headers[1].dwBytesRecorded, 60u);
    EXPECT_EQ(buffers.headers[2].dwBytesRecorded, 0u);
    EXPECT_EQ(buffers.recorded(), std::vector<std::int16_t>(130, 5));
    EXPECT_EQ(queue.position(), 0);
    EXPECT_FALSE(queue.firstFrameTime().has_value());
    EXPECT_TRUE(queue.empty());
}
