#include "IntegrityVerdict.h"

#include "IntegrityCheck.h"

#include "platform/Prompts.h"

#include <QFileInfo>
#include <QTimer>
#include <atomic>

namespace {

// A full check that found the file busy at its start (another program's write) is
// tried again, later each time: five tries, the last 15.5 s after the first.
constexpr int kRetries = 5;
std::atomic<int> firstRetryMs{500};

} // namespace

IntegrityVerdict::IntegrityVerdict(Holder& holder)
    : holder_(holder)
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
    rewritten_ = false;
    damageTold_ = false;
    tellings_ = 0;
}

void IntegrityVerdict::StopCheck()
{
    check_.reset();
    if (retry_)
        retry_->stop();
    if (held_)
        held_->stop();
    retries_ = 0;
}

// Every statement that may write passes here first: no write reaches the file
// before the full check has passed in this session. A read-only connection needs
// no check, the engine refuses the write itself; but a file that is Gone has been
// told, and the engine's refusal would only say it again.
bool IntegrityVerdict::WriteGate()
{
    if (state_ == State::Closed || state_ == State::Verified || !holder_.Connected()
        || (!holder_.ConnectionWritable() && state_ != State::Gone))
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
        holder_.WriteRefused(state_ == State::Damaged ? damageMessage() : holder_.ReadOnlyMessage());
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
        if (outcome == IntegrityCheck::Outcome::OtherFile && !ConfirmFileOrTurnReadOnly())
            return Integrity::OtherFile;
        if (outcome == IntegrityCheck::Outcome::Rewritten) {
            becomeGone(true);
            return Integrity::OtherFile;
        }
    }
    switch (holder_.CheckHere()) {
    case DatabaseJudge::Integrity::Intact: return Integrity::Intact;
    case DatabaseJudge::Integrity::Damaged: return Integrity::Damaged;
    case DatabaseJudge::Integrity::Unknown: break;
    }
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
    if (!check_ || check_->Result() == IntegrityCheck::Outcome::Running)
        return;
    // Inside a unit of writes the gate takes the verdict at the next write; one
    // that only reads is told when it ends.
    if (holder_.InTransaction())
        return;
    const IntegrityCheck::Outcome outcome = check_->Result();
    check_.reset();
    // The verdict is about the file at the path, which must be the one held.
    if (!ConfirmFileOrTurnReadOnly())
        return;
    if (outcome == IntegrityCheck::Outcome::Intact) {
        if (state_ == State::Unchecked)
            state_ = State::Verified;
    } else if (outcome == IntegrityCheck::Outcome::Damaged) {
        BecomeDamaged();
    } else if (outcome == IntegrityCheck::Outcome::Rewritten) {
        // What the check read was neither the file as it was nor as it now is.
        becomeGone(true);
    } else {
        checkLater();
    }
}

// No verdict: the file was busy when the check began. A user who only reads must
// still be told of damage, and the first write should find a verdict waiting.
void IntegrityVerdict::checkLater()
{
    if (state_ != State::Unchecked || !holder_.Connected() || check_ || retries_ >= kRetries)
        return;
    if (!retry_) {
        retry_ = std::make_unique<QTimer>();
        retry_->setSingleShot(true);
        QObject::connect(retry_.get(), &QTimer::timeout, retry_.get(), [this] {
            if (state_ == State::Unchecked && holder_.Connected() && !check_)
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

// Posted rather than taken at once: the unit ends in the middle of a caller's
// work, and the verdict may reopen the file and tell the user.
void IntegrityVerdict::TransactionEnded()
{
    if (!check_ || check_->Result() == IntegrityCheck::Outcome::Running)
        return;
    if (!held_) {
        held_ = std::make_unique<QTimer>();
        held_->setSingleShot(true);
        QObject::connect(held_.get(), &QTimer::timeout, held_.get(), [this] { fullCheckEnded(); });
    }
    held_->start(0);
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
        .arg(holder_.DisplayName());
}

bool IntegrityVerdict::ConfirmFileOrTurnReadOnly()
{
    if (state_ == State::Closed)
        return true;
    if (pathLeft_ || rewritten_)
        return false;
    if (!identity_ || HeldFiles::Identify(path_) != identity_) {
        becomeGone(false);
        return false;
    }
    if (!holder_.RewrittenInPlace())
        return true;
    becomeGone(true);
    return false;
}

bool IntegrityVerdict::PathLeadsHere() const
{
    return state_ == State::Closed || (!pathLeft_ && identity_ && HeldFiles::Identify(path_) == identity_);
}

// Whatever another program did (a move, a replacement, a deletion), the records
// the window shows are still those of the file it opened, and a write could only
// reach a file that no one will see again, or another program's. A file rewritten
// in place keeps its name and inode, and the engine would keep the pages it read
// before and write them into the new content: read again, it reads as it now is.
void IntegrityVerdict::becomeGone(bool rewritten)
{
    const bool told = HoldsReadOnly();
    const bool wasWritable = !told && holder_.Connected() && holder_.ConnectionWritable();
    // A file read as it stands, without locks, may be half changed as it is read
    // again: it is read no more.
    const bool asItStands = mode_ == EngineConnection::Mode::AsItStands;
    (rewritten ? rewritten_ : pathLeft_) = true;
    if (!told) {
        state_ = State::Gone;
        StopCheck();
        ++tellings_;
        Prompts::Current().MsgBox(
            (!rewritten ? QStringLiteral("%1 was moved, replaced or deleted by another program: changes cannot be stored")
                 : asItStands
                 ? QStringLiteral("%1 was changed by another program: open it again to see it as it now stands")
                 : QStringLiteral("%1 was replaced by another program: changes cannot be stored"))
                .arg(holder_.DisplayName()));
    }
    if (rewritten && !asItStands)
        holder_.ReopenReadOnly();
    if (wasWritable)
        holder_.TurnedReadOnly();
    if (rewritten)
        holder_.FoundRewritten();
}

// The connection stays as it is: once the disk takes writes again, the engine
// plays its own log back at the next read.
void IntegrityVerdict::BecomeLogLeft()
{
    if (HoldsReadOnly())
        return;
    const bool wasWritable = holder_.Connected() && holder_.ConnectionWritable();
    state_ = State::LogLeft;
    StopCheck();
    ++tellings_;
    holder_.NoteLogLeft();
    if (wasWritable)
        holder_.TurnedReadOnly();
}

// Read-only from now on, and told once: every later read or write of the file
// would fail for the same reason.
void IntegrityVerdict::BecomeDamaged()
{
    // What met the damage may have been another file at the name, or a copy found
    // written over it: that is what is told.
    if (!pathLeft_ && !rewritten_ && !ConfirmFileOrTurnReadOnly())
        return;
    const bool found = state_ != State::Damaged;
    const bool wasWritable = holder_.Connected() && holder_.ConnectionWritable() && !HoldsReadOnly();
    state_ = State::Damaged;
    StopCheck();
    if (wasWritable)
        holder_.ReopenReadOnly();
    if (!damageTold_) {
        damageTold_ = true;
        ++tellings_;
        Prompts::Current().MsgBox(damageMessage());
    }
    if (wasWritable && holder_.Connected())
        holder_.TurnedReadOnly();
    if (found)
        holder_.FoundDamage();
}
