#include "platform/framework/process_end.h"

#include "platform/framework/ui_thread.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

// Whether the user-interface thread was asked to end the process, or is
// ending it: once is enough.
std::atomic_flag ending = ATOMIC_FLAG_INIT;

} // namespace

void endProcess(int exitCode, ExitHandlers handlers)
{
    if (handlers == ExitHandlers::Skip) {
        std::fflush(nullptr);
        _exit(exitCode);
    }
    const bool first = !ending.test_and_set(std::memory_order_acq_rel);
    if (onUiThread())
        std::exit(exitCode);
    if (first)
        postToUiThread([exitCode] { std::exit(exitCode); });
    for (;;)
        pause();
}

void endBySignal(int signalNumber)
{
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
    _exit(128 + signalNumber);
}

} // namespace platform
