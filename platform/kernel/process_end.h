// Ending the process from any thread while other threads still run.
#pragma once

namespace platform {

// Flushes the C streams and ends the process with exitCode at once. No
// static destructor runs, so no thread can meet an object that is being torn
// down under it (the user-interface thread may still be handling events);
// files are closed by the system as they stand.
[[noreturn]] void endProcess(int exitCode);

} // namespace platform
