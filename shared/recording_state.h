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

struct RecordingState {
    // 1 while idle or after Stop, 0 while a recording runs.
    std::atomic<std::uint8_t> stopRequested{1};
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
    // 1 while the audio thread may run on; 0 asks it to finish; 1 again when done.
    std::atomic<std::uint8_t> audioHandshake{0};
};

extern RecordingState recordingState;
