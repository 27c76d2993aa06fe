// The PCM wave format record. It can reach files (it opens the MP3 wave
// format), so it is byte-exact: 18 bytes, little-endian, no padding.
#pragma once

#include "platform/types/win_types.h"

namespace wavein {

constexpr WORD WAVE_FORMAT_PCM = 1;

#pragma pack(push, 1)
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;  // bytes of extra format data that follow
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

} // namespace wavein
