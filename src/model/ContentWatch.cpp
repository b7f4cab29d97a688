#include "ContentWatch.h"

#include "engine/DatabaseHeader.h"
#include "engine/EngineConnection.h"
#include "engine/OwnCommits.h"

ContentWatch::~ContentWatch()
{
    Stop();
}

void ContentWatch::Start(sqlite3* db)
{
    Stop();
    if (db == nullptr)
        return;
    ledger_ = PageLedger::Of(db);
    db_ = ledger_ == nullptr ? db : nullptr;
    watch_ = ContentWrites::Start(EngineConnection::FileName(db));
    file_ = EngineConnection::Identity(db);
    replacements_ = file_ ? HeldFiles::Replacements(*file_) : 0;
    seen_ = now();
    if (ledger_ != nullptr) {
        ledger_->SetWatcher(this);
        ledger_->ShareAs(file_);
    }
}

void ContentWatch::Stop()
{
    if (ledger_ != nullptr) {
        ledger_->SetWatcher(nullptr);
        ledger_->ShareAs(std::nullopt);
    }
    ledger_ = nullptr;
    db_ = nullptr;
    if (watch_)
        ContentWrites::Stop(*watch_);
    watch_.reset();
    file_.reset();
    replaced_ = false;
    changed_ = false;
}

ContentWatch::Seen ContentWatch::now() const
{
    Seen seen;
    // Counted before the header is read: a write after the count is seen next time.
    if (watch_)
        seen.writes = ContentWrites::Count(*watch_);
    if (!watch_ || db_ != nullptr)
        seen.size = ledger_ != nullptr ? ledger_->FileSize() : EngineConnection::Size(db_);
    QByteArray bytes(DatabaseHeader::kBytes, '\0');
    const bool read = ledger_ != nullptr ? ledger_->ReadFile(0, bytes.data(), int(bytes.size()))
                                         : EngineConnection::Read(db_, 0, bytes.data(), bytes.size());
    if (read) {
        const DatabaseHeader header(bytes.constData(), int(bytes.size()));
        if (header.IsDatabase())
            seen.counter = header.ChangeCounter();
        seen.logged = header.WriteAheadLogged();
        if (db_ != nullptr)
            seen.header = bytes;
    }
    return seen;
}

bool ContentWatch::Changed()
{
    if (db_ == nullptr || changed_)
        return changed_;
    const Seen seen = now();
    const bool sameBytes = seen.size == seen_.size && seen.header == seen_.header;
    if (!watch_ || seen.writes.overflows != seen_.writes.overflows)
        changed_ = !sameBytes || (watch_ && seen.writes.writes != seen_.writes.writes);
    else
        changed_ = seen.writes.writes != seen_.writes.writes;
    if (!changed_)
        seen_ = seen;
    return changed_;
}

bool ContentWatch::unwritten() const
{
    return watch_ ? ContentWrites::Count(*watch_) == seen_.writes : ledger_->FileSize() == seen_.size;
}

ContentWatch::Finding ContentWatch::look()
{
    if (unwritten())
        return Finding::Same;
    const Seen seen = now();
    const Seen before = seen_;
    seen_ = seen;
    if (seen.logged || before.logged)
        return Finding::Same;
    // Emptied, or no longer a database: nothing the connection read is there.
    if (!seen.counter)
        return before.counter ? Finding::Rewritten : Finding::Same;
    // Also where the change counter moved: the ledger would otherwise follow the
    // program's own commits through a copy that came with them.
    if (seen.writes.overflows != before.writes.overflows)
        return Finding::Unknown;
    // Another connection's commit: the engine reads the file anew by itself, and
    // the ledger follows it where it was one of the program's own.
    if (seen.counter != before.counter)
        return Finding::Same;
    return ledger_->StillReads() ? Finding::Same : Finding::Rewritten;
}

PageLedger::Judgement ContentWatch::Judge()
{
    if (!replaced_) {
        // Another window's connection that found the file replaced saw its pages
        // change; the pages this one read may not differ, yet its window shows
        // records of the file that was there.
        if (file_ && HeldFiles::Replacements(*file_) != replacements_) {
            replaced_ = true;
            return PageLedger::Judgement::Refuse;
        }
        switch (look()) {
        case Finding::Same: return PageLedger::Judgement::Keep;
        case Finding::Unknown: return PageLedger::Judgement::Drop;
        case Finding::Rewritten: foundReplaced(); break;
        }
    }
    return PageLedger::Judgement::Refuse;
}

// Where nothing but those commits wrote the file since, what they wrote is all
// that changed; otherwise the pages the connection read are looked at, as where
// the file was written without moving the counter. Without notifications, a copy
// of the same size goes unseen here as there.
PageLedger::Judgement ContentWatch::Followed(std::optional<std::uint64_t> writes)
{
    if (!watch_ || (writes && *writes == seen_.writes.writes) || ledger_->StillReads())
        return PageLedger::Judgement::Keep;
    foundReplaced();
    return PageLedger::Judgement::Refuse;
}

std::optional<std::uint64_t> ContentWatch::Written()
{
    seen_ = now();
    return watch_ ? std::optional<std::uint64_t>(seen_.writes.writes) : std::nullopt;
}

bool ContentWatch::MayCommit()
{
    if (ledger_ == nullptr)
        return true;
    if (!replaced_ && unwritten())
        return true;
    seen_ = now();
    if (!replaced_ && !ledger_->StillReads())
        foundReplaced();
    return !replaced_;
}

// Told to the program's other connections on the file. Only a finding of this
// connection's own: one taken from another's would be taken back by that one,
// once it holds the file anew.
void ContentWatch::foundReplaced()
{
    replaced_ = true;
    if (!file_)
        return;
    HeldFiles::FoundReplaced(*file_);
    OwnCommits::Forget(*file_);
}
