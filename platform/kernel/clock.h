// The millisecond clock and the sleep of the worker threads.
#pragma once

#include "platform/types/win_types.h"

namespace platform {

// Milliseconds of a monotonic clock, as an unsigned 32-bit count that wraps
// after about 49.7 days; differences taken in unsigned arithmetic stay right
// across the wrap.
DWORD timeGetTime();

// Pauses the calling thread for at least the given milliseconds.
void Sleep(DWORD milliseconds);

} // namespace platform
