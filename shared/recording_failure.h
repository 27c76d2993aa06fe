// The end of the program when a recording cannot be set up: its file, the
// sound input or the screen cannot be had. The recording engine and the
// sound capture both end it here.
#pragma once

#include "shared/error_report.h"

#include <string>

// Abandons the recording's file (removed when it holds nothing yet),
// settles the recording (a program ending on a signal no longer waits for
// it), reports text under subsystem on standard error and shows it in a
// message box with one OK button and, once that is closed, ends the whole
// program at once with exit code 1. Called on the recording thread while
// other threads (the user-interface thread, the sound's) still run: no exit
// handler runs, nothing is torn down under them.
[[noreturn]] void failRecording(Subsystem subsystem, const std::string& text);
