// Recordings whose file is not complete yet: from the start of the
// recording thread, through the set-up (the desktop's dialog on a Wayland
// session), the capture and the saving, until the file is complete or was
// never made. A program that ends on a signal waits for these only, not for
// a message that the recording thread shows afterwards.
#pragma once

// First thing on a recording thread.
void holdUnfinishedRecording();

// On the recording thread once its file is complete, abandoned or was never
// made. Nothing on a thread that holds none or has settled already.
void settleUnfinishedRecording();

// Whether any recording's file is not complete yet.
bool recordingUnfinished();
