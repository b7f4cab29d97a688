#pragma once
#include "DatabaseJudge.h"
#include "engine/EngineConnection.h"

#include "platform/HeldFiles.h"

#include <QString>
#include <memory>
#include <optional>

class IntegrityCheck;
class QTimer;

// What a ClassDB knows of the file it holds open, and so whether a write may
// reach it, as one machine for the session:
//
//   Closed --open--> Unchecked --the full check passes--> Verified
//   Unchecked, Verified, Gone or LogLeft --damage found--> Damaged
//   Unchecked or Verified --the path leads to another file or none, or the file
//       was rewritten in place by anything but a commit through the engine (also
//       while the full check read it)--> Gone
//   Unchecked or Verified --a write left its log unplayed in the file's way--> LogLeft
//
// Unchecked: the full check runs on a thread of its own from the open on, or
// waits to be tried again when it found the file busy; the first write waits
// for its verdict, which is given only to the file it checked, and not before
// the unit of writes under way has ended. Damaged, Gone and LogLeft hold the
// file read-only to the end of the session (a file read as it stands that
// another program changed is read no more), and each is told once (LogLeft with
// the failure of the write that left the log). A file made now, or whose
// recovery was checked whole, opens Verified.
class IntegrityVerdict {
public:
    enum class State { Closed, Unchecked, Verified, Damaged, Gone, LogLeft };

    // What the machine asks of the connection that holds the file, and tells it.
    class Holder {
    public:
        // The file's name, as messages name it.
        virtual QString DisplayName() const = 0;
        virtual QString ReadOnlyMessage() const = 0;
        virtual bool Connected() const = 0;
        // The connection itself may write (the engine does not refuse it).
        virtual bool ConnectionWritable() const = 0;
        // A unit of writes is open.
        virtual bool InTransaction() const = 0;
        // The engine's full check on the holder's own connection; where it gives
        // no verdict, its failure is the holder's error.
        virtual DatabaseJudge::Integrity CheckHere() = 0;
        // The file's content was written since the holder last looked, by anything
        // but a commit through the engine (a copy written over it in place).
        virtual bool RewrittenInPlace() = 0;
        // A write must not run: message is its error, told already.
        virtual void WriteRefused(const QString& message) = 0;
        // The log a refused write left in the file's way goes with the holder's error.
        virtual void NoteLogLeft() = 0;
        // Onto the file held, read-only, unless the path leads to another file.
        virtual bool ReopenReadOnly() = 0;
        virtual void TurnedReadOnly() = 0;
        virtual void FoundDamage() = 0;
        // The file was found rewritten in place, and the holder reads it as it now stands.
        virtual void FoundRewritten() = 0;

    protected:
        ~Holder() = default;
    };

    explicit IntegrityVerdict(Holder& holder);
    ~IntegrityVerdict();
    IntegrityVerdict(const IntegrityVerdict&) = delete;
    IntegrityVerdict& operator=(const IntegrityVerdict&) = delete;

    State Current() const { return state_; }
    bool IsOpen() const { return state_ != State::Closed; }
    // No write may reach the file.
    bool HoldsReadOnly() const
    {
        return state_ == State::Damaged || state_ == State::Gone || state_ == State::LogLeft;
    }
    // The path was found to lead to another file or none (Gone, or Damaged since).
    bool PathLeftTheFile() const { return pathLeft_; }
    // The file's content was found rewritten in place (Gone, or Damaged since).
    bool Rewritten() const { return rewritten_; }
    // The file the connection held at the open.
    const std::optional<HeldFiles::Id>& Identity() const { return identity_; }
    // How many of its messages the machine has told.
    int Tellings() const { return tellings_; }

    // A check that found the file busy is tried again after this long, then after
    // twice as long each time, five times in all (at the first setting of 500 ms,
    // the last try begins 15.5 s after the first). Returns the old setting.
    static int SetFirstRetryMs(int ms);

    // path: the file as it was named; identity: the file the connection holds;
    // mode: the one the full check opens its own connection in; verified:
    // nothing is left to check.
    void Open(const QString& path, std::optional<HeldFiles::Id> identity, EngineConnection::Mode mode,
              bool verified);
    void Close();
    // Stops the check and its retries; the state stays.
    void StopCheck();
    void StartFullCheck();
    // Before a statement that may write: false, with the reason in the holder's
    // error, when it must not run now.
    bool WriteGate();
    // The holder's unit of writes has ended: a verdict that came in the middle of
    // it is taken now, from the event loop.
    void TransactionEnded();
    // Waits for the check that runs, or starts now a try that waits for its time,
    // and takes its verdict.
    void Finish();
    // Of the file at its name only: one found moved or replaced is told as such.
    void BecomeDamaged();
    // Another program wrote the file while it was read (a copy over it): Gone,
    // told once, and read again as it now stands.
    void BecomeRewritten() { becomeGone(true); }
    // True while the path leads to the file the connection holds, and its content
    // changed only through the engine's commits. The first time not, the file is
    // Gone: told, and read-only (a file rewritten in place is read again as it now
    // stands, as the connection's pages of it are no longer the file's).
    bool ConfirmFileOrTurnReadOnly();
    // Whether the path still leads to the file the connection holds, without
    // telling anything (for a unit of writes that holds the engine's lock).
    bool PathLeadsHere() const;
    // A write that the disk refused left its log in the file's way, and the
    // engine could not play it back: what that means goes with the holder's error.
    void BecomeLogLeft();

private:
    enum class Integrity { Intact, Damaged, Unknown, OtherFile };
    Integrity fullCheck();
    void fullCheckEnded();
    void checkLater();
    void startDueRetry();
    QString damageMessage() const;
    void becomeGone(bool rewritten);

    Holder& holder_;
    State state_ = State::Closed;
    QString path_;
    std::optional<HeldFiles::Id> identity_;
    EngineConnection::Mode mode_ = EngineConnection::Mode::ReadOnly;
    bool pathLeft_ = false;
    bool rewritten_ = false;
    bool damageTold_ = false;
    int tellings_ = 0;
    std::unique_ptr<IntegrityCheck> check_; // the full check while it runs
    std::unique_ptr<QTimer> retry_;         // the next try of a check that found the file busy
    std::unique_ptr<QTimer> held_;          // a verdict that came inside a unit of writes, taken after it
    int retries_ = 0;
};
