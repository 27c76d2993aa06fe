// Wave-in against the harness's PulseAudio server, whose default source
// carries a steady 440 Hz tone, reached through ALSA's "default" PCM.
#include "platform/wavein/thread_queue.h"
#include "platform/wavein/wave_in.h"
#include "tests/platform/wavein/tone.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <vector>

using namespace wavein;

namespace {

// One second of sound: 44100 frames of 4 bytes. Divided by 2 it gives the 88200 16-bit samples of
// a block.
constexpr DWORD kSecondBytes = 176400;
constexpr int kBuffers = 3;

WAVEFORMATEX cdFormat()
{
    return WAVEFORMATEX{WAVE_FORMAT_PCM, 2, 44100, kSecondBytes, 4, 16, 0};
}

int threadCount()
{
    // The kernel lists one numbered directory for each thread of the process; the test on the
    // first character leaves out "." and "..". The result is 0 when the directory cannot be
    // opened.
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks))
            count += entry->d_name[0] != '.';
        closedir(tasks);
    }
    return count;
}

// The next message of this thread's queue, waited for in 10 ms steps.
MSG nextMessage()
{
    MSG msg{};
    while (!PeekMessageA(&msg, 0, 0, 0, PM_REMOVE))
        usleep(10'000);
    return msg;
}

// Frames recorded so far.
DWORD positionOf(HWAVEIN device)
{
    // The union is read through its sample member because TIME_SAMPLES asks for frames.
    MMTIME time{TIME_SAMPLES, {}};
    EXPECT_EQ(waveInGetPosition(device, &time, sizeof time), MMSYSERR_NOERROR);
    return time.u.sample;
}

// Three one-second buffers queued on the default input, which reports to
// the test's own thread.
class WaveInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MSG msg{};
        // Tests share one thread, so a message left by an earlier one, such as the close message
        // from its TearDown, would be taken for this test's. The first peek also gives the thread
        // its queue, without which an open with CALLBACK_THREAD is refused.
        while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
        }
        // Counted before the open, so that any thread the device starts shows up as a difference.
        threadsBefore = threadCount();
        WAVEFORMATEX format = cdFormat();
        ASSERT_EQ(waveInOpen(&device, WAVE_MAPPER, &format, GetCurrentThreadId(), 0, CALLBACK_THREAD),
                  MMSYSERR_NOERROR);
        // Taken here so that the first message a test sees is about a buffer.
        MSG open = nextMessage();
        EXPECT_EQ(open.message, MM_WIM_OPEN);
        EXPECT_EQ(open.wParam, reinterpret_cast<WPARAM>(device));
        for (int k = 0; k < kBuffers; ++k) {
            headers[k] = WAVEHDR{};
            headers[k].lpData = reinterpret_cast<char*>(blocks[k].data());
            headers[k].dwBufferLength = kSecondBytes;
            // The buffer's index travels along in the header, to be compared when the buffer comes
            // back.
            headers[k].dwUser = static_cast<DWORD_PTR>(k);
            ASSERT_EQ(waveInPrepareHeader(device, &headers[k], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
            ASSERT_EQ(waveInAddBuffer(device, &headers[k], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        }
    }

    void TearDown() override
    {
        // Null when the open failed or when the test has closed the device itself.
        if (!device)
            return;
        // Hands back whatever is still queued. Without it, unpreparing and closing would be
        // refused with WAVERR_STILLPLAYING.
        waveInReset(device);
        for (auto& header : headers)
            waveInUnprepareHeader(device, &header, sizeof(WAVEHDR));
        EXPECT_EQ(waveInClose(device), MMSYSERR_NOERROR);
    }

    // Takes the next buffer handed back, which must be buffer k.
    const WAVEHDR& expectBuffer(int k)
    {
        MSG msg = nextMessage();
        EXPECT_EQ(msg.message, MM_WIM_DATA);
        EXPECT_EQ(msg.lParam, reinterpret_cast<LPARAM>(&headers[k])) << "buffer " << k;
        // Both flags matter: a returned buffer is marked done and is no longer marked as queued.
        EXPECT_EQ(headers[k].dwFlags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
        return headers[k];
    }

    DWORD position() { return positionOf(device); }

    const std::int16_t* samples(int k) const { return blocks[k].data(); }

    HWAVEIN device = nullptr;
    int threadsBefore = 0;
    std::array<WAVEHDR, kBuffers> headers{};
    // Shared by all tests of the class, so samples of an earlier test may still lie here; only the
    // recorded byte count tells which ones are new.
    static inline std::array<std::array<std::int16_t, kSecondBytes / 2>, kBuffers> blocks{};
};

} // namespace

TEST(WaveInDevices, TheHarnessInputIsCounted)
{
    EXPECT_GE(waveInGetNumDevs(), 1u);
}

TEST_F(WaveInTest, FullBuffersComeBackInOrderWithTheTone)
{
    auto beforeStart = std::chrono::steady_clock::now();
    ASSERT_EQ(waveInStart(device), MMSYSERR_NOERROR);
    for (int k = 0; k < kBuffers; ++k) {
        const WAVEHDR& header = expectBuffer(k);
        EXPECT_EQ(header.dwBytesRecorded, kSecondBytes);
        EXPECT_EQ(header.dwUser, static_cast<DWORD_PTR>(k));
        EXPECT_NEAR(toneFrequency(samples(k), 44100, 44100), 440.0, 1.0) << "buffer " << k;
        EXPECT_GT(toneLevel(samples(k), 44100), 1000.0) << "buffer " << k;
        if (k == 0) {
            // The time of the first frame is known once sound has been recorded. It may lie up to
            // 100 ms before the start call, but not in the future.
            auto first = waveInFirstFrameTime(device);
            ASSERT_TRUE(first.has_value());
            EXPECT_GT(*first, beforeStart - std::chrono::milliseconds(100));
            EXPECT_LT(*first, std::chrono::steady_clock::now());
        }
    }
    // The position runs on across buffers: three full ones make 132300 frames.
    EXPECT_GE(position(), 3u * 44100);
}

TEST_F(WaveInTest, StopHandsBackThePartlyFilledBufferAndResetTheRest)
{
    ASSERT_EQ(waveInStart(device), MMSYSERR_NOERROR);
    // 4410 frames are a tenth of a second, so the stop falls well inside the first one-second
    // buffer.
    while (position() < 4410)
        usleep(10'000);
    ASSERT_EQ(waveInStop(device), MMSYSERR_NOERROR);
    // Read after the stop, when the position stands still, so it must match the buffer exactly:
    // 4410 frames would be 17640 bytes.
    DWORD recorded = position();

    const WAVEHDR& partial = expectBuffer(0);
    EXPECT_EQ(partial.dwBytesRecorded, recorded * 4);
    EXPECT_LT(partial.dwBytesRecorded, kSecondBytes);
    // A wider tolerance than for a full second: a tenth of a second holds only about 44 periods,
    // so one frame's error in a crossing weighs more.
    EXPECT_NEAR(toneFrequency(samples(0), recorded, 44100), 440.0, 2.0);
    MSG msg{};
    EXPECT_FALSE(PeekMessageA(&msg, 0, 0, 0, PM_NOREMOVE)) << "stop hands back only the partial buffer";

    ASSERT_EQ(waveInReset(device), MMSYSERR_NOERROR);
    // Buffers that were never reached come back too, in queue order and empty.
    for (int k = 1; k < kBuffers; ++k)
        EXPECT_EQ(expectBuffer(k).dwBytesRecorded, 0u);
    // A reset, unlike a stop, also sets the position back to zero and forgets when the first frame
    // came.
    EXPECT_EQ(position(), 0u);
    EXPECT_FALSE(waveInFirstFrameTime(device).has_value());
}

TEST_F(WaveInTest, TheRecordedPartOfTheBufferBeingFilledIsFinalBeforeItComesBack)
{
    WAVEHDR* filling = nullptr;
    // Starts at 1 so that the 0 expected below proves the call wrote it.
    DWORD bytes = 1;
    ASSERT_EQ(waveInRecordedPart(device, &filling, &bytes), MMSYSERR_NOERROR);
    EXPECT_EQ(filling, &headers[0]);
    EXPECT_EQ(bytes, 0u) << "nothing before the start";

    ASSERT_EQ(waveInStart(device), MMSYSERR_NOERROR);
    while (position() < 8820)
        usleep(10'000);
    ASSERT_EQ(waveInRecordedPart(device, &filling, &bytes), MMSYSERR_NOERROR);
    ASSERT_EQ(filling, &headers[0]);
    // At least, not exactly: recording goes on between reading the position and asking for the
    // part. 8820 frames are 35280 bytes.
    EXPECT_GE(bytes, 8820u * 4);
    EXPECT_LT(bytes, kSecondBytes);
    EXPECT_EQ(bytes % 4, 0u);
    // A copy, since the device goes on filling the same block. It is compared with the finished
    // buffer below.
    const std::vector<std::int16_t> early(samples(0), samples(0) + bytes / 2);
    EXPECT_NEAR(toneFrequency(early.data(), bytes / 4, 44100), 440.0, 2.0);

    // The same bytes when the buffer comes back full; the next one is filled.
    const WAVEHDR& full = expectBuffer(0);
    EXPECT_EQ(full.dwBytesRecorded, kSecondBytes);
    EXPECT_TRUE(std::equal(early.begin(), early.end(), samples(0)));
    ASSERT_EQ(waveInRecordedPart(device, &filling, &bytes), MMSYSERR_NOERROR);
    EXPECT_EQ(filling, &headers[1]);
    EXPECT_EQ(waveInRecordedPart(nullptr, &filling, &bytes), MMSYSERR_INVALHANDLE);
}

TEST_F(WaveInTest, ResetWhileRecordingHandsBackEveryBufferInOrder)
{
    ASSERT_EQ(waveInStart(device), MMSYSERR_NOERROR);
    while (position() < 4410)
        usleep(10'000);
    ASSERT_EQ(waveInReset(device), MMSYSERR_NOERROR);
    const WAVEHDR& partial = expectBuffer(0);
    // Only a lower bound is possible: sound still arrives after the last position read, and the
    // reset then sets the position to zero, so there is no exact figure to compare with.
    EXPECT_GE(partial.dwBytesRecorded, 4410u * 4);
    EXPECT_LT(partial.dwBytesRecorded, kSecondBytes);
    EXPECT_EQ(partial.dwBytesRecorded % 4, 0u);
    for (int k = 1; k < kBuffers; ++k)
        EXPECT_EQ(expectBuffer(k).dwBytesRecorded, 0u);
}

TEST_F(WaveInTest, CloseEndsEveryThreadItStarted)
{
    ASSERT_EQ(waveInStart(device), MMSYSERR_NOERROR);
    EXPECT_GT(threadCount(), threadsBefore);
    // A refused close leaves the device open and usable, as the reset after it shows.
    EXPECT_EQ(waveInClose(device), WAVERR_STILLPLAYING);  // buffers still queued
    ASSERT_EQ(waveInReset(device), MMSYSERR_NOERROR);
    // The data messages were posted before the close message and must be taken first.
    for (int k = 0; k < kBuffers; ++k)
        expectBuffer(k);
    ASSERT_EQ(waveInClose(device), MMSYSERR_NOERROR);
    // Kept only as a value to compare with the close message. Clearing device makes TearDown leave
    // the closed handle alone.
    HWAVEIN closed = device;
    device = nullptr;
    MSG msg = nextMessage();
    EXPECT_EQ(msg.message, MM_WIM_CLOSE);
    EXPECT_EQ(msg.wParam, reinterpret_cast<WPARAM>(closed));
    EXPECT_EQ(threadCount(), threadsBefore);
}

TEST_F(WaveInTest, BuffersMustBePreparedAndFreeToBeQueued)
{
    WAVEHDR extra{};
    std::vector<char> space(400);
    extra.lpData = space.data();
    extra.dwBufferLength = 400;
    EXPECT_EQ(waveInAddBuffer(device, &extra, sizeof extra), WAVERR_UNPREPARED);
    // The same unprepared header now gives a different error, so the size is checked before the
    // prepared flag.
    EXPECT_EQ(waveInAddBuffer(device, &extra, 32), MMSYSERR_INVALPARAM);
    // A queued buffer belongs to the device: it can be neither unprepared nor queued a second
    // time.
    EXPECT_EQ(waveInUnprepareHeader(device, &headers[0], sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveInAddBuffer(device, &headers[0], sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
}

TEST(WaveInOpen, RefusesWhatItCannotDo)
{
    MSG msg{};
    // Gives this thread a queue, so that no case below is refused merely for lacking one, and
    // empties it for the check at the end.
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
    }
    const DWORD self = GetCurrentThreadId();
    const WAVEFORMATEX good = cdFormat();
    WAVEFORMATEX floats = good;
    floats.wFormatTag = 3;
    WAVEFORMATEX deep = good;
    deep.wBitsPerSample = 24;
    WAVEFORMATEX misaligned = good;
    // Two channels of 16 bits make 4 bytes a frame, which 3 contradicts.
    misaligned.nBlockAlign = 3;
    struct Case {
        const char* what;
        UINT deviceId;
        WAVEFORMATEX format;
        DWORD_PTR callback;
        DWORD flags;
        MMRESULT expected;
    };
    // Each case departs from a valid open in one respect only, so the expected error can be put
    // down to it.
    const Case cases[] = {
        {"float samples", WAVE_MAPPER, floats, self, CALLBACK_THREAD, WAVERR_BADFORMAT},
        {"24-bit samples", WAVE_MAPPER, deep, self, CALLBACK_THREAD, WAVERR_BADFORMAT},
        {"block alignment", WAVE_MAPPER, misaligned, self, CALLBACK_THREAD, WAVERR_BADFORMAT},
        {"callback function", WAVE_MAPPER, good, self, 0x00030000, MMSYSERR_INVALFLAG},
        {"thread without a queue", WAVE_MAPPER, good, 1, CALLBACK_THREAD, MMSYSERR_INVALPARAM},
        {"device number", 99, good, self, CALLBACK_THREAD, MMSYSERR_BADDEVICEID},
    };
    for (const Case& c : cases) {
        // Fresh for each case, to show that a refused open leaves no handle behind.
        HWAVEIN device = nullptr;
        EXPECT_EQ(waveInOpen(&device, c.deviceId, &c.format, c.callback, 0, c.flags), c.expected) << c.what;
        EXPECT_EQ(device, nullptr) << c.what;
    }
    EXPECT_FALSE(PeekMessageA(&msg, 0, 0, 0, PM_NOREMOVE)) << "a refused open posts nothing";
}

// While no buffer is queued nothing is read. Through the sound server
// nothing is lost meanwhile: the server keeps what was recorded (it reports
// no overrun to ALSA before its own buffer of some twenty seconds is full),
// and the buffers queued afterwards take it up where the last one ended.
TEST(WaveInPause, SoundRecordedWhileNoBufferIsQueuedComesWithTheNextBuffers)
{
    MSG msg{};
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
    }
    WAVEFORMATEX format = cdFormat();
    HWAVEIN device = nullptr;
    ASSERT_EQ(waveInOpen(&device, WAVE_MAPPER, &format, GetCurrentThreadId(), 0, CALLBACK_THREAD),
              MMSYSERR_NOERROR);
    EXPECT_EQ(nextMessage().message, MM_WIM_OPEN);
    // A short first buffer, then two of a second each.
    constexpr DWORD kFirstFrames = 8820;
    // Starts out as zeros, so a stretch that was never written would measure as silence below.
    static std::array<std::array<std::int16_t, kSecondBytes / 2>, 3> blocks{};
    std::array<WAVEHDR, 3> headers{};
    for (int k = 0; k < 3; ++k) {
        headers[k].lpData = reinterpret_cast<char*>(blocks[k].data());
        // The first buffer holds 8820 frames, 0.2 s or 35280 bytes, so the device soon has nothing
        // left to fill.
        headers[k].dwBufferLength = k == 0 ? kFirstFrames * 4 : kSecondBytes;
        ASSERT_EQ(waveInPrepareHeader(device, &headers[k], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    auto expectBack = [&](int k) {
        MSG back = nextMessage();
        EXPECT_EQ(back.message, MM_WIM_DATA);
        EXPECT_EQ(back.lParam, reinterpret_cast<LPARAM>(&headers[k])) << "buffer " << k;
        EXPECT_EQ(headers[k].dwBytesRecorded, headers[k].dwBufferLength) << "buffer " << k;
    };

    ASSERT_EQ(waveInAddBuffer(device, &headers[0], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveInStart(device), MMSYSERR_NOERROR);
    expectBack(0);
    // Longer than ALSA's half second of buffer.
    usleep(1'500'000);
    for (int k = 1; k < 3; ++k)
        ASSERT_EQ(waveInAddBuffer(device, &headers[k], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    expectBack(1);
    expectBack(2);
    // Taken as soon as the last buffer is back, so that it can stand for the time of the last
    // frame.
    const auto filled = std::chrono::steady_clock::now();

    // The position is where the clock says: nothing was left out.
    const auto first = waveInFirstFrameTime(device);
    ASSERT_TRUE(first.has_value());
    // The buffers hold 8820 + 2 x 44100 = 97020 frames, 2.2 s of sound. Had the pause been lost,
    // they would be full only after about 0.2 + 1.5 + 2 = 3.7 s, or some 163000 frames by the
    // clock, far outside the tolerance of 4410.
    const double framesSinceFirst = std::chrono::duration<double>(filled - *first).count() * 44100;
    EXPECT_NEAR(positionOf(device), framesSinceFirst, 4410);
    // The tone runs on through both buffers, without a silent stretch.
    for (int k = 1; k < 3; ++k) {
        for (std::size_t tenth = 0; tenth < 10; ++tenth) {
            // Two samples to a frame: tenth 3 starts at sample 26460. Measuring tenths separately
            // keeps a short gap from being averaged away over the whole second.
            const std::int16_t* at = blocks[k].data() + 2 * tenth * 4410;
            EXPECT_GT(toneLevel(at, 4410), 1000.0) << "buffer " << k << ", tenth " << tenth;
            EXPECT_NEAR(toneFrequency(at, 4410, 44100), 440.0, 5.0) << "buffer " << k << ", tenth " << tenth;
        }
    }

    // The headers are local and the device works with their addresses, so it has to give them up
    // before this function ends.
    waveInReset(device);
    for (auto& header : headers)
        waveInUnprepareHeader(device, &header, sizeof(WAVEHDR));
    EXPECT_EQ(waveInClose(device), MMSYSERR_NOERROR);
}
