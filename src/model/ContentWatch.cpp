#include "ContentWatch.h"

#include "engine/DatabaseHeader.h"
#include "engine/EngineConnection.h"
#include "engine/PageLedger.h"

#include <QFile>
#include <cstring>

namespace {

// The first bytes of a rollback journal the engine would play.
bool journalBeside(const QString& file)
{
    static const char kMagic[] = {'\xd9', '\xd5', '\x05', '\xf9', '\x20', '\xa1', '\x63', '\xd7'};
    QFile journal(file + QStringLiteral("-journal"));
    char start[sizeof kMagic] = {};
    return journal.open(QIODevice::ReadOnly) && journal.read(start, sizeof start) == qint64(sizeof start)
        && std::memcmp(start, kMagic, sizeof kMagic) == 0;
}

} // namespace

ContentWatch::~ContentWatch()
{
    Stop();
}

void ContentWatch::Start(sqlite3* db)
{
    Stop();
    db_ = db;
    ledger_ = PageLedger::Of(db);
    watch_ = ContentWrites::Start(EngineConnection::FileName(db));
    Mark();
}

void ContentWatch::Stop()
{
    if (watch_)
        ContentWrites::Stop(*watch_);
    watch_.reset();
    db_ = nullptr;
    ledger_ = nullptr;
}

ContentWatch::Seen ContentWatch::now() const
{
    Seen seen;
    // Counted before the header is read: a write after the count is seen next time.
    if (watch_)
        seen.writes = ContentWrites::Count(*watch_);
    else
        seen.size = EngineConnection::Size(db_);
    char bytes[28] = {};
    if (EngineConnection::Read(db_, 0, bytes, sizeof bytes)) {
        const DatabaseHeader header(bytes, sizeof bytes);
        seen.counter = header.ChangeCounter();
        seen.logged = header.WriteAheadLogged();
    }
    return seen;
}

void ContentWatch::Mark()
{
    if (db_ != nullptr)
        seen_ = now();
}

ContentWatch::Finding ContentWatch::Look()
{
    if (db_ == nullptr)
        return Finding::Same;
    if (watch_ ? ContentWrites::Count(*watch_) == seen_.writes : EngineConnection::Size(db_) == seen_.size)
        return Finding::Same;
    const Seen seen = now();
    if (seen.logged || seen_.logged || seen.counter != seen_.counter || !seen.counter) {
        seen_ = seen;
        return Finding::Same;
    }
    if (seen.writes.overflows != seen_.writes.overflows) {
        seen_ = seen;
        return Finding::Unknown;
    }
    if (ledger_ != nullptr && ledger_->StillReads()) {
        seen_ = seen;
        return Finding::Same;
    }
    // Another program's writer at work, or a crash's journal that the engine plays
    // back (and with it the counter) as the statement begins.
    if (journalBeside(EngineConnection::FileName(db_)))
        return Finding::Unsettled;
    seen_ = seen;
    return Finding::Rewritten;
}
