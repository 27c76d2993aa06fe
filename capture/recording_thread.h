// One recording is one run of the recording thread: it fixes the capture
// rectangle, names and creates the file (never over an existing one: a name
// taken gets " (2)", " (3)", ...), starts the sound when asked for, runs the
// video part until Stop, waits for the sound to finish, completes the file
// and puts the panel's button captions back. A write that fails ends the
// recording as Stop does; the file is completed up to its last good write
// and a message tells which file, why, and how much it holds. A desktop that
// stops sharing the screen (Wayland) ends the recording as Stop does too;
// once the file is complete a message says so and names it.
#pragma once

#include "platform/types/win_types.h"

// The worker-thread routine; the parameter is ignored. Returns 0.
UINT recordingThread(LPVOID parameter);

// Starts recordingThread on a worker thread. Only one recording runs at a
// time: false, and nothing started, while an earlier recording thread has
// not ended (or when no thread can be started).
bool beginRecordingThread();

// True from beginRecordingThread until the recording thread has restored the
// captions and is about to end; then the panel is told (WM_RECORDINGENDED).
bool recordingThreadActive();
