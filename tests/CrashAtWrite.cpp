/*
 * Runs statements through a registered engine file system that wraps the default one, passing
 * every call on and counting successful writes into one watched file. run points the global
 * current at a Watch for the life of one connection, open lists each wrapped file there, and at
 * the n-th write, write ends the process, copies the watched file and its journal, or makes a flag
 * file and sleeps. Crash and PauseAt fork a child for the ending and pausing cases, while Run
 * copies in this process.
 */
#include "CrashAtWrite.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <sqlite3.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace CrashAtWrite {
namespace {

// A wrapped open file: the engine allocates szOsFile bytes for it, open fills real with the
// default file system's file, and name holds the path the engine opened, which is compared with
// the watched path.
struct File {
    sqlite3_file base; // first: the engine sees a File as its own sqlite3_file
    sqlite3_file* real;
    std::string name;
};

// One run's settings and counts: n is the write number that triggers, writes counts successful
// writes into watched, copied is what run reports, and open lists the wrapped files now open,
// where write looks for the journal.
struct Watch {
    std::string watched;
    int n = 0;
    int writes = 0;
    QString copy; // empty: the process ends there
    bool copied = false;
    QString pausedFlag; // where given, made there, and the writes go on after pauseMs
    int pauseMs = 0;
    std::vector<File*> open;
};

// The engine's callbacks carry no context of ours, so they reach the running Watch through this,
// which run sets only for the connection's life.
Watch* current = nullptr;
// The exit status Crash reads as ending at the write; a child that runs to its end exits 0.
constexpr int kCrashed = 77;
sqlite3_vfs* real = nullptr;

sqlite3_file* realOf(sqlite3_file* file)
{
    return reinterpret_cast<File*>(file)->real;
}

// Reads the whole file from offset 0 through its own methods and writes it over to, so an empty
// file gives an empty copy; false when the size, the read, the open or the full write fails.
bool keep(sqlite3_file* file, const QString& to)
{
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        return false;
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    if (size > 0 && file->pMethods->xRead(file, bytes.data(), int(size), 0) != SQLITE_OK)
        return false;
    QFile out(to);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
}

int close(sqlite3_file* file)
{
    auto* f = reinterpret_cast<File*>(file);
    std::erase(current->open, f);
    const int rc = f->real->pMethods->xClose(f->real);
    sqlite3_free(f->real);
    f->name.~basic_string();
    return rc;
}

int write(sqlite3_file* file, const void* data, int bytes, sqlite3_int64 offset)
{
    const int rc = realOf(file)->pMethods->xWrite(realOf(file), data, bytes, offset);
    auto* f = reinterpret_cast<File*>(file);
    // Only successful writes into watched count: with n 3 the third one triggers, later ones never
    // do because writes has passed n, and an n of 0 or below never triggers.
    if (rc == SQLITE_OK && f->name == current->watched && ++current->writes == current->n) {
        if (!current->pausedFlag.isEmpty()) {
            QFile flag(current->pausedFlag);
            current->copied = flag.open(QIODevice::WriteOnly);
            flag.close();
            ::usleep(useconds_t(current->pauseMs) * 1000);
            return rc;
        }
        if (current->copy.isEmpty())
            ::_exit(kCrashed);
        bool journal = false;
        for (File* other : current->open)
            if (other->name == current->watched + "-journal")
                journal = keep(other->real, current->copy + QStringLiteral("-journal"));
        // copied needs both copies, so with no journal open it stays false and run reports
        // failure.
        current->copied = journal && keep(f->real, current->copy);
    }
    return rc;
}

int read(sqlite3_file* f, void* into, int bytes, sqlite3_int64 offset)
{
    return realOf(f)->pMethods->xRead(realOf(f), into, bytes, offset);
}
int truncate(sqlite3_file* f, sqlite3_int64 size)
{
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int sync(sqlite3_file* f, int flags)
{
    return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int fileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int lock(sqlite3_file* f, int level)
{
    return realOf(f)->pMethods->xLock(realOf(f), level);
}
int unlock(sqlite3_file* f, int level)
{
    return realOf(f)->pMethods->xUnlock(realOf(f), level);
}
int checkReserved(sqlite3_file* f, int* out)
{
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int control(sqlite3_file* f, int op, void* arg)
{
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int sectorSize(sqlite3_file* f)
{
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int device(sqlite3_file* f)
{
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}

// Version 1: no shared memory and no mapping, so every write comes through here.
const sqlite3_io_methods kMethods = {
    1,       close,   read,    write,   truncate, sync,    fileSize, lock,    unlock, checkReserved,
    control, sectorSize, device, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* f = reinterpret_cast<File*>(file);
    // Left null until the open succeeds, so a failed open leaves nothing for the engine to close.
    f->base.pMethods = nullptr;
    f->real = static_cast<sqlite3_file*>(sqlite3_malloc(real->szOsFile));
    if (f->real == nullptr)
        return SQLITE_NOMEM;
    std::memset(f->real, 0, size_t(real->szOsFile));
    const int rc = real->xOpen(real, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK || f->real->pMethods == nullptr) {
        if (f->real->pMethods != nullptr)
            f->real->pMethods->xClose(f->real);
        sqlite3_free(f->real);
        return rc != SQLITE_OK ? rc : SQLITE_CANTOPEN;
    }
    // Files opened without a name get an empty one, which never equals the absolute watched path.
    new (&f->name) std::string(name ? name : "");
    f->base.pMethods = &kMethods;
    current->open.push_back(f);
    return SQLITE_OK;
}

sqlite3_vfs* shim()
{
    // Built once: a copy of the default file system with this open, room for a File per open file,
    // and version 1, so only first-version members are used; it is registered without becoming the
    // default.
    static sqlite3_vfs vfs = [] {
        real = sqlite3_vfs_find(nullptr);
        sqlite3_vfs v = *real;
        v.iVersion = 1;
        v.szOsFile = int(sizeof(File));
        v.zName = "hv-crash-at-write";
        v.pNext = nullptr;
        v.xOpen = open;
        return v;
    }();
    static const bool registered = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    return registered ? &vfs : nullptr;
}

} // namespace

bool Crash(const QString& file, const QByteArray& sql, int n, const QString& watched)
{
    // The child runs with no copy, so it ends with kCrashed at the n-th write, or with 0 when
    // fewer writes came; a failed fork gives false.
    const pid_t child = ::fork();
    if (child == 0) {
        Run(file, sql, n, QString(), watched);
        ::_exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == kCrashed;
}

namespace {

bool run(Watch& watch, const QString& file, const QByteArray& sql)
{
    sqlite3_vfs* vfs = shim();
    if (vfs == nullptr)
        return false;
    current = &watch;
    sqlite3* db = nullptr;
    // The absolute path makes the names open sees match watched, which is built the same way;
    // without the create flag the file must already exist.
    bool ok = sqlite3_open_v2(QFile::encodeName(QFileInfo(file).absoluteFilePath()).constData(), &db,
                              SQLITE_OPEN_READWRITE, vfs->zName)
        == SQLITE_OK;
    ok = ok && sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    current = nullptr;
    return ok && watch.copied;
}

} // namespace

pid_t PauseAt(const QString& file, const QByteArray& sql, int n, const QString& pausedFlag, int ms)
{
    // Removed first, so a flag found later comes from this child's pause.
    QFile::remove(pausedFlag);
    const pid_t child = ::fork();
    if (child == 0) {
        Watch watch;
        watch.watched = QFile::encodeName(QFileInfo(file).absoluteFilePath()).toStdString();
        watch.n = n;
        watch.pausedFlag = pausedFlag;
        watch.pauseMs = ms;
        ::_exit(run(watch, file, sql) ? 0 : 1);
    }
    return child;
}

bool Run(const QString& file, const QByteArray& sql, int n, const QString& copy, const QString& watched)
{
    Watch watch;
    watch.watched = QFile::encodeName(QFileInfo(watched.isEmpty() ? file : watched).absoluteFilePath()).toStdString();
    watch.n = n;
    watch.copy = copy;
    return run(watch, file, sql);
}

} // namespace CrashAtWrite
