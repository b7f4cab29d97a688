#include "FileReplace.h"

#include "Prompts.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace FileReplace {

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Only a regular file (or a link to one) is replaced. Anything else is looked at
// without being opened: a pipe with no reader would block the open, and a device
// or a pipe would be swapped for a plain file by the rename.
std::optional<QString> notAFile(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt; // nothing there yet, or the open below says why
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("it is a folder.");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("it is not a regular file.");
    return std::nullopt;
}

// Straight to the descriptor: Qt's buffered write loses the system's reason when
// only part of a large block fits, and its flush can lose it too.
std::optional<QString> writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return systemReason(errno);
        if (written == 0)
            return systemReason(ENOSPC);
        data += written;
        left -= written;
    }
    return std::nullopt;
}

// The old file is replaced only by the rename in commit(), and only once every
// byte is written and synced: on any failure it stays as it was. Gives the reason
// of a failure, nothing when written.
std::optional<QString> write(const QString& path, const QByteArray& bytes)
{
    if (const std::optional<QString> refused = notAFile(path))
        return refused;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    std::optional<QString> reason = writeAll(file.handle(), bytes);
    // A file system that cannot sync says so with EINVAL; only a real loss counts.
    if (!reason && ::fsync(file.handle()) != 0 && errno != EINVAL && errno != ENOTSUP)
        reason = systemReason(errno);
    if (reason) {
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace

bool Save(const QString& path, const QByteArray& bytes)
{
    const std::optional<QString> reason = write(path, bytes);
    if (!reason)
        return true;
    Prompts::Current().MsgBox(QStringLiteral("The file \"%1\" could not be saved: %2")
                                  .arg(QFileInfo(path).fileName(),
                                       reason->trimmed().isEmpty() ? QStringLiteral("unknown error.") : *reason));
    return false;
}

} // namespace FileReplace
