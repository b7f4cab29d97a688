#include "DatabaseLogs.h"

#include "platform/FileReplace.h"
#include "platform/NativePath.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

constexpr const char* kEndings[] = {"-journal", "-wal"};
constexpr qint64 kWalHeaderBytes = 32;

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A read-only connection does not play a hot journal: it fails with its own code,
// where a journal that a live writer holds is simply read past.
bool journalIsHot(const QString& path)
{
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    bool hot = false;
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "select count(*) from sqlite_master", -1, &stmt, nullptr) == SQLITE_OK)
            sqlite3_step(stmt);
        hot = sqlite3_extended_errcode(db) == SQLITE_READONLY_ROLLBACK;
        sqlite3_finalize(stmt);
    }
    sqlite3_close_v2(db);
    return hot;
}

// Whether a live connection holds the write-ahead log: every one holds a lock on
// the shared-memory file beside it (or, in exclusive mode, on the file itself).
// The system's table of locks is read rather than the file asked, as opening and
// closing that file here would drop the locks this program's own connections
// hold on it. Where the table cannot be read, no connection counts as live.
bool walIsLive(const QString& path)
{
    QFile table(QStringLiteral("/proc/locks"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    QList<QPair<dev_t, ino_t>> files;
    for (const QString& file : {path + QStringLiteral("-shm"), path}) {
        struct stat st {};
        if (::stat(NativePath::ToNative(file).constData(), &st) == 0)
            files.append({st.st_dev, st.st_ino});
    }
    // "1: POSIX  ADVISORY  READ 4711 08:02:131078 128 128", the device in hex.
    for (const QByteArray& line : table.readAll().split('\n')) {
        for (const QByteArray& field : line.simplified().split(' ')) {
            const QList<QByteArray> parts = field.split(':');
            if (parts.size() != 3)
                continue;
            bool okMajor = false, okMinor = false, okInode = false;
            const uint major = parts.at(0).toUInt(&okMajor, 16);
            const uint minor = parts.at(1).toUInt(&okMinor, 16);
            const qulonglong inode = parts.at(2).toULongLong(&okInode, 10);
            if (!(okMajor && okMinor && okInode))
                continue;
            for (const auto& [device, node] : files)
                if (node == ino_t(inode) && ::major(device) == major && ::minor(device) == minor)
                    return true;
        }
    }
    return false;
}

// Byte for byte; with sync, on the disk before it returns. The copy is made new,
// never over another file.
bool copyFile(const QString& from, const QString& to, bool sync, QString& reason)
{
    const int in = ::open(NativePath::ToNative(from).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    struct stat st {};
    if (in < 0 || ::fstat(in, &st) != 0) {
        reason = systemReason(errno);
        if (in >= 0)
            ::close(in);
        return false;
    }
    const QByteArray target = NativePath::ToNative(to);
    const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, st.st_mode & 0666);
    if (out < 0) {
        reason = systemReason(errno);
        ::close(in);
        return false;
    }
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    std::optional<QString> failure;
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), size_t(buffer.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            failure = systemReason(errno);
        if (got <= 0)
            break;
        failure = FileReplace::WriteAll(out, QByteArray::fromRawData(buffer.constData(), got));
        if (failure)
            break;
    }
    if (!failure && sync && ::fsync(out) != 0 && errno != EINVAL && errno != ENOTSUP)
        failure = systemReason(errno);
    if (::close(out) != 0 && !failure && errno != EINTR)
        failure = systemReason(errno);
    ::close(in);
    if (!failure)
        return true;
    reason = *failure;
    ::unlink(target.constData());
    return false;
}

} // namespace

DatabaseLogs::DatabaseLogs(const QString& path)
    : path_(path)
{
}

DatabaseLogs::~DatabaseLogs() = default;

bool DatabaseLogs::Hot()
{
    logs_.clear();
    for (const char* ending : kEndings) {
        const QFileInfo log(path_ + QLatin1String(ending));
        if (log.isFile() && log.size() > 0)
            logs_ << QLatin1String(ending);
    }
    if (logs_.isEmpty())
        return false;
    // A write-ahead log is read by every connection, a read-only one too, so the
    // engine cannot be asked as for a journal: one with frames that no live
    // connection holds is one to play.
    if (logs_.contains(QLatin1String("-wal")) && QFileInfo(path_ + QStringLiteral("-wal")).size() > kWalHeaderBytes)
        return !walIsLive(path_);
    return logs_.contains(QLatin1String("-journal")) && journalIsHot(path_);
}

bool DatabaseLogs::Writable()
{
    const int fd = ::open(NativePath::ToNative(path_).constData(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        reason_ = systemReason(errno);
        return false;
    }
    ::close(fd);
    return true;
}

QString DatabaseLogs::TrialCopy()
{
    // Beside the file first: the system's temporary folder may be too small.
    const QFileInfo info(path_);
    trial_ = std::make_unique<QTemporaryDir>(info.dir().filePath(QStringLiteral(".hv-recovery-XXXXXX")));
    if (!trial_->isValid())
        trial_ = std::make_unique<QTemporaryDir>();
    if (!trial_->isValid()) {
        reason_ = trial_->errorString();
        return QString();
    }
    const QString copy = trial_->filePath(QStringLiteral("trial.rpd"));
    return copyFiles(copy, false) ? copy : QString();
}

bool DatabaseLogs::CopyAside()
{
    const QFileInfo info(path_);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HHmm"));
    QString copy;
    for (int n = 1; n < 100 && copy.isEmpty(); ++n) {
        const QString name = QStringLiteral("%1 before recovery %2%3%4")
                                 .arg(info.fileName(), stamp, n > 1 ? QStringLiteral(" %1").arg(n) : QString(), suffix);
        const QString candidate = info.dir().filePath(name);
        bool free = !QFileInfo::exists(candidate);
        for (const char* ending : kEndings)
            free = free && !QFileInfo::exists(candidate + QLatin1String(ending));
        if (free)
            copy = candidate;
    }
    if (copy.isEmpty()) {
        reason_ = systemReason(EEXIST);
        return false;
    }
    if (!copyFiles(copy, true))
        return false;
    FileReplace::SyncFolder(info.absolutePath());
    copy_ = copy;
    return true;
}

bool DatabaseLogs::RemoveLogs()
{
    for (const QString& ending : std::as_const(logs_)) {
        if (::unlink(NativePath::ToNative(path_ + ending).constData()) != 0 && errno != ENOENT) {
            reason_ = systemReason(errno);
            return false;
        }
    }
    FileReplace::SyncFolder(QFileInfo(path_).absolutePath());
    return true;
}

QString DatabaseLogs::CopyName() const
{
    return QFileInfo(copy_).fileName();
}

bool DatabaseLogs::copyFiles(const QString& to, bool sync)
{
    QStringList made;
    bool ok = copyFile(path_, to, sync, reason_);
    if (ok)
        made << to;
    for (const QString& ending : std::as_const(logs_)) {
        if (!ok)
            break;
        ok = copyFile(path_ + ending, to + ending, sync, reason_);
        if (ok)
            made << to + ending;
    }
    if (!ok)
        for (const QString& file : std::as_const(made))
            ::unlink(NativePath::ToNative(file).constData());
    return ok;
}
