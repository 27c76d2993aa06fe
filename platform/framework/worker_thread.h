// The worker-thread start. Workers are never joined: each runs to its end on
// its own, and the threads meet through process-wide state.
#pragma once

#include "platform/framework/win_types.h"

namespace platform {

using AFX_THREADPROC = UINT (*)(LPVOID parameter);

// Starts proc(parameter) at once on a new detached thread with the default
// stack size. False when the system cannot create the thread; then proc
// never runs.
bool AfxBeginThread(AFX_THREADPROC proc, LPVOID parameter);

// Names the calling thread as the system shows it (top -H, a debugger,
// /proc/<pid>/task/<tid>/comm); names longer than 15 bytes are cut.
void setThreadName(const char* name);

} // namespace platform
