#include "DatabaseLogs.h"

#include "DatabaseJudge.h"
#include "DatabaseOpen.h"

#include "engine/DatabaseHeader.h"
#include "engine/EngineConnection.h"
#include "engine/JournalOverlay.h"
#include "engine/RollbackJournal.h"
#include "engine/WriteAheadLog.h"
#include "platform/FileCopy.h"
#include "platform/FileReplace.h"
#include "platform/FileWindow.h"
#include "platform/HeldFiles.h"
#include "platform/NativePath.h"
#include "platform/Prompts.h"
#include "platform/SystemError.h"
#include "platform/TrialFolders.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <mutex>
#include <vector>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A recovery by another program of the same file is waited for this long.
constexpr int kWaitForOthersMs = 120000;

qint64 sizeOf(const QString& path)
{
    struct stat st {};
    if (::stat(NativePath::ToNative(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return qint64(st.st_size);
}

// A read-only connection does not play a hot journal: it fails with its own code,
// where a journal that a live writer holds is simply read past.
bool journalIsHot(const QString& file)
{
    sqlite3* db = EngineConnection::Open(file, EngineConnection::Mode::ReadOnly);
    if (db == nullptr)
        return false;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "select count(*) from sqlite_master", -1, &stmt, nullptr) == SQLITE_OK)
        sqlite3_step(stmt);
    const bool hot = sqlite3_extended_errcode(db) == SQLITE_READONLY_ROLLBACK;
    sqlite3_finalize(stmt);
    EngineConnection::Close(db);
    return hot;
}

// Every live connection to a file in write-ahead mode holds a read lock on this
// byte of the shared-memory file beside it, from its open to its close.
constexpr std::int64_t kLiveConnectionByte = 128;

// Whether a live connection of another process holds the write-ahead log of the
// file: asked only while no connection of ours holds it but the probe, which has
// read nothing and so holds no lock there.
bool heldElsewhere(const QString& file)
{
    return HeldFiles::LockedElsewhere(file + QStringLiteral("-shm"), kLiveConnectionByte).value_or(false);
}

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / 1e6, 'f', 1);
}

// The journals that writes of this program left in their file's way in this run,
// where the disk refused both the write and its rollback: by the file, the journal
// file and the journal's header, whose random number is drawn anew for every
// journal the engine starts.
struct OwnJournal {
    HeldFiles::Id file;
    HeldFiles::Id journal;
    QByteArray header;
    bool operator==(const OwnJournal&) const = default;
};

std::mutex& ownJournalsGuard()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<OwnJournal>& ownJournals()
{
    static std::vector<OwnJournal> journals;
    return journals;
}

constexpr int kJournalHeaderBytes = 28;

std::optional<OwnJournal> journalBeside(const std::optional<HeldFiles::Id>& file, const QString& fileName)
{
    const QString path = fileName + QStringLiteral("-journal");
    const std::optional<HeldFiles::Id> journal = HeldFiles::Identify(path);
    RollbackJournal reader;
    QByteArray header(kJournalHeaderBytes, Qt::Uninitialized);
    if (!file || !journal || !reader.Read(path) || !reader.Bytes(0, header.data(), header.size()))
        return std::nullopt;
    return OwnJournal{*file, *journal, header};
}

} // namespace

DatabaseLogs::DatabaseLogs(const QString& path, ReadHere readHere)
    : path_(path)
    , readHere_(std::move(readHere))
{
}

DatabaseLogs::~DatabaseLogs()
{
    Release();
}

QString DatabaseLogs::WithCopiesNote(const QString& reason) const
{
    if (copies_.copy.isEmpty())
        return reason;
    QString text = reason.trimmed();
    if (!text.isEmpty())
        text += text.endsWith(QLatin1Char('.')) ? QStringLiteral(" ") : QStringLiteral(". ");
    return text
        + QStringLiteral("The database as it stood and the log beside it are kept as \"%1\" and \"%2\".")
              .arg(copies_.copy, copies_.log);
}

// The pages the trial read from the journal, and the file's length, as the engine
// left them: the rest of the file the engine does not touch.
bool DatabaseLogs::Confirm(sqlite3* db)
{
    const std::int64_t pageSize = playback_.pageSize;
    bool same = pageSize > 0 && EngineConnection::Size(db) == triedSize_;
    // The file read in runs of pages, which most journals hold many of.
    constexpr std::int64_t kRunPages = 256;
    QByteArray there(qsizetype(pageSize * kRunPages), Qt::Uninitialized);
    QByteArray played(qsizetype(pageSize), Qt::Uninitialized);
    for (auto it = playback_.written.begin(); same && it != playback_.written.end();) {
        auto end = std::next(it);
        while (end != playback_.written.end() && end->first == std::prev(end)->first + 1
               && std::int64_t(end->first - it->first) < kRunPages)
            ++end;
        const std::int64_t pages = std::int64_t(std::prev(end)->first - it->first) + 1;
        same = EngineConnection::Read(db, std::int64_t(it->first - 1) * pageSize, there.data(), pages * pageSize);
        for (const char* page = there.constData(); same && it != end; ++it, page += pageSize)
            same = journal_.Bytes(it->second, played.data(), pageSize)
                && std::memcmp(played.constData(), page, size_t(pageSize)) == 0;
    }
    if (!same)
        message_ = QStringLiteral("%1 to the database \"%2\" did not finish: its log file was handed to the "
                                  "database engine to play into it, but the database does not read as the check of "
                                  "the log showed it, and is checked again. The database as it stood before is kept "
                                  "beside it as \"%3\", and the log as \"%4\".")
                       .arg(whichSave(), QFileInfo(path_).fileName(), copies_.copy, copies_.log);
    return same;
}

void DatabaseLogs::Release()
{
    turn_.Release();
    progress_.reset();
}

std::optional<std::uint64_t> DatabaseLogs::Checkpoint(const QString& file, const std::optional<HeldFiles::Id>& identity)
{
    const QString wal = file + QStringLiteral("-wal");
    if (!identity || HeldFiles::Count(*identity) > 0 || sizeOf(wal) <= 0)
        return std::nullopt;
    // A journal beside it would be played by the connection below without a copy first.
    if (sizeOf(file + QStringLiteral("-journal")) <= 0 && !heldElsewhere(file)) {
        sqlite3* db = EngineConnection::Open(file, EngineConnection::Mode::ReadWrite);
        // The engine checkpoints at the close of a connection that has read the
        // log, where it then gets the file to itself.
        if (db != nullptr && EngineConnection::Identity(db) == identity && sqlite3_db_readonly(db, "main") == 0)
            sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
        EngineConnection::Close(db);
    }
    // Left to the process that holds it.
    WriteAheadLog log;
    if (sizeOf(wal) > 0 && log.Read(wal) && log.Salts() != 0)
        return log.Salts();
    return std::nullopt;
}

// A log this program read the file through, left unplayed: played into the file
// as the engine plays it, after the file and the log are copied beside it.
DatabaseLogs::Outcome DatabaseLogs::playReadLog(sqlite3* probe, const QString& file, const QString& wal)
{
    const QString name = QFileInfo(path_).fileName();
    const QString walName = QFileInfo(wal).fileName();
    auto asItStood = [&](const QString& why) {
        return asItStands(QStringLiteral("The database \"%1\" has a log file beside it (\"%2\") with changes that "
                                         "this program read in it, and %3. It is opened read-only as it stands, "
                                         "without those changes: changes will not be stored.")
                              .arg(name, walName, why));
    };
    if (DatabaseJudge::Judge(file, EngineConnection::Mode::AsItStands, nullptr, false)
        == DatabaseJudge::Verdict::Foreign)
        return refuse(DatabaseOpen::FormatMismatch, QString());
    if (sqlite3_db_readonly(probe, "main") == 1) {
        const QString why = NativePath::AccessProblem(file, W_OK);
        return asItStood(QStringLiteral("the database cannot be written to play them into it (%1)")
                             .arg(why.isEmpty() ? SystemError::Text(EACCES) : why));
    }
    const qint64 needed = EngineConnection::Size(probe) + sizeOf(wal);
    const qint64 free = FileCopy::FreeBytes(QFileInfo(file).absolutePath());
    if (free >= 0 && free < needed)
        return asItStood(QStringLiteral("there is no room beside it for a copy of the database first (%1 MB needed, "
                                        "%2 MB free)")
                             .arg(megabytes(needed), megabytes(free)));
    Names names;
    QString reason;
    if (!copyAside(probe, file, wal, QStringLiteral(".wal"), names, reason))
        return asItStood(QStringLiteral("no copy of the database could be made first (%1)").arg(reason));
    sqlite3* db = EngineConnection::Open(file, EngineConnection::Mode::ReadWrite, &reason);
    if (db != nullptr
        && sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) != SQLITE_OK)
        reason = QString::fromUtf8(sqlite3_errmsg(db));
    EngineConnection::Close(db);
    if (sizeOf(wal) > 0)
        return asItStood(QStringLiteral("they could not be played into it (%1)").arg(reason));
    message_ = QStringLiteral("The database \"%1\" had a log file beside it (\"%2\") with changes that this program "
                              "read in it, which were not yet in the database: they were played into it. The database "
                              "as it stood before is kept beside it as \"%3\", and the log as \"%4\".")
                   .arg(name, walName, names.copy, names.log);
    return Outcome::Open;
}

DatabaseLogs::Outcome DatabaseLogs::refuse(int result, const QString& why)
{
    result_ = result;
    message_ = why;
    return Outcome::Refused;
}

DatabaseLogs::Outcome DatabaseLogs::asItStands(const QString& why)
{
    message_ = why;
    return Outcome::AsItStands;
}

DatabaseLogs::Outcome DatabaseLogs::joined(const QString& why)
{
    message_ = why;
    return Outcome::Joined;
}

DatabaseLogs::Outcome DatabaseLogs::Settle(sqlite3* probe)
{
    const QString file = EngineConnection::FileName(probe);
    TrialFolders::RemoveStale(QFileInfo(file).absolutePath());
    FileCopy::RemoveStale(QFileInfo(file).absolutePath());
    // The engine would make a reader wait, or refuse it: nothing of the file may
    // be read past that lock, neither as it stands nor through a log beside it.
    if (!EngineConnection::TakeReadLock(probe))
        return refuse(DatabaseOpen::CannotOpen,
                      QStringLiteral("Cannot open the database \"%1\": it is in use by another program, which holds "
                                     "it locked. Try again once that program has closed it.")
                          .arg(QFileInfo(path_).fileName()));
    EngineConnection::DropLock(probe);
    // A write-ahead log that another connection of ours holds (the probe is one)
    // is ours, shared through the engine.
    const bool ours = HeldFiles::Count(file) > 1;
    const QString wal = file + QStringLiteral("-wal");
    if (ours ? HeldFiles::Joined(file) : heldElsewhere(file))
        return joined(QStringLiteral("The database \"%1\" is open in another program, which writes it through its "
                                     "log file beside it (\"%2\"). It is opened read-only: changes will not be "
                                     "stored.")
                          .arg(QFileInfo(path_).fileName(), QFileInfo(wal).fileName()));
    if (!ours && sizeOf(wal) > 0 && changesFile(probe, wal)) {
        if (sizeOf(file + QStringLiteral("-journal")) <= 0 && readHere(probe, wal))
            return playReadLog(probe, file, wal);
        return asItStands(QStringLiteral("The database \"%1\" has another program's log file beside it (\"%2\"), "
                                         "which this program neither plays into it nor removes. It is opened "
                                         "read-only as it stands: changes will not be stored.")
                              .arg(QFileInfo(path_).fileName(), QFileInfo(wal).fileName()));
    }
    return settleJournal(probe, file);
}

void DatabaseLogs::NoteOwnJournal(sqlite3* db)
{
    const std::optional<OwnJournal> journal = journalBeside(EngineConnection::Identity(db),
                                                            EngineConnection::FileName(db));
    if (!journal)
        return;
    const std::lock_guard<std::mutex> lock(ownJournalsGuard());
    if (std::find(ownJournals().begin(), ownJournals().end(), *journal) == ownJournals().end())
        ownJournals().push_back(*journal);
}

// A journal found beside the file may be another program's transaction, or
// have come with a copy of the file: it is this program's last save only where a
// write of this run is known to have left that very journal.
QString DatabaseLogs::whichSave() const
{
    return ownJournal_ ? QStringLiteral("The last save") : QStringLiteral("A save");
}

// Whether the log beside the probe's file is one this program read the file
// through and left unplayed (Checkpoint).
bool DatabaseLogs::readHere(sqlite3* probe, const QString& wal) const
{
    const std::optional<HeldFiles::Id> identity = EngineConnection::Identity(probe);
    WriteAheadLog log;
    return identity && log.Read(wal) && log.Salts() != 0 && readHere_ && readHere_(*identity, log.Salts());
}

// Whether the log's committed frames would give the file other pages, or another
// length, than it has.
bool DatabaseLogs::changesFile(sqlite3* probe, const QString& wal) const
{
    WriteAheadLog log;
    if (!log.Read(wal))
        return true; // cannot be read here, but perhaps by the engine
    if (log.Pages().empty())
        return false;
    char bytes[DatabaseHeader::kBytes] = {};
    if (!EngineConnection::Read(probe, 0, bytes, sizeof bytes))
        return true;
    const std::uint32_t pageSize = DatabaseHeader(bytes, sizeof bytes).PageSize();
    const std::int64_t size = EngineConnection::Size(probe);
    if (log.PageSize() != pageSize || size != std::int64_t(log.CommittedPages()) * pageSize)
        return true;
    QByteArray page(int(pageSize), Qt::Uninitialized);
    for (const auto& [number, offset] : log.Pages()) {
        if (number > log.CommittedPages())
            continue;
        if (!EngineConnection::Read(probe, std::int64_t(number - 1) * pageSize, page.data(), pageSize)
            || page != log.Bytes(offset, pageSize))
            return true;
    }
    return false;
}

DatabaseLogs::Outcome DatabaseLogs::settleJournal(sqlite3* probe, const QString& file)
{
    const QString journal = file + QStringLiteral("-journal");
    const QString name = QFileInfo(path_).fileName();
    if (sizeOf(journal) <= 0 || !journalIsHot(file))
        return Outcome::Open;
    // Another start of this program may be recovering the same journal: the one
    // that takes the turn first recovers, the other then finds the journal gone.
    const bool turn = turn_.Take(journal, kWaitForOthersMs, [&] {
        if (!progress_)
            progress_ = Prompts::Current().StartProgress(QStringLiteral("Opening the database"));
        progress_->Step(QStringLiteral("Waiting for another program's recovery of \"%1\" …").arg(name), 0, 0);
    });
    if (!turn)
        return asItStands(QStringLiteral("Another program has been recovering the log file beside the database "
                                         "\"%1\" for a long time. It is opened read-only as it stands: changes "
                                         "will not be stored.")
                              .arg(name));
    if (turn_.Gone() || !journalIsHot(file)) {
        Release();
        return Outcome::Open;
    }
    auto leftAsItWas = [&](const QString& why) {
        return refuse(DatabaseOpen::CannotOpen,
                      QStringLiteral("Cannot open the database \"%1\": the log file beside it would be played into "
                                     "it, and %2. It was left as it was.")
                          .arg(name, why));
    };
    // A file we would refuse anyway is refused as it stands, logs and all.
    const DatabaseJudge::Verdict before = DatabaseJudge::Judge(file, EngineConnection::Mode::AsItStands, nullptr, false);
    if (before == DatabaseJudge::Verdict::Foreign)
        return refuse(DatabaseOpen::FormatMismatch, QString());
    if (sqlite3_db_readonly(probe, "main") == 1) {
        const QString why = NativePath::AccessProblem(file, W_OK);
        return leftAsItWas(QStringLiteral("the file cannot be written (%1)")
                               .arg(why.isEmpty() ? SystemError::Text(EACCES) : why));
    }
    QString reason;
    if (!journal_.Read(journal, &reason))
        return leftAsItWas(QStringLiteral("it cannot be read (%1)").arg(reason));
    const std::optional<OwnJournal> found = journalBeside(EngineConnection::Identity(probe), file);
    {
        const std::lock_guard<std::mutex> lock(ownJournalsGuard());
        ownJournal_ = found && std::find(ownJournals().begin(), ownJournals().end(), *found) != ownJournals().end();
    }
    char bytes[DatabaseHeader::kBytes] = {};
    if (!EngineConnection::Read(probe, 0, bytes, sizeof bytes))
        return leftAsItWas(SystemError::Text(EIO));
    const DatabaseHeader header(bytes, sizeof bytes);

    // The trial: the file as the journal would leave it, checked whole, with nothing
    // written and nothing copied. The engine plays a journal in the journal's own
    // page size, whatever a half-written file's page 1 names.
    bool recover = false;
    DatabaseJudge::Verdict after = DatabaseJudge::Verdict::Unreadable;
    if (journal_.Fits(header.PageSize(), header.ChangeCounter())) {
        if (!progress_)
            progress_ = Prompts::Current().StartProgress(QStringLiteral("Opening the database"));
        const QString checking = QStringLiteral("Checking the log file left beside \"%1\" …").arg(name);
        const std::function<void()> tick = [&] { progress_->Step(checking, 0, 0); };
        tick();
        playback_ = journal_.Play(header.PageSize());
        const JournalOverlay overlay(probe, journal_, playback_);
        triedSize_ = overlay.Size();
        after = DatabaseJudge::Judge(file, EngineConnection::Mode::AsItStands, overlay.VfsName(), true, tick);
        recover = after == DatabaseJudge::Verdict::Intact;
        if (after == DatabaseJudge::Verdict::Damaged)
            recover = DatabaseJudge::Judge(file, EngineConnection::Mode::AsItStands, nullptr, true, tick)
                != DatabaseJudge::Verdict::Intact;
    }
    if (!recover && before == DatabaseJudge::Verdict::Unreadable)
        return refuse(DatabaseOpen::CannotOpen,
                      QStringLiteral("Cannot open the database \"%1\": it cannot be read, neither as it stands nor "
                                     "with the log file beside it. It was left as it was.")
                          .arg(name));

    // The engine removes the journal once played: in a shared folder whose sticky
    // bit keeps others' files, one of another user's cannot go.
    if (const QString stuck = NativePath::RemovalProblem(journal); !stuck.isEmpty())
        return asItStands(QStringLiteral("The log file beside the database \"%1\" is left as it is: it cannot be "
                                         "removed from its folder (%2), as playing it into the database would need. "
                                         "It is opened read-only as it stands: changes will not be stored.")
                              .arg(name, stuck));
    const qint64 needed = EngineConnection::Size(probe) + sizeOf(journal);
    const qint64 free = FileCopy::FreeBytes(QFileInfo(file).absolutePath());
    if (free >= 0 && free < needed)
        return asItStands(QStringLiteral("The log file beside the database \"%1\" is left as it is: there is no "
                                         "room beside it for a copy of the database first (%2 MB needed, %3 MB "
                                         "free). It is opened read-only as it stands: changes will not be stored.")
                              .arg(name, megabytes(needed), megabytes(free)));
    Names names;
    if (!copyAside(probe, file, journal, QStringLiteral(".journal"), names, reason)) {
        if (names.copy.isEmpty())
            return leftAsItWas(QStringLiteral("no copy could be made first (%1)").arg(reason));
        // Made, but not known to be on the disk.
        return asItStands(QStringLiteral("The log file beside the database \"%1\" is left as it is: the copy made "
                                         "first, \"%2\" with the log \"%3\", may not be on the disk (%4). It is "
                                         "opened read-only as it stands: changes will not be stored.")
                              .arg(name, names.copy, names.log, reason));
    }
    if (recover) {
        message_ = QStringLiteral("%1 to the database \"%2\" did not finish: its log file was played into it. "
                                  "The database as it stood before is kept beside it as \"%3\", and the log as "
                                  "\"%4\".")
                       .arg(whichSave(), name, names.copy, names.log);
        return after == DatabaseJudge::Verdict::Intact ? Outcome::OpenVerified : Outcome::Open;
    }
    const QByteArray native = NativePath::ToNative(journal);
    if (::unlink(native.constData()) != 0 && errno != ENOENT)
        return asItStands(QStringLiteral("The log file beside the database \"%1\" is not its own and was not played "
                                         "into it, but it could not be removed (%2). It is opened read-only as it "
                                         "stands: changes will not be stored. The database as it stood and the log "
                                         "are kept beside it as \"%3\" and \"%4\".")
                              .arg(name, SystemError::Text(errno), names.copy, names.log));
    // Until the removal is on the disk, a power cut could bring the log back, and
    // any program would then play it.
    if (const std::optional<QString> unsynced = FileReplace::SyncFolder(QFileInfo(file).absolutePath()))
        return asItStands(QStringLiteral("The log file beside the database \"%1\" is not its own and was not played "
                                         "into it. It was removed, but the removal may not be on the disk yet (%2). "
                                         "The database is opened read-only as it stands: changes will not be stored. "
                                         "The database as it stood and the log are kept beside it as \"%3\" and "
                                         "\"%4\".")
                              .arg(name, *unsynced, names.copy, names.log));
    message_ = QStringLiteral("The log file beside the database \"%1\" is not its own and was not played into it; "
                              "the database opens as it was. The database as it stood and the log are kept beside "
                              "it as \"%2\" and \"%3\".")
                   .arg(name, names.copy, names.log);
    return Outcome::Open;
}

// "NAME before recovery DATE.rpd" beside the file, and its log under the copy's
// name with logEnding (".journal", ".wal") after it, which no engine pairs with
// the copy. A name that another start took at the same moment is passed by.
bool DatabaseLogs::copyAside(sqlite3* probe, const QString& file, const QString& journal, const QString& logEnding,
                             Names& names, QString& reason)
{
    // Beside the file itself, also where a link led to it.
    const QFileInfo shown(file);
    const QString folder = shown.absolutePath();
    const bool elsewhere = QFileInfo(path_).absolutePath() != folder;
    const QString suffix = shown.suffix().isEmpty() ? QString() : QLatin1Char('.') + shown.suffix();
    const QString stem = shown.suffix().isEmpty() ? shown.fileName() : shown.completeBaseName();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HHmm"));
    struct stat st {};
    const unsigned mode = ::stat(NativePath::ToNative(file).constData(), &st) == 0 ? st.st_mode : 0644;
    const std::int64_t size = EngineConnection::Size(probe);
    const QString text = QStringLiteral("Copying \"%1\" before its recovery …").arg(shown.fileName());
    if (!progress_)
        progress_ = Prompts::Current().StartProgress(QStringLiteral("Opening the database"));
    // Copies of the file and the journal as they are now stand already where an
    // earlier open made them and then failed: they serve again.
    if (findCopies(probe, folder, stem, suffix, journal, logEnding, names)) {
        if (elsewhere)
            names = Names{QDir(folder).filePath(names.copy), QDir(folder).filePath(names.log)};
        copies_ = names;
        return true;
    }
    // Both are written whole and synced under names of their own first: a copy cut
    // short never bears a copy's name (the next open sweeps it).
    const QString filePart = FileCopy::TemporaryName(folder);
    const QString logPart = FileCopy::TemporaryName(folder);
    auto dropParts = [&] {
        ::unlink(NativePath::ToNative(filePart).constData());
        ::unlink(NativePath::ToNative(logPart).constData());
    };
    std::optional<QString> failure = FileCopy::Copy(
        [probe](std::int64_t offset, char* into, std::int64_t bytes) {
            return EngineConnection::Read(probe, offset, into, bytes);
        },
        size, filePart, mode, [&](std::int64_t done) { progress_->Step(text, done, size); });
    if (!failure)
        failure = FileCopy::CopyFile(journal, logPart);
    if (failure) {
        dropParts();
        reason = *failure;
        return false;
    }
    for (int n = 1; n < 1000; ++n) {
        const QString tail = QStringLiteral(" before recovery %1%2%3")
                                 .arg(stamp, n > 1 ? QStringLiteral(" %1").arg(n) : QString(), suffix);
        const QString copyName = FileCopy::NameWithin(stem, tail + logEnding).chopped(logEnding.size());
        const QString copy = QDir(folder).filePath(copyName);
        bool existed = false;
        failure = FileCopy::Publish(filePart, copy, &existed);
        if (failure && existed)
            continue;
        if (!failure) {
            failure = FileCopy::Publish(logPart, copy + logEnding, &existed);
            if (failure) {
                // Back under its own name, for the next name or the sweep.
                FileCopy::Publish(copy, filePart);
                if (existed)
                    continue;
            }
        }
        if (failure) {
            dropParts();
            reason = *failure;
            return false;
        }
        names = elsewhere ? Names{copy, copy + logEnding} : Names{copyName, copyName + logEnding};
        copies_ = names;
        if (const std::optional<QString> unsynced = FileReplace::SyncFolder(folder)) {
            reason = *unsynced;
            return false;
        }
        return true;
    }
    dropParts();
    reason = SystemError::Text(EEXIST);
    return false;
}

// A pair "STEM before recovery ….SUFFIX" with its log (logEnding) beside folder's
// file that holds the file's and the log's bytes as they are now; names set to the
// pair's names.
bool DatabaseLogs::findCopies(sqlite3* probe, const QString& folder, const QString& stem, const QString& suffix,
                              const QString& journal, const QString& logEnding, Names& names) const
{
    const QString middle = QStringLiteral(" before recovery ");
    const std::int64_t size = EngineConnection::Size(probe);
    FileWindow log;
    if (!log.Open(journal))
        return false;
    const qint64 journalSize = log.Size();
    const QDir dir(folder);
    QStringList found = NativePath::FileNames(folder);
    found.sort();
    const QSet<QString> present(found.cbegin(), found.cend());
    for (const QString& copy : std::as_const(found)) {
        const qsizetype at = copy.indexOf(middle);
        if (at < 0 || !stem.startsWith(copy.left(at)) || !copy.endsWith(suffix) || !present.contains(copy + logEnding)
            || sizeOf(dir.filePath(copy)) != size || sizeOf(dir.filePath(copy + logEnding)) != journalSize)
            continue;
        const bool same = FileCopy::Same(
                              [probe](std::int64_t offset, char* into, std::int64_t bytes) {
                                  return EngineConnection::Read(probe, offset, into, bytes);
                              },
                              size, dir.filePath(copy))
            && FileCopy::Same(
                   [&log](std::int64_t offset, char* into, std::int64_t bytes) {
                       return log.Read(offset, into, bytes);
                   },
                   journalSize, dir.filePath(copy + logEnding));
        if (same) {
            names = Names{copy, copy + logEnding};
            return true;
        }
    }
    return false;
}
