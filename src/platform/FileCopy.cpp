/*
 * Makes copies beside a user's file. Copy streams size bytes from a reader in chunks into a newly
 * created file, syncs it, and unlinks it on any failure. TemporaryName, Publish and RemoveStale
 * work together: a copy is written under a hidden name tagged with the process number, takes its
 * final name only by a rename or link that never replaces, and leftovers of processes no longer
 * running are swept. Same, FreeBytes and NameWithin help to check, size and name a copy.
 */
#include "FileCopy.h"

#include "FileReplace.h"
#include "FileWindow.h"
#include "NativePath.h"
#include "StaleFiles.h"
#include "SystemError.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The largest buffer a copy or comparison holds: 1 MiB.
constexpr std::int64_t kChunk = 1 << 20;

const QRegularExpression& temporaryPattern()
{
    // Matches what TemporaryName builds; group 1 is the process number, at most ten digits, which
    // fits the qint64 it is read into.
    static const QRegularExpression pattern(QStringLiteral("^\\.hv-copy-([0-9]{1,10})-[a-z0-9]{6}$"));
    return pattern;
}

} // namespace

std::optional<QString> FileCopy::Copy(const Reader& read, std::int64_t size, const QString& to, unsigned mode,
                                      const Step& step, bool* existed)
{
    if (existed)
        *existed = false;
    const QByteArray target = NativePath::ToNative(to);
    // O_EXCL makes the open fail rather than replace anything at to; mode & 0666 drops execute,
    // setuid, setgid and sticky bits.
    const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode & 0666);
    if (out < 0) {
        if (existed)
            *existed = errno == EEXIST;
        return SystemError::Text(errno);
    }
    // At least one byte, since size may be 0. For 3 MiB the buffer is 1 MiB and the loop runs
    // three times; for 0 it never runs and an empty file is still synced.
    QByteArray buffer(int(std::min(kChunk, std::max<std::int64_t>(size, 1))), Qt::Uninitialized);
    std::optional<QString> failure;
    for (std::int64_t done = 0; done < size && !failure;) {
        const std::int64_t part = std::min<std::int64_t>(buffer.size(), size - done);
        // The reader gives no system reason, so a failed read is told as EIO.
        if (!read(done, buffer.data(), part)) {
            failure = SystemError::Text(EIO);
            break;
        }
        failure = FileReplace::WriteAll(out, QByteArray::fromRawData(buffer.constData(), qsizetype(part)));
        done += part;
        if (step)
            step(done);
    }
    // EINVAL and ENOTSUP mean this file system cannot sync, not that data was lost.
    if (!failure && ::fsync(out) != 0 && errno != EINVAL && errno != ENOTSUP)
        failure = SystemError::Text(errno);
    if (::close(out) != 0 && !failure && errno != EINTR)
        failure = SystemError::Text(errno);
    if (failure)
        ::unlink(target.constData());
    else if (step)
        step(size); // on the disk now, which may take a while after the last byte
    return failure;
}

std::optional<QString> FileCopy::CopyFile(const QString& from, const QString& to, bool* existed)
{
    if (existed)
        *existed = false;
    FileWindow source;
    QString reason;
    if (!source.Open(from, &reason))
        return reason;
    const Reader read = [&source](std::int64_t offset, char* into, std::int64_t bytes) {
        return source.Read(offset, into, bytes);
    };
    // The reader holds source by reference, which lives until Copy returns.
    return Copy(read, source.Size(), to, source.Mode(), {}, existed);
}

QString FileCopy::TemporaryName(const QString& folder)
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString name = QStringLiteral(".hv-copy-%1-").arg(::getpid());
    for (int i = 0; i < 6; ++i)
        name += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

std::optional<QString> FileCopy::Publish(const QString& temporary, const QString& to, bool* existed)
{
    if (existed)
        *existed = false;
    const QByteArray from = NativePath::ToNative(temporary);
    const QByteArray target = NativePath::ToNative(to);
    int failure = 0;
    // Fails with EEXIST where a file already stands at to, leaving temporary in place.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) != 0) {
        failure = errno;
        // A file system that cannot rename without replacing: a second link
        // refuses a name that stands just as well.
        if (failure == EINVAL || failure == ENOSYS || failure == ENOTSUP) {
            // link refuses an existing target too; only when it succeeds is the temporary name
            // dropped, so the file always keeps at least one name.
            failure = ::link(from.constData(), target.constData()) == 0 ? 0 : errno;
            if (failure == 0)
                ::unlink(from.constData());
        }
    }
    if (failure == 0)
        return std::nullopt;
    if (existed)
        *existed = failure == EEXIST;
    return SystemError::Text(failure);
}

void FileCopy::RemoveStale(const QString& folder)
{
    StaleFiles::Sweep(folder, {[](const QString& name) { return temporaryPattern().match(name).hasMatch(); },
                               [](const QString& name, const struct stat& status) {
                                   // Sweep checks the name first, so the pattern matches here.
                                   const qint64 pid = temporaryPattern().match(name).captured(1).toLongLong();
                                   // A copy of another machine's on a shared folder goes on
                                   // writing under a process number that means nothing here.
                                   return pid != ::getpid() && !StaleFiles::ProcessRuns(pid)
                                       && StaleFiles::OlderThan(status, 60);
                               },
                               {}});
}

bool FileCopy::Same(const Reader& read, std::int64_t size, const QString& path)
{
    FileWindow there;
    if (!there.Open(path) || there.Size() != size)
        return false;
    QByteArray mine(int(std::min(kChunk, std::max<std::int64_t>(size, 1))), Qt::Uninitialized);
    bool same = true;
    for (std::int64_t done = 0; same && done < size;) {
        const std::int64_t part = std::min<std::int64_t>(mine.size(), size - done);
        // A null pointer, like a failed read, ends the loop with false.
        const char* theirs = there.At(done, part);
        same = theirs != nullptr && read(done, mine.data(), part)
            && std::memcmp(mine.constData(), theirs, size_t(part)) == 0;
        done += part;
    }
    return same;
}

namespace {
std::function<std::int64_t(const QString&)>& freeBytesProbe()
{
    static std::function<std::int64_t(const QString&)> probe;
    return probe;
}
} // namespace

void FileCopy::SetFreeBytesProbe(std::function<std::int64_t(const QString&)> probe)
{
    freeBytesProbe() = std::move(probe);
}

std::int64_t FileCopy::FreeBytes(const QString& folder)
{
    if (freeBytesProbe())
        return freeBytesProbe()(folder);
    struct statvfs st {};
    if (::statvfs(NativePath::ToNative(folder.isEmpty() ? QStringLiteral(".") : folder).constData(), &st) != 0)
        return -1;
    // f_bavail counts blocks free to unprivileged users; 1000 blocks of 4096 bytes give 4096000.
    return std::int64_t(st.f_bavail) * std::int64_t(st.f_frsize);
}

QString FileCopy::NameWithin(const QString& stem, const QString& tail)
{
    // NAME_MAX limits bytes of the native encoding, not characters.
    constexpr qsizetype limit = NAME_MAX;
    const qsizetype room = limit - NativePath::ToNative(tail).size();
    QString cut = stem;
    // Chops a UTF-16 unit at a time, and a high surrogate left behind too, so a pair is never
    // split. A tail of 4 bytes leaves room for 251; a tail over the limit chops the stem to empty
    // and returns the tail alone.
    while (!cut.isEmpty() && NativePath::ToNative(cut).size() > room) {
        cut.chop(1);
        if (!cut.isEmpty() && cut.back().isHighSurrogate())
            cut.chop(1);
    }
    return cut + tail;
}
