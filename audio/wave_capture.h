// Sound capture for one recording: the default sound input records into
// twenty one-second buffers, and the audio thread encodes each buffer that
// comes back into the recording's MP3 audio stream. It does not wait for a
// buffer to fill: what the input has put into the buffer being filled goes
// to the encoder every 50 ms, so that the file on disk holds the sound
// within a moment of the picture even when the process is killed.
//
// The sound is cut to the picture: the recording engine tells when its
// picture starts and ends (shared/picture_times.h), and the file's sound
// covers exactly that time, sound recorded before or after left out and time
// without recorded sound filled with silence. So sound and picture start
// together and end together. In between the sound keeps the picture's clock:
// the input's real rate is measured as its sound arrives, and the sound is
// stretched to it before it is encoded, so that each moment sounds with its
// picture however fast or slow the sound card's clock runs. Until the
// picture's start is given the audio thread keeps the recorded buffers (for
// up to ten seconds; after that the sound is taken from its first frame).
// Without the picture's end, given before audioHandshake asks to finish, the
// sound ends when the audio thread sees the end request. When the input is
// lost during the recording, what it recorded goes into the file at once
// and silence follows as the picture's clock goes, a block at a time, so
// that the file on disk holds as much sound as picture to within a block.
#pragma once

#include "audio/sound_stretcher.h"
#include "platform/types/win_types.h"
#include "shared/picture_times.h"

#include <atomic>

// One recording's sound capture, beside what is process-wide (the input's
// format, its twenty buffers and their headers, its handle, the MP3
// encoder). A new one for every recording, so nothing in it is set back:
// the recording thread makes it and keeps it until the audio thread has
// written AudioHandshake::finished to recordingState.audioHandshake. It is large (the stretcher's
// buffers, a block of silence), so it is made on the heap, and nothing in it
// is allocated afterwards.
struct SoundCapture {
    static constexpr int kBlockCount = 20;
    static constexpr DWORD kBlockBytes = 176400;  // one second of 16-bit stereo at 44100 Hz

    explicit SoundCapture(const PictureTimes& picture) : picture(picture) {}
    SoundCapture(const SoundCapture&) = delete;
    SoundCapture& operator=(const SoundCapture&) = delete;

    // The recording's picture times, which the sound is cut to; read by the
    // audio thread.
    const PictureTimes& picture;

    // Shared by the recording thread, which starts the input, and the audio
    // thread: written with release, read with acquire.
    // The audio thread's id, once its message queue exists.
    std::atomic<DWORD> audioThreadId{0};
    // Set once the input records, from when the audio thread may ask it how
    // it goes.
    std::atomic<bool> inputStarted{false};

    // The audio thread's alone once the input records.
    // The block the input hands back next: blocks come back in the order
    // they were queued, and each is queued again as soon as it is taken.
    int nextBlock = 0;
    // Bytes at the start of each block that are already encoded: those of
    // the buffer being filled are taken while the input records on into it.
    DWORD encodedBytes[kBlockCount] = {};
    SoundStretcher stretcher;
    // Read by the encoder when the picture spans time without recorded sound.
    char silentBlock[kBlockBytes] = {};
};

// Sets up the encoder, starts the audio thread on sound, whose audio stream
// exists in the recording's file when this returns, and starts the sound
// input. recordingState.audioHandshake is AudioHandshake::running on return.
// When no sound input can be used, a message box tells so and the program
// ends with exit code 1 (shared/recording_failure.h): the recording could not
// be made.
void startAudioCapture(SoundCapture& sound);

// The audio thread; its parameter is the recording's SoundCapture. It ends
// when recordingState.audioHandshake goes to AudioHandshake::finishRequested:
// it encodes the sound up to the picture's end, finishes the stream, closes
// the input, releases the stream and writes AudioHandshake::finished.
UINT audioThread(LPVOID parameter);
