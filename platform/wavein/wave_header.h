// The header of one wave-in buffer. It passes only between the system and
// the wave-in layer, so it has the natural layout of a 64-bit build.
#pragma once

#include "platform/types/win_types.h"

namespace wavein {

// dwFlags bits.
constexpr DWORD WHDR_DONE = 0x00000001;      // handed back by the device
constexpr DWORD WHDR_PREPARED = 0x00000002;  // prepared for the device
constexpr DWORD WHDR_INQUEUE = 0x00000010;   // queued on the device

struct WAVEHDR {
    char* lpData;            // the buffer
    DWORD dwBufferLength;    // its size in bytes
    DWORD dwBytesRecorded;   // bytes filled, set when the buffer comes back
    DWORD_PTR dwUser;        // the caller's value, untouched by the layer
    DWORD dwFlags;           // WHDR_*
    DWORD dwLoops;           // unused for input
    WAVEHDR* lpNext;         // the device's queue link
    DWORD_PTR reserved;      // unused
};

} // namespace wavein
