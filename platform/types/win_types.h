// Basic value types of the platform layer. The system's code was shaped
// around Windows calls; these are the types those calls take here, at the
// natural sizes of a 64-bit build.
#pragma once

#include <cstdint>

using BOOL = int;
constexpr BOOL FALSE = 0;
constexpr BOOL TRUE = 1;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using HRESULT = std::int32_t;
using DWORD_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using ATOM = std::uint16_t;
using UINT_PTR = std::uintptr_t;
using LPVOID = void*;

// A window is named by its X11 window id, so the same handle works across
// processes (window lookup) and inside this one (timers, control texts).
using HWND = unsigned long;

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct POINT {
    LONG x;
    LONG y;
};

// Four characters packed into 32 bits, the first character in the lowest byte.
constexpr DWORD makeFourCC(char c0, char c1, char c2, char c3)
{
    return static_cast<DWORD>(static_cast<BYTE>(c0)) |
           (static_cast<DWORD>(static_cast<BYTE>(c1)) << 8) |
           (static_cast<DWORD>(static_cast<BYTE>(c2)) << 16) |
           (static_cast<DWORD>(static_cast<BYTE>(c3)) << 24);
}
