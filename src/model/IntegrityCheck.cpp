#include "IntegrityCheck.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <sqlite3.h>

namespace {

constexpr int kProgressSteps = 1000;

int stopRequested(void* flag)
{
    return static_cast<std::atomic<bool>*>(flag)->load(std::memory_order_relaxed) ? 1 : 0;
}

} // namespace

IntegrityCheck::IntegrityCheck(const QString& path, std::function<void()> done, EngineConnection::Mode mode)
    : done_(std::make_shared<std::function<void()>>(std::move(done)))
{
    const QString file = QFileInfo(path).absoluteFilePath();
    thread_ = std::thread([this, file, mode] { run(file, mode); });
}

IntegrityCheck::~IntegrityCheck()
{
    // The posted call may still be waiting in the event loop: it finds nothing to do.
    *done_ = nullptr;
    stop_ = true;
    {
        const std::lock_guard<std::mutex> lock(connection_);
        if (handle_ != nullptr)
            sqlite3_interrupt(handle_);
    }
    if (thread_.joinable())
        thread_.join();
}

IntegrityCheck::Outcome IntegrityCheck::Result() const
{
    return outcome_.load();
}

IntegrityCheck::Outcome IntegrityCheck::Wait()
{
    if (thread_.joinable())
        thread_.join();
    return outcome_.load();
}

void IntegrityCheck::run(const QString& file, EngineConnection::Mode mode)
{
    // Read-only: a journal beside the file is never played from here, and the
    // engine refuses any write the file's schema might ask for.
    sqlite3* db = EngineConnection::Open(file, mode);
    if (db == nullptr) {
        finish(Outcome::Unknown);
        return;
    }
    // A stop asked for before the statement runs is seen by the progress handler;
    // the interrupt reaches a check already running.
    sqlite3_progress_handler(db, kProgressSteps, stopRequested, &stop_);
    {
        const std::lock_guard<std::mutex> lock(connection_);
        handle_ = db;
    }
    Outcome outcome = Outcome::Unknown;
    sqlite3_stmt* stmt = nullptr;
    if (!stop_ && sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &stmt, nullptr) == SQLITE_OK) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            outcome = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) == "ok"
                ? Outcome::Intact
                : Outcome::Damaged;
        else if ((rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB)
            outcome = Outcome::Damaged;
    }
    sqlite3_finalize(stmt);
    {
        const std::lock_guard<std::mutex> lock(connection_);
        handle_ = nullptr;
    }
    EngineConnection::Close(db);
    finish(stop_ ? Outcome::Unknown : outcome);
}

void IntegrityCheck::finish(Outcome outcome)
{
    outcome_.store(outcome);
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr)
        return;
    // The function is read and cleared on the application's thread only.
    QMetaObject::invokeMethod(
        app,
        [done = done_] {
            const std::function<void()> call = *done;
            if (call)
                call();
        },
        Qt::QueuedConnection);
}
