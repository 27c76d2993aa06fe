// The one way the system tells of an error besides its message boxes: a
// line on standard error, "[Subsystem] what happened", written whole from
// any thread through the platform's report (platform/kernel/error_report.h).
#pragma once

// The subsystems that report errors, each under its name: [Panel] (the
// control panel), [Capture] (the recording engine) and [Sound] (the sound
// capture and its MP3 stream).
enum class Subsystem { Panel, Capture, Sound };

// "[subsystem] " and the text that format and the arguments make, as printf
// makes it, on a line of its own.
void reportError(Subsystem subsystem, const char* format, ...) __attribute__((format(printf, 2, 3)));
