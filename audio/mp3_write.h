// Where each write of MP3 bytes goes in the audio stream.
#pragma once

#include "platform/types/win_types.h"

#include <optional>

// One write into the audio stream. Positions and sample counts go in units
// of two bytes, the byte count is exact; the stream stores the bytes in
// order and takes its length from them.
struct Mp3Write {
    LONG start;
    LONG samples;
    LONG bytes;
};

// The write for an encoder result of byteCount bytes at position, which
// moves on by the samples written: half the bytes, rounded up. None for a
// negative result (an encoder error), which leaves the position.
std::optional<Mp3Write> planMp3Write(DWORD& position, int byteCount);
