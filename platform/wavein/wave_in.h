// Wave-in over ALSA: the sound input calls the system makes, with their
// Windows names, argument order and result codes.
//
// A device records into the buffers queued on it, in the order they were
// queued. A device thread reads the sound as it arrives and, whenever a
// buffer is full, hands it back: the header gets WHDR_DONE and its
// dwBytesRecorded, and MM_WIM_DATA (wParam the device, lParam the header's
// address) is posted to the thread named at open. Sound lost in an ALSA
// overrun is replaced by the same length of silence, so that every frame
// keeps its place in time from the first one on.
#pragma once

#include "platform/wavein/wave_format.h"
#include "platform/wavein/wave_header.h"

#include <chrono>
#include <optional>

namespace wavein {

struct WaveIn;
using HWAVEIN = WaveIn*;
using MMRESULT = UINT;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;

// The system's choice of input: ALSA's PCM "default".
constexpr UINT WAVE_MAPPER = 0xFFFFFFFF;

// waveInOpen flags: how the device reports.
constexpr DWORD CALLBACK_NULL = 0x00000000;
constexpr DWORD CALLBACK_THREAD = 0x00020000;

// Messages posted to the callback thread.
constexpr UINT MM_WIM_OPEN = 0x3BE;
constexpr UINT MM_WIM_CLOSE = 0x3BF;
constexpr UINT MM_WIM_DATA = 0x3C0;

// MMTIME::wType.
constexpr UINT TIME_SAMPLES = 0x0002;
constexpr UINT TIME_BYTES = 0x0004;

struct MMTIME {
    UINT wType;
    union {
        DWORD sample;
        DWORD cb;
    } u;
};

// The number of input devices: the PCM "default" when it can capture,
// followed by every capture device of the sound cards. ALSA's "null" PCM
// makes silence and is not an input. 0 when nothing can capture.
UINT waveInGetNumDevs();

// Opens an input for 8- or 16-bit PCM of the given format. device is
// WAVE_MAPPER or an index below waveInGetNumDevs(). With CALLBACK_THREAD,
// callback is the id of a thread that has its message queue; it gets
// MM_WIM_OPEN now, MM_WIM_DATA per buffer handed back and MM_WIM_CLOSE at
// close. The device is stopped until waveInStart.
MMRESULT waveInOpen(HWAVEIN* device, UINT deviceId, const WAVEFORMATEX* format,
                    DWORD_PTR callback, DWORD_PTR instance, DWORD flags);

MMRESULT waveInPrepareHeader(HWAVEIN device, WAVEHDR* header, UINT headerSize);
MMRESULT waveInUnprepareHeader(HWAVEIN device, WAVEHDR* header, UINT headerSize);

// Queues a prepared buffer behind those already queued.
MMRESULT waveInAddBuffer(HWAVEIN device, WAVEHDR* header, UINT headerSize);

// Starts recording into the queued buffers. (After a waveInStop the
// recording goes on at the position it had; the pause is left out.)
MMRESULT waveInStart(HWAVEIN device);

// Stops recording. The sound recorded up to this moment is put into the
// buffers; the buffer being filled is handed back when it holds any, the
// empty ones stay queued.
MMRESULT waveInStop(HWAVEIN device);

// Stops recording like waveInStop and hands back every queued buffer, each
// with the bytes recorded into it. The position starts again at 0 and the
// first frame's time is forgotten.
MMRESULT waveInReset(HWAVEIN device);

// Closes the device; WAVERR_STILLPLAYING while buffers are queued. The
// device thread has ended when this returns.
MMRESULT waveInClose(HWAVEIN device);

// Frames (TIME_SAMPLES) or bytes (any other type, reported as TIME_BYTES)
// put into buffers since the start, inserted silence included. Once the
// input has stopped working (the sound server ended, the device was
// unplugged) the result is MMSYSERR_NODRIVER, with the position it reached.
MMRESULT waveInGetPosition(HWAVEIN device, MMTIME* time, UINT timeSize);

// Not a Windows call: the buffer being filled (null when none is queued) and
// the bytes recorded into it so far. The device fills a buffer from its
// start and never changes what it has put there, so those bytes may be read
// now, before the buffer is handed back; the rest of the buffer stays the
// device's, as do the header's fields other than lpData and dwUser. A reader
// takes the sound within a period of its arrival this way, whatever the
// size of its buffers.
MMRESULT waveInRecordedPart(HWAVEIN device, WAVEHDR** filling, DWORD* bytesRecorded);

// The moment on the monotonic clock (steady_clock) at which the first frame
// since the start was captured; empty until sound has arrived. Frame k of
// the recording belongs to this moment plus k / samples per second.
std::optional<std::chrono::steady_clock::time_point> waveInFirstFrameTime(HWAVEIN device);

} // namespace wavein
