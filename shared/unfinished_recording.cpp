/*
 * Counts unfinished recordings across threads. A per-thread flag lets a thread add at most one and
 * take back only its own, so repeated calls keep the count right.
 */
#include "shared/unfinished_recording.h"

#include <atomic>

namespace {

std::atomic<int> unfinished{0};
// Whether this thread's recording is counted in unfinished.
thread_local bool holding = false;

} // namespace

void holdUnfinishedRecording()
{
    if (holding)
        return;
    holding = true;
    unfinished.fetch_add(1, std::memory_order_acq_rel);
}

void settleUnfinishedRecording()
{
    if (!holding)
        return;
    holding = false;
    unfinished.fetch_sub(1, std::memory_order_acq_rel);
}

bool recordingUnfinished()
{
    return unfinished.load(std::memory_order_acquire) > 0;
}
