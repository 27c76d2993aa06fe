// The Video for Windows installable-driver protocol, as spoken between the
// compressor manager and a codec's DriverProc. Message numbers, result codes
// and flags carry their documented values; the records that pass between the
// two sides are ours, at the natural layout of a 64-bit build, except
// BITMAPINFOHEADER, which also reaches files and so is byte-exact.
//
// This header depends on nothing but the standard library, so that a codec
// module can include it alone.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vfw {

using DWORD = std::uint32_t;
using LONG = std::int32_t;
using WORD = std::uint16_t;
using LRESULT = std::intptr_t;
using LPARAM = std::intptr_t;
using DWORD_PTR = std::uintptr_t;
using HDRVR = void*;

constexpr DWORD fourCC(char c0, char c1, char c2, char c3)
{
    return static_cast<DWORD>(static_cast<unsigned char>(c0)) |
           (static_cast<DWORD>(static_cast<unsigned char>(c1)) << 8) |
           (static_cast<DWORD>(static_cast<unsigned char>(c2)) << 16) |
           (static_cast<DWORD>(static_cast<unsigned char>(c3)) << 24);
}

// The driver procedure every codec exports as "DriverProc".
using DriverProcFn = LRESULT (*)(DWORD_PTR driverId, HDRVR driver, unsigned int message,
                                 LPARAM param1, LPARAM param2);

// Driver messages.
constexpr unsigned int DRV_LOAD = 0x0001;
constexpr unsigned int DRV_ENABLE = 0x0002;
constexpr unsigned int DRV_OPEN = 0x0003;
constexpr unsigned int DRV_CLOSE = 0x0004;
constexpr unsigned int DRV_DISABLE = 0x0005;
constexpr unsigned int DRV_FREE = 0x0006;
constexpr unsigned int DRV_CONFIGURE = 0x0007;
constexpr unsigned int DRV_QUERYCONFIGURE = 0x0008;
constexpr unsigned int DRV_INSTALL = 0x0009;
constexpr unsigned int DRV_REMOVE = 0x000A;
constexpr unsigned int DRV_USER = 0x4000;

// Compressor messages.
constexpr unsigned int ICM_USER = DRV_USER;
constexpr unsigned int ICM_RESERVED = DRV_USER + 0x1000;
constexpr unsigned int ICM_GETSTATE = ICM_RESERVED + 0;        // 0x5000
constexpr unsigned int ICM_SETSTATE = ICM_RESERVED + 1;        // 0x5001
constexpr unsigned int ICM_GETINFO = ICM_RESERVED + 2;         // 0x5002
constexpr unsigned int ICM_CONFIGURE = ICM_RESERVED + 10;      // 0x500A
constexpr unsigned int ICM_ABOUT = ICM_RESERVED + 11;          // 0x500B
constexpr unsigned int ICM_GETDEFAULTQUALITY = ICM_RESERVED + 30;
constexpr unsigned int ICM_GETQUALITY = ICM_RESERVED + 31;
constexpr unsigned int ICM_SETQUALITY = ICM_RESERVED + 32;
constexpr unsigned int ICM_COMPRESS_GET_FORMAT = ICM_USER + 4;  // 0x4004
constexpr unsigned int ICM_COMPRESS_GET_SIZE = ICM_USER + 5;    // 0x4005
constexpr unsigned int ICM_COMPRESS_QUERY = ICM_USER + 6;       // 0x4006
constexpr unsigned int ICM_COMPRESS_BEGIN = ICM_USER + 7;       // 0x4007
constexpr unsigned int ICM_COMPRESS = ICM_USER + 8;             // 0x4008
constexpr unsigned int ICM_COMPRESS_END = ICM_USER + 9;         // 0x4009
constexpr unsigned int ICM_GETDEFAULTKEYFRAMERATE = ICM_USER + 42;
constexpr unsigned int ICM_COMPRESS_FRAMES_INFO = ICM_USER + 70;

// Results.
constexpr LRESULT ICERR_OK = 0;
constexpr LRESULT ICERR_UNSUPPORTED = -1;
constexpr LRESULT ICERR_BADFORMAT = -2;
constexpr LRESULT ICERR_MEMORY = -3;
constexpr LRESULT ICERR_INTERNAL = -4;
constexpr LRESULT ICERR_BADFLAGS = -5;
constexpr LRESULT ICERR_BADPARAM = -6;
constexpr LRESULT ICERR_BADSIZE = -7;
constexpr LRESULT ICERR_BADHANDLE = -8;
constexpr LRESULT ICERR_ERROR = -100;

// Types, modes and flags.
constexpr DWORD ICTYPE_VIDEO = fourCC('v', 'i', 'd', 'c');
constexpr unsigned int ICMODE_COMPRESS = 1;
constexpr unsigned int ICMODE_DECOMPRESS = 2;
constexpr unsigned int ICMODE_QUERY = 4;
constexpr DWORD ICCOMPRESS_KEYFRAME = 0x00000001;  // ICCOMPRESS::dwFlags: force a key frame
constexpr DWORD AVIIF_KEYFRAME = 0x00000010;       // *lpdwFlags on output: this is a key frame
constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_BITFIELDS = 3;                  // three colour masks follow the 40-byte header
constexpr DWORD ICQUALITY_DEFAULT = 0xFFFFFFFF;    // "the codec's own quality"
constexpr DWORD ICQUALITY_HIGH = 10000;

// ICINFO::dwFlags.
constexpr DWORD VIDCF_QUALITY = 0x0001;            // honours a quality setting
constexpr DWORD VIDCF_TEMPORAL = 0x0004;           // inter-frame compression
constexpr DWORD VIDCF_COMPRESSFRAMES = 0x0008;     // takes ICM_COMPRESS_FRAMES_INFO
constexpr DWORD VIDCF_FASTTEMPORALC = 0x0020;      // needs no previous frame to compress

// The frame description; 40 bytes, little-endian, as stored in files.
#pragma pack(push, 1)
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPINFOHEADER) == 40);

// DRV_OPEN's second parameter.
struct ICOPEN {
    DWORD dwSize;
    DWORD fccType;
    DWORD fccHandler;
    DWORD dwVersion;
    DWORD dwFlags;   // ICMODE_*
    LRESULT dwError; // set by the driver when it refuses the open
};

// ICM_GETINFO's first parameter.
struct ICINFO {
    DWORD dwSize;
    DWORD fccType;
    DWORD fccHandler;
    DWORD dwFlags;
    DWORD dwVersion;
    DWORD dwVersionICM;
    char szName[16];
    char szDescription[128];
};

// ICM_COMPRESS's first parameter.
struct ICCOMPRESS {
    DWORD dwFlags;                  // ICCOMPRESS_KEYFRAME
    BITMAPINFOHEADER* lpbiOutput;   // in: output format; out: biSizeImage = bytes produced
    void* lpOutput;
    const BITMAPINFOHEADER* lpbiInput;
    const void* lpInput;
    DWORD* lpckid;
    DWORD* lpdwFlags;               // out: AVIIF_KEYFRAME when the output is a key frame
    LONG lFrameNum;
    DWORD dwFrameSize;              // wanted size, 0 for none
    DWORD dwQuality;                // 0..10000
    const BITMAPINFOHEADER* lpbiPrev;
    const void* lpPrev;
};

// ICM_COMPRESS_FRAMES_INFO's first parameter.
struct ICCOMPRESSFRAMES {
    DWORD dwFlags;
    const BITMAPINFOHEADER* lpbiOutput;
    LPARAM lOutput;
    const BITMAPINFOHEADER* lpbiInput;
    LPARAM lInput;
    LONG lStartFrame;
    LONG lFrameCount;
    LONG lQuality;    // 0..10000
    LONG lDataRate;   // kilobytes per second, 0 for none
    LONG lKeyRate;    // a key frame every lKeyRate frames, 0 for none forced
    DWORD dwRate;     // frame rate = dwRate / dwScale
    DWORD dwScale;
};

} // namespace vfw
