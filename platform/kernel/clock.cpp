/*
 * Reads the steady clock in milliseconds and suspends the calling thread.
 */
#include "platform/kernel/clock.h"

#include <chrono>
#include <thread>

namespace platform {

DWORD timeGetTime()
{
    const auto sinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
    // Keeps the low 32 bits: 4294967301 ms comes back as 5.
    return static_cast<DWORD>(static_cast<std::uint64_t>(ms));
}

void Sleep(DWORD milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace platform
