#pragma once
#include "EngineConnection.h"

#include <QString>
#include <memory>

class ClassDB;
class IntegrityCheck;
class QTimer;

// What a ClassDB knows of the soundness of the file it holds open, and so
// whether a write may reach it, as one machine for the session:
//
//   Closed --open--> Unchecked --the full check passes--> Verified
//   Unchecked or Verified --damage found--> Damaged
//
// Unchecked: the full check runs on a thread of its own from the open on, or
// waits to be tried again when it found the file busy; the first write waits
// for its verdict. Damaged holds the file read-only to the end of the session
// and is told once. A file made now, or whose recovery was checked whole,
// opens Verified.
class IntegrityVerdict {
public:
    enum class State { Closed, Unchecked, Verified, Damaged };

    explicit IntegrityVerdict(ClassDB& db);
    ~IntegrityVerdict();
    IntegrityVerdict(const IntegrityVerdict&) = delete;
    IntegrityVerdict& operator=(const IntegrityVerdict&) = delete;

    State Current() const { return state_; }
    bool IsOpen() const { return state_ != State::Closed; }
    // No write may reach the file.
    bool HoldsReadOnly() const { return state_ == State::Damaged; }
    // How many of its messages the machine has told.
    int Tellings() const { return tellings_; }

    // A check that found the file busy is tried again after this long, then after
    // twice as long each time, five times in all. Returns the old setting.
    static int SetFirstRetryMs(int ms);

    // path: the file as it was named; mode: the one the full check opens its own
    // connection in; verified: nothing is left to check.
    void Open(const QString& path, EngineConnection::Mode mode, bool verified);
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

private:
    enum class Integrity { Intact, Damaged, Unknown };
    Integrity fullCheck();
    void fullCheckEnded();
    void checkLater();
    void startDueRetry();
    QString damageMessage() const;

    ClassDB& db_;
    State state_ = State::Closed;
    QString path_;
    EngineConnection::Mode mode_ = EngineConnection::Mode::ReadOnly;
    bool damageTold_ = false;
    int tellings_ = 0;
    std::unique_ptr<IntegrityCheck> check_; // the full check while it runs
    std::unique_ptr<QTimer> retry_;         // the next try of a check that found the file busy
    int retries_ = 0;
};
