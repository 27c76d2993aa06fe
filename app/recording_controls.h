// Start and Stop as the panel's handlers do them, for the ends of the
// program that must not cut a recording short.
#pragma once

#include <cstdint>

// The frame rate that position of the frame-rate list stands for: 8, 15 or
// 25; any other position (no selection) leaves current.
std::int32_t framesPerSecondAt(long position, std::int32_t current);

// Stops a running recording as Stop does and returns once the recording
// thread has completed the file, handling the user-interface thread's
// events meanwhile (the thread sets captions, and may show a message box,
// through it). Returns at once while no recording runs. No Start is taken
// afterwards, a held one neither. User-interface thread.
void finishRecordingBeforeExit();

// The same for an end by a signal, which must come soon whatever the
// recording is doing: returns once no recording's file is unfinished,
// without waiting for a message that the recording thread shows after
// completing it. A recording still waiting for the desktop to share the
// screen gives up at the raised stop flag.
void finishRecordingFileBeforeExit();
