// The layout of one recording's frames and the two-slot frame buffer they
// pass through, shared by the video set-up, the screen grabber, the capture
// loop and the frame writer.
//
// A frame is captureHeight rows of frameRowBytes bytes, back to back and
// bottom row first, in the display's pixel format. frameBuffer holds two such
// frames: slot 0 at offset 0, slot 1 at offset frameSize.
#pragma once

#include "capture/capture_rect.h"
#include "platform/types/win_types.h"

#include <atomic>
#include <cstdint>

struct FrameGeometry {
    std::int32_t bytesPerPixel;
    std::int32_t frameRowBytes;
    std::int32_t frameSize;
    RECT captureSourceRect;
    // False when the rectangle is empty, the depth is under 8 bits, or the two
    // slots would not fit in 32-bit sizes: no frame can be made.
    bool usable;
};

// The geometry of frames of the capture rectangle at the display's bits per
// pixel (truncated to whole bytes: 32 -> 4, 24 -> 3, 16 -> 2, 8 -> 1).
FrameGeometry frameGeometryFor(const CaptureRect& capture, int bitsPerPixel);

// Sets the process-wide values below from a geometry.
void setFrameGeometry(const FrameGeometry& geometry);

extern std::int32_t bytesPerPixel;
extern std::int32_t frameRowBytes;
extern std::int32_t frameSize;
extern RECT captureSourceRect;
extern BYTE* frameBuffer;
// The slot the next frame goes into: 0, 1, 0, 1, ... from 0 at each start.
extern std::int32_t frameSlot;
// 1 while a frame writer runs; written with release, read with acquire.
extern std::atomic<std::int32_t> writerBusy;

// Copies rows screen rows, each rowBytes long and pitch bytes apart from the
// top row at top, into a slot bottom row first: the top screen row lands in
// the slot's last row.
void copyRowsBottomUp(BYTE* slot, const BYTE* top, LONG pitch, std::int32_t rowBytes,
                      std::int32_t rows);
