#include "EngineConnection.h"

#include "PageLedger.h"

#include "platform/HeldFiles.h"
#include "platform/NativePath.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <sqlite3.h>

namespace {

std::atomic<int> busyMs{EngineConnection::Waits().busyMs};
std::atomic<int> readersMs{EngineConnection::Waits().readersMs};

// A write that holds the file already and waits only for readers to end (at its
// commit) may wait for a full check of another window or program; any other
// statement that finds the file locked waits the short time.
int waitForLock(void* handle, int count)
{
    static constexpr int delays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    constexpr int steps = int(std::size(delays));
    auto* db = static_cast<sqlite3*>(handle);
    const int limit = sqlite3_txn_state(db, "main") == SQLITE_TXN_WRITE ? readersMs.load() : busyMs.load();
    int waited = 0;
    for (int i = 0; i < std::min(count, steps); ++i)
        waited += delays[i];
    if (count > steps)
        waited += (count - steps) * delays[steps - 1];
    if (waited >= limit)
        return 0;
    const int delay = std::min(count < steps ? delays[count] : delays[steps - 1], limit - waited);
    sqlite3_sleep(delay);
    return 1;
}

std::mutex& guard()
{
    static std::mutex mutex;
    return mutex;
}

QHash<sqlite3*, HeldFiles::Id>& held()
{
    static QHash<sqlite3*, HeldFiles::Id> connections;
    return connections;
}

sqlite3_file* mainFile(sqlite3* db)
{
    sqlite3_file* file = nullptr;
    if (db == nullptr || sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK)
        return nullptr;
    // The program's own reads of the file are none of the engine's pages.
    file = PageLedger::FileUnder(file);
    return file != nullptr && file->pMethods != nullptr ? file : nullptr;
}

} // namespace

EngineConnection::Waits EngineConnection::SetWaits(const Waits& waits)
{
    return Waits{busyMs.exchange(waits.busyMs), readersMs.exchange(waits.readersMs)};
}

sqlite3* EngineConnection::Open(const QString& path, Mode mode, QString* error, const char* vfs)
{
    // The engine reads a name that starts with "file:" as an address with
    // options; an absolute path never does.
    const QFileInfo info(path);
    QByteArray name = QFile::encodeName(info.absoluteFilePath());
    // The engine refuses a longer name, with links resolved, only as a file it is
    // "unable to open": it keeps room beside it for the name of the file's journal.
    const QString resolved = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    const QByteArray engineName = QFile::encodeName(resolved);
    const sqlite3_vfs* fs = sqlite3_vfs_find(vfs);
    const qsizetype longest = fs != nullptr ? fs->mxPathname - qsizetype(sizeof("-journal") - 1) : -1;
    if (longest >= 0 && engineName.size() > longest) {
        if (error) {
            const QString length =
                engineName.size() == resolved.size()
                    ? QStringLiteral("%1 characters").arg(resolved.size())
                    : QStringLiteral("%1 characters, %2 bytes").arg(resolved.size()).arg(engineName.size());
            *error = QStringLiteral("its path is too long for the database engine (%1; the engine takes at most %2).")
                         .arg(length)
                         .arg(longest);
        }
        return nullptr;
    }
    int flags = SQLITE_OPEN_READWRITE;
    switch (mode) {
    case Mode::ReadWrite: break;
    case Mode::Create: flags |= SQLITE_OPEN_CREATE; break;
    case Mode::ReadOnly: flags = SQLITE_OPEN_READONLY; break;
    case Mode::AsItStands:
        name = "file:" + name.toPercentEncoding("/") + "?immutable=1";
        flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
        break;
    }
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(name.constData(), &db, flags, vfs);
    if (rc != SQLITE_OK) {
        if (error)
            *error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        return nullptr;
    }
    // The file comes from outside: no schema code may do more than plain SQL can,
    // and no extension can be loaded.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_busy_handler(db, waitForLock, db);
    // A connection past the logs takes no locks and shares no log with others.
    if (mode == Mode::AsItStands)
        return db;
    if (const std::optional<HeldFiles::Id> id = HeldFiles::Identify(FileName(db))) {
        HeldFiles::Add(*id);
        const std::lock_guard<std::mutex> lock(guard());
        held().insert(db, *id);
    }
    return db;
}

void EngineConnection::Close(sqlite3* db)
{
    if (db == nullptr)
        return;
    // Taken out first: once closed, another thread's connection may get the same address.
    std::optional<HeldFiles::Id> id;
    {
        const std::lock_guard<std::mutex> lock(guard());
        auto it = held().find(db);
        if (it != held().end()) {
            id = it.value();
            held().erase(it);
        }
    }
    sqlite3_close_v2(db);
    if (id)
        HeldFiles::Remove(*id);
}

QString EngineConnection::FileName(sqlite3* db)
{
    const char* name = db ? sqlite3_db_filename(db, "main") : nullptr;
    return name ? NativePath::FromNative(QByteArray(name)) : QString();
}

std::optional<HeldFiles::Id> EngineConnection::Identity(sqlite3* db)
{
    const std::optional<HeldFiles::Id> id = HeldFiles::Identify(FileName(db));
    // The engine compares the file it holds with the one at its name, where its
    // file system can.
    int moved = 0;
    if (id && sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0)
        return std::nullopt;
    return id;
}

bool EngineConnection::Read(sqlite3* db, std::int64_t offset, char* into, std::int64_t bytes)
{
    sqlite3_file* file = mainFile(db);
    return file != nullptr && bytes >= 0 && bytes <= INT32_MAX
        && file->pMethods->xRead(file, into, int(bytes), offset) == SQLITE_OK;
}

std::int64_t EngineConnection::Size(sqlite3* db)
{
    sqlite3_file* file = mainFile(db);
    sqlite3_int64 size = -1;
    if (file == nullptr || file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        return -1;
    return size;
}

bool EngineConnection::TakeReadLock(sqlite3* db)
{
    sqlite3_file* file = mainFile(db);
    if (file == nullptr)
        return false;
    for (int count = 0;; ++count) {
        const int rc = file->pMethods->xLock(file, SQLITE_LOCK_SHARED);
        if (rc == SQLITE_OK)
            return true;
        if ((rc & 0xff) != SQLITE_BUSY || waitForLock(db, count) == 0)
            return false;
    }
}

void EngineConnection::DropLock(sqlite3* db)
{
    if (sqlite3_file* file = mainFile(db))
        file->pMethods->xUnlock(file, SQLITE_LOCK_NONE);
}
