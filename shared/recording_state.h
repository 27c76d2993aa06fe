// The process-wide state of recording, shared by the user-interface thread,
// the recording thread, the frame writers and the audio thread. The three
// flags that threads poll are atomic: written with release, read with acquire.
#pragma once

#include "platform/types/win_types.h"

#include <atomic>
#include <cstdint>

namespace avifile {
struct AviFile;
}

// The values of RecordingState::stopRequested.
struct StopState {
    // A recording runs: Start lowers the flag before the recording thread
    // begins.
    static constexpr std::uint8_t recording = 0;
    // No recording runs, or Stop was given and the running one is ending.
    static constexpr std::uint8_t stopped = 1;
};

// The values of RecordingState::audioHandshake, by which the recording
// thread asks the audio thread to finish and learns that it has.
struct AudioHandshake {
    // The recording thread asks the audio thread to finish.
    static constexpr std::uint8_t finishRequested = 0;
    // The audio thread records on: set as its sound input starts.
    static constexpr std::uint8_t running = 1;
    // The audio thread has finished: its stream holds all its sound.
    static constexpr std::uint8_t finished = 1;
};

struct RecordingState {
    // StopState::stopped while idle or after Stop, StopState::recording
    // while a recording runs.
    std::atomic<std::uint8_t> stopRequested{StopState::stopped};
    std::int32_t framesPerSecond = 20;
    std::int32_t recordAudio = 0;
    std::int32_t drawCursor = 0;
    std::uint32_t elapsedSeconds = 0;
    HWND dialogWindow = 0;
    std::int32_t captureLeft = 0;
    std::int32_t captureTop = 0;
    std::int32_t captureWidth = 0;
    std::int32_t captureHeight = 0;
    avifile::AviFile* aviFile = nullptr;
    // AudioHandshake::running while the audio thread may run on;
    // finishRequested asks it to finish (and holds before the first
    // recording with sound); finished when it is done.
    std::atomic<std::uint8_t> audioHandshake{AudioHandshake::finishRequested};
};

extern RecordingState recordingState;
