// The end of the program when its display server goes away. Xlib's own end
// calls exit() on whichever thread first meets the broken connection, and
// a worker thread that ends the process runs the static destructors under
// the user-interface thread, which then crashes. Here the process ends as
// platform/framework/process_end.h ends it with its exit handlers: exit()
// runs on the user-interface thread only, so that the exit handlers (such as
// the AVI library's completion of open files) run in order.
#pragma once

namespace platform {

// Installs the handler of a lost connection for every Xlib connection of
// the process: the user-interface thread ends the process with exit code 1;
// a worker thread asks it to and waits there for the end. Call on the
// user-interface thread once the Qt application exists (Qt installs its
// own, which ends the process from any thread).
void endOnLostDisplay();

} // namespace platform
