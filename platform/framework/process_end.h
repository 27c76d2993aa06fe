// Every end of the program before its main function returns goes through
// here, from any thread. Two things decide how it ends:
//
// - The exit handlers (the AVI library's completion of the files still
//   open, the recording's end of its sound) and the static destructors run
//   only on the user-interface thread. A worker thread that ended the
//   process with exit() would tear the objects down under that thread while
//   it still handles events, and it would crash.
// - A recording that could not be set up has dealt with its file itself,
//   and its other threads (the sound's) still run: nothing may be torn down
//   under them, and nothing is left to complete.
#pragma once

namespace platform {

// Whether the exit handlers run as the process ends.
enum class ExitHandlers {
    // exit(exitCode) on the user-interface thread. Called there, at once;
    // called on another thread, the end is handed to that thread and the
    // caller waits there until the process is gone. When the application is
    // gone already, its thread is ending the process: the caller waits too.
    Run,
    // The C streams are flushed and the process is gone at once, from the
    // calling thread: no exit handler and no static destructor runs, and
    // files are closed by the system as they stand.
    Skip,
};

[[noreturn]] void endProcess(int exitCode, ExitHandlers handlers);

// Ends the process as the signal's default action does (the parent sees
// that the signal ended it), once the program has finished its work. On the
// user-interface thread.
[[noreturn]] void endBySignal(int signalNumber);

} // namespace platform
