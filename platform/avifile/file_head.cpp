/*
 * Computes how many bytes the head's records take and writes them in file order into one
 * fixed-size buffer. buildFileHead moves a HeadCursor over the buffer; list sizes are worked out
 * before the contents are written, so nothing is patched afterwards. The size functions and the
 * writing functions therefore have to agree byte for byte. headFits has to hold before
 * buildFileHead is called, since the cursor checks no bounds.
 */
#include "platform/avifile/file_head.h"

#include <cstring>

namespace avifile {

namespace {

// RIFF data takes an even number of bytes: 5 become 6, 6 stay 6.
constexpr std::size_t padded(std::size_t size)
{
    return size + (size & 1);
}

// Counts the full table however few entries are in use, 32 + 1024 * 16 = 16416 bytes, so a growing
// index moves nothing behind it.
constexpr std::size_t indxBytes =
    sizeof(AVISUPERINDEXHeader) + superIndexCapacity * sizeof(AVISUPERINDEXEntry);
constexpr std::size_t odmlListBytes =
    sizeof(ListHeader) + sizeof(ChunkHeader) + sizeof(ODMLExtendedHeader);

// The + 1 is the terminating zero: "abc" takes 8 + 4 = 12 bytes, "abcd" 8 + 6 = 14.
std::size_t strnBytes(const StreamHead& stream)
{
    return stream.name.empty() ? 0 : sizeof(ChunkHeader) + padded(stream.name.size() + 1);
}

// Must match what putStreamList writes: a 40-byte format without a name gives 12 + 8 + 56 + 8 + 40
// + 16416 = 16540.
std::size_t strlBytes(const StreamHead& stream)
{
    return sizeof(ListHeader) + sizeof(ChunkHeader) + sizeof(AVISTREAMHEADER) +
           sizeof(ChunkHeader) + padded(stream.format.size()) + strnBytes(stream) + indxBytes;
}

// Appends records to the head, front to back.
class HeadCursor {
public:
    explicit HeadCursor(std::byte* at) : at_(at) {}

    void put(const void* data, std::size_t size)
    {
        std::memcpy(at_, data, size);
        at_ += size;
    }
    template <typename T> void put(const T& record) { put(&record, sizeof record); }
    void zeros(std::size_t size)
    {
        std::memset(at_, 0, size);
        at_ += size;
    }
    void chunk(DWORD ckid, const void* data, std::size_t size)
    {
        put(ChunkHeader{ckid, static_cast<DWORD>(size)});
        put(data, size);
        zeros(size & 1);
    }
    void list(DWORD ckid, std::size_t contentSize, DWORD type)
    {
        // contentSize leaves out the list type, which the size field counts: the odml list passes
        // 256 and stores 260.
        put(ListHeader{ckid, static_cast<DWORD>(contentSize + 4), type});
    }
    std::byte* position() const { return at_; }

private:
    std::byte* at_;
};

void putStreamList(HeadCursor& cursor, const StreamHead& stream)
{
    cursor.list(ckidLIST, strlBytes(stream) - sizeof(ListHeader), listSTRL);
    cursor.chunk(ckidSTRH, &stream.header, sizeof stream.header);
    cursor.chunk(ckidSTRF, stream.format.data(), stream.format.size());
    if (!stream.name.empty())
        cursor.chunk(ckidSTRN, stream.name.c_str(), stream.name.size() + 1);

    AVISUPERINDEXHeader indx{};
    indx.fcc = ckidINDX;
    // Covers the unused entries too, 16416 - 8 = 16408, so a reader stepping by cb lands behind
    // the whole table.
    indx.cb = static_cast<DWORD>(indxBytes - sizeof(ChunkHeader));
    indx.wLongsPerEntry = 4;
    indx.bIndexType = AVI_INDEX_OF_INDEXES;
    indx.nEntriesInUse = static_cast<DWORD>(stream.superIndex.size());
    indx.dwChunkId = stream.chunkId;
    cursor.put(indx);
    std::size_t used = stream.superIndex.size() * sizeof(AVISUPERINDEXEntry);
    cursor.put(stream.superIndex.data(), used);
    // superIndex may hold at most superIndexCapacity entries, or this unsigned difference wraps.
    cursor.zeros(superIndexCapacity * sizeof(AVISUPERINDEXEntry) - used);
}

} // namespace

std::size_t usedHeadBytes(std::span<const StreamHead> streams)
{
    std::size_t size = sizeof(ListHeader)                                  // RIFF 'AVI '
                       + sizeof(ListHeader)                                // LIST 'hdrl'
                       + sizeof(ChunkHeader) + sizeof(AVIMAINHEADER)       // avih
                       + odmlListBytes + sizeof(ChunkHeader)               // odml, JUNK
                       + sizeof(ListHeader);                               // LIST 'movi'
    for (const auto& stream : streams)
        size += strlBytes(stream);
    return size;
}

void buildFileHead(std::span<std::byte, fileHeadSize> out, const FileHeadValues& values,
                   std::span<const StreamHead> streams)
{
    HeadCursor cursor(out.data());
    // riffSize is already the finished field value, so list(), which adds 4, is not used.
    cursor.put(ListHeader{ckidRIFF, values.riffSize, formAVI});

    std::size_t hdrlContent = sizeof(ChunkHeader) + sizeof(AVIMAINHEADER) + odmlListBytes;
    for (const auto& stream : streams)
        hdrlContent += strlBytes(stream);
    cursor.list(ckidLIST, hdrlContent, listHDRL);
    cursor.chunk(ckidAVIH, &values.main, sizeof values.main);
    for (const auto& stream : streams)
        putStreamList(cursor, stream);
    cursor.list(ckidLIST, sizeof(ChunkHeader) + sizeof(ODMLExtendedHeader), listODML);
    cursor.chunk(ckidDMLH, &values.odml, sizeof values.odml);

    // JUNK fills the room that later streams may take.
    std::size_t junk = static_cast<std::size_t>(out.data() + moviListOffset - cursor.position()) -
                       sizeof(ChunkHeader);
    // With one stream of 16540 bytes the cursor stands at 16896 and junk is 65536 - 16896 - 8 =
    // 48632. It cannot drop below zero for streams that fit, since usedHeadBytes counts this
    // header too.
    cursor.put(ChunkHeader{ckidJUNK, static_cast<DWORD>(junk)});
    cursor.zeros(junk);

    cursor.put(ListHeader{ckidLIST, values.moviSize, listMOVI});
}

} // namespace avifile
