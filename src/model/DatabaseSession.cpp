#include "DatabaseSession.h"

#include "DatabaseLogs.h"
#include "DatabaseOpen.h"

#include "engine/BigEndian.h"
#include "engine/DatabaseHeader.h"
#include "engine/KnownFile.h"
#include "engine/PageLedger.h"
#include "platform/NativePath.h"
#include "platform/Prompts.h"

#include <QFileInfo>
#include <algorithm>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// The disk took less than the engine wrote: full, or at a limit of the file's size.
bool diskFailure(int code)
{
    return (code & 0xff) == SQLITE_FULL || (code & 0xff) == SQLITE_IOERR;
}

// The session's connection keeps a ledger of the pages it reads, where it takes
// the engine's locks: what it holds of the file is then known, should another
// program write the file without a commit.
const char* fileSystem(EngineConnection::Mode mode)
{
    return mode == EngineConnection::Mode::AsItStands ? nullptr : PageLedger::VfsName();
}

} // namespace

DatabaseSession::DatabaseSession(Client& client)
    : client_(client)
{
}

DatabaseSession::~DatabaseSession() = default;

QString DatabaseSession::DisplayName() const
{
    return QFileInfo(path_).fileName();
}

QString DatabaseSession::ReadOnlyMessage() const
{
    return QStringLiteral("The database \"%1\" is read-only: changes will not be stored.").arg(DisplayName());
}

bool DatabaseSession::IsReadOnly() const
{
    return db_ != nullptr && (EngineReadOnly() || verdict_.HoldsReadOnly());
}

bool DatabaseSession::EngineReadOnly() const
{
    return db_ != nullptr && sqlite3_db_readonly(db_, "main") == 1;
}

// --- open and close ----------------------------------------------------------

DatabaseSession::Connecting DatabaseSession::Connect(const QString& path)
{
    Close();
    path_.clear();
    logsMessage_.clear();
    verified_ = false;
    asItStands_ = false;
    joinedAtOpen_ = false;
    auto failed = [this](const QString& reason) {
        closeConnection();
        return Connecting{Connecting::Step::Failed, 0, reason};
    };
    // Looked at without being opened: a pipe would block, and only a file that
    // begins as a database reaches the engine, which would otherwise play a
    // journal beside it into whatever file it is.
    QString reason = NativePath::AccessProblem(path, R_OK);
    if (!reason.isEmpty())
        return failed(reason);
    if (QFileInfo(path).size() == 0)
        return Connecting{Connecting::Step::Refused, DatabaseOpen::FormatMismatch}; // no tables, so none of ours
    // The file's first bytes come through the engine's own handle: a descriptor
    // of ours, once closed, would drop the locks that other connections of this
    // program hold on the same file. The connection reads nothing by itself.
    sqlite3* probe = EngineConnection::Open(path, EngineConnection::Mode::ReadWrite, &reason);
    if (probe == nullptr)
        return failed(reason);
    char start[DatabaseHeader::kBytes] = {};
    const std::int64_t length = std::min<std::int64_t>(sizeof start, EngineConnection::Size(probe));
    if (length <= 0 || !EngineConnection::Read(probe, 0, start, length)
        || !DatabaseHeader(start, int(length)).IsDatabase()) {
        EngineConnection::Close(probe);
        return failed(QStringLiteral("it is not a database file."));
    }
    DatabaseLogs logs(path, &DatabaseSession::readHere);
    const DatabaseLogs::Outcome outcome = logs.Settle(probe);
    if (outcome == DatabaseLogs::Outcome::Refused) {
        EngineConnection::Close(probe);
        logs.Release();
        logsMessage_ = logs.Message();
        TellLogs();
        return Connecting{Connecting::Step::Refused, logs.Result()};
    }
    asItStands_ = outcome == DatabaseLogs::Outcome::AsItStands;
    joinedAtOpen_ = outcome == DatabaseLogs::Outcome::Joined;
    // The engine plays a journal found fit while it connects.
    QString failure;
    const bool connected = connect(path,
                                   asItStands_      ? EngineConnection::Mode::AsItStands
                                   : joinedAtOpen_ ? EngineConnection::Mode::ReadOnly
                                                   : EngineConnection::Mode::ReadWrite,
                                   &failure);
    // A recovery's check counts only for the file the engine was seen to leave.
    verified_ = connected && outcome == DatabaseLogs::Outcome::OpenVerified && logs.Confirm(db_);
    EngineConnection::Close(probe);
    logs.Release();
    logsMessage_ = logs.Message();
    if (!connected)
        return failed(logs.WithCopiesNote(failure));
    return Connecting{Connecting::Step::Connected};
}

bool DatabaseSession::Create(const QString& path)
{
    Close();
    logsMessage_.clear();
    verified_ = false;
    asItStands_ = false;
    joinedAtOpen_ = false;
    return connect(path, EngineConnection::Mode::Create);
}

void DatabaseSession::TellLogs()
{
    if (!logsMessage_.isEmpty())
        Prompts::Current().MsgBox(logsMessage_);
    logsMessage_.clear();
}

DatabaseJudge::Integrity DatabaseSession::CheckPages(DatabaseJudge::Failure* failure)
{
    if (verified_)
        return DatabaseJudge::Integrity::Intact;
    const DatabaseJudge::Integrity integrity = DatabaseJudge::CheckIntegrity(db_, DatabaseJudge::Check::Quick, failure);
    // The engine's lock refused the check: no verdict on a file replaced meanwhile.
    if (content_.Replaced()) {
        if (failure != nullptr)
            *failure = DatabaseJudge::Failure{ReplacedText(), 0};
        return DatabaseJudge::Integrity::Unknown;
    }
    return integrity;
}

void DatabaseSession::Begin(bool verified)
{
    verdict_.Open(path_, EngineConnection::Identity(db_),
                  asItStands_ ? EngineConnection::Mode::AsItStands : EngineConnection::Mode::ReadOnly,
                  verified || verified_);
}

// Writing into a damaged file spreads the damage to records still intact;
// read-only, what can be read stays readable.
bool DatabaseSession::OpenDamaged()
{
    if (!reopenReadOnly())
        return false;
    verdict_.BecomeDamaged();
    return true;
}

void DatabaseSession::Opened()
{
    if (verdict_.Current() == IntegrityVerdict::State::Unchecked)
        verdict_.StartFullCheck();
    // Every window of ours on the file reads it so while this one does.
    if (joinedAtOpen_ && (joined_ = HeldFiles::Identify(EngineConnection::FileName(db_))))
        HeldFiles::Join(*joined_);
}

// Where the session read the file through a write-ahead log (its own, or another
// program's it joined), that log is left to no one: the last close of ours plays
// it into the file, as the engine's would. Not a file read past its logs, nor one
// that must not be written (damaged, gone, its log left in its way).
void DatabaseSession::Close(const std::function<void()>& settle)
{
    foreign_ = false;
    const QString file = throughLog();
    const std::optional<HeldFiles::Id> identity = verdict_.Identity();
    verdict_.Close();
    leaveJoined();
    if (db_ != nullptr && settle && sqlite3_get_autocommit(db_) == 0)
        settle();
    closeConnection();
    stopMarks();
    if (!file.isEmpty())
        checkpoint(file, identity);
}

void DatabaseSession::stopMarks()
{
    if (held_)
        held_->Release();
    held_.reset();
    markedFile_.clear();
}

void DatabaseSession::Abandon()
{
    Close();
    path_.clear();
}

bool DatabaseSession::connect(const QString& path, EngineConnection::Mode mode, QString* failure)
{
    closeConnection();
    path_ = path;
    client_.SessionCleared();
    QString text;
    sqlite3* db = EngineConnection::Open(path, mode, &text, fileSystem(mode));
    if (db == nullptr) {
        client_.SessionFailed(text, 0, false);
        if (failure)
            *failure = text;
        return false;
    }
    return install(db, failure);
}

bool DatabaseSession::install(sqlite3* db, QString* failure)
{
    db_ = db;
    client_.SessionCleared();
    // Before its first read: a write that meets that read is counted. The count
    // goes on while the file is held anew, as marks taken before count on it.
    const QByteArray marked = NativePath::ToNative(EngineConnection::FileName(db_));
    if (marked != markedFile_) {
        stopMarks();
        if (const std::optional<HeldFiles::Id> file = EngineConnection::Identity(db_)) {
            held_ = KnownFile::Of(*file);
            held_->Hold(EngineConnection::FileName(db_));
        }
        markedFile_ = marked;
    }
    DatabaseJudge::Failure unread;
    if (!DatabaseJudge::Reads(db_, &unread)) {
        client_.SessionFailed(unread.message, unread.code, false);
        if (failure)
            *failure = unread.message;
        return false;
    }
    // The connection's own writes reach the file only at its commits, so that a
    // write found while a unit of its writes is open is another's.
    sqlite3_exec(db_, "PRAGMA cache_spill=OFF", nullptr, nullptr, nullptr);
    // After the read: the engine has played what journal it found.
    content_.Start(db_);
    return true;
}

void DatabaseSession::leaveJoined()
{
    if (joined_)
        HeldFiles::Leave(*joined_);
    joined_.reset();
}

// Only onto the file held: where the path now leads to another, the connection
// stays, and the verdict holds it read-only. A file rewritten in place is the
// file held, read as it now is.
bool DatabaseSession::reopenReadOnly()
{
    const QString path = path_;
    const EngineConnection::Mode mode =
        asItStands_ ? EngineConnection::Mode::AsItStands : EngineConnection::Mode::ReadOnly;
    if (!verdict_.IsOpen())
        return connect(path, mode);
    if (!verdict_.ConfirmFileOrTurnReadOnly() && !verdict_.Rewritten())
        return true;
    QString failure;
    sqlite3* fresh = EngineConnection::Open(path, mode, &failure, fileSystem(mode));
    if (fresh == nullptr) {
        client_.SessionFailed(failure, 0, false);
        return false;
    }
    if (EngineConnection::Identity(fresh) != verdict_.Identity()) {
        EngineConnection::Close(fresh);
        verdict_.ConfirmFileOrTurnReadOnly();
        return true;
    }
    closeConnection();
    return install(fresh);
}

void DatabaseSession::closeConnection()
{
    verdict_.StopCheck();
    content_.Stop();
    client_.ConnectionClosing();
    if (db_ != nullptr) {
        // A transaction still open here was never committed: it rolls back.
        EngineConnection::Close(db_);
        db_ = nullptr;
    }
}

// The file as the engine named it, where the session reads it through a
// write-ahead log it may play; empty otherwise.
QString DatabaseSession::throughLog()
{
    if (db_ == nullptr || asItStands_ || !verdict_.IsOpen() || verdict_.HoldsReadOnly())
        return QString();
    sqlite3_stmt* stmt = nullptr;
    bool wal = false;
    if (sqlite3_prepare_v2(db_, "PRAGMA main.journal_mode", -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        wal = qstricmp(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal") == 0;
    sqlite3_finalize(stmt);
    return wal ? EngineConnection::FileName(db_) : QString();
}

// Left to the process that holds it: should that one end without playing it, the
// next open in this run knows it for the log read here.
void DatabaseSession::checkpoint(const QString& file, const std::optional<HeldFiles::Id>& identity)
{
    const std::optional<std::uint64_t> left = DatabaseLogs::Checkpoint(file, identity);
    if (left && identity)
        KnownFile::Of(*identity)->LeftLog(*left);
}

bool DatabaseSession::readHere(const HeldFiles::Id& file, std::uint64_t salts)
{
    return KnownFile::Of(file)->LogLeft(salts);
}

// --- around each statement ----------------------------------------------------

// A statement that begins a transaction of its own is where the file held is
// compared with the one at the path, and its content with what the connection
// read. A connection that may write plays a journal it finds beside its file's
// name into its file as it begins one: once the name leads to another file, a
// journal there is that file's, and no statement may begin.
bool DatabaseSession::MayStart()
{
    // A copy still landing when it was found may have become one of ours since.
    if (foreign_ && verdict_.Rewritten() && WrittenSince(foreignMark_)) {
        reopenReadOnly();
        if (IsOpen())
            judgeForeign();
    }
    if (foreign_) {
        client_.SessionFailed(ReplacedText(), 0, true);
        return false;
    }
    // Read as it stands, the file is read no more once another program changed it.
    if (asItStands_ && verdict_.IsOpen() && (!verdict_.ConfirmFileOrTurnReadOnly() && verdict_.Rewritten())) {
        client_.SessionFailed(ChangedText(), 0, true);
        return false;
    }
    if (!verdict_.IsOpen() || sqlite3_get_autocommit(db_) == 0 || verdict_.ConfirmFileOrTurnReadOnly()
        || EngineReadOnly())
        return true;
    if (!QFileInfo::exists(EngineConnection::FileName(db_) + QStringLiteral("-journal")))
        return true;
    // Told when it was found.
    client_.SessionFailed(verdict_.Rewritten() ? ReplacedText() : LeftText(), 0, true);
    return false;
}

bool DatabaseSession::MayWrite()
{
    return verdict_.WriteGate();
}

// The engine's lock found the file no longer what the connection read: told
// once, the file is read-only from here on, and held anew as it now stands.
bool DatabaseSession::StatementRefused()
{
    if (!content_.Replaced() || !verdict_.IsOpen())
        return false;
    if (verdict_.Rewritten())
        reopenReadOnly();
    else
        verdict_.ConfirmFileOrTurnReadOnly();
    if (!IsOpen() || content_.Replaced())
        return false;
    // Emptied, or put in the place of a file of another kind: nothing more of it
    // is read, and nothing more is said.
    judgeForeign();
    return true;
}

// Looked at before it is judged: a write meanwhile is seen at the next statement.
void DatabaseSession::judgeForeign()
{
    foreignMark_ = Mark();
    foreign_ = DatabaseJudge::Layout(db_) != DatabaseJudge::Verdict::Intact;
}

FileMark DatabaseSession::Mark() const
{
    char counter[4];
    const bool read = db_ != nullptr && EngineConnection::Read(db_, 24, counter, sizeof counter);
    return FileMark::Take(markedFile_, held_ ? held_->Watch() : std::nullopt,
                          read ? std::optional<std::uint32_t>(BigEndian::Read32(counter)) : std::nullopt);
}

namespace {

bool quiet(FileMark::Since since)
{
    return since == FileMark::Since::Quiet || since == FileMark::Since::Touched;
}

} // namespace

bool DatabaseSession::WrittenSince(const FileMark& mark) const
{
    return !quiet(mark.Now());
}

// "Damaged" is said only of a file that nobody wrote while it was read: a read
// that met another program's copy over the file read some of each. The engine
// reads a file anew only where a commit moved its change counter: until then it
// may read pages it kept from before a copy with the same counter. A file that
// only changed its times, where the kernel counts every write, was not written;
// one that is still being written shows a few moments later.
bool DatabaseSession::MetAChange(const FileMark& mark, const FileMark& kept, bool damage)
{
    if (db_ == nullptr || !verdict_.IsOpen())
        return false;
    FileMark::Since since = mark.Now();
    if (quiet(since) && kept.Counter() && kept.Counter() == Mark().Counter())
        since = kept.Now();
    // Told already, damage needs no second look.
    if (quiet(since) && damage && !Damaged())
        since = mark.Soon();
    if (quiet(since))
        return false;
    if (since == FileMark::Since::Renamed)
        return !verdict_.ConfirmFileOrTurnReadOnly();
    verdict_.BecomeRewritten();
    if (IsOpen() && !asItStands_)
        judgeForeign();
    return true;
}

QString DatabaseSession::ReplacedText() const
{
    return QStringLiteral("%1 was replaced by another program").arg(DisplayName());
}

QString DatabaseSession::LeftText() const
{
    return QStringLiteral("%1 was moved, replaced or deleted by another program").arg(DisplayName());
}

// A sync tool saves by a rename over the file, and a unit may commit into the
// file no longer at its name: the name is looked at too, where the content is.
bool DatabaseSession::MayCommit()
{
    return content_.MayCommit() && verdict_.PathLeadsHere();
}

// No program can keep a copy that heeds no lock from landing while a commit
// writes; what the commit wrote then reads otherwise (PageLedger), and is found
// right after it.
bool DatabaseSession::Landed()
{
    return !content_.Replaced() && verdict_.PathLeadsHere();
}

void DatabaseSession::CommitRefused()
{
    if (content_.Replaced())
        StatementRefused();
    else
        NameLeftTheFile();
}

QString DatabaseSession::RefusedText() const
{
    return content_.Replaced() || verdict_.Rewritten() ? ReplacedText() : LeftText();
}

// Without locks of its own, a connection that reads the file as it stands may
// have read some pages before another program's write and some after.
bool DatabaseSession::ReadMetAChange()
{
    if (!asItStands_ || !verdict_.IsOpen() || !content_.Changed())
        return false;
    verdict_.ConfirmFileOrTurnReadOnly();
    return true;
}

QString DatabaseSession::ChangedText() const
{
    return QStringLiteral("%1 was changed by another program").arg(DisplayName());
}

// The engine's lock taken and let go again, so that the file is looked at now;
// only while the path leads to the file held, as a journal beside it is played.
void DatabaseSession::lookNow()
{
    if (db_ == nullptr || sqlite3_get_autocommit(db_) == 0 || !verdict_.IsOpen()
        || !verdict_.ConfirmFileOrTurnReadOnly())
        return;
    if (sqlite3_exec(db_, "PRAGMA main.schema_version", nullptr, nullptr, nullptr) != SQLITE_OK)
        StatementRefused();
}

void DatabaseSession::NameLeftTheFile()
{
    if (verdict_.IsOpen())
        verdict_.ConfirmFileOrTurnReadOnly();
}

// A write that the disk refused may leave its log in the file's way when the
// engine cannot play it back either, as the disk refuses that too: the file then
// reads as nothing until the log is played, which the next open does.
void DatabaseSession::WriteFailed(int code)
{
    if (!verdict_.IsOpen() || verdict_.HoldsReadOnly() || !diskFailure(code) || db_ == nullptr
        || sqlite3_get_autocommit(db_) == 0 || DatabaseJudge::Reads(db_))
        return;
    if (QFileInfo(EngineConnection::FileName(db_) + QStringLiteral("-journal")).size() > 0) {
        DatabaseLogs::NoteOwnJournal(db_);
        verdict_.BecomeLogLeft();
    }
}

void DatabaseSession::BecomeDamaged()
{
    verdict_.BecomeDamaged();
}

void DatabaseSession::UnitEnded()
{
    verdict_.TransactionEnded();
}

bool DatabaseSession::RefuseWrite()
{
    // What is found now has been told; the file is read-only from here on.
    const int told = verdict_.Tellings();
    lookNow();
    if (IsOpen())
        verdict_.ConfirmFileOrTurnReadOnly();
    verdict_.WriteGate();
    if (!IsReadOnly())
        return false;
    if (verdict_.Tellings() == told)
        Prompts::Current().MsgBox(ReadOnlyMessage());
    return true;
}

void DatabaseSession::FinishFullCheck()
{
    verdict_.Finish();
}

// --- what the verdict asks of the connection ----------------------------------

DatabaseJudge::Integrity DatabaseSession::CheckHere()
{
    const FileMark mark = Mark();
    DatabaseJudge::Failure failure;
    DatabaseJudge::Integrity integrity = DatabaseJudge::CheckIntegrity(db_, DatabaseJudge::Check::Full, &failure);
    // The engine's lock refused the check: the replacement is taken up after the
    // statement that waited for it, never told as damage.
    if (content_.Replaced()) {
        integrity = DatabaseJudge::Integrity::Unknown;
        failure = DatabaseJudge::Failure{ReplacedText(), 0};
    } else if (integrity == DatabaseJudge::Integrity::Damaged && MetAChange(mark, mark, true)) {
        client_.SessionFailed(ReplacedText(), 0, true);
        return DatabaseJudge::Integrity::Unknown;
    }
    if (integrity == DatabaseJudge::Integrity::Unknown)
        client_.SessionFailed(failure.message, failure.code, false);
    return integrity;
}

bool DatabaseSession::RewrittenInPlace()
{
    return asItStands_ ? content_.Changed() : content_.Replaced();
}

void DatabaseSession::WriteRefused(const QString& message)
{
    client_.SessionFailed(message, 0, true);
}

void DatabaseSession::NoteLogLeft()
{
    const QString file = QFileInfo(EngineConnection::FileName(db_)).fileName();
    client_.SessionNote(QStringLiteral("The database \"%1\" could not be put back as it was before: its log file "
                                       "(\"%2\") must be played into it, which its next open does. It is read-only "
                                       "until then: changes will not be stored.")
                            .arg(DisplayName(), file + QStringLiteral("-journal")));
}

void DatabaseSession::TurnedReadOnly()
{
    client_.TurnedReadOnly();
}

void DatabaseSession::FoundDamage()
{
    client_.FoundDamage();
}

void DatabaseSession::FoundRewritten()
{
    client_.FoundRewritten();
}
