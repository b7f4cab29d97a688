#include "TrialFolders.h"

#include "NativePath.h"

#include <QByteArray>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void TrialFolders::RemoveStale(const QString& folder)
{
    // Earlier versions tried a recovery on a full copy in a folder of this naming;
    // one killed halfway left it. None is in use after an hour.
    constexpr time_t kStaleSeconds = 60 * 60;
    const QByteArray native = NativePath::ToNative(folder);
    DIR* dir = ::opendir(native.isEmpty() ? "." : native.constData());
    if (dir == nullptr)
        return;
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith(".hv-recovery-") || name.size() != 19)
            continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)
            || st.st_uid != ::geteuid() || now - st.st_mtime <= kStaleSeconds)
            continue;
        const int trial = ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (trial < 0)
            continue;
        // Only the files such a trial holds; anything else and the folder stays.
        bool ours = true;
        if (DIR* inside = ::fdopendir(::dup(trial))) {
            while (const dirent* file = ::readdir(inside)) {
                const QByteArray fileName(file->d_name);
                if (fileName == "." || fileName == "..")
                    continue;
                struct stat fs {};
                const bool trialFile = fileName == "trial.rpd" || fileName == "trial.rpd-journal"
                    || fileName == "trial.rpd-wal" || fileName == "trial.rpd-shm";
                ours = ours && trialFile && ::fstatat(trial, file->d_name, &fs, AT_SYMLINK_NOFOLLOW) == 0
                    && S_ISREG(fs.st_mode);
            }
            ::closedir(inside);
        } else {
            ours = false;
        }
        if (ours) {
            for (const char* fileName : {"trial.rpd", "trial.rpd-journal", "trial.rpd-wal", "trial.rpd-shm"})
                ::unlinkat(trial, fileName, 0);
            ::unlinkat(::dirfd(dir), entry->d_name, AT_REMOVEDIR);
        }
        ::close(trial);
    }
    ::closedir(dir);
}
