// The buffers queued on a wave-in device, filled in the order they were
// queued. Sound lost in an overrun is replaced by the same length of
// silence, so that frame k always belongs to the first frame's moment plus
// k / rate. Not thread-safe: the device guards it with its lock.
#pragma once

#include "platform/wavein/sound_source.h"
#include "platform/wavein/wave_format.h"
#include "platform/wavein/wave_header.h"

#include <optional>

namespace wavein {

class CaptureQueue {
public:
    // Told of every buffer handed back, in order.
    using HandBack = void (*)(void* owner, WAVEHDR* header);

    CaptureQueue(const WAVEFORMATEX& format, HandBack handBack, void* owner);

    // Queues a buffer behind the others, empty.
    void add(WAVEHDR* header);
    bool empty() const { return head_ == nullptr; }

    // The buffer being filled, null when none is queued.
    WAVEHDR* filling() const { return head_; }

    // Moves the frames the source has ready, and any silence owed, into the
    // buffers, handing back each one that fills up. False when the source
    // has failed.
    bool fill(SoundSource& source);

    // Hands back the buffer being filled when it holds anything.
    void handBackPartial();

    // Hands back every buffer with what it holds and starts the position
    // and the clock again.
    void reset();

    // Frames put into buffers so far, silence included.
    std::int64_t position() const { return framesDelivered_; }

    // The moment the first frame was captured, once one has been read.
    std::optional<std::int64_t> firstFrameTime() const { return firstFrameNs_; }

private:
    void handBackHead();
    void deliver(long frames);

    WAVEFORMATEX format_;
    HandBack handBack_;
    void* owner_;
    WAVEHDR* head_ = nullptr;  // the buffer being filled
    WAVEHDR* tail_ = nullptr;
    std::optional<std::int64_t> firstFrameNs_;
    // The last moment the source had nothing more to read.
    std::int64_t caughtUpNs_ = 0;
    std::int64_t framesDelivered_ = 0;
    std::int64_t silenceOwed_ = 0;
};

} // namespace wavein
