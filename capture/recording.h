// One recording, as its thread holds it: made by the recording thread when
// the file is created, handed by reference to the stages that need it, and
// gone when the thread ends. What the recorder keeps process-wide by name
// stays where it is (recordingState, the frame geometry and the frame
// buffer, the video streams, the screen grabber's surfaces, the codec's
// state block, the wave-in buffers, the MP3 encoder); this holds the rest of
// what a recording is. A new recording starts from a new one, so nothing
// needs setting back between recordings.
//
// Who touches what: the fields shared between threads are atomic, written
// with release and read with acquire, and no lock is taken for them. The
// end at exit (recording_thread.cpp) reaches the recording through a
// pointer its thread holds under a lock while it runs.
#pragma once

#include "audio/wave_capture.h"
#include "capture/write_failure.h"
#include "shared/picture_times.h"

#include <atomic>
#include <memory>

struct Recording {
    Recording() = default;
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    // When the picture starts and ends: written by the capture loop, read by
    // the audio thread and by the end at exit.
    PictureTimes picture;
    // The frames stored and the first failed write: written by the frame
    // writers, read by the recording thread and by the end at exit.
    WriteRecord writes;
    // Whether the desktop stopped sharing the screen: written by the capture
    // loop, read by the recording thread once the file is complete.
    std::atomic<bool> shareEnded{false};
    // From the start of the sound input until its audio thread has finished:
    // written by the recording thread, read by the end at exit.
    std::atomic<bool> soundRunning{false};
    // Set by the recording thread when the video part has ended; read by the
    // end at exit.
    std::atomic<bool> videoEnded{false};

    // With sound only: made and started by the recording thread, then the
    // audio thread's until it has written 1 to audioHandshake.
    std::unique_ptr<SoundCapture> sound;
};
