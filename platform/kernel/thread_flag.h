// Waiting on a shared counter without polling: one thread blocks until
// another changes the counter and wakes it (a futex underneath).
#pragma once

#include <atomic>
#include <cstdint>

namespace platform {

// Blocks the calling thread while flag still holds value (read with acquire);
// returns at once when it holds another. It may also return without a
// change, so callers test the flag again.
void waitWhileEqual(const std::atomic<std::int32_t>& flag, std::int32_t value);

// Wakes every thread blocked in waitWhileEqual on flag; called after a
// change to it.
void wakeWaiters(std::atomic<std::int32_t>& flag);

} // namespace platform
