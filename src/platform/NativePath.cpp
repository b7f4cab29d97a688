/*
 * Turns file names held as bytes into QString and back, lossless even where the bytes are not
 * UTF-8. FromNative decodes the valid UTF-8 runs and maps each stray byte to one lone surrogate;
 * ToNative reverses that, so ToNative(FromNative(b)) gives b again. Every call into the system
 * (stat, open, directory listing) goes through ToNative, and names read back come through
 * FromNative. The open and access checks look at a file's type before anything else, so a folder,
 * pipe or device is refused with its own message.
 */
#include "NativePath.h"

#include "SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <filesystem>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace NativePath {
namespace {

// A stray byte b (0x80 … 0xFF) stands as U+DC00 + b: lone surrogates never come
// out of decoding valid UTF-8, so they cannot be mistaken for text.
constexpr char16_t kStrayBase = 0xDC00;

// The length of the valid UTF-8 sequence at i, 0 when none starts there.
int validSequence(const QByteArray& bytes, qsizetype i)
{
    // Past the end `at` gives 0, which lies outside every continuation range, so a sequence cut
    // short at the end of the name counts as stray bytes and nothing is read beyond the array.
    const auto at = [&](qsizetype k) { return k < bytes.size() ? uchar(bytes.at(k)) : uchar(0); };
    const auto follows = [&](qsizetype k, uchar low = 0x80, uchar high = 0xBF) {
        return at(k) >= low && at(k) <= high;
    };
    const uchar c = at(i);
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF)
        return follows(i + 1) ? 2 : 0;
    // The narrower ranges keep out overlong forms, surrogates and code points above U+10FFFF.
    if (c >= 0xE0 && c <= 0xEF) {
        // E0 80 80 (an overlong form) fails on low 0xA0, ED A0 80 (U+D800) fails on high 0x9F, and
        // F4 90 80 80 (above U+10FFFF) fails on high 0x8F.
        const uchar low = c == 0xE0 ? 0xA0 : 0x80;
        const uchar high = c == 0xED ? 0x9F : 0xBF;
        return follows(i + 1, low, high) && follows(i + 2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const uchar low = c == 0xF0 ? 0x90 : 0x80;
        const uchar high = c == 0xF4 ? 0x8F : 0xBF;
        return follows(i + 1, low, high) && follows(i + 2) && follows(i + 3) ? 4 : 0;
    }
    return 0;
}

bool isStray(QStringView text, qsizetype i)
{
    const char16_t c = text.at(i).unicode();
    // A low surrogate right after a high one is half of a real pair: U+10080 is D800 DC80, and its
    // DC80 stays text.
    return c >= kStrayBase + 0x80 && c <= kStrayBase + 0xFF && !(i > 0 && text.at(i - 1).isHighSurrogate());
}

fs::path fsPath(const QString& path)
{
#ifdef Q_OS_UNIX
    return fs::path(ToNative(path).toStdString());
#else
    return fs::path(path.toStdWString());
#endif
}

QString fromFs(const fs::path& path)
{
#ifdef Q_OS_UNIX
    return FromNative(QByteArray::fromStdString(path.native()));
#else
    return QString::fromStdWString(path.wstring());
#endif
}

} // namespace

QString FromNative(const QByteArray& bytes)
{
    QString text;
    qsizetype run = 0;
    // Valid runs are skipped without copying and are decoded only when a stray byte ends them. For
    // "a\xFFb": "a" is decoded, then U+DCFF is added, run becomes 2, and "b" is decoded after the
    // loop.
    for (qsizetype i = 0; i < bytes.size();) {
        const int n = validSequence(bytes, i);
        if (n > 0) {
            i += n;
            continue;
        }
        text += QString::fromUtf8(bytes.constData() + run, i - run);
        text += QChar(char16_t(kStrayBase + uchar(bytes.at(i))));
        run = ++i;
    }
    return text + QString::fromUtf8(bytes.constData() + run, bytes.size() - run);
}

QByteArray ToNative(const QString& path)
{
    const QStringView text(path);
    QByteArray bytes;
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isStray(text, i))
            continue;
        bytes += text.mid(run, i - run).toUtf8();
        // The inverse of FromNative: U+DCFF gives back byte 0xFF.
        bytes += char(text.at(i).unicode() - kStrayBase);
        run = i + 1;
    }
    return bytes + text.mid(run).toUtf8();
}

QString Readable(const QString& name)
{
    QString text;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        // A stray U+DCFF shows as \xFF, and a tab shows as \x09.
        const bool stray = isStray(name, i);
        if (stray || c < 0x20 || c == 0x7F)
            text += QString::asprintf("\\x%02X", unsigned(stray ? c - kStrayBase : c));
        else
            text += name.at(i);
    }
    return text;
}

QString AccessProblem(const QString& path, int mode)
{
    const QByteArray native = ToNative(path);
    struct stat status {};
    // stat comes first so that a missing file, a folder and a special file each get their own
    // message before permissions are checked.
    if (::stat(native.constData(), &status) != 0)
        return SystemError::Text(errno);
    if (S_ISDIR(status.st_mode))
        return SystemError::Text(EISDIR);
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("Not a regular file");
    // As the file-system identity would be refused, without opening the file.
    if (::faccessat(AT_FDCWD, native.constData(), mode, AT_EACCESS) != 0)
        return SystemError::Text(errno);
    return QString();
}

QString RemovalProblem(const QString& path)
{
    struct stat folder {}, file {};
    const QByteArray native = ToNative(path);
    const QByteArray parent = ToNative(QFileInfo(path).absolutePath());
    // When either stat fails, no reason is given here; the removal itself reports that failure.
    if (::stat(parent.constData(), &folder) != 0 || ::lstat(native.constData(), &file) != 0)
        return QString();
    const uid_t me = ::geteuid();
    // In a sticky folder only root, the folder's owner or the file's owner may remove a file.
    // lstat makes a link's own owner the one that counts.
    if ((folder.st_mode & S_ISVTX) != 0 && me != 0 && folder.st_uid != me && file.st_uid != me)
        return SystemError::Text(EPERM);
    return QString();
}

int OpenDescriptor(const QString& path, QString* error)
{
    const QByteArray native = ToNative(path);
    // Opened by the name's own bytes, which need not be UTF-8, and without waiting:
    // a named pipe with no writer would block the open for ever. Only a regular
    // file is read; a pipe or a device could also feed it without end.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat status {};
    // errno is read at once, before any other call can change it.
    int failure = fd < 0 || ::fstat(fd, &status) != 0 ? errno : 0;
    QString reason;
    if (failure == 0 && S_ISDIR(status.st_mode))
        failure = EISDIR;
    else if (failure == 0 && !S_ISREG(status.st_mode))
        reason = QStringLiteral("Not a regular file");
    if (failure == 0 && reason.isEmpty()) {
        // Once the file is known to be regular, O_NONBLOCK is cleared so that later reads wait for
        // data as usual.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
            failure = errno;
    }
    if (failure == 0 && reason.isEmpty())
        return fd;
    if (fd >= 0)
        ::close(fd);
    if (error)
        *error = !reason.isEmpty() ? reason : SystemError::Text(failure);
    return -1;
}

bool OpenForReading(QFile& file, const QString& path, QString* error)
{
#ifdef Q_OS_UNIX
    QString why;
    const int fd = OpenDescriptor(path, &why);
    // With AutoCloseHandle the QFile closes fd from then on; when open fails, the descriptor is
    // closed here instead.
    if (fd >= 0 && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    if (fd >= 0) {
        why = file.errorString();
        ::close(fd);
    }
    if (error)
        *error = why;
    return false;
#else
    file.setFileName(path);
    if (file.open(QIODevice::ReadOnly))
        return true;
    if (error)
        *error = file.errorString();
    return false;
#endif
}

QStringList FileNames(const QString& folder)
{
    QStringList names;
    std::error_code failure;
    // The error_code overloads never throw. The loop ends at the first failure and keeps the names
    // found up to then.
    for (fs::directory_iterator it(fsPath(folder), failure), end; !failure && it != end; it.increment(failure)) {
        std::error_code typeFailure;
        // A separate error code means an entry whose type cannot be read is skipped without ending
        // the listing.
        if (it->is_regular_file(typeFailure))
            names << fromFs(it->path().filename());
    }
    return names;
}

QStringList FilePaths(const QString& folder, const std::function<bool(const QString&)>& keep)
{
    QStringList names = FileNames(folder);
    // Names are filtered before sorting; QString's ordering compares UTF-16 code units and is
    // case-sensitive.
    names.removeIf([&keep](const QString& name) { return !keep(name); });
    std::sort(names.begin(), names.end());
    const QDir dir(folder);
    QStringList paths;
    for (const QString& name : std::as_const(names))
        paths << dir.absoluteFilePath(name);
    return paths;
}

bool IsFolder(const QString& path)
{
    std::error_code failure;
    // A missing or unreadable path gives false rather than an exception.
    return fs::is_directory(fsPath(path), failure);
}

} // namespace NativePath
