// The MPEG Layer III wave format record of the audio stream, as it is
// stored in the file: 30 bytes, little-endian, no padding.
#pragma once

#include "platform/wavein/wave_format.h"

constexpr WORD WAVE_FORMAT_MPEGLAYER3 = 0x0055;
constexpr WORD MPEGLAYER3_ID_MPEG = 1;
constexpr DWORD MPEGLAYER3_FLAG_PADDING_OFF = 2;

#pragma pack(push, 1)
struct MPEGLAYER3WAVEFORMAT {
    wavein::WAVEFORMATEX wfx;
    WORD wID;
    DWORD fdwFlags;
    WORD nBlockSize;
    WORD nFramesPerBlock;
    WORD nCodecDelay;
};
#pragma pack(pop)
static_assert(sizeof(MPEGLAYER3WAVEFORMAT) == 30);

// MP3 at 128 kbit/s (16000 bytes a second), 44100 Hz, stereo.
constexpr MPEGLAYER3WAVEFORMAT mp3Format{
    {WAVE_FORMAT_MPEGLAYER3, 2, 44100, 16000, 1, 0, 12},
    MPEGLAYER3_ID_MPEG,
    MPEGLAYER3_FLAG_PADDING_OFF,
    427,
    1,
    1393,
};
