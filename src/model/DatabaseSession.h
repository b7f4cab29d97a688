#pragma once
#include "DatabaseJudge.h"
#include "engine/ContentWatch.h"
#include "engine/KnownFile.h"
#include "engine/EngineConnection.h"
#include "IntegrityVerdict.h"

#include "platform/FileMark.h"
#include "platform/HeldFiles.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

struct sqlite3;

// One database file held open, from its open to its close: the logs beside it
// settled first (DatabaseLogs), the engine's connection, the watch on its
// content (ContentWatch) and the verdict on it (IntegrityVerdict). It alone
// answers when the file turns read-only in a session, and what is written at
// its close.
//
// Read-only from the open: a file the logs' settling opened so (read past them,
// or through another program's live log), one that cannot be written, one found
// damaged or holding a key twice. Read-only later, told once: damage found (by a
// read, a statement or the full check); the path no longer leading to the file
// held (checked as each statement that takes a lock of its own begins); the file
// found replaced as the engine takes its lock (written without a commit, and no
// longer what the connection read: it is then held anew as it now stands) or
// while a unit of writes was open (the unit is rolled back) or while the full
// check, a statement or the open's checks read it (what they read was some of
// each: never damage); a write that left its log unplayed in the file's way. A
// file read as it stands is read no more once another program wrote it.
//
// Written at the close: an open transaction is settled by the caller; the last
// close of ours on a file read through a write-ahead log plays that log into it,
// as the engine's last connection would, and where another process holds the
// log, the log is remembered as read here, so that a later open of this run may
// play it (the registry of logs read). Nothing else.
//
// ClassDB runs the statements on the connection; the session is told around
// each, and speaks back through its Client.
class DatabaseSession final : private IntegrityVerdict::Holder {
public:
    // What the session asks of the layer that runs statements on its connection.
    class Client {
    public:
        // The connection closes next: statements prepared on it end now.
        virtual void ConnectionClosing() = 0;
        // A failure the session met, as the client's error; told: shown already.
        virtual void SessionFailed(const QString& message, int code, bool told) = 0;
        // A connection made anew has failed at nothing yet.
        virtual void SessionCleared() = 0;
        // Goes with the client's error, as what its failure left.
        virtual void SessionNote(const QString& note) = 0;
        // A unit of writes is open.
        virtual bool InUnit() const = 0;
        virtual void TurnedReadOnly() = 0;
        virtual void FoundDamage() = 0;
        // The file was found replaced, and is now held as it stands.
        virtual void FoundRewritten() = 0;

    protected:
        ~Client() = default;
    };

    explicit DatabaseSession(Client& client);
    ~DatabaseSession();
    DatabaseSession(const DatabaseSession&) = delete;
    DatabaseSession& operator=(const DatabaseSession&) = delete;

    // --- Open and close ---
    // The open's first step: the file looked at without being opened, the logs
    // beside it settled, the connection made.
    struct Connecting {
        enum class Step {
            Connected,
            Refused, // result: the open's result, and what the logs said was told
            Failed,  // reason: why, for "Cannot open the database"
        };
        Step step = Step::Failed;
        int result = 0;
        QString reason = {};
    };
    Connecting Connect(const QString& path);
    // A new file made at path; false with the engine's text as the client's error.
    bool Create(const QString& path);
    // What the logs' settling has to say, shown now; once.
    void TellLogs();
    // Opened read-only by the logs' settling (past them, or through another
    // program's live log), which told it.
    bool ReadOnlyByLogs() const { return asItStands_ || joinedAtOpen_; }
    // The engine's quick check of the pages, at the open; a recovery whose full
    // check counts for the file as it now reads passes at once.
    DatabaseJudge::Integrity CheckPages(DatabaseJudge::Failure* failure);
    // From here on failures speak for the file: the verdict holds it. verified:
    // nothing is left to check (a file made now).
    void Begin(bool verified = false);
    // A file found damaged at the open: read-only, told once. False when it
    // could not be opened again read-only.
    bool OpenDamaged();
    // Onto the file held, read-only (a key twice); false when it could not be opened.
    bool OpenReadOnly() { return reopenReadOnly(); }
    // After the open: the full check starts where it is still due, and a file
    // read through another program's live log is read so by every window of ours.
    void Opened();
    // Ends the session; the engine's transaction left open, if any, is settled by
    // settle first (a commit, or a rollback). Safe to call twice.
    void Close(const std::function<void()>& settle = {});
    // Closes, and the session names no file: a new file that could not be made.
    void Abandon();

    // --- State ---
    sqlite3* Connection() const { return db_; }
    bool IsOpen() const { return db_ != nullptr; }
    // Begun and not yet closed: failures speak for the file.
    bool Begun() const { return verdict_.IsOpen(); }
    QString Path() const { return path_; }
    QString DisplayName() const override; // the file's name, for messages and titles
    QString ReadOnlyMessage() const override;
    bool IsReadOnly() const;
    bool EngineReadOnly() const;
    bool Damaged() const { return verdict_.Current() == IntegrityVerdict::State::Damaged; }
    // The name was found to lead to another file or none: what was stored before
    // went into a file that is no longer at it.
    bool LeftItsName() const { return verdict_.PathLeftTheFile(); }
    // Another program was found to have written over the file in place.
    bool ReplacedInPlace() const { return verdict_.Rewritten(); }
    bool LogLeft() const { return verdict_.Current() == IntegrityVerdict::State::LogLeft; }

    // --- Around each statement ---
    // Before one: false, with the reason as the client's error (told), when it
    // must not run.
    bool MayStart();
    // Before one that may write: false, with the reason as the client's error,
    // when no write may reach the file now.
    bool MayWrite();
    // After one that failed: true where the engine's lock found the file replaced
    // (no longer what the connection read) and the session now holds it as it
    // stands, read-only, told; a read may then be made again.
    bool StatementRefused();
    // What a statement refused so fails with, told already.
    QString ReplacedText() const;
    // What a write fails with once the name no longer leads to the file, told already.
    QString LeftText() const;
    // Found replaced and not yet taken up (at the open, before the file is held).
    bool FoundReplaced() const { return content_.Replaced(); }
    // Replaced by what reads as nothing of the program's (cut to nothing, or no
    // database of ours): nothing more of it is read.
    bool ReadsAsNothing() const { return foreign_; }
    // After each statement on a file read as it stands: true where another
    // program wrote the file meanwhile, so that what the statement read may be
    // half of each (told once; the file is read no more).
    bool ReadMetAChange();
    QString ChangedText() const;
    // What FoundRewritten tells, as the messages word it: replaced, or for a file
    // read as it stands, changed.
    QString RewrittenText() const { return asItStands_ ? ChangedText() : ReplacedText(); }
    // Before the commit of the outermost unit of writes: false where the file was
    // found replaced while the unit was open, or its name no longer leads to it;
    // the caller rolls the unit back and then takes it up (CommitRefused).
    bool MayCommit();
    // After the commit of the outermost unit: false where what it wrote is not
    // what the file at its name holds (a copy landed while it wrote, or the name
    // left it meanwhile); the caller takes it up (CommitRefused).
    bool Landed();
    // What refused a commit, or found it not landed, told once; the file is
    // read-only from here on.
    void CommitRefused();
    // What such a commit fails with, told already.
    QString RefusedText() const;
    // The engine refused a write as its file's name leads elsewhere.
    void NameLeftTheFile();
    // A write that the disk refused (code) and that ended the engine's
    // transaction: where the engine could not play its log back either, the file
    // reads as nothing until the next open plays it.
    void WriteFailed(int code);
    // Damage found by a read or a statement: read-only, told once.
    void BecomeDamaged();
    // The file as it stands now, with the change counter the engine checks what
    // it keeps of the file against, for a read or a check that begins.
    FileMark Mark() const;
    // Whether anything wrote, cut, grew or renamed the file since mark, as far as
    // the kernel's count of writes, the file's size, its times and the file its
    // name leads to tell.
    bool WrittenSince(const FileMark& mark) const;
    // After a read or a check that began at mark and failed as a read that another
    // program's write met fails (damage, tables gone): true where the file was
    // written since, or since kept (where the engine may still hold pages read
    // then) without a commit, which is then told once by name (replaced, changed,
    // or moved) and never as damage; a file rewritten in place is held as it now
    // stands, read-only, and a read may be made again. damage: the failure reads
    // as damage of the file.
    bool MetAChange(const FileMark& mark, const FileMark& kept, bool damage);
    // The client's unit of writes has ended.
    void UnitEnded();
    // For a write the user asked for: true, after showing why, when the file is
    // read-only or is found damaged or gone now.
    bool RefuseWrite();
    // Waits for the full check begun at the open and takes its verdict.
    void FinishFullCheck();

private:
    // What the verdict asks of the connection, and tells it.
    bool Connected() const override { return IsOpen(); }
    bool ConnectionWritable() const override { return !EngineReadOnly(); }
    bool InTransaction() const override { return client_.InUnit(); }
    DatabaseJudge::Integrity CheckHere() override;
    bool RewrittenInPlace() override;
    void WriteRefused(const QString& message) override;
    void NoteLogLeft() override;
    bool ReopenReadOnly() override { return reopenReadOnly(); }
    void TurnedReadOnly() override;
    void FoundDamage() override;
    void FoundRewritten() override;

    // failure: where given, the engine's text of a failure, also told to the client.
    bool connect(const QString& path, EngineConnection::Mode mode, QString* failure = nullptr);
    bool install(sqlite3* db, QString* failure = nullptr);
    bool reopenReadOnly();
    void judgeForeign();
    void closeConnection();
    void stopMarks();
    QString throughLog();
    void leaveJoined();
    void lookNow();
    static void checkpoint(const QString& file, const std::optional<HeldFiles::Id>& identity);
    static bool readHere(const HeldFiles::Id& file, std::uint64_t salts);

    Client& client_;
    sqlite3* db_ = nullptr;
    QString path_;
    QString logsMessage_;      // what the logs' settling has to say
    bool verified_ = false;    // a recovery's full check counts for the file as it now reads
    bool asItStands_ = false;  // read past the logs beside it, without locks
    bool joinedAtOpen_ = false;
    std::optional<HeldFiles::Id> joined_; // read through another program's live log
    bool foreign_ = false;     // replaced by what is no database of the program's
    FileMark foreignMark_;     // the file as it stood when found so
    QByteArray markedFile_;    // the connection's file, as Mark looks at it
    std::shared_ptr<KnownFile> held_; // counting the writes into it, for Mark
    ContentWatch content_;     // of the connection's file, as the engine's lock is taken
    IntegrityVerdict verdict_{*this}; // open from Begin on: failures then speak for the file
};
