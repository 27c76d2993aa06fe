// The records of an AVI file as they lie on disk: packed, little-endian,
// with the sizes the RIFF AVI and OpenDML formats give them.
#pragma once

#include "platform/types/win_types.h"

#include <bit>
#include <cstdint>

namespace avifile {

using QWORD = std::uint64_t;

// Chunk and list identifiers.
constexpr DWORD ckidRIFF = makeFourCC('R', 'I', 'F', 'F');
constexpr DWORD ckidLIST = makeFourCC('L', 'I', 'S', 'T');
constexpr DWORD ckidJUNK = makeFourCC('J', 'U', 'N', 'K');
constexpr DWORD formAVI = makeFourCC('A', 'V', 'I', ' ');
constexpr DWORD formAVIX = makeFourCC('A', 'V', 'I', 'X');
constexpr DWORD listHDRL = makeFourCC('h', 'd', 'r', 'l');
constexpr DWORD listSTRL = makeFourCC('s', 't', 'r', 'l');
constexpr DWORD listMOVI = makeFourCC('m', 'o', 'v', 'i');
constexpr DWORD listODML = makeFourCC('o', 'd', 'm', 'l');
constexpr DWORD ckidAVIH = makeFourCC('a', 'v', 'i', 'h');
constexpr DWORD ckidSTRH = makeFourCC('s', 't', 'r', 'h');
constexpr DWORD ckidSTRF = makeFourCC('s', 't', 'r', 'f');
constexpr DWORD ckidSTRN = makeFourCC('s', 't', 'r', 'n');
constexpr DWORD ckidINDX = makeFourCC('i', 'n', 'd', 'x');
constexpr DWORD ckidDMLH = makeFourCC('d', 'm', 'l', 'h');
constexpr DWORD ckidIDX1 = makeFourCC('i', 'd', 'x', '1');

// Main header flags.
constexpr DWORD AVIF_HASINDEX = 0x00000010;
constexpr DWORD AVIF_ISINTERLEAVED = 0x00000100;
constexpr DWORD AVIF_TRUSTCKTYPE = 0x00000800;

// OpenDML index types.
constexpr BYTE AVI_INDEX_OF_INDEXES = 0x00;
constexpr BYTE AVI_INDEX_OF_CHUNKS = 0x01;
// In a standard index entry's size: set when the chunk is not a key frame.
constexpr DWORD AVISTDINDEX_DELTAFRAME = 0x80000000;

#pragma pack(push, 1)

struct ChunkHeader {
    DWORD ckid;
    DWORD cb;       // size of the data that follows, without the pad byte
};

struct ListHeader {
    DWORD ckid;     // 'RIFF' or 'LIST'
    DWORD cb;       // size of what follows, the form type included
    DWORD fccType;
};

struct AVIMAINHEADER {
    DWORD dwMicroSecPerFrame;
    DWORD dwMaxBytesPerSec;
    DWORD dwPaddingGranularity;
    DWORD dwFlags;
    DWORD dwTotalFrames;      // frames in the first RIFF segment
    DWORD dwInitialFrames;
    DWORD dwStreams;
    DWORD dwSuggestedBufferSize;
    DWORD dwWidth;
    DWORD dwHeight;
    DWORD dwReserved[4];
};

struct AVISTREAMHEADER {
    DWORD fccType;
    DWORD fccHandler;
    DWORD dwFlags;
    WORD wPriority;
    WORD wLanguage;
    DWORD dwInitialFrames;
    DWORD dwScale;
    DWORD dwRate;
    DWORD dwStart;
    DWORD dwLength;
    DWORD dwSuggestedBufferSize;
    DWORD dwQuality;
    DWORD dwSampleSize;
    std::int16_t rcLeft;
    std::int16_t rcTop;
    std::int16_t rcRight;
    std::int16_t rcBottom;
};

// 'dmlh': the OpenDML extended header.
struct ODMLExtendedHeader {
    DWORD dwTotalFrames;      // frames of the whole file, every segment
    DWORD dwReserved[61];
};

// 'indx': a stream's super index, pointing at its ix## chunks.
struct AVISUPERINDEXHeader {
    DWORD fcc;                // 'indx'
    DWORD cb;
    WORD wLongsPerEntry;      // 4
    BYTE bIndexSubType;       // 0
    BYTE bIndexType;          // AVI_INDEX_OF_INDEXES
    DWORD nEntriesInUse;
    DWORD dwChunkId;          // '##dc', '##wb'
    DWORD dwReserved[3];
};

struct AVISUPERINDEXEntry {
    QWORD qwOffset;           // file offset of the ix## chunk
    DWORD dwSize;             // its size, header included
    DWORD dwDuration;         // stream ticks it covers
};

// 'ix##': a standard index of one stream's chunks in one segment.
struct AVISTDINDEXHeader {
    DWORD fcc;                // 'ix##'
    DWORD cb;
    WORD wLongsPerEntry;      // 2
    BYTE bIndexSubType;       // 0
    BYTE bIndexType;          // AVI_INDEX_OF_CHUNKS
    DWORD nEntriesInUse;
    DWORD dwChunkId;
    QWORD qwBaseOffset;
    DWORD dwReserved3;
};

struct AVISTDINDEXEntry {
    DWORD dwOffset;           // chunk data position minus qwBaseOffset
    DWORD dwSize;             // data size; AVISTDINDEX_DELTAFRAME when not a key frame
};

// 'idx1': the legacy index of the first segment.
struct AVIOLDINDEXEntry {
    DWORD dwChunkId;
    DWORD dwFlags;            // AVIIF_KEYFRAME
    DWORD dwOffset;           // chunk header position minus that of the 'movi' form type
    DWORD dwSize;
};

#pragma pack(pop)

static_assert(sizeof(ChunkHeader) == 8);
static_assert(sizeof(ListHeader) == 12);
static_assert(sizeof(AVIMAINHEADER) == 56);
static_assert(sizeof(AVISTREAMHEADER) == 56);
static_assert(sizeof(ODMLExtendedHeader) == 248);
static_assert(sizeof(AVISUPERINDEXHeader) == 32);
static_assert(sizeof(AVISUPERINDEXEntry) == 16);
static_assert(sizeof(AVISTDINDEXHeader) == 32);
static_assert(sizeof(AVISTDINDEXEntry) == 8);
static_assert(sizeof(AVIOLDINDEXEntry) == 16);

// The records are written as they lie in memory.
static_assert(std::endian::native == std::endian::little);

// Chunk id of stream n: two decimal digits, then the two-letter kind.
constexpr DWORD streamChunkId(int stream, char kind0, char kind1)
{
    return makeFourCC(static_cast<char>('0' + stream / 10), static_cast<char>('0' + stream % 10),
                      kind0, kind1);
}

} // namespace avifile
