// The head of an AVI file: the RIFF header, the 'hdrl' list with the main
// header, one 'strl' per stream and the OpenDML header, JUNK up to a fixed
// offset, and the header of the first 'movi' list. Its size never changes,
// so it can be rebuilt and rewritten in place at any moment.
#pragma once

#include "platform/avifile/riff_records.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace avifile {

// Where the first 'movi' list starts; everything before it is the head.
constexpr std::size_t moviListOffset = 0x10000;
constexpr std::size_t fileHeadSize = moviListOffset + sizeof(ListHeader);
// Entries of each stream's super index: each points at one ix## chunk.
constexpr std::size_t superIndexCapacity = 1024;

// What the head says about one stream.
struct StreamHead {
    AVISTREAMHEADER header{};
    std::vector<std::byte> format;
    std::string name;
    DWORD chunkId = 0;
    std::vector<AVISUPERINDEXEntry> superIndex;   // entries in use
};

struct FileHeadValues {
    DWORD riffSize = 0;    // size field of the first RIFF chunk
    DWORD moviSize = 0;    // size field of the first 'movi' list
    AVIMAINHEADER main{};
    ODMLExtendedHeader odml{};
};

// Bytes the head needs for these streams, JUNK aside.
std::size_t usedHeadBytes(std::span<const StreamHead> streams);

inline bool headFits(std::span<const StreamHead> streams)
{
    return usedHeadBytes(streams) <= fileHeadSize;
}

// Lays out the head into out (fileHeadSize bytes). The streams must fit.
void buildFileHead(std::span<std::byte, fileHeadSize> out, const FileHeadValues& values,
                   std::span<const StreamHead> streams);

} // namespace avifile
