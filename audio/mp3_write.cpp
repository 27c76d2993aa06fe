/*
 * Lays encoder results end to end: 417 bytes at position 0 put the next at 209.
 */
#include "audio/mp3_write.h"

std::optional<Mp3Write> planMp3Write(DWORD& position, int byteCount)
{
    if (byteCount < 0)
        return std::nullopt;
    Mp3Write write{static_cast<LONG>(position), (byteCount + 1) / 2, byteCount};
    position += static_cast<DWORD>(write.samples);
    return write;
}
