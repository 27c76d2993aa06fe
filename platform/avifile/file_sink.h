// The file an AVI writer writes into: positioned writes over a POSIX file
// descriptor. Every call reports failure (disk full, I/O error) as false
// with errno kept in lastError(); nothing is buffered in the process, so
// what a successful call wrote survives the process being killed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/uio.h>

namespace avifile {

class FileSink {
public:
    FileSink() = default;
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;
    ~FileSink();

    // Creates a new file; an existing file of that name (or any other entry,
    // a link included) is left as it is and the call fails with EEXIST.
    bool create(const char* path);
    // False once the file has no name left in any folder (it, or its
    // folder, was removed): what is written then reaches no one.
    bool linked();
    // Writes the pieces one after another at offset; all or failure.
    bool writeAt(std::uint64_t offset, const iovec* pieces, int count);
    bool writeAt(std::uint64_t offset, const void* data, std::size_t size);
    // Cuts the file to size (drops the tail of a write that failed half way).
    bool truncate(std::uint64_t size);
    bool close();

    int lastError() const { return error_; }

private:
    int fd_ = -1;
    int error_ = 0;
};

} // namespace avifile
