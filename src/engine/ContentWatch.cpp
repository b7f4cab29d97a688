#include "ContentWatch.h"

#include "DatabaseHeader.h"
#include "EngineConnection.h"

#include <cstring>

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
    if (const std::optional<HeldFiles::Id> file = EngineConnection::Identity(db)) {
        known_ = KnownFile::Of(*file);
        known_->Join(EngineConnection::FileName(db), ledger_);
        replacements_ = known_->Replacements();
        counted_ = known_->Writes().has_value();
    }
    // Taken under the engine's read lock, as every later look is: a commit of
    // another program's under way would otherwise be half in what is taken as
    // seen, and its other half look like a write without a commit. In write-ahead
    // mode the connection holds its read lock as long as it is open, and no look
    // counts.
    seen_ = now();
    const bool locked = ledger_ != nullptr && !seen_.logged && EngineConnection::TakeReadLock(db);
    if (locked)
        seen_ = now();
    if (locked)
        EngineConnection::DropLock(db);
    if (ledger_ != nullptr)
        ledger_->Watch(this, known_);
}

void ContentWatch::Stop()
{
    if (ledger_ != nullptr)
        ledger_->Watch(nullptr, nullptr);
    if (known_)
        known_->Leave(ledger_);
    known_.reset();
    ledger_ = nullptr;
    db_ = nullptr;
    counted_ = false;
    before_.reset();
    replaced_ = false;
    changed_ = false;
}

ContentWatch::Seen ContentWatch::now() const
{
    Seen seen;
    // Counted before the header is read: a write after the count is seen next time.
    const std::optional<ContentWrites::Tally> writes = counted_ ? known_->Writes() : std::nullopt;
    if (writes)
        seen.writes = *writes;
    if (!counted_ || db_ != nullptr)
        seen.size = ledger_ != nullptr ? ledger_->FileSize() : EngineConnection::Size(db_);
    QByteArray bytes(DatabaseHeader::kBytes, '\0');
    const bool read = ledger_ != nullptr ? ledger_->ReadFile(0, bytes.data(), int(bytes.size()))
                                         : EngineConnection::Read(db_, 0, bytes.data(), bytes.size());
    if (read) {
        const DatabaseHeader header(bytes.constData(), int(bytes.size()));
        if (header.IsDatabase())
            seen.counter = header.ChangeCounter();
        seen.logged = header.WriteAheadLogged();
        std::memcpy(seen.checked.data(), bytes.constData() + KnownFile::kHeaderAt, seen.checked.size());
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
    if (!counted_ || seen.writes.overflows != seen_.writes.overflows)
        changed_ = !sameBytes || (counted_ && seen.writes.writes != seen_.writes.writes);
    else
        changed_ = seen.writes.writes != seen_.writes.writes;
    if (!changed_)
        seen_ = seen;
    return changed_;
}

bool ContentWatch::unwritten() const
{
    if (!counted_)
        return ledger_->FileSize() == seen_.size;
    const std::optional<ContentWrites::Tally> writes = known_->Writes();
    return writes && *writes == seen_.writes;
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
    // the ledger follows it where it was one of the program's own. Past another
    // program's, a connection of ours that read the file since may find its pages
    // rewritten by a copy with that commit's counter.
    if (seen.counter != before.counter) {
        if (known_ && known_->Between(before.checked, seen.checked).empty()
            && !known_->StillRead(seen.checked, ledger_))
            return Finding::Rewritten;
        return Finding::Same;
    }
    return stillRead() ? Finding::Same : Finding::Rewritten;
}

// A copy that changed a page another window read replaced the file for this one
// too: nothing more may be written into it.
bool ContentWatch::stillRead() const
{
    return ledger_->StillReads() && (!known_ || known_->StillRead(seen_.checked, ledger_));
}

PageLedger::Judgement ContentWatch::Judge()
{
    if (!replaced_) {
        // Another window's connection that found the file replaced saw its pages
        // change; the pages this one read may not differ, yet its window shows
        // records of the file that was there.
        if (known_ && known_->Replacements() != replacements_) {
            replaced_ = true;
            return PageLedger::Judgement::Refuse;
        }
        before_ = counted_ ? std::optional<std::uint64_t>(seen_.writes.writes) : std::nullopt;
        switch (look()) {
        case Finding::Same: return PageLedger::Judgement::Keep;
        case Finding::Unknown: return PageLedger::Judgement::Drop;
        case Finding::Rewritten: foundReplaced(); break;
        }
    }
    return PageLedger::Judgement::Refuse;
}

// Where nothing but those commits wrote the file since the last look, from the
// first one's start to the last one's end, what they wrote is all that changed;
// otherwise the pages the connection read are looked at, as where the file was
// written without moving the counter. Without notifications, a copy of the same
// size goes unseen here as there.
PageLedger::Judgement ContentWatch::Followed(const std::vector<std::shared_ptr<const KnownFile::Commit>>& run)
{
    if (!counted_)
        return PageLedger::Judgement::Keep;
    std::optional<std::uint64_t> expected = before_;
    for (const auto& commit : run) {
        if (!expected || commit->writesBefore != expected)
            expected.reset();
        else
            expected = commit->writesAfter;
    }
    if ((expected && *expected == seen_.writes.writes) || stillRead())
        return PageLedger::Judgement::Keep;
    foundReplaced();
    return PageLedger::Judgement::Refuse;
}

std::optional<std::uint64_t> ContentWatch::Counted() const
{
    return counted_ ? std::optional<std::uint64_t>(seen_.writes.writes) : std::nullopt;
}

std::optional<std::uint64_t> ContentWatch::Written()
{
    seen_ = now();
    return Counted();
}

void ContentWatch::CommitOverwritten()
{
    if (!replaced_)
        foundReplaced();
}

bool ContentWatch::MayCommit()
{
    if (ledger_ == nullptr)
        return true;
    if (!replaced_ && unwritten())
        return true;
    seen_ = now();
    if (!replaced_ && !stillRead())
        foundReplaced();
    return !replaced_;
}

// Told to the program's other connections on the file. Only a finding of this
// connection's own: one taken from another's would be taken back by that one,
// once it holds the file anew.
void ContentWatch::foundReplaced()
{
    replaced_ = true;
    if (known_)
        known_->FoundReplaced();
}
