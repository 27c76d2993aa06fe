// The worker-thread start. For the system a worker is detached: it runs to
// its end on its own and the threads meet through process-wide state. The
// layer keeps each worker's thread until it has ended and joins it, so that
// no worker is still tearing down its thread (thread-local objects, the
// libraries' per-thread data) while the process destroys its statics.
#pragma once

#include "platform/types/win_types.h"

namespace platform {

using AFX_THREADPROC = UINT (*)(LPVOID parameter);

// Starts proc(parameter) at once on a new thread with the default stack
// size. False when the system cannot create the thread; then proc never
// runs. Workers that have ended meanwhile are joined here, so their number
// stays that of the workers alive at once.
bool AfxBeginThread(AFX_THREADPROC proc, LPVOID parameter);

// True while a worker started by AfxBeginThread has not yet returned from
// its routine.
bool workerThreadsRunning();

// Waits until every worker started by AfxBeginThread has ended and joins
// it, workers started meanwhile included. For the end of the process: call
// it once no worker waits for the caller any more.
void joinWorkerThreads();

// Names the calling thread as the system shows it (top -H, a debugger,
// /proc/<pid>/task/<tid>/comm); names longer than 15 bytes are cut.
void setThreadName(const char* name);

} // namespace platform
