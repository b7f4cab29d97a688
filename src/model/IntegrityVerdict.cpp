#include "IntegrityVerdict.h"

#include "ClassDB.h"
#include "DatabaseJudge.h"
#include "IntegrityCheck.h"

#include "platform/Prompts.h"

#include <QFileInfo>
#include <QTimer>
#include <atomic>

namespace {

// A full check that found the file busy at its start (another program's write) is
// tried again, later each time, about half a minute in all.
constexpr int kRetries = 5;
std::atomic<int> firstRetryMs{500};

} // namespace

IntegrityVerdict::IntegrityVerdict(ClassDB& db)
    : db_(db)
{
}

IntegrityVerdict::~IntegrityVerdict() = default;

int IntegrityVerdict::SetFirstRetryMs(int ms)
{
    return firstRetryMs.exchange(ms);
}

void IntegrityVerdict::Open(const QString& path, std::optional<HeldFiles::Id> identity, EngineConnection::Mode mode,
                            bool verified)
{
    Close();
    state_ = verified ? State::Verified : State::Unchecked;
    path_ = QFileInfo(path).absoluteFilePath();
    identity_ = identity;
    mode_ = mode;
}

void IntegrityVerdict::Close()
{
    StopCheck();
    state_ = State::Closed;
    identity_.reset();
    pathLeft_ = false;
    damageTold_ = false;
    tellings_ = 0;
}

void IntegrityVerdict::StopCheck()
{
    check_.reset();
    if (retry_)
        retry_->stop();
    retries_ = 0;
}

// Every statement that may write passes here first: no write reaches the file
// before the full check has passed in this session. A read-only connection needs
// no check, the engine refuses the write itself.
bool IntegrityVerdict::WriteGate()
{
    if (state_ == State::Closed || state_ == State::Verified || !db_.IsOpen() || db_.engineReadOnly())
        return true;
    if (state_ == State::Unchecked) {
        const Integrity integrity = fullCheck();
        if (integrity == Integrity::Intact) {
            state_ = State::Verified;
            return true;
        }
        if (integrity == Integrity::Damaged)
            BecomeDamaged();
    }
    if (HoldsReadOnly()) {
        // Told when it was found; the engine's connection alone would take the write.
        db_.setError(state_ == State::Damaged ? damageMessage() : db_.ReadOnlyMessage());
        db_.errorShown_ = true;
    }
    // Unknown: the engine's text is the error; the next write asks again, and a
    // reader is still told of damage by a check later.
    checkLater();
    return false;
}

// The check that began at the open is waited for, not run again. One that ended
// without a verdict (the file was busy at its start) is tried again on its own
// thread, at once, while tries are left; only then does the window's thread run
// the check itself.
IntegrityVerdict::Integrity IntegrityVerdict::fullCheck()
{
    startDueRetry();
    for (int tries = 0; tries < 2; ++tries) {
        if (!check_) {
            if (tries == 0 || retries_ >= kRetries)
                break;
            ++retries_;
            StartFullCheck();
        }
        const IntegrityCheck::Outcome outcome = check_->Wait();
        check_.reset();
        if (outcome == IntegrityCheck::Outcome::Intact)
            return Integrity::Intact;
        if (outcome == IntegrityCheck::Outcome::Damaged)
            return Integrity::Damaged;
        if (outcome == IntegrityCheck::Outcome::OtherFile && !StillThere())
            return Integrity::OtherFile;
    }
    DatabaseJudge::Failure failure;
    switch (DatabaseJudge::CheckIntegrity(db_.db_, DatabaseJudge::Check::Full, &failure)) {
    case DatabaseJudge::Integrity::Intact: return Integrity::Intact;
    case DatabaseJudge::Integrity::Damaged: return Integrity::Damaged;
    case DatabaseJudge::Integrity::Unknown: break;
    }
    db_.setFailure(failure);
    return Integrity::Unknown;
}

// A user who only reads meets what the indexes say: the full check starts at once,
// so that damage is told within its time even when nothing is ever written.
void IntegrityVerdict::StartFullCheck()
{
    check_ = std::make_unique<IntegrityCheck>(path_, [this] { fullCheckEnded(); }, mode_, identity_);
}

// Called from the event loop: no statement of ours is running, so the file may be
// reopened read-only and the message shown.
void IntegrityVerdict::fullCheckEnded()
{
    // Inside a unit of writes the gate has taken the verdict already, or takes it.
    if (!check_ || db_.depth_ > 0 || check_->Result() == IntegrityCheck::Outcome::Running)
        return;
    const IntegrityCheck::Outcome outcome = check_->Result();
    check_.reset();
    // The verdict is about the file at the path, which must be the one held.
    if (!StillThere())
        return;
    if (outcome == IntegrityCheck::Outcome::Intact) {
        if (state_ == State::Unchecked)
            state_ = State::Verified;
    } else if (outcome == IntegrityCheck::Outcome::Damaged) {
        BecomeDamaged();
    } else {
        checkLater();
    }
}

// No verdict: the file was busy when the check began. A user who only reads must
// still be told of damage, and the first write should find a verdict waiting.
void IntegrityVerdict::checkLater()
{
    if (state_ != State::Unchecked || !db_.IsOpen() || check_ || retries_ >= kRetries)
        return;
    if (!retry_) {
        retry_ = std::make_unique<QTimer>();
        retry_->setSingleShot(true);
        QObject::connect(retry_.get(), &QTimer::timeout, retry_.get(), [this] {
            if (state_ == State::Unchecked && db_.IsOpen() && !check_)
                StartFullCheck();
        });
    }
    retry_->start(firstRetryMs.load() << retries_++);
}

// A try that waits for its time is started now, for a caller that waits for it.
void IntegrityVerdict::startDueRetry()
{
    if (!retry_ || !retry_->isActive())
        return;
    retry_->stop();
    if (!check_)
        StartFullCheck();
}

void IntegrityVerdict::Finish()
{
    startDueRetry();
    if (!check_)
        return;
    check_->Wait();
    fullCheckEnded();
}

QString IntegrityVerdict::damageMessage() const
{
    return QStringLiteral("The database \"%1\" is damaged. It is opened read-only: changes will not be stored.")
        .arg(db_.DisplayName());
}

bool IntegrityVerdict::StillThere()
{
    if (state_ == State::Closed || pathLeft_)
        return !pathLeft_;
    if (identity_ && HeldFiles::Identify(path_) == identity_)
        return true;
    becomeGone();
    return false;
}

// Whatever another program did (a move, a replacement, a deletion), the records
// the window shows are still those of the file it opened, and a write could only
// reach a file that no one will see again, or another program's.
void IntegrityVerdict::becomeGone()
{
    pathLeft_ = true;
    if (state_ == State::Damaged || state_ == State::LogLeft)
        return; // read-only already, and told
    const bool wasWritable = !db_.IsReadOnly();
    state_ = State::Gone;
    StopCheck();
    ++tellings_;
    Prompts::Current().MsgBox(QStringLiteral("%1 was moved, replaced or deleted by another program: changes cannot "
                                             "be stored")
                                  .arg(db_.DisplayName()));
    if (wasWritable && db_.BecameReadOnly)
        db_.BecameReadOnly();
}

// The connection stays as it is: once the disk takes writes again, the engine
// plays its own log back at the next read.
void IntegrityVerdict::BecomeLogLeft()
{
    if (HoldsReadOnly())
        return;
    const bool wasWritable = !db_.IsReadOnly();
    state_ = State::LogLeft;
    StopCheck();
    ++tellings_;
    const QString file = QFileInfo(EngineConnection::FileName(db_.db_)).fileName();
    db_.errorNote_ = QStringLiteral("The database \"%1\" could not be put back as it was before: its log file "
                                    "(\"%2\") must be played into it, which its next open does. It is read-only "
                                    "until then: changes will not be stored.")
                         .arg(db_.DisplayName(), file + QStringLiteral("-journal"));
    if (wasWritable && db_.BecameReadOnly)
        db_.BecameReadOnly();
}

// Read-only from now on, and told once: every later read or write of the file
// would fail for the same reason.
void IntegrityVerdict::BecomeDamaged()
{
    const bool found = state_ != State::Damaged;
    const bool wasWritable = db_.IsOpen() && !db_.IsReadOnly();
    state_ = State::Damaged;
    StopCheck();
    if (wasWritable)
        db_.reopenReadOnly();
    if (!damageTold_) {
        damageTold_ = true;
        ++tellings_;
        Prompts::Current().MsgBox(damageMessage());
    }
    if (wasWritable && db_.IsReadOnly() && db_.BecameReadOnly)
        db_.BecameReadOnly();
    if (found && db_.DamageFound)
        db_.DamageFound();
}
