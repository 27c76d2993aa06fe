// The video part of one recording: frame geometry and the two-slot frame
// buffer, the screen grabber, the codec installed in the process from
// x264vfw.dll with its state adjusted, the compressed video stream, the
// capture loop until Stop, and the teardown.
#pragma once

#include "platform/types/win_types.h"
#include "platform/vfw/driver_protocol.h"

// The codec's state block of this recording.
extern BYTE* codecState;

struct Recording;

// Runs on the recording thread once recordingState.aviFile is open; returns
// when the capture loop has ended and the video streams are released. A
// recording that cannot be set up (no usable capture rectangle, no screen
// grabber, no codec, a codec state block under 605 bytes, no video stream)
// ends the program with a message and exit code 1.
void recordVideo(Recording& recording);

// The driver procedure installed for the codec: hands every message to the
// "DriverProc" of x264vfw.dll, found beside the program or through the
// standard library search, never in the current directory. Without the
// library or its procedure every message is refused (0).
LRESULT codecDriverEntry(DWORD_PTR driverId, vfw::HDRVR driver, unsigned int message,
                         LPARAM param1, LPARAM param2);
