/*
 * Keeps two process-wide tallies keyed by a file's device and inode, one for our connections that
 * hold a file and one for our windows that read a file another program writes. Both tables sit
 * behind the same mutex, and each entry counts up and down until it is removed at zero.
 * LockedElsewhere asks the system through F_GETLK instead, on a descriptor of its own that it
 * closes again.
 */
#include "HeldFiles.h"

#include "NativePath.h"

#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// One mutex serves both tables, and each helper takes it only for its own lookup or update.
std::mutex& guard()
{
    static std::mutex mutex;
    return mutex;
}

using Counts = std::map<std::pair<std::uint64_t, std::uint64_t>, int>;

Counts& counts()
{
    static Counts held;
    return held;
}

Counts& joined()
{
    static Counts reading;
    return reading;
}

void add(Counts& all, const HeldFiles::Id& id)
{
    const std::lock_guard<std::mutex> lock(guard());
    // A missing entry starts at zero, so the first Add leaves a count of 1.
    ++all[{id.device, id.inode}];
}

void remove(Counts& all, const HeldFiles::Id& id)
{
    const std::lock_guard<std::mutex> lock(guard());
    auto it = all.find({id.device, id.inode});
    // An id that was never added is ignored, and an entry is erased once it reaches zero, so no
    // count goes negative.
    if (it != all.end() && --it->second <= 0)
        all.erase(it);
}

int count(const Counts& all, const HeldFiles::Id& id)
{
    const std::lock_guard<std::mutex> lock(guard());
    auto it = all.find({id.device, id.inode});
    return it == all.end() ? 0 : it->second;
}

} // namespace

std::optional<HeldFiles::Id> HeldFiles::Identify(const QString& path)
{
    struct stat st {};
    // An empty path gives nullopt without asking the system at all; stat follows links to the file
    // they lead to.
    if (path.isEmpty() || ::stat(NativePath::ToNative(path).constData(), &st) != 0)
        return std::nullopt;
    return Id{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
}

void HeldFiles::Add(const Id& id)
{
    add(counts(), id);
}

void HeldFiles::Remove(const Id& id)
{
    remove(counts(), id);
}

int HeldFiles::Count(const Id& id)
{
    return count(counts(), id);
}

int HeldFiles::Count(const QString& path)
{
    const std::optional<Id> id = Identify(path);
    return id ? Count(*id) : 0;
}

void HeldFiles::Join(const Id& id)
{
    add(joined(), id);
}

void HeldFiles::Leave(const Id& id)
{
    remove(joined(), id);
}

bool HeldFiles::Joined(const QString& path)
{
    const std::optional<Id> id = Identify(path);
    return id && count(joined(), *id) > 0;
}

std::optional<bool> HeldFiles::LockedElsewhere(const QString& path, std::int64_t offset)
{
    // Not a link, and never waiting on a pipe that stands under the name.
    const int fd = ::open(NativePath::ToNative(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    struct flock probe {};
    // A probe for a write lock conflicts with both read and write locks, so any lock on that byte
    // is reported.
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = offset;
    probe.l_len = 1;
    // The system tells only the locks of other processes.
    const bool asked = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fcntl(fd, F_GETLK, &probe) == 0;
    ::close(fd);
    // Also nullopt when the name does not lead to a regular file.
    if (!asked)
        return std::nullopt;
    // F_GETLK leaves F_UNLCK in l_type when no conflicting lock exists.
    return probe.l_type != F_UNLCK;
}
