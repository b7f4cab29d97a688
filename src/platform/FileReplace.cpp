#include "FileReplace.h"

#include "Prompts.h"

#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace FileReplace {

namespace {

// QSaveFile buffers small writes and its commit() ignores a failed flush of that
// buffer: on a full disk the empty new file would replace the old one and report
// success. So the buffer is flushed and synced here, and commit() runs only when
// every step got through. Gives the reason of a failure, nothing when written.
std::optional<QString> write(const QString& path, const QByteArray& bytes)
{
    if (QFileInfo(path).isDir())
        return QStringLiteral("it is a folder.");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    std::optional<QString> reason;
    if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError)
        reason = file.errorString();
    // A file system that cannot sync says so with EINVAL; only a real loss counts.
    else if (::fsync(file.handle()) != 0 && errno != EINVAL && errno != ENOTSUP)
        reason = QString::fromLocal8Bit(std::strerror(errno));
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
