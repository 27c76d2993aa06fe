// SIGINT, SIGTERM and SIGHUP turned into a call on the user-interface
// thread, where the program may finish its work before it ends. The signal
// handler itself only writes the signal's number into a pipe. The process
// then ends through endBySignal (platform/framework/process_end.h).
#pragma once

#include <functional>

namespace platform {

// From now on, each SIGINT, SIGTERM or SIGHUP calls handler(signal number)
// on the user-interface thread. Signals that arrive while the handler runs are not
// delivered again. Call on the user-interface thread; false (and the
// signals keep their default action) when the pipe cannot be made or there
// is no application.
bool onTerminationSignal(std::function<void(int)> handler);

} // namespace platform
