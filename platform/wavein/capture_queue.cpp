#include "platform/wavein/capture_queue.h"

#include "platform/wavein/capture_clock.h"

#include <algorithm>
#include <cstring>

namespace wavein {

CaptureQueue::CaptureQueue(const WAVEFORMATEX& format, HandBack handBack, void* owner)
    : format_(format), handBack_(handBack), owner_(owner)
{
}

void CaptureQueue::add(WAVEHDR* header)
{
    header->dwFlags = (header->dwFlags | WHDR_INQUEUE) & ~WHDR_DONE;
    header->dwBytesRecorded = 0;
    header->lpNext = nullptr;
    if (tail_)
        tail_->lpNext = header;
    else
        head_ = header;
    tail_ = header;
}

void CaptureQueue::handBackHead()
{
    WAVEHDR* header = head_;
    head_ = header->lpNext;
    if (!head_)
        tail_ = nullptr;
    header->lpNext = nullptr;
    header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
    handBack_(owner_, header);
}

void CaptureQueue::deliver(long frames)
{
    const DWORD bytesPerFrame = format_.nBlockAlign;
    head_->dwBytesRecorded += static_cast<DWORD>(frames) * bytesPerFrame;
    framesDelivered_ += frames;
    if (head_->dwBufferLength - head_->dwBytesRecorded < bytesPerFrame)
        handBackHead();
}

bool CaptureQueue::fill(SoundSource& source)
{
    const DWORD bytesPerFrame = format_.nBlockAlign;
    while (head_) {
        long room = static_cast<long>((head_->dwBufferLength - head_->dwBytesRecorded) / bytesPerFrame);
        if (room == 0) {
            handBackHead();
            continue;
        }
        char* at = head_->lpData + head_->dwBytesRecorded;
        if (silenceOwed_ > 0) {
            long frames = static_cast<long>(std::min<std::int64_t>(room, silenceOwed_));
            // 8-bit PCM is unsigned: its silence is 0x80.
            std::memset(at, format_.wBitsPerSample == 8 ? 0x80 : 0, static_cast<size_t>(frames) * bytesPerFrame);
            silenceOwed_ -= frames;
            deliver(frames);
            continue;
        }
        std::int64_t captured = firstFrameNs_ ? 0 : source.nextFrameTime();
        long frames = source.read(at, room);
        if (frames == SoundSource::kFailed)
            return false;
        if (frames == SoundSource::kRecovered) {
            // Everything captured since the source was last read empty is
            // gone. Measured from then, not from the first frame: a card's
            // clock is never exactly its rate, and over minutes the frames it
            // delivered part from the time that passed.
            if (firstFrameNs_)
                silenceOwed_ = framesInSpan(source.now() - caughtUpNs_, format_.nSamplesPerSec);
            return true;  // the silence goes in with the next fill
        }
        if (frames > 0 && !firstFrameNs_)
            firstFrameNs_ = caughtUpNs_ = captured;
        if (frames < room)
            caughtUpNs_ = source.now();
        if (frames <= 0)
            return true;
        deliver(frames);
    }
    return true;
}

void CaptureQueue::handBackPartial()
{
    if (head_ && head_->dwBytesRecorded > 0)
        handBackHead();
}

void CaptureQueue::reset()
{
    while (head_)
        handBackHead();
    firstFrameNs_.reset();
    caughtUpNs_ = 0;
    framesDelivered_ = 0;
    silenceOwed_ = 0;
}

} // namespace wavein
