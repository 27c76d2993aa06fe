/*
 * Implements the waveIn calls, with one ALSA PCM, one buffer queue and one thread for each open
 * device. Callers lend buffers through waveInAddBuffer; the device thread fills them while the
 * device runs, and full ones return as MM_WIM_DATA messages to the callback thread. Control calls
 * change the shared state under the device's mutex and then write to an eventfd, so that the
 * thread leaves poll and looks again. A buffer is prepared before it is added, and the queue must
 * be emptied, usually by waveInReset, before waveInClose succeeds.
 */
#include "platform/wavein/wave_in.h"

#include "platform/wavein/alsa_capture.h"
#include "platform/wavein/capture_queue.h"
#include "platform/wavein/input_devices.h"
#include "platform/wavein/thread_queue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <mutex>
#include <new>
#include <string>
#include <thread>

namespace wavein {

namespace {
// Posts MM_WIM_DATA for a buffer the device's queue hands back.
void handBackToOwner(void* device, WAVEHDR* header);
} // namespace

// One open device; HWAVEIN points to it. Its destructor closes the PCM but neither closes wakeFd
// nor joins the thread, so both must be done before a delete once they exist.
struct WaveIn {
    AlsaCapture pcm;
    WAVEFORMATEX format{};
    DWORD callbackThread = 0;  // 0: nobody is told
    int wakeFd = -1;           // wakes the device thread when the state changes
    std::thread deviceThread;

    // Everything below is guarded by mutex. The device thread reads sound
    // into the buffers only while holding it, so a buffer handed back by a
    // control call is never written to afterwards.
    std::mutex mutex;
    CaptureQueue buffers;
    bool running = false;
    bool closing = false;
    // Set when the source fails and not cleared again, not even by waveInReset.
    bool failed = false;

    explicit WaveIn(const WAVEFORMATEX& f) : format(f), buffers(f, handBackToOwner, this) {}
};

namespace {

// The most poll descriptors an ALSA PCM is given room for.
constexpr int kMaxPcmDescriptors = 16;

// The eventfd keeps its count until it is read, so a wake that comes between the device thread's
// unlock and its poll is not lost.
void wake(WaveIn& w)
{
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(w.wakeFd, &one, sizeof one);
}

// The result of posting is ignored: if the thread has ended or its queue is full, the message is
// lost, though a buffer is still marked done in its header.
void notify(WaveIn& w, UINT message, LPARAM lParam)
{
    if (w.callbackThread != 0)
        PostThreadMessageA(w.callbackThread, message, reinterpret_cast<WPARAM>(&w), lParam);
}

// Moves what has arrived into the buffers; a source that fails ends the
// sound of this device (waveInGetPosition tells), not the recording.
void fillBuffers(WaveIn& w)
{
    if (w.failed || w.buffers.fill(w.pcm))
        return;
    w.failed = true;
}

// The device thread: waits for sound or a change of state, and fills buffers.
void runDevice(WaveIn* device)
{
    WaveIn& w = *device;
    pollfd descriptors[1 + kMaxPcmDescriptors];
    std::unique_lock lock(w.mutex);
    while (!w.closing) {
        descriptors[0] = pollfd{w.wakeFd, POLLIN, 0};
        int count = 1;
        // Without a buffer to fill, the PCM is left out of the poll. Its unread sound would keep
        // it readable and the loop would spin; adding a buffer wakes the thread to listen again.
        bool listening = w.running && !w.failed && !w.buffers.empty();
        if (listening)
            count += w.pcm.pollDescriptors(descriptors + 1, kMaxPcmDescriptors);
        // The wait has no time limit, so the lock must be free for control calls meanwhile.
        lock.unlock();
        ::poll(descriptors, static_cast<nfds_t>(count), -1);
        // Reading sets the count back to zero, however many wakes it holds; otherwise the next
        // poll would return at once.
        if (descriptors[0].revents & POLLIN) {
            std::uint64_t wakes;
            [[maybe_unused]] ssize_t got = ::read(w.wakeFd, &wakes, sizeof wakes);
        }
        lock.lock();
        // A control call may have changed everything while the lock was free.
        if (listening && w.running && !w.failed && !w.buffers.empty() && count > 1 &&
            w.pcm.readable(descriptors + 1, count - 1))
            fillBuffers(w);
    }
}

// Takes in what has arrived and stops the device.
void stopRecording(WaveIn& w)
{
    if (!w.running)
        return;
    // This comes before stop(), which throws away whatever has not been read. With no buffer
    // queued, nothing is read and that sound is dropped.
    fillBuffers(w);
    w.pcm.stop();
    w.running = false;
}

bool validHeader(const WAVEHDR* header, UINT headerSize)
{
    return header && headerSize == sizeof(WAVEHDR);
}

// Runs a change of the device's state under its lock and lets the device
// thread see it.
template <typename Change>
MMRESULT changeState(HWAVEIN device, Change change)
{
    if (!device)
        return MMSYSERR_INVALHANDLE;
    // The lock ends with this function, so callers may join the device thread afterwards. The wake
    // is sent even when the change was refused, which costs just one extra turn of the loop.
    std::lock_guard lock(device->mutex);
    MMRESULT result = change(*device);
    wake(*device);
    return result;
}

// Called by the queue with the device's mutex held, except that posting takes the message queues'
// own lock inside it; code reached from here must not lock the device again.
void handBackToOwner(void* device, WAVEHDR* header)
{
    notify(*static_cast<WaveIn*>(device), MM_WIM_DATA, reinterpret_cast<LPARAM>(header));
}

} // namespace

UINT waveInGetNumDevs()
{
    return static_cast<UINT>(inputDeviceNames().size());
}

MMRESULT waveInOpen(HWAVEIN* device, UINT deviceId, const WAVEFORMATEX* format,
                    DWORD_PTR callback, DWORD_PTR, DWORD flags)
{
    if (!device || !format)
        return MMSYSERR_INVALPARAM;
    if (flags != CALLBACK_NULL && flags != CALLBACK_THREAD)
        return MMSYSERR_INVALFLAG;
    if (!AlsaCapture::supports(*format))
        return WAVERR_BADFORMAT;
    std::string name = kDefaultInput;
    // WAVE_MAPPER keeps the default name even when that PCM is not in the list. Other numbers
    // index a list made afresh for this call.
    if (deviceId != WAVE_MAPPER) {
        auto names = inputDeviceNames();
        if (deviceId >= names.size())
            return MMSYSERR_BADDEVICEID;
        name = names[deviceId];
    }

    auto* w = new (std::nothrow) WaveIn(*format);
    if (!w)
        return MMSYSERR_NOMEM;
    switch (w->pcm.open(name.c_str(), *format)) {
    case AlsaCapture::OpenResult::Opened:
        break;
    case AlsaCapture::OpenResult::Busy:
        delete w;
        return MMSYSERR_ALLOCATED;
    case AlsaCapture::OpenResult::NoDevice:
        delete w;
        return MMSYSERR_BADDEVICEID;
    case AlsaCapture::OpenResult::FormatRefused:
        delete w;
        return WAVERR_BADFORMAT;
    }
    if (flags == CALLBACK_THREAD) {
        w->callbackThread = static_cast<DWORD>(callback);
        // The open notice also proves that the thread has its queue.
        if (!PostThreadMessageA(w->callbackThread, MM_WIM_OPEN, reinterpret_cast<WPARAM>(w), 0)) {
            delete w;
            return MMSYSERR_INVALPARAM;
        }
    }
    // Non-blocking, so that a control call holding the mutex cannot get stuck in wake().
    w->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (w->wakeFd < 0) {
        delete w;
        return MMSYSERR_NOMEM;
    }
    try {
        // Started last, when the PCM and wakeFd are ready, because the thread uses both without
        // further checks.
        w->deviceThread = std::thread(runDevice, w);
    } catch (const std::system_error&) {
        ::close(w->wakeFd);
        delete w;
        return MMSYSERR_NOMEM;
    }
    *device = w;
    return MMSYSERR_NOERROR;
}

MMRESULT waveInPrepareHeader(HWAVEIN device, WAVEHDR* header, UINT headerSize)
{
    if (!device)
        return MMSYSERR_INVALHANDLE;
    if (!validHeader(header, headerSize) || !header->lpData)
        return MMSYSERR_INVALPARAM;
    header->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveInUnprepareHeader(HWAVEIN device, WAVEHDR* header, UINT headerSize)
{
    if (!device)
        return MMSYSERR_INVALHANDLE;
    if (!validHeader(header, headerSize))
        return MMSYSERR_INVALPARAM;
    std::lock_guard lock(device->mutex);
    // A queued buffer may still be written to by the device thread, so it stays prepared until it
    // is handed back.
    if (header->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveInAddBuffer(HWAVEIN device, WAVEHDR* header, UINT headerSize)
{
    // A null device is let through here so that changeState reports the invalid handle first.
    if (device && !validHeader(header, headerSize))
        return MMSYSERR_INVALPARAM;
    return changeState(device, [header](WaveIn& w) {
        if (!(header->dwFlags & WHDR_PREPARED))
            return WAVERR_UNPREPARED;
        // Adding a queued header again would overwrite its lpNext and break the queue's chain.
        if (header->dwFlags & WHDR_INQUEUE)
            return WAVERR_STILLPLAYING;
        w.buffers.add(header);
        return MMSYSERR_NOERROR;
    });
}

MMRESULT waveInStart(HWAVEIN device)
{
    return changeState(device, [](WaveIn& w) {
        if (w.running)
            return MMSYSERR_NOERROR;
        if (w.failed || !w.pcm.start())
            return MMSYSERR_ERROR;
        w.running = true;
        return MMSYSERR_NOERROR;
    });
}

MMRESULT waveInStop(HWAVEIN device)
{
    return changeState(device, [](WaveIn& w) {
        stopRecording(w);
        // Only a partly filled buffer goes back. Empty ones stay queued for the next waveInStart,
        // and the position is kept.
        w.buffers.handBackPartial();
        return MMSYSERR_NOERROR;
    });
}

MMRESULT waveInReset(HWAVEIN device)
{
    return changeState(device, [](WaveIn& w) {
        stopRecording(w);
        // All buffers go back, even empty ones, and the position and first-frame time start over.
        w.buffers.reset();
        return MMSYSERR_NOERROR;
    });
}

MMRESULT waveInClose(HWAVEIN device)
{
    if (!device)
        return MMSYSERR_INVALHANDLE;
    MMRESULT closing = changeState(device, [](WaveIn& w) {
        if (!w.buffers.empty())
            return WAVERR_STILLPLAYING;
        stopRecording(w);
        w.closing = true;
        return MMSYSERR_NOERROR;
    });
    if (closing != MMSYSERR_NOERROR)
        return closing;
    // The thread needs the mutex to see closing, so the join must wait until changeState has
    // released it. Only then are the PCM and wakeFd free to be closed.
    device->deviceThread.join();
    device->pcm.close();
    ::close(device->wakeFd);
    // The receiver may read this message after the delete, so the handle in it serves only for
    // comparison.
    notify(*device, MM_WIM_CLOSE, 0);
    delete device;
    return MMSYSERR_NOERROR;
}

MMRESULT waveInGetPosition(HWAVEIN device, MMTIME* time, UINT timeSize)
{
    if (!device)
        return MMSYSERR_INVALHANDLE;
    if (!time || timeSize < sizeof(MMTIME))
        return MMSYSERR_INVALPARAM;
    std::lock_guard lock(device->mutex);
    std::int64_t frames = device->buffers.position();
    // Any type but TIME_SAMPLES is answered in bytes, with wType changed to say so: 100 frames of
    // 16-bit stereo give 400. Counts are cut to 32 bits.
    if (time->wType == TIME_SAMPLES) {
        time->u.sample = static_cast<DWORD>(frames);
    } else {
        time->wType = TIME_BYTES;
        time->u.cb = static_cast<DWORD>(frames * device->format.nBlockAlign);
    }
    // The position is filled in even for a failed device; the result carries the failure.
    return device->failed ? MMSYSERR_NODRIVER : MMSYSERR_NOERROR;
}

MMRESULT waveInRecordedPart(HWAVEIN device, WAVEHDR** filling, DWORD* bytesRecorded)
{
    if (!device)
        return MMSYSERR_INVALHANDLE;
    if (!filling || !bytesRecorded)
        return MMSYSERR_INVALPARAM;
    // One lock covers both values, so the count belongs to the returned buffer; that buffer may
    // fill up and go back right afterwards.
    std::lock_guard lock(device->mutex);
    *filling = device->buffers.filling();
    *bytesRecorded = *filling ? (*filling)->dwBytesRecorded : 0;
    return MMSYSERR_NOERROR;
}

std::optional<std::chrono::steady_clock::time_point> waveInFirstFrameTime(HWAVEIN device)
{
    if (!device)
        return std::nullopt;
    std::lock_guard lock(device->mutex);
    std::optional<std::int64_t> first = device->buffers.firstFrameTime();
    if (!first)
        return std::nullopt;
    // The stored moment came from steady_clock, so it converts back without an offset.
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(*first));
}

} // namespace wavein
