#include "IntegrityCheck.h"

#include "DatabaseJudge.h"

#include "engine/DatabaseHeader.h"
#include "platform/ContentWrites.h"
#include "platform/FileMark.h"
#include "platform/NativePath.h"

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

// What tells a write into the file: the kernel's count, the file's size and
// times, and where there is no count, its header.
struct Content {
    FileMark mark;
    QByteArray header;
    bool logged = false;
};

Content contentOf(sqlite3* db, const QString& file, const std::optional<ContentWrites::Watch>& watch)
{
    Content content;
    content.mark = FileMark::Take(NativePath::ToNative(file), watch);
    QByteArray header(DatabaseHeader::kBytes, '\0');
    if (EngineConnection::Read(db, 0, header.data(), header.size())) {
        content.logged = DatabaseHeader(header.constData(), int(header.size())).WriteAheadLogged();
        if (!watch)
            content.header = header;
    }
    return content;
}

// What the check read while something wrote the file was neither the file as it
// was nor as it now is: no verdict of damage on it, ever. A change of times alone
// leaves a verdict of a sound file standing where the kernel counts every write
// (a touch, a mode, a link); where it cannot, the check is tried again.
IntegrityCheck::Outcome judged(IntegrityCheck::Outcome outcome, FileMark::Since since, bool headerMoved)
{
    using Outcome = IntegrityCheck::Outcome;
    if (since == FileMark::Since::Renamed)
        return Outcome::OtherFile;
    if (since == FileMark::Since::Written || headerMoved)
        return Outcome::Rewritten;
    if (since == FileMark::Since::Unsure)
        return outcome == Outcome::Damaged ? Outcome::Rewritten : Outcome::Unknown;
    return outcome;
}

} // namespace

IntegrityCheck::IntegrityCheck(const QString& path, std::function<void()> done, EngineConnection::Mode mode,
                               std::optional<HeldFiles::Id> expected)
    : done_(std::make_shared<std::function<void()>>(std::move(done)))
{
    const QString file = QFileInfo(path).absoluteFilePath();
    thread_ = std::thread([this, file, mode, expected] { run(file, mode, expected); });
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

void IntegrityCheck::run(const QString& file, EngineConnection::Mode mode, std::optional<HeldFiles::Id> expected)
{
    // Read-only: a journal beside the file is never played from here, and the
    // engine refuses any write the file's schema might ask for.
    sqlite3* db = EngineConnection::Open(file, mode);
    if (db == nullptr) {
        finish(Outcome::Unknown);
        return;
    }
    // A connection that reads the file as it stands takes no locks of its own: the
    // engine's read lock, held through another connection, keeps a writer from
    // changing the file under the check, and one that holds the file now leaves
    // the check without a verdict (busy), as it would leave a reader.
    sqlite3* lock = nullptr;
    if (mode == EngineConnection::Mode::AsItStands) {
        lock = EngineConnection::Open(file, EngineConnection::Mode::ReadOnly);
        if (lock == nullptr || !EngineConnection::TakeReadLock(lock)) {
            EngineConnection::Close(lock);
            EngineConnection::Close(db);
            finish(Outcome::Unknown);
            return;
        }
    }
    // A stop asked for before the statement runs is seen by the progress handler;
    // the interrupt reaches a check already running.
    sqlite3_progress_handler(db, kProgressSteps, stopRequested, &stop_);
    {
        const std::lock_guard<std::mutex> lock(connection_);
        handle_ = db;
    }
    Outcome outcome = Outcome::Unknown;
    // The path may lead to another file by now, which the verdict would be about.
    if (expected && EngineConnection::Identity(db) != expected)
        outcome = Outcome::OtherFile;
    else if (!stop_) {
        // The read lock taken, and kept to the end of the check.
        const bool locked = lock != nullptr || sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (lock == nullptr && locked)
            sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
        const std::optional<ContentWrites::Watch> watch = locked ? ContentWrites::Start(file) : std::nullopt;
        const Content before = contentOf(db, file, watch);
        if (locked) {
            switch (DatabaseJudge::CheckIntegrity(db, DatabaseJudge::Check::Full)) {
            case DatabaseJudge::Integrity::Intact: outcome = Outcome::Intact; break;
            case DatabaseJudge::Integrity::Damaged: outcome = Outcome::Damaged; break;
            case DatabaseJudge::Integrity::Unknown: break;
            }
        }
        // Damage met where a copy that pauses between its writes was landing shows as one soon after.
        const FileMark::Since since = outcome == Outcome::Damaged ? before.mark.Soon() : before.mark.Now();
        const Content after = contentOf(db, file, watch);
        // A write-ahead log's checkpoint writes the file under readers that read
        // it through the log; one read past its logs sees every write.
        const bool throughLog = mode != EngineConnection::Mode::AsItStands && (before.logged || after.logged);
        if (!throughLog)
            outcome = judged(outcome, since, after.header != before.header);
        if (watch)
            ContentWrites::Stop(*watch);
        if (lock == nullptr)
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    {
        const std::lock_guard<std::mutex> lock(connection_);
        handle_ = nullptr;
    }
    EngineConnection::Close(db);
    if (lock != nullptr) {
        EngineConnection::DropLock(lock);
        EngineConnection::Close(lock);
    }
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
