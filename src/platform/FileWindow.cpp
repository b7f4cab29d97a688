/*
 * Reads a regular file by offset without holding all of it in memory: Open takes a descriptor and
 * records the size and permission bits once, At serves bytes out of a cached window that it
 * reloads whenever a request falls outside it, and Read copies bytes straight into the caller's
 * buffer. Both go through pread, so the descriptor's own position is never used or moved.
 */
#include "FileWindow.h"

#include "NativePath.h"
#include "SystemError.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Large enough that reading along a file costs few system calls.
constexpr std::int64_t kWindowBytes = 1 << 20;

} // namespace

FileWindow::~FileWindow()
{
    Close();
}

bool FileWindow::Open(const QString& path, QString* error)
{
    // Reopening drops the previous descriptor and its window first.
    Close();
    fd_ = NativePath::OpenDescriptor(path, error);
    if (fd_ < 0)
        return false;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        if (error)
            *error = SystemError::Text(errno);
        Close();
        return false;
    }
    size_ = std::int64_t(st.st_size);
    mode_ = unsigned(st.st_mode & 07777);
    return true;
}

void FileWindow::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    size_ = 0;
    mode_ = 0;
    window_.clear();
    start_ = 0;
}

const char* FileWindow::At(std::int64_t offset, std::int64_t bytes)
{
    if (fd_ < 0 || offset < 0 || bytes < 0 || offset + bytes > size_)
        return nullptr;
    if (offset < start_ || offset + bytes > start_ + window_.size()) {
        // The reload reads at least one window's worth, clipped to the file's end: with a 3 MiB
        // file, At(2.5 MiB, 100) loads 0.5 MiB starting at 2.5 MiB.
        const std::int64_t length = std::min(std::max(bytes, kWindowBytes), size_ - offset);
        window_.resize(qsizetype(length));
        start_ = offset;
        if (!Read(offset, window_.data(), length)) {
            // An empty window makes the next call reload instead of serving bytes that were never
            // read.
            window_.clear();
            return nullptr;
        }
    }
    return window_.constData() + (offset - start_);
}

bool FileWindow::Read(std::int64_t offset, char* into, std::int64_t bytes) const
{
    if (fd_ < 0 || offset < 0 || bytes < 0 || offset + bytes > size_)
        return false;
    while (bytes > 0) {
        const ssize_t got = ::pread(fd_, into, size_t(bytes), off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        // A zero count means the file ended before its recorded size, for example because it
        // shrank after Open.
        if (got <= 0)
            return false;
        into += got;
        offset += got;
        bytes -= got;
    }
    return true;
}
