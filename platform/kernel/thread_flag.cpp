/*
 * Thin layer over C++20 atomic waiting: a woken thread compares the value again before returning.
 */
#include "platform/kernel/thread_flag.h"

namespace platform {

void waitWhileEqual(const std::atomic<std::int32_t>& flag, std::int32_t value)
{
    flag.wait(value, std::memory_order_acquire);
}

void wakeWaiters(std::atomic<std::int32_t>& flag)
{
    flag.notify_all();
}

} // namespace platform
