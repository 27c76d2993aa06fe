// Running work on the user-interface thread. Windows, controls, timers and
// message boxes belong to that thread; calls made on other threads are
// carried over to it.
#pragma once

#include <functional>

namespace platform {

// True on the thread that runs the application's event loops.
bool onUiThread();

// Runs fn on the user-interface thread and returns once it has run: at once
// on that thread, otherwise queued and waited for (the user-interface thread
// never waits for a worker, so this completes while it pumps events). False,
// with fn not run, when there is no application.
bool runOnUiThread(const std::function<void()>& fn);

// Queues fn for the user-interface thread and returns at once. False when
// there is no application.
bool postToUiThread(std::function<void()> fn);

// On the user-interface thread: handles its events (windows, timers, calls
// carried over from workers, message boxes) until done() holds, testing it
// every pollMs milliseconds. Returns at once when done() holds already.
void pumpEventsUntil(const std::function<bool()>& done, int pollMs);

} // namespace platform
