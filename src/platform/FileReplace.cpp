#include "FileReplace.h"

#include "NativePath.h"
#include "Prompts.h"
#include "StaleFiles.h"
#include "SystemError.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace FileReplace {

namespace {

// Only a regular file (or a link to one) is replaced. Anything else is looked at
// without being opened: a pipe with no reader would block the open, and a device
// or a pipe would be swapped for a plain file by the rename.
std::optional<QString> notAFile(const QString& path)
{
    struct stat st {};
    if (::stat(NativePath::ToNative(path).constData(), &st) != 0)
        return std::nullopt; // nothing there yet, or the write says why
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("it is a folder.");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("it is not a regular file.");
    return std::nullopt;
}

// The file that a save through path replaces: a link is followed, and stays.
QString targetOf(const QString& path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

constexpr char kTemporaryStart[] = ".hv-";
constexpr char kTemporaryLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kTemporaryLength = 8;

bool isTemporaryName(const QString& name)
{
    const qsizetype start = qsizetype(sizeof kTemporaryStart - 1);
    if (!name.startsWith(QLatin1String(kTemporaryStart)) || name.size() != start + kTemporaryLength)
        return false;
    for (qsizetype i = start; i < name.size(); ++i)
        if (name.at(i).unicode() > 0x7f || std::strchr(kTemporaryLetters, char(name.at(i).unicode())) == nullptr)
            return false;
    return true;
}

// A save that was killed leaves its temporary file, as large as the file it was
// to replace. None is still being written after a day.
void removeStaleTemporaries(const QByteArray& folder)
{
    StaleFiles::Sweep(NativePath::FromNative(folder),
                      {isTemporaryName, [](const QString&, const struct stat& status) {
                           return StaleFiles::OlderThan(status, 24 * 60 * 60);
                       },
                       {}});
}

// The rename is an entry of the folder: until the folder is synced, a power cut
// can bring the old file back after the save was reported done.
std::optional<QString> syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.isEmpty() ? "." : folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt; // a folder we may write but not read: nothing to sync through
    std::optional<QString> reason;
    if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP)
        reason = SystemError::Text(errno);
    ::close(fd);
    return reason;
}

// A name of its own beside the file, short whatever the file's name: the name
// with an ending added could pass the system's limit on a name's length.
int createTemporary(const QByteArray& folder, mode_t mode, QByteArray& name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder + kTemporaryStart;
        for (int i = 0; i < kTemporaryLength; ++i)
            name += kTemporaryLetters[QRandomGenerator::global()->bounded(int(sizeof kTemporaryLetters) - 1)];
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// The old file is replaced only by the rename at the end, and only once every
// byte is written and synced: on any failure it stays as it was. Gives the reason
// of a failure, nothing when written. After the rename the content is saved
// whatever comes: a folder that fails its sync only sets unsynced to why.
std::optional<QString> write(const QString& path, const QByteArray& bytes, std::optional<QString>& unsynced)
{
    if (const std::optional<QString> refused = notAFile(path))
        return refused;
    const QByteArray target = NativePath::ToNative(targetOf(path));
    struct stat old {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (exists) {
        // A rename would pass by the file's own write protection.
        const int probe = ::open(target.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (probe < 0)
            return SystemError::Text(errno);
        ::close(probe);
    }
    const QByteArray folder = target.left(target.lastIndexOf('/') + 1);
    removeStaleTemporaries(folder);
    QByteArray temporary;
    // Private until it has the old file's permissions; a new file gets the usual ones.
    const int fd = createTemporary(folder, exists ? 0600 : 0666, temporary);
    if (fd < 0 && errno == ENOENT && !folder.isEmpty())
        return QStringLiteral("the folder \"%1\" does not exist.")
            .arg(NativePath::Readable(NativePath::FromNative(folder.chopped(1))));
    if (fd < 0)
        return SystemError::Text(errno);
    std::optional<QString> reason;
    if (exists) {
        // Owner and group where the system lets us (the owner only for the
        // superuser, the group for its members); a file we may write but not own
        // becomes ours, as any editor's save makes it. Before the permissions: a
        // change of owner clears some of them.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, uid_t(-1), old.st_gid) != 0) {
            // Neither: the file stays ours, with our group.
        }
        // The permission bits alone: a saved file never runs as its owner.
        if (::fchmod(fd, old.st_mode & 0777) != 0)
            reason = SystemError::Text(errno);
    }
    if (!reason)
        reason = WriteAll(fd, bytes);
    // A file system that cannot sync says so with EINVAL; only a real loss counts.
    if (!reason && ::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP)
        reason = SystemError::Text(errno);
    if (::close(fd) != 0 && !reason && errno != EINTR)
        reason = SystemError::Text(errno);
    if (!reason && ::rename(temporary.constData(), target.constData()) != 0)
        reason = SystemError::Text(errno);
    if (reason) {
        ::unlink(temporary.constData());
        return reason;
    }
    unsynced = syncFolder(folder);
    return std::nullopt;
}

} // namespace

// Straight to the descriptor: Qt's buffered write loses the system's reason when
// only part of a large block fits, and its flush can lose it too.
std::optional<QString> WriteAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return SystemError::Text(errno);
        if (written == 0)
            return SystemError::Text(ENOSPC);
        data += written;
        left -= written;
    }
    return std::nullopt;
}

std::optional<QString> SyncFolder(const QString& folder)
{
    return syncFolder(NativePath::ToNative(folder));
}

bool Save(const QString& path, const QByteArray& bytes)
{
    std::optional<QString> unsynced;
    const std::optional<QString> reason = write(path, bytes, unsynced);
    if (!reason) {
        // The new content is in place and is read back from now on; only a power
        // cut before the system writes the folder out could bring the old file back.
        if (unsynced)
            Prompts::Current().MsgBox(
                QStringLiteral("The file \"%1\" is saved, but may not yet be on the disk: %2")
                    .arg(QFileInfo(path).fileName(),
                         unsynced->trimmed().isEmpty() ? QStringLiteral("unknown error.") : *unsynced));
        return true;
    }
    Prompts::Current().MsgBox(QStringLiteral("The file \"%1\" could not be saved: %2")
                                  .arg(QFileInfo(path).fileName(),
                                       reason->trimmed().isEmpty() ? QStringLiteral("unknown error.") : *reason));
    return false;
}

} // namespace FileReplace
