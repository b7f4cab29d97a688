#pragma once
#include "engine/EngineConnection.h"

#include "platform/HeldFiles.h"

#include <QString>
#include <memory>
#include <optional>

class ClassDB;
class IntegrityCheck;
class QTimer;

// What a ClassDB knows of the file it holds open, and so whether a write may
// reach it, as one machine for the session:
//
//   Closed --open--> Unchecked --the full check passes--> Verified
//   Unchecked, Verified, Gone or LogLeft --damage found--> Damaged
//   Unchecked or Verified --the path leads to another file or none--> Gone
//   Unchecked or Verified --a write left its log unplayed in the file's way--> LogLeft
//
// Unchecked: the full check runs on a thread of its own from the open on, or
// waits to be tried again when it found the file busy; the first write waits
// for its verdict, which is given only to the file it checked. Damaged, Gone and
// LogLeft hold the file read-only to the end of the session, and each is told
// once (LogLeft with the failure of the write that left the log). A file made
// now, or whose recovery was checked whole, opens Verified.
class IntegrityVerdict {
public:
    enum class State { Closed, Unchecked, Verified, Damaged, Gone, LogLeft };

    explicit IntegrityVerdict(ClassDB& db);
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
    // The file the connection held at the open.
    const std::optional<HeldFiles::Id>& Identity() const { return identity_; }
    // How many of its messages the machine has told.
    int Tellings() const { return tellings_; }

    // A check that found the file busy is tried again after this long, then after
    // twice as long each time, five times in all. Returns the old setting.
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
    // Before a statement that may write: false, with the reason in the ClassDB's
    // error, when it must not run now.
    bool WriteGate();
    // Waits for the check that runs, or starts now a try that waits for its time,
    // and takes its verdict.
    void Finish();
    void BecomeDamaged();
    // True while the path leads to the file the connection holds. The first time
    // it does not, the file is Gone (told, read-only).
    bool StillThere();
    // A write that the disk refused left its log in the file's way, and the
    // engine could not play it back: what that means goes with the ClassDB's error.
    void BecomeLogLeft();

private:
    enum class Integrity { Intact, Damaged, Unknown, OtherFile };
    Integrity fullCheck();
    void fullCheckEnded();
    void checkLater();
    void startDueRetry();
    QString damageMessage() const;
    void becomeGone();

    ClassDB& db_;
    State state_ = State::Closed;
    QString path_;
    std::optional<HeldFiles::Id> identity_;
    EngineConnection::Mode mode_ = EngineConnection::Mode::ReadOnly;
    bool pathLeft_ = false;
    bool damageTold_ = false;
    int tellings_ = 0;
    std::unique_ptr<IntegrityCheck> check_; // the full check while it runs
    std::unique_ptr<QTimer> retry_;         // the next try of a check that found the file busy
    int retries_ = 0;
};
