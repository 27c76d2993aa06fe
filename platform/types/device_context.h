// A drawing context on the pixels of a surface. It stands where a GDI device
// context would: the screen module hands one out for its off-screen surface,
// and the cursor is drawn into it. It is a plain description of the memory,
// valid until it is given back.
#pragma once

#include "platform/types/win_types.h"

struct DeviceContext {
    BYTE* pixels;       // top row of the surface
    LONG pitch;         // bytes from one row to the next
    LONG width;         // in pixels
    LONG height;        // in rows
    DWORD bitsPerPixel; // 32, 24, 16 or 8
    // Where red, green and blue lie in a pixel (true-colour formats).
    DWORD redMask;
    DWORD greenMask;
    DWORD blueMask;
};

using HDC = DeviceContext*;
