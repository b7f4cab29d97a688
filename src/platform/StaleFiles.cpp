/*
 * Removes leftovers in one folder through POSIX calls made relative to open directory descriptors.
 * Sweep filters each entry by the Kind's name test, the owner, the entry type and staleness. It
 * then unlinks a file, or hands a folder to removeFolder, which deletes the folder only if every
 * entry in it is an allowed regular file.
 */
#include "StaleFiles.h"

#include "NativePath.h"

#include <QByteArray>
#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Removes the folder at name in dir when it holds no more than the files allowed.
void removeFolder(int dir, const char* name, const QStringList& allowed)
{
    // O_NOFOLLOW makes a link standing in the folder's place fail to open.
    const int folder = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return;
    bool only = true;
    // fdopendir takes over the descriptor it is given, so it gets a duplicate and folder stays
    // open for fstatat and unlinkat.
    if (DIR* inside = ::fdopendir(::dup(folder))) {
        while (const dirent* entry = ::readdir(inside)) {
            const QByteArray file(entry->d_name);
            if (file == "." || file == "..")
                continue;
            struct stat st {};
            // Any entry that is not in allowed, is not a regular file or cannot be examined sets
            // only to false.
            only = only && allowed.contains(NativePath::FromNative(file))
                && ::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
        }
        ::closedir(inside);
    } else {
        only = false;
    }
    if (only) {
        // Unlinks every allowed name, whether present or not; removing the folder then fails if
        // anything is left inside.
        for (const QString& file : allowed)
            ::unlinkat(folder, NativePath::ToNative(file).constData(), 0);
        ::unlinkat(dir, name, AT_REMOVEDIR);
    }
    ::close(folder);
}

} // namespace

bool StaleFiles::OlderThan(const struct stat& status, long long seconds)
{
    // With seconds 3600, a file changed 3601 s ago counts as older, but one changed exactly 3600 s
    // ago does not.
    return ::time(nullptr) - status.st_mtime > seconds;
}

// Signal 0 only tests for the process. The range check keeps the pid_t cast exact and rules out 0
// and negative values, which kill takes as process groups.
bool StaleFiles::ProcessRuns(long long pid)
{
    // EPERM: it runs, under another user.
    return pid > 0 && pid <= INT32_MAX && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

void StaleFiles::Sweep(const QString& folder, const Kind& kind)
{
    const QByteArray native = NativePath::ToNative(folder);
    // An empty folder name means the current directory.
    DIR* dir = ::opendir(native.isEmpty() ? "." : native.constData());
    if (dir == nullptr)
        return;
    // A non-empty inside list switches the sweep from regular files to folders.
    const bool folders = !kind.inside.isEmpty();
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = NativePath::FromNative(QByteArray(entry->d_name));
        if (!kind.named(name))
            continue;
        // In a shared folder (or for the superuser) another user's file of that
        // name is none of this program's business.
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != ::geteuid()
            || (folders ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) || !kind.stale(name, st))
            continue;
        if (folders)
            removeFolder(::dirfd(dir), entry->d_name, kind.inside);
        else
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}
