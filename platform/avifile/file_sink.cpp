/*
 * Writes a file by absolute offset through one descriptor, which create() opens and close() or the
 * destructor gives back. Writing, truncating and linked() need a successful create() first. A
 * failing call stores its reason in error_, which later successful writes leave alone, so read it
 * right after a false return.
 */
#include "platform/avifile/file_sink.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace avifile {

FileSink::~FileSink()
{
    // An error from this close is lost; only close() reports it.
    if (fd_ >= 0)
        ::close(fd_);
}

bool FileSink::create(const char* path)
{
    fd_ = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    error_ = fd_ < 0 ? errno : 0;
    return fd_ >= 0;
}

bool FileSink::linked()
{
    struct stat status {};
    if (::fstat(fd_, &status) != 0) {
        error_ = errno;
        return false;
    }
    if (status.st_nlink > 0)
        return true;
    // fstat succeeded and set no errno, so a reason is supplied here.
    error_ = ENOENT;
    return false;
}

bool FileSink::writeAt(std::uint64_t offset, const iovec* pieces, int count)
{
    // pwritev may write less than asked (a full disk, a signal); go on from
    // where it stopped until everything is written or it reports an error.
    constexpr int maxPieces = 4;
    if (count > maxPieces) {
        error_ = EINVAL;
        return false;
    }
    iovec rest[maxPieces];
    for (int i = 0; i < count; ++i)
        rest[i] = pieces[i];
    int first = 0;
    while (first < count) {
        // Empty pieces are passed over, so that a return of 0 below means no progress.
        if (rest[first].iov_len == 0) {
            ++first;
            continue;
        }
        ssize_t n = ::pwritev(fd_, rest + first, count - first, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error_ = errno;
            return false;
        }
        if (n == 0) {
            error_ = ENOSPC;
            return false;
        }
        offset += static_cast<std::uint64_t>(n);
        auto left = static_cast<std::size_t>(n);
        // Pieces of 8 and 100 bytes with n = 50: the first is done, left is 42, and the second
        // goes on 42 bytes in with 58 to write.
        while (first < count && left >= rest[first].iov_len) {
            left -= rest[first].iov_len;
            ++first;
        }
        if (first < count) {
            rest[first].iov_base = static_cast<char*>(rest[first].iov_base) + left;
            rest[first].iov_len -= left;
        }
    }
    return true;
}

bool FileSink::writeAt(std::uint64_t offset, const void* data, std::size_t size)
{
    iovec piece{const_cast<void*>(data), size};
    return writeAt(offset, &piece, 1);
}

bool FileSink::truncate(std::uint64_t size)
{
    if (::ftruncate(fd_, static_cast<off_t>(size)) == 0)
        return true;
    error_ = errno;
    return false;
}

bool FileSink::close()
{
    if (fd_ < 0)
        return true;
    int result = ::close(fd_);
    // Cleared even when close fails, so the destructor cannot close a number that may by then
    // belong to another file.
    fd_ = -1;
    if (result == 0)
        return true;
    error_ = errno;
    return false;
}

} // namespace avifile
