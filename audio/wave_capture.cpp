#include "audio/wave_capture.h"

#include "audio/audio_failure.h"
#include "audio/input_clock.h"
#include "audio/mp3_stream.h"
#include "audio/rate_control.h"
#include "audio/sound_span.h"
#include "audio/sound_stretcher.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/worker_thread.h"
#include "platform/wavein/capture_clock.h"
#include "platform/wavein/thread_queue.h"
#include "platform/wavein/wave_in.h"
#include "shared/picture_times.h"
#include "shared/recording_failure.h"
#include "shared/recording_state.h"

#include <atomic>
#include <cstdint>
#include <optional>

using namespace wavein;

namespace {

constexpr int kBlockCount = SoundCapture::kBlockCount;
constexpr DWORD kBlockBytes = SoundCapture::kBlockBytes;
constexpr DWORD kFrameBytes = 4;
constexpr long kBlockFrames = kBlockBytes / kFrameBytes;
constexpr unsigned kRate = 44100;
constexpr DWORD kPassMs = 10;
// The sound in the buffer being filled goes to the encoder in pieces of at
// least this much (50 ms), so that the file holds it within a moment of its
// arrival rather than once its one-second buffer is full.
constexpr DWORD kPieceBytes = kBlockBytes / 20;
// How long the end waits for the sound of the picture's last moment to
// arrive from the input.
constexpr std::int64_t kSoundWaitNs = 1'000'000'000;
// How long the buffers are kept for a picture start that is not given.
constexpr std::int64_t kPictureWaitNs = 10'000'000'000;
constexpr std::int64_t kNotGiven = kPictureTimeNotGiven;

// The sound input's format, its twenty one-second buffers with their
// headers, and its handle: process-wide, reused by every recording.
WAVEFORMATEX waveFormat;
char pcmBuffers[kBlockCount][kBlockBytes];
WAVEHDR waveHeaders[kBlockCount];
HWAVEIN waveIn = nullptr;

std::int64_t nanosecondsOf(std::chrono::steady_clock::time_point time)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

void fillHeader(SoundCapture& sound, int k)
{
    WAVEHDR& header = waveHeaders[k];
    header.lpData = pcmBuffers[k];
    header.dwBufferLength = kBlockBytes;
    header.dwBytesRecorded = 0;
    header.dwUser = static_cast<DWORD_PTR>(k);
    header.dwFlags = 0;
    sound.encodedBytes[k] = 0;
}

void queueBlock(SoundCapture& sound, int k)
{
    fillHeader(sound, k);
    waveInPrepareHeader(waveIn, &waveHeaders[k], sizeof(WAVEHDR));
    waveInAddBuffer(waveIn, &waveHeaders[k], sizeof(WAVEHDR));
}

void writeSilence(const SoundCapture& sound, std::int64_t frames)
{
    while (frames > 0) {
        std::int64_t part = std::min<std::int64_t>(frames, kBlockFrames);
        writeAudioBlock(sound.silentBlock, static_cast<DWORD>(part * kFrameBytes));
        frames -= part;
    }
}

// Where the recorded sound goes in time. The input's own clock is never
// exactly its nominal rate: the sound is stretched on its way to the encoder
// so that its frames keep the spacing in time with which the input
// delivered them, on the clock the picture is paced by. The stream handed to
// the encoder counts its frames from originNs at exactly kRate per second:
// the moment the device says the first frame was captured, which allows for
// the input's latency, as the moments of arrival cannot.
struct SoundTimeline {
    explicit SoundTimeline(SoundCapture& sound) : sound(sound) {}

    SoundCapture& sound;
    InputClock clock{kRate};
    RateControl control{kRate};
    std::int64_t originNs = 0;
    // How much later the input clock puts the first frame than originNs.
    std::int64_t arrivalLagNs = 0;
    double lastStretch = 1;
    std::optional<SoundSpan> span;
    // Set once the input is lost and all it recorded is in the stream: there
    // is no input clock any more, and the stream goes on with silence on the
    // picture's clock.
    bool inputGone = false;
};

// The part of `frames` frames of the stream that the picture spans, to the
// encoder.
void encodeStream(SoundTimeline& timeline, const char* data, long frames)
{
    SoundSpan::Piece piece = timeline.span->take(frames);
    writeSilence(timeline.sound, piece.silence);
    if (piece.keep > 0)
        writeAudioBlock(data + piece.skip * kFrameBytes, static_cast<DWORD>(piece.keep * kFrameBytes));
}

// Recorded sound: stretched to the picture's clock, then cut to the picture.
void encodeSound(SoundTimeline& timeline, const char* data, long frames)
{
    if (frames <= 0)
        return;
    timeline.lastStretch = timeline.control.stretchFor(frames, timeline.clock);
    SoundStretcher& stretcher = timeline.sound.stretcher;
    if (!stretcher.isOpen()) {
        encodeStream(timeline, data, frames);
        return;
    }
    SoundStretcher::Output out = stretcher.convert(data, frames, timeline.lastStretch);
    encodeStream(timeline, out.data, out.frames);
}

// The part of a block up to `bytes` that is not encoded yet.
void encodeBlockUpTo(SoundTimeline& timeline, int k, DWORD bytes)
{
    DWORD* encodedBytes = timeline.sound.encodedBytes;
    if (bytes <= encodedBytes[k])
        return;
    encodeSound(timeline, pcmBuffers[k] + encodedBytes[k],
                static_cast<long>((bytes - encodedBytes[k]) / kFrameBytes));
    encodedBytes[k] = bytes;
}

// A returned block: what of it was not taken while it was being filled.
void encodeBlock(SoundTimeline& timeline, const WAVEHDR& header)
{
    encodeBlockUpTo(timeline, static_cast<int>(header.dwUser), header.dwBytesRecorded);
}

// The sound recorded so far into the buffer being filled, once a piece's
// worth has come. Only when that buffer is the next one due: a block handed
// back meanwhile, whose notice still waits, goes first.
void encodeArrivedSound(SoundTimeline& timeline)
{
    WAVEHDR* filling = nullptr;
    DWORD bytes = 0;
    if (waveInRecordedPart(waveIn, &filling, &bytes) != MMSYSERR_NOERROR || !filling)
        return;
    const int k = static_cast<int>(filling->dwUser);
    if (k != timeline.sound.nextBlock || bytes < timeline.sound.encodedBytes[k] + kPieceBytes)
        return;
    encodeBlockUpTo(timeline, k, bytes);
}

// Fixes where the stream starts: frame 0 of the input, or, when no sound
// came, the given moment. The span of sound is from the picture's start when
// it was given, else from the origin. The decoded sound lags what the
// encoder is given, so the sound handed over begins that much after the
// picture's start: then a player sounds each moment with its picture.
void startTimeline(SoundTimeline& timeline, std::int64_t originNs, std::int64_t arrivalNs)
{
    timeline.originNs = originNs;
    timeline.arrivalLagNs = arrivalNs - originNs;
    timeline.control.start(arrivalNs, timeline.clock);
    std::int64_t start = timeline.sound.picture.startNs.load(std::memory_order_acquire);
    timeline.span = start == kNotGiven
                        ? SoundSpan(0)
                        : SoundSpan(framesInSpan(start - originNs, kRate) + mp3SoundDelay());
}

// The stream starts with the input's first frame, at the moment the device
// says it was captured (else when the input clock says it arrived).
void startTimelineAtInput(SoundTimeline& timeline)
{
    const std::int64_t arrival = timeline.clock.timeOf(0);
    auto first = waveInFirstFrameTime(waveIn);
    startTimeline(timeline, first ? nanosecondsOf(*first) : arrival, arrival);
}

// Starts the stream when no block has started it: at the input's first frame
// when sound arrived (before waveInReset, which forgets that frame's
// moment), else at the picture's start, and the picture's time is all
// silence.
void startTimelineIfNone(SoundTimeline& timeline)
{
    if (timeline.span)
        return;
    const std::int64_t pictureStart = timeline.sound.picture.startNs.load(std::memory_order_acquire);
    if (timeline.clock.known())
        startTimelineAtInput(timeline);
    else if (pictureStart != kNotGiven)
        startTimeline(timeline, pictureStart, pictureStart);
}

// Cuts the stream at the picture's end once it is given.
void notePictureEnd(SoundTimeline& timeline, std::int64_t endNs)
{
    if (timeline.span && endNs != kNotGiven)
        timeline.span->setEnd(framesInSpan(endNs - timeline.originNs, kRate));
}

// Whether the input has stopped working during the recording (the sound
// server ended, the device was unplugged). The picture goes on, and silence
// stands for the sound from then on.
bool inputLost(const SoundCapture& sound)
{
    if (!sound.inputStarted.load(std::memory_order_acquire))
        return false;
    MMTIME time{TIME_SAMPLES, {}};
    return waveInGetPosition(waveIn, &time, sizeof time) == MMSYSERR_NODRIVER;
}

DWORD framesRecorded()
{
    MMTIME time{TIME_SAMPLES, {}};
    waveInGetPosition(waveIn, &time, sizeof time);
    return time.u.sample;
}

// Notes how many frames have arrived by now, once the input records (the
// recording thread opens it while this thread already runs).
void observeInput(const SoundCapture& sound, InputClock& clock)
{
    if (!sound.inputStarted.load(std::memory_order_acquire))
        return;
    clock.observe(framesRecorded(), monotonicNanoseconds());
}

// Waits, in passes, until the input has put the sound up to endNs into the
// buffers, or until it seems not to come.
void awaitSoundUntil(const SoundCapture& sound, InputClock& clock, std::int64_t endNs,
                     std::int64_t arrivalLagNs)
{
    const std::int64_t giveUp = monotonicNanoseconds() + kSoundWaitNs;
    while (monotonicNanoseconds() < giveUp) {
        observeInput(sound, clock);
        if (clock.known() && framesRecorded() >= clock.frameAt(endNs + arrivalLagNs))
            return;
        platform::Sleep(kPassMs);
    }
}

// Takes every buffer back from the input, the one being filled with what it
// holds, and encodes their sound in order, up to endNs when it is given; the
// stretcher gives up the frames it held back. The input records no more.
void takeInRecordedSound(SoundTimeline& timeline, std::int64_t endNs)
{
    waveInStop(waveIn);
    startTimelineIfNone(timeline);
    // Every buffer comes back now, in order, the partly filled one included.
    waveInReset(waveIn);
    notePictureEnd(timeline, endNs);
    const bool spanned = timeline.span.has_value();
    SoundStretcher& stretcher = timeline.sound.stretcher;
    MSG msg{};
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message != MM_WIM_DATA)
            continue;
        auto* header = reinterpret_cast<WAVEHDR*>(msg.lParam);
        if (spanned)
            encodeBlock(timeline, *header);
        waveInUnprepareHeader(waveIn, header, sizeof(WAVEHDR));
    }
    if (spanned && stretcher.isOpen()) {
        SoundStretcher::Output rest = stretcher.finish(timeline.lastStretch);
        encodeStream(timeline, rest.data, rest.frames);
    }
    stretcher.close();
}

// The input was lost: what it recorded goes into the stream now, and from
// here on silence follows as the picture's clock goes.
void leaveLostInput(SoundTimeline& timeline)
{
    takeInRecordedSound(timeline, timeline.sound.picture.endNs.load(std::memory_order_acquire));
    timeline.inputGone = true;
}

// After the loss: the silence that the time passed since has brought, in
// pieces of a block as the input would have given them, so that the file's
// sound keeps up with its picture to within a block.
void writeSilenceDue(SoundTimeline& timeline)
{
    startTimelineIfNone(timeline);
    notePictureEnd(timeline, timeline.sound.picture.endNs.load(std::memory_order_acquire));
    if (!timeline.span)
        return;
    const std::int64_t now = framesInSpan(monotonicNanoseconds() - timeline.originNs, kRate);
    for (std::int64_t due = timeline.span->silenceDue(now, kBlockFrames); due > 0; due -= kBlockFrames)
        encodeStream(timeline, timeline.sound.silentBlock, kBlockFrames);
}

// The end of a recording, once the end was requested: the sound up to the
// picture's end goes into the stream, the buffer being filled and those not
// yet read included, then the stream is finished and the input closed.
void finishCapture(SoundTimeline& timeline)
{
    std::int64_t endNs = timeline.sound.picture.endNs.load(std::memory_order_acquire);
    if (endNs == kNotGiven)
        endNs = monotonicNanoseconds();
    // A lost input brings no more sound to wait for.
    if (!timeline.inputGone)
        awaitSoundUntil(timeline.sound, timeline.clock, endNs, timeline.span ? timeline.arrivalLagNs : 0);
    takeInRecordedSound(timeline, endNs);
    if (timeline.span)
        writeSilence(timeline.sound, timeline.span->silenceToEnd());

    finishAudioStream();
    waveInClose(waveIn);
    waveIn = nullptr;
    releaseAudioStream();
}

} // namespace

void startAudioCapture(SoundCapture& sound)
{
    openMp3Encoder();
    if (waveInGetNumDevs() < 1)
        failRecording(Subsystem::Sound, "Not Find WaveIn");
    waveFormat = WAVEFORMATEX{WAVE_FORMAT_PCM, 2, kRate, kBlockBytes, kFrameBytes, 16, 0};
    // The audio thread watches the handshake from its first pass on.
    recordingState.audioHandshake.store(AudioHandshake::running, std::memory_order_release);

    // The thread makes its stream and its message queue before it tells its
    // id: from here on the stream order is fixed and notices can be posted.
    if (!platform::AfxBeginThread(audioThread, &sound))
        failRecording(Subsystem::Sound, "open waveIn err!\\n");
    sound.audioThreadId.wait(0, std::memory_order_acquire);

    if (waveInOpen(&waveIn, WAVE_MAPPER, &waveFormat, sound.audioThreadId.load(std::memory_order_acquire), 0,
                   CALLBACK_THREAD) != MMSYSERR_NOERROR)
        failRecording(Subsystem::Sound, "open waveIn err!\\n");
    for (int k = 0; k < kBlockCount; ++k)
        queueBlock(sound, k);
    waveInStart(waveIn);
    sound.inputStarted.store(true, std::memory_order_release);
}

UINT audioThread(LPVOID parameter)
{
    SoundCapture& sound = *static_cast<SoundCapture*>(parameter);
    createAudioStream();
    MSG msg{};
    PeekMessageA(&msg, 0, 0, 0, PM_NOREMOVE);  // makes this thread's queue
    sound.audioThreadId.store(GetCurrentThreadId(), std::memory_order_release);
    sound.audioThreadId.notify_one();

    sound.stretcher.open();
    const std::int64_t began = monotonicNanoseconds();
    SoundTimeline timeline{sound};
    bool lossTold = false;
    while (recordingState.audioHandshake.load(std::memory_order_acquire) != AudioHandshake::finishRequested) {
        if (!timeline.inputGone)
            observeInput(sound, timeline.clock);
        // The buffers wait in the queue until it is known where the picture
        // starts.
        bool pictureKnown = sound.picture.startNs.load(std::memory_order_acquire) != kNotGiven ||
                            monotonicNanoseconds() - began > kPictureWaitNs;
        if (pictureKnown && !timeline.inputGone) {
            if (!timeline.span && timeline.clock.known())
                startTimelineAtInput(timeline);
            notePictureEnd(timeline, sound.picture.endNs.load(std::memory_order_acquire));
        }
        if (pictureKnown && PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
            if (msg.message == MM_WIM_DATA) {
                auto* header = reinterpret_cast<WAVEHDR*>(msg.lParam);
                if (timeline.span)
                    encodeBlock(timeline, *header);
                int k = static_cast<int>(header->dwUser);
                sound.nextBlock = (k + 1) % kBlockCount;
                waveInUnprepareHeader(waveIn, header, sizeof(WAVEHDR));
                queueBlock(sound, k);
            }
        } else if (timeline.span && !timeline.inputGone) {
            encodeArrivedSound(timeline);
        }
        if (!lossTold && inputLost(sound)) {
            tellSoundInputLost();
            lossTold = true;
        }
        // What the input recorded goes in first, once it is known where the
        // picture starts.
        if (lossTold && pictureKnown && !timeline.inputGone)
            leaveLostInput(timeline);
        if (timeline.inputGone)
            writeSilenceDue(timeline);
        platform::Sleep(kPassMs);
    }
    finishCapture(timeline);
    recordingState.audioHandshake.store(AudioHandshake::finished, std::memory_order_release);
    return 0;
}
