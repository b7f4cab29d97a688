#include "FileMark.h"

#include <chrono>
#include <sys/stat.h>
#include <thread>

namespace {

std::int64_t nanoseconds(const timespec& time)
{
    return std::int64_t(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// The kernel queues a write's notification as the write's call ends, the change
// of the file's times at its start: a few moments cover what lies between, and
// the pause of a copy between two of its writes.
constexpr int kLateNotificationTries = 5;
constexpr auto kLateNotificationWait = std::chrono::milliseconds(1);

} // namespace

FileMark FileMark::Take(const QByteArray& path, std::optional<ContentWrites::Watch> watch,
                        std::optional<std::uint32_t> counter)
{
    FileMark mark;
    mark.path_ = path;
    mark.watch_ = watch;
    mark.counter_ = counter;
    mark.valid_ = true;
    // Counted before the name is looked at: a write between the two shows in both.
    if (watch)
        mark.writes_ = ContentWrites::Count(*watch);
    struct stat info {};
    mark.exists_ = ::stat(path.constData(), &info) == 0;
    if (mark.exists_) {
        mark.device_ = std::uint64_t(info.st_dev);
        mark.inode_ = std::uint64_t(info.st_ino);
        mark.size_ = std::int64_t(info.st_size);
        mark.modified_ = nanoseconds(info.st_mtim);
        mark.changed_ = nanoseconds(info.st_ctim);
    }
    return mark;
}

FileMark::Since FileMark::Now() const
{
    if (!valid_)
        return Since::Quiet;
    Since since = compared(Take(path_, watch_));
    for (int tries = 0; since == Since::Touched && tries < kLateNotificationTries; ++tries) {
        std::this_thread::sleep_for(kLateNotificationWait);
        since = compared(Take(path_, watch_));
    }
    return since;
}

FileMark::Since FileMark::Soon() const
{
    Since since = Now();
    for (int tries = 0; since == Since::Quiet && valid_ && tries < kLateNotificationTries; ++tries) {
        std::this_thread::sleep_for(kLateNotificationWait);
        since = Now();
    }
    return since;
}

FileMark::Since FileMark::compared(const FileMark& now) const
{
    if (now.exists_ != exists_ || now.device_ != device_ || now.inode_ != inode_)
        return Since::Renamed;
    if (now.size_ != size_)
        return Since::Written;
    // Where the kernel's queue overflowed, the writes it counted may be of any file.
    const bool counted = watch_ && now.writes_.overflows == writes_.overflows;
    if (watch_ && now.writes_.writes != writes_.writes)
        return counted ? Since::Written : Since::Unsure;
    if (now.modified_ == modified_ && now.changed_ == changed_)
        return Since::Quiet;
    // A touch moves the times as a write does; only the kernel's count tells them apart.
    return counted ? Since::Touched : Since::Unsure;
}
