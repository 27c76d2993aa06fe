// Reads the indexes of an AVI file straight from its bytes, by the format's
// published layout: the legacy idx1 and each stream's OpenDML indexes.
// Players' own key-frame flags come from the bitstream, so this is the way
// to see what the indexes say.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace avi_test {

struct IndexEntry {
    std::uint64_t chunk;   // file offset of the chunk's header
    std::uint32_t size;    // bytes of data
    bool keyFrame;
};

// idx1 entries whose chunk id is chunkId ("01dc", "00wb"), in order.
std::vector<IndexEntry> legacyIndex(const std::filesystem::path& file, const std::string& chunkId);

// Entries of stream n's ix## chunks, reached through its super index.
std::vector<IndexEntry> standardIndex(const std::filesystem::path& file, int stream);

} // namespace avi_test
