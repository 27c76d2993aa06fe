/*
 * Walks the chunks of an AVI file and turns its two kinds of index into lists of chunk position,
 * size and key-frame flag. Both entry points open their own Reader and go through the first RIFF
 * segment with forEachChunk. legacyIndex takes its records during that walk; standardIndex first
 * gathers index positions from the stream's header, then follows them.
 */
#include "tests/platform/avifile/avi_index_reader.h"

#include <fstream>

namespace avi_test {

namespace {

class Reader {
public:
    explicit Reader(const std::filesystem::path& file) : in_(file, std::ios::binary) {}

    std::uint32_t u32(std::uint64_t at) { return static_cast<std::uint32_t>(read(at, 4)); }
    std::uint64_t u64(std::uint64_t at) { return read(at, 8); }
    std::uint16_t u16(std::uint64_t at) { return static_cast<std::uint16_t>(read(at, 2)); }
    std::string tag(std::uint64_t at)
    {
        std::uint32_t value = u32(at);
        return std::string(reinterpret_cast<const char*>(&value), 4);
    }
    bool good() const { return in_.good(); }

private:
    std::uint64_t read(std::uint64_t at, int bytes)
    {
        // Bytes past the end of the file read as 0, and the short read leaves the stream failed,
        // so good() ends the chunk walk.
        unsigned char buffer[8] = {};
        in_.seekg(static_cast<std::streamoff>(at));
        in_.read(reinterpret_cast<char*>(buffer), bytes);
        std::uint64_t value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | buffer[i];
        return value;
    }

    std::ifstream in_;
};

// Calls visit(tag, dataOffset, size) for each chunk in [begin, end).
template <typename Visit>
void forEachChunk(Reader& reader, std::uint64_t begin, std::uint64_t end, Visit visit)
{
    for (std::uint64_t at = begin; at + 8 <= end && reader.good();) {
        std::uint32_t size = reader.u32(at + 4);
        visit(reader.tag(at), at + 8, size);
        // The size field leaves out the padding to an even length: a size of 5 moves on by 8 + 5 +
        // 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
}

// The data offset of the first RIFF chunk's end.
std::uint64_t riffEnd(Reader& reader)
{
    return 8 + static_cast<std::uint64_t>(reader.u32(4));
}

} // namespace

std::vector<IndexEntry> legacyIndex(const std::filesystem::path& file, const std::string& chunkId)
{
    Reader reader(file);
    std::vector<IndexEntry> entries;
    std::uint64_t moviType = 0;
    forEachChunk(reader, 12, riffEnd(reader), [&](const std::string& tag, std::uint64_t data,
                                                  std::uint32_t size) {
        // This list has to come before idx1 in the file, because the index records need its
        // position.
        if (tag == "LIST" && reader.tag(data) == "movi")
            moviType = data;
        if (tag != "idx1")
            return;
        // A record is id, flags, offset and size. With the list type at 2000, an offset of 4 gives
        // a header at 2004.
        for (std::uint64_t at = data; at + 16 <= data + size; at += 16) {
            if (reader.tag(at) != chunkId)
                continue;
            // Offsets count from the 'movi' list's type field.
            entries.push_back({moviType + reader.u32(at + 8), reader.u32(at + 12),
                               (reader.u32(at + 4) & 0x10) != 0});
        }
    });
    return entries;
}

std::vector<IndexEntry> standardIndex(const std::filesystem::path& file, int stream)
{
    Reader reader(file);
    std::vector<std::uint64_t> stdIndexes;
    forEachChunk(reader, 12, riffEnd(reader), [&](const std::string& tag, std::uint64_t data,
                                                  std::uint32_t size) {
        if (tag != "LIST" || reader.tag(data) != "hdrl")
            return;
        int number = 0;
        forEachChunk(reader, data + 4, data + size, [&](const std::string& tag,
                                                        std::uint64_t list, std::uint32_t size) {
            if (tag != "LIST" || reader.tag(list) != "strl")
                return;
            // Only strl lists are counted, so other lists in the header don't shift the stream
            // number.
            if (number++ != stream)
                return;
            forEachChunk(reader, list + 4, list + size, [&](const std::string& tag,
                                                            std::uint64_t indx, std::uint32_t) {
                if (tag != "indx")
                    return;
                // Entries start 24 bytes in and take 16 each, led by the absolute file offset of
                // an index chunk.
                std::uint32_t inUse = reader.u32(indx + 4);
                for (std::uint32_t i = 0; i < inUse; ++i)
                    stdIndexes.push_back(reader.u64(indx + 24 + 16 * i));
            });
        });
    });

    std::vector<IndexEntry> entries;
    for (std::uint64_t ix : stdIndexes) {
        std::uint64_t data = ix + 8;
        std::uint32_t inUse = reader.u32(data + 4);
        std::uint64_t base = reader.u64(data + 12);
        // The loop below reads entries of two 32-bit words; chunks with another entry size are
        // skipped.
        if (reader.u16(data) != 2)
            continue;
        for (std::uint32_t i = 0; i < inUse; ++i) {
            // Base 1000 and offset 508 give a header at 1500; a size word of 0x80000400 means 1024
            // bytes, no key frame.
            std::uint32_t offset = reader.u32(data + 24 + 8 * i);
            std::uint32_t size = reader.u32(data + 28 + 8 * i);
            // Offsets point at the data; bit 31 of the size marks a delta frame.
            entries.push_back({base + offset - 8, size & 0x7FFFFFFF, (size & 0x80000000) == 0});
        }
    }
    return entries;
}

} // namespace avi_test
