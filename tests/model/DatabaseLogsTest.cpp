#include "CrashAtWrite.h"
#include "DatabaseFixture.h"
#include "EngineWatch.h"
#include "ModelTestSupport.h"
#include "ShortWaits.h"
#include "TestSupport.h"
#include "model/ClassDB.h"
#include "model/IntegrityCheck.h"
#include "platform/FileCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

using ModelTest::Exec;
using ModelTest::FileBytes;
using ModelTest::Query;

namespace {

// The logs the engine leaves beside a database: its crash journal, another
// program's journal or write-ahead log, and the copies made before recovery.
using DatabaseLogsTest = ModelTest::DatabaseFixture;

// A copy of file and of its journal, taken while a save that no longer fits in
// memory is half written: what a crash leaves behind.
void halfWrittenCopy(const QString& file, const QString& copy, const QByteArray& save)
{
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "PRAGMA cache_size=5; begin; " + save, nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_TRUE(QFile::copy(file, copy));
    ASSERT_TRUE(QFile::copy(file + QStringLiteral("-journal"), copy + QStringLiteral("-journal")));
    sqlite3_exec(writer, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    ASSERT_GT(FileBytes(copy + QStringLiteral("-journal")).size(), 0);
}

// Another program's database with n rows of 3000 bytes.
void otherProgramsDatabase(const QString& file, int n)
{
    Exec(file, QStringLiteral("create table t(x);"
                              "with recursive c(i) as (select 1 union all select i+1 from c where i<%1) "
                              "insert into t select randomblob(3000) from c")
                   .arg(n));
}

// The copies made beside a file before a log was played into it, or set aside.
QStringList copiesAside(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("* before recovery *")}, QDir::Files, QDir::Name);
}

// A journal left by a writer that stopped halfway is played back by the engine
// into whatever file it opens for writing: only a file that begins as a database
// gets that far, and then it is recovered as it should be, once the file and its
// journal are copied beside it.
TEST_F(DatabaseLogsTest, AJournalIsPlayedOnlyIntoItsOwnDatabase)
{
    {
        ClassDB::Transaction transaction(db);
        for (int i = 1; i <= 100; ++i)
            addProp(QString(3000, QLatin1Char('a' + i % 26)));
        ASSERT_TRUE(transaction.Commit());
    }
    db.CloseDB();
    const QByteArray stored = FileBytes(path);
    const QString copy = folder.Path(QStringLiteral("copy.rpd"));
    halfWrittenCopy(path, copy, "update Props set Name='changed';");
    const QByteArray journal = FileBytes(copy + QStringLiteral("-journal"));
    const QByteArray halfWritten = FileBytes(copy);
    ASSERT_FALSE(halfWritten == stored); // pages of the unfinished save are in it

    const QString text = folder.Path(QStringLiteral("HarnveldData.rpd"));
    const QString empty = folder.Path(QStringLiteral("empty.rpd"));
    ModelTest::WriteFile(text, QByteArray(540000, 'x'));
    ModelTest::WriteFile(empty, QByteArray());
    for (const QString& file : {text, empty}) {
        SCOPED_TRACE(file.toStdString());
        TestSupport::Prompts().shown.clear();
        ASSERT_TRUE(QFile::copy(copy + QStringLiteral("-journal"), file + QStringLiteral("-journal")));
        const QByteArray before = FileBytes(file);
        ClassDB other;
        EXPECT_EQ(other.OpenDB(file), file == text ? ClassDB::CannotOpen : ClassDB::FormatMismatch);
        const QStringList told = file == text ? QStringList(QStringLiteral("Cannot open the database "
                                                                           "\"HarnveldData.rpd\": it is not a "
                                                                           "database file."))
                                              : QStringList();
        EXPECT_EQ(messages(), told);
        EXPECT_TRUE(FileBytes(file) == before);
        EXPECT_TRUE(FileBytes(file + QStringLiteral("-journal")) == journal);
    }
    EXPECT_TRUE(copiesAside(folder.Path(QString())).isEmpty());

    // Where no copy can be made first, nothing is played into the file.
    const QString locked = folder.Path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(locked));
    const QString lockedCopy = locked + QStringLiteral("/copy.rpd");
    ASSERT_TRUE(QFile::copy(copy, lockedCopy));
    ASSERT_TRUE(QFile::copy(copy + QStringLiteral("-journal"), lockedCopy + QStringLiteral("-journal")));
    // Only the folder locked (the file itself writable to anyone), then the file too.
    ASSERT_TRUE(QFile::setPermissions(lockedCopy, QFileDevice::Permissions(0x6666)));
    const std::pair<QString, const char*> locks[] = {{locked, "no copy could be made first"},
                                                     {lockedCopy, "the file cannot be written"}};
    for (const auto& [scope, why] : locks) {
        SCOPED_TRACE(why);
        TestSupport::Prompts().shown.clear();
        {
            ModelTest::ReadOnlyScope readOnly(scope);
            EXPECT_EQ(ClassDB().OpenDB(lockedCopy), ClassDB::CannotOpen);
        }
        EXPECT_EQ(messages(), QStringList(QStringLiteral("Cannot open the database \"copy.rpd\": the log file beside "
                                                         "it would be played into it, and %1 (Permission denied). It "
                                                         "was left as it was.")
                                              .arg(QLatin1String(why))));
        EXPECT_TRUE(FileBytes(lockedCopy) == halfWritten);
        EXPECT_TRUE(FileBytes(lockedCopy + QStringLiteral("-journal")) == journal);
        EXPECT_EQ(QDir(locked).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
    }

    // The database's own journal undoes the unfinished save, once the two are
    // copied beside it, which one message tells; the copy is the file as it
    // stood, its log beside it under a name the engine does not pair with it.
    TestSupport::Prompts().shown.clear();
    TestSupport::Prompts().progress.clear();
    ClassDB own;
    ASSERT_EQ(own.OpenDB(copy), ClassDB::Opened);
    const QStringList aside = copiesAside(folder.Path(QString()));
    ASSERT_EQ(aside.size(), 2);
    EXPECT_TRUE(aside.at(0).startsWith(QStringLiteral("copy before recovery ")) && aside.at(0).endsWith(".rpd"));
    EXPECT_EQ(aside.at(1), aside.at(0) + QStringLiteral(".journal"));
    // Another program's save: not this program's last.
    EXPECT_EQ(messages(), QStringList(QStringLiteral("A save to the database \"copy.rpd\" did not finish: its "
                                                     "log file was played into it. The database as it stood before "
                                                     "is kept beside it as \"%1\", and the log as \"%2\".")
                                          .arg(aside.at(0), aside.at(1))));
    // What it did was shown as it went.
    ASSERT_EQ(TestSupport::Prompts().progress.size(), 1u);
    EXPECT_EQ(TestSupport::Prompts().progress.at(0).texts,
              QStringList({QStringLiteral("Checking the log file left beside \"copy.rpd\" …"),
                           QStringLiteral("Copying \"copy.rpd\" before its recovery …")}));
    EXPECT_FALSE(own.IsReadOnly());
    own.CloseDB();
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral("-journal")));
    EXPECT_EQ(Query(copy, QStringLiteral("select count(*) from Props where Name='changed'")),
              QStringList(QStringLiteral("0")));
    EXPECT_EQ(Query(copy, QStringLiteral("select count(*) from Props")), QStringList(QStringLiteral("100")));
    EXPECT_TRUE(FileBytes(folder.Path(aside.at(0))) == halfWritten);
    EXPECT_TRUE(FileBytes(folder.Path(aside.at(1))) == journal);

    // Opened, the copy shows the file as it stood and changes nothing.
    ClassDB restored;
    restored.OpenDB(folder.Path(aside.at(0)));
    restored.CloseDB();
    EXPECT_TRUE(FileBytes(folder.Path(aside.at(0))) == halfWritten);
    EXPECT_TRUE(FileBytes(folder.Path(aside.at(1))) == journal);
    EXPECT_EQ(copiesAside(folder.Path(QString())), aside);
}

// A log that another database left, renamed to stand beside ours, would put that
// database's pages into our file: it is set aside with a copy, and our file opens
// as it was.
TEST_F(DatabaseLogsTest, AnotherDatabasesLogIsNeverPlayedIntoOurFile)
{
    for (int i = 1; i <= 30; ++i)
        addProp(QStringLiteral("Propeller %1").arg(i));
    db.CloseDB();
    const QString other = folder.Path(QStringLiteral("other.db"));
    otherProgramsDatabase(other, 100);

    for (const char* ending : {"-journal", "-wal"}) {
        SCOPED_TRACE(ending);
        // A name with what an address would read as escapes and options.
        const QString ours =
            folder.Path(QStringLiteral("ours 100%?#") + QLatin1String(ending) + QStringLiteral(".rpd"));
        const QString log = ours + QLatin1String(ending);
        ASSERT_TRUE(QFile::copy(path, ours));
        if (QLatin1String(ending) == QLatin1String("-journal")) {
            const QString half = folder.Path(QStringLiteral("half.db"));
            halfWrittenCopy(other, half, "update t set x=randomblob(3000);");
            ASSERT_TRUE(QFile::rename(half + QStringLiteral("-journal"), log));
        } else {
            // Our file in WAL mode, and a WAL with frames of another database's.
            Exec(ours, QStringLiteral("PRAGMA journal_mode=wal"));
            const QString walFile = folder.Path(QStringLiteral("wal.db"));
            sqlite3* writer = nullptr;
            ASSERT_EQ(sqlite3_open(QFile::encodeName(walFile).constData(), &writer), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(writer, "PRAGMA journal_mode=wal; create table w(y); insert into w values(1);",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
            ASSERT_TRUE(QFile::copy(walFile + QStringLiteral("-wal"), log));
            sqlite3_close(writer);
        }
        ASSERT_FALSE(QFileInfo::exists(ours + QStringLiteral("-journal")) && QLatin1String(ending) == "-wal");
        const bool wal = QLatin1String(ending) == QLatin1String("-wal");
        const QByteArray before = FileBytes(ours);
        const QByteArray logBytes = FileBytes(log);
        TestSupport::Prompts().shown.clear();
        ClassDB opened;
        ASSERT_EQ(opened.OpenDB(ours), ClassDB::Opened) << messages().join(QLatin1Char('|')).toStdString();
        // A write-ahead log is never removed: another program may be writing it.
        EXPECT_EQ(opened.IsReadOnly(), wal);
        EXPECT_EQ(opened.GetLastRow(QStringLiteral("Props")), 30);
        DatabaseRecord record;
        EXPECT_EQ(opened.GetRecord(QStringLiteral("Props"), record, 30), 30);
        EXPECT_EQ(record.Column(QStringLiteral("Name")), QStringLiteral("Propeller 30"));
        opened.FinishFullCheck();
        opened.CloseDB();
        const QStringList aside = copiesAside(folder.Path(QString())).filter(QFileInfo(ours).fileName().chopped(4));
        if (wal) {
            EXPECT_TRUE(FileBytes(log) == logBytes);
            EXPECT_TRUE(aside.isEmpty());
            EXPECT_EQ(messages(), QStringList(QStringLiteral("The database \"%1\" has another program's log file "
                                                             "beside it (\"%2\"), which this program neither plays "
                                                             "into it nor removes. It is opened read-only as it "
                                                             "stands: changes will not be stored.")
                                                  .arg(QFileInfo(ours).fileName(), QFileInfo(log).fileName())));
        } else {
            EXPECT_FALSE(QFileInfo::exists(log));
            ASSERT_EQ(aside.size(), 2);
            EXPECT_EQ(messages(), QStringList(QStringLiteral("The log file beside the database \"%1\" is not its own "
                                                             "and was not played into it; the database opens as it "
                                                             "was. The database as it stood and the log are kept "
                                                             "beside it as \"%2\" and \"%3\".")
                                                  .arg(QFileInfo(ours).fileName(), aside.at(0), aside.at(1))));
            EXPECT_TRUE(FileBytes(folder.Path(aside.at(0))) == before);
            EXPECT_TRUE(FileBytes(folder.Path(aside.at(1))) == logBytes);
        }
        EXPECT_TRUE(FileBytes(ours) == before);
        if (!wal) {
            EXPECT_EQ(Query(ours, QStringLiteral("select count(*) from Props")), QStringList(QStringLiteral("30")));
        }
        // No copy of the whole file was made to try the recovery on.
        EXPECT_TRUE(QDir(folder.Path(QString()))
                        .entryList({QStringLiteral(".hv-*")}, QDir::AllEntries | QDir::Hidden)
                        .isEmpty());
    }
}

// Another process on a file: runs steps in a child, each when the parent says go,
// and answers the outcome of each (true when it went through).
class ChildProcess {
public:
    explicit ChildProcess(std::vector<std::function<bool()>> steps)
    {
        if (::pipe(toChild_) != 0 || ::pipe(toParent_) != 0)
            return;
        pid_ = ::fork();
        // Each side keeps only its own ends: a parent that goes early (a failed
        // test) ends the child's wait for the next step.
        ::close(pid_ == 0 ? toChild_[1] : toChild_[0]);
        ::close(pid_ == 0 ? toParent_[0] : toParent_[1]);
        (pid_ == 0 ? toChild_[1] : toChild_[0]) = -1;
        (pid_ == 0 ? toParent_[0] : toParent_[1]) = -1;
        if (pid_ == 0) {
            for (const auto& step : steps) {
                char go = 0;
                if (::read(toChild_[0], &go, 1) != 1)
                    ::_exit(2);
                const char done = step() ? 'y' : 'n';
                if (::write(toParent_[1], &done, 1) != 1)
                    ::_exit(2);
            }
            ::_exit(0);
        }
    }
    ~ChildProcess() { Wait(); }
    // Waits for the child to end: it runs no step more, and its locks are gone.
    void Wait()
    {
        for (int& fd : toChild_)
            if (fd >= 0)
                ::close(std::exchange(fd, -1));
        for (int& fd : toParent_)
            if (fd >= 0)
                ::close(std::exchange(fd, -1));
        if (pid_ > 0)
            ::waitpid(std::exchange(pid_, -1), nullptr, 0);
    }
    // Runs the next step; its outcome.
    bool Step() { return Go() && Answer(); }
    // The next step begun, and its outcome (for children that run at once).
    bool Go()
    {
        const char go = 'g';
        return pid_ > 0 && ::write(toChild_[1], &go, 1) == 1;
    }
    bool Answer()
    {
        char done = 0;
        return ::read(toParent_[0], &done, 1) == 1 && done == 'y';
    }

private:
    int toChild_[2] = {-1, -1};
    int toParent_[2] = {-1, -1};
    pid_t pid_ = -1;
};

// A lock of type over bytes of the engine's lock range (which begins at its
// pending byte, 1 GiB into the file).
struct flock engineLock(short type, off_t from, off_t bytes)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0x40000000 + from;
    lock.l_len = bytes;
    return lock;
}

// Whether another process sees this process's write lock on the file: the
// engine's reserved byte, taken by a transaction that has written; in write-ahead
// mode, the writer's byte of the shared-memory file.
bool writeLockSeenFromOutside(const QString& file, bool ahead = false)
{
    ChildProcess child({[file, ahead] {
        const int fd = ::open(QFile::encodeName(ahead ? file + QStringLiteral("-shm") : file).constData(), O_RDWR);
        struct flock probe = engineLock(F_WRLCK, 1, 1);
        if (ahead)
            probe.l_start = 120;
        return fd >= 0 && ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    }});
    return child.Step();
}

// The program never switches a file to write-ahead logging. Such a log beside a
// file is this program's while a connection of its own holds it; one that another
// program's live connection holds is that program's work, read through the engine
// and never written; one that nothing holds and whose frames would change the file
// is neither played nor removed: the file opens read-only as it stands. One that
// changes nothing is no crash.
TEST_F(DatabaseLogsTest, AWriteAheadLogIsPlayedOnlyByItsOwnWriter)
{
    addProp(QStringLiteral("stored"));
    db.CloseDB();
    // Another program switched the file to write-ahead logging.
    Exec(path, QStringLiteral("PRAGMA journal_mode=wal"));
    const QString wal = path + QStringLiteral("-wal");

    // Held by this program: a second window shares it.
    {
        ClassDB first;
        ASSERT_EQ(first.OpenDB(path), ClassDB::Opened);
        DatabaseRecord record;
        ASSERT_GT(first.SetRecord(QStringLiteral("Props"), record, 0), 0);
        ASSERT_GT(FileBytes(wal).size(), 32);
        ClassDB second;
        EXPECT_EQ(second.OpenDB(path), ClassDB::Opened);
        EXPECT_FALSE(second.IsReadOnly());
        EXPECT_EQ(second.GetLastRow(QStringLiteral("Props")), 2);
        second.CloseDB();
        first.CloseDB();
    }
    EXPECT_TRUE(messages().isEmpty());

    const QString live = QStringLiteral("The database \"test.rpd\" is open in another program, which writes it "
                                        "through its log file beside it (\"test.rpd-wal\"). It is opened read-only: "
                                        "changes will not be stored.");
    QByteArray file;
    {
        // Held by another process that goes on writing: read as it commits.
        ChildProcess writer({[this] {
                                 sqlite3* w = nullptr;
                                 return sqlite3_open(QFile::encodeName(path).constData(), &w) == SQLITE_OK
                                     && sqlite3_exec(w, "insert into Props(myid, Name) values(3, 'live')", nullptr,
                                                     nullptr, nullptr)
                                     == SQLITE_OK;
                             },
                             [this] {
                                 sqlite3* w = nullptr;
                                 sqlite3_open(QFile::encodeName(path).constData(), &w);
                                 bool ok = true;
                                 for (int i = 4; i < 44 && ok; ++i)
                                     ok = sqlite3_exec(w, QStringLiteral("insert into Props(myid) values(%1)")
                                                              .arg(i).toUtf8().constData(),
                                                       nullptr, nullptr, nullptr)
                                         == SQLITE_OK;
                                 return ok;
                             }});
        ASSERT_TRUE(writer.Step());
        file = FileBytes(path);
        ASSERT_GT(FileBytes(wal).size(), 32);
        ClassDB opened;
        ASSERT_EQ(opened.OpenDB(path), ClassDB::Opened);
        EXPECT_TRUE(opened.IsReadOnly());
        EXPECT_EQ(opened.GetLastRow(QStringLiteral("Props")), 3);
        EXPECT_EQ(messages(), QStringList(live));
        EXPECT_TRUE(writer.Step()); // its writes go on, and are read
        EXPECT_EQ(opened.GetLastRow(QStringLiteral("Props")), 43);
        // Another window of ours on the file reads it so too.
        TestSupport::Prompts().shown.clear();
        ClassDB again;
        ASSERT_EQ(again.OpenDB(path), ClassDB::Opened);
        EXPECT_TRUE(again.IsReadOnly());
        EXPECT_EQ(messages(), QStringList(live));
        again.FinishFullCheck();
        opened.FinishFullCheck();
        writer.Wait();
        again.CloseDB();
        opened.CloseDB();
        EXPECT_EQ(messages(), QStringList(live));
    }
    // Its program ended without closing the file before this program's last
    // close, which played the log it read.
    TestSupport::Prompts().shown.clear();
    {
        ClassDB opened;
        ASSERT_EQ(opened.OpenDB(path), ClassDB::Opened);
        EXPECT_FALSE(opened.IsReadOnly());
        EXPECT_EQ(opened.GetLastRow(QStringLiteral("Props")), 43);
        opened.CloseDB();
    }
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_LE(FileBytes(wal).size(), 0);

    // A log that a program killed while it wrote left, which this program never
    // read: held by nothing, it is neither played nor removed.
    file = FileBytes(path);
    {
        ChildProcess killed({[this] {
            sqlite3* w = nullptr;
            sqlite3_open(QFile::encodeName(path).constData(), &w);
            sqlite3_exec(w, "insert into Props(myid) values(44)", nullptr, nullptr, nullptr);
            ::_exit(0);
            return true;
        }});
        EXPECT_FALSE(killed.Step());
    }
    ASSERT_GT(FileBytes(wal).size(), 32);
    const QByteArray log = FileBytes(wal);
    {
        ClassDB opened;
        ASSERT_EQ(opened.OpenDB(path), ClassDB::Opened);
        EXPECT_TRUE(opened.IsReadOnly());
        EXPECT_EQ(opened.GetLastRow(QStringLiteral("Props")), 43); // the file as it stands
        EXPECT_EQ(messages(), QStringList(QStringLiteral("The database \"test.rpd\" has another program's log file "
                                                         "beside it (\"test.rpd-wal\"), which this program neither "
                                                         "plays into it nor removes. It is opened read-only as it "
                                                         "stands: changes will not be stored.")));
        opened.FinishFullCheck();
        opened.CloseDB();
    }
    EXPECT_TRUE(FileBytes(wal) == log);
    EXPECT_TRUE(copiesAside(folder.Path(QString())).isEmpty());
    EXPECT_TRUE(FileBytes(path) == file);
}

// The speed of rotation of propeller 1, as the program reads it.
int rpmOf(ClassDB& db)
{
    DatabaseRecord record;
    return db.GetRecord(QStringLiteral("Props"), record, 1) == 1 ? record.IntegerColumn(QStringLiteral("rpm")) : -1;
}

// The program joins another program's write-ahead log and reads its work; that
// program then closes or is killed, and cannot play its log into the file while
// the program reads it. The program's close plays it, as the engine's last
// connection does: its next open shows that work, as the engine reads it, and
// may write.
TEST_F(DatabaseLogsTest, AWriteAheadLogTheProgramReadIsPlayedAtItsLastClose)
{
    addProp(QStringLiteral("stored"));
    db.CloseDB();
    Exec(path, QStringLiteral("PRAGMA journal_mode=wal"));
    const QString wal = path + QStringLiteral("-wal");
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed" : "closed");
        Exec(path, QStringLiteral("update Props set rpm=8000 where myid=1"));
        sqlite3* w = nullptr;
        ChildProcess writer({[&] {
                                 return sqlite3_open(QFile::encodeName(path).constData(), &w) == SQLITE_OK
                                     && sqlite3_exec(w, "update Props set rpm=4242 where myid=1", nullptr, nullptr,
                                                     nullptr)
                                     == SQLITE_OK;
                             },
                             [&] {
                                 if (killed)
                                     ::_exit(0);
                                 return sqlite3_close(w) == SQLITE_OK;
                             }});
        ASSERT_TRUE(writer.Step());
        TestSupport::Prompts().shown.clear();
        {
            ClassDB reading;
            ASSERT_EQ(reading.OpenDB(path), ClassDB::Opened);
            EXPECT_TRUE(reading.IsReadOnly());
            EXPECT_EQ(rpmOf(reading), 4242);
            reading.FinishFullCheck();
            EXPECT_EQ(writer.Step(), !killed);
            writer.Wait();
            ASSERT_GT(FileBytes(wal).size(), 32); // its writer could not play it
            reading.CloseDB();
        }
        EXPECT_LE(FileBytes(wal).size(), 0);
        TestSupport::Prompts().shown.clear();
        ClassDB next;
        ASSERT_EQ(next.OpenDB(path), ClassDB::Opened);
        EXPECT_FALSE(next.IsReadOnly());
        EXPECT_EQ(rpmOf(next), 4242);
        EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('|')).toStdString();
        next.CloseDB();
        EXPECT_EQ(Query(path, QStringLiteral("select rpm from Props where myid=1")),
                  QStringList(QStringLiteral("4242")));
    }

    // Closed while the writer still held its log, which it left when it was then
    // killed: the next open knows the log for the one it read, and plays it once
    // the file and the log are copied beside it.
    Exec(path, QStringLiteral("update Props set rpm=8000 where myid=1"));
    const QByteArray stood = FileBytes(path);
    {
        sqlite3* w = nullptr;
        ChildProcess writer({[&] {
                                 return sqlite3_open(QFile::encodeName(path).constData(), &w) == SQLITE_OK
                                     && sqlite3_exec(w, "update Props set rpm=4343 where myid=1", nullptr, nullptr,
                                                     nullptr)
                                     == SQLITE_OK;
                             },
                             [] {
                                 ::_exit(0);
                                 return true;
                             }});
        ASSERT_TRUE(writer.Step());
        ClassDB reading;
        ASSERT_EQ(reading.OpenDB(path), ClassDB::Opened);
        EXPECT_EQ(rpmOf(reading), 4343);
        reading.FinishFullCheck();
        reading.CloseDB();
        EXPECT_FALSE(writer.Step());
    }
    const QByteArray log = FileBytes(wal);
    ASSERT_GT(log.size(), 32);
    TestSupport::Prompts().shown.clear();
    ClassDB next;
    ASSERT_EQ(next.OpenDB(path), ClassDB::Opened);
    EXPECT_FALSE(next.IsReadOnly());
    EXPECT_EQ(rpmOf(next), 4343);
    next.CloseDB();
    const QStringList aside = copiesAside(folder.Path(QString()));
    ASSERT_EQ(aside.size(), 2);
    EXPECT_TRUE(aside.at(1).endsWith(QLatin1String(".rpd.wal")));
    EXPECT_EQ(messages(), QStringList(QStringLiteral("The database \"test.rpd\" had a log file beside it "
                                                     "(\"test.rpd-wal\") with changes that this program read in it, "
                                                     "which were not yet in the database: they were played into it. "
                                                     "The database as it stood before is kept beside it as \"%1\", "
                                                     "and the log as \"%2\".")
                                          .arg(aside.at(0), aside.at(1))));
    EXPECT_TRUE(FileBytes(folder.Path(aside.at(0))) == stood);
    EXPECT_TRUE(FileBytes(folder.Path(aside.at(1))) == log);
    EXPECT_LE(FileBytes(wal).size(), 0);
}

// Two copies of the program on a file in write-ahead mode: B joins A's log, A
// saves twice and closes (B still reads, so A's close cannot play the log), then
// B closes, the last of them: the log is played. A's next open shows A's last
// save, as the engine reads it, and may write.
TEST_F(DatabaseLogsTest, TwoCopiesOfTheProgramLeaveNoLogAtTheLastClose)
{
    addProp(QStringLiteral("stored"));
    ASSERT_TRUE(db.SetEntry(QStringLiteral("Props"), QStringLiteral("rpm"), 1, DbValue(8000)));
    db.CloseDB();
    Exec(path, QStringLiteral("PRAGMA journal_mode=wal"));
    const QString wal = path + QStringLiteral("-wal");
    // B's process begins before A holds the file, as another program's would.
    ClassDB* b = nullptr;
    ChildProcess copyB({[&] {
                            b = new ClassDB;
                            const bool joined = b->OpenDB(path) == ClassDB::Opened && b->IsReadOnly();
                            b->FinishFullCheck();
                            return joined;
                        },
                        [&] {
                            b->CloseDB();
                            delete b;
                            return true;
                        }});
    ClassDB a;
    ASSERT_EQ(a.OpenDB(path), ClassDB::Opened);
    ASSERT_FALSE(a.IsReadOnly());
    ASSERT_TRUE(copyB.Step());
    for (const int rpm : {1111, 1212})
        ASSERT_TRUE(a.SetEntry(QStringLiteral("Props"), QStringLiteral("rpm"), 1, DbValue(rpm)));
    a.CloseDB();
    ASSERT_GT(FileBytes(wal).size(), 32);
    ASSERT_TRUE(copyB.Step());
    EXPECT_LE(FileBytes(wal).size(), 0);

    TestSupport::Prompts().shown.clear();
    ASSERT_EQ(a.OpenDB(path), ClassDB::Opened);
    EXPECT_FALSE(a.IsReadOnly());
    EXPECT_EQ(rpmOf(a), 1212);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('|')).toStdString();
    a.CloseDB();
}

// Another program that writes the file in write-ahead mode, in a process of its
// own: it rewrites a seventh of the polar points in new rows (about 1 MB, pages
// freed and taken anew) and checkpoints into the file, again and again, until it
// is told to stop. Exclusive, it holds the file locked from its first write to
// its end and keeps no shared-memory file beside it.
class CheckpointingWriter {
public:
    explicit CheckpointingWriter(const QString& file, bool exclusive = false)
    {
        if (::pipe(stop_) != 0 || ::pipe(started_) != 0)
            return;
        pid_ = ::fork();
        // Each end in one process only, so that closing it is seen.
        if (pid_ != 0) {
            ::close(stop_[0]);
            ::close(started_[1]);
            return;
        }
        ::close(stop_[1]);
        ::close(started_[0]);
        ::fcntl(stop_[0], F_SETFL, O_NONBLOCK);
        sqlite3* w = nullptr;
        sqlite3_open(QFile::encodeName(file).constData(), &w);
        sqlite3_busy_timeout(w, 5000);
        if (exclusive)
            sqlite3_exec(w, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
        bool told = false;
        char byte = 0;
        for (int round = 0; round < 2000 && ::read(stop_[0], &byte, 1) < 0; ++round) {
            const QByteArray sql = QStringLiteral("begin; create temp table moved as select * from Polare where "
                                                  "myid % 7 = %1; delete from Polare where myid % 7 = %1; insert "
                                                  "into Polare select * from moved; drop table moved; commit; "
                                                  "PRAGMA wal_checkpoint;")
                                       .arg(round % 7)
                                       .toUtf8();
            const bool ok = sqlite3_exec(w, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
            if (!told && ok)
                told = ::write(started_[1], "w", 1) == 1;
        }
        ::_exit(0);
    }
    ~CheckpointingWriter()
    {
        ::close(stop_[1]);
        ::close(started_[0]);
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
    }
    // Once it has written and checkpointed a first time.
    bool Started()
    {
        char byte = 0;
        return pid_ > 0 && ::read(started_[0], &byte, 1) == 1;
    }

private:
    int stop_[2] = {-1, -1};
    int started_[2] = {-1, -1};
    pid_t pid_ = -1;
};

// A file that another program writes and checkpoints right now is read through
// the engine's own reader protocol, as that program's committed work: never as it
// stands, which its checkpoints change under the reader. The open and the full
// check find it sound, every time, and the window is read-only.
TEST_F(DatabaseLogsTest, AFileAnotherProgramWritesNowIsReadThroughItsLog)
{
    db.CloseDB();
    // About 6 MB of polar points.
    Exec(path, QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<120000) "
                              "insert into Polare select i, 1 + i % 50, 100000, 0.5, 0.01, i % 20 from n; "
                              "PRAGMA journal_mode=wal"));
    CheckpointingWriter writer(path);
    ASSERT_TRUE(writer.Started());
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        TestSupport::Prompts().shown.clear();
        ClassDB opened;
        ASSERT_EQ(opened.OpenDB(path), ClassDB::Opened);
        opened.FinishFullCheck();
        EXPECT_TRUE(opened.IsReadOnly());
        EXPECT_EQ(opened.GetLastRow(QStringLiteral("Polare")), 120000);
        EXPECT_EQ(messages(), QStringList(QStringLiteral("The database \"test.rpd\" is open in another program, which "
                                                         "writes it through its log file beside it (\"test.rpd-wal\"). "
                                                         "It is opened read-only: changes will not be stored.")));
        opened.CloseDB();
    }
}

// A file that another program holds to itself while it writes and checkpoints
// (write-ahead mode, exclusive locking, no shared memory beside it) would make
// the engine's reader wait: it is told as in use, never read past that lock, so
// never shown as damaged, and nothing of it is shown. The full check, of a file
// read as it stands, ends without a verdict rather than read it.
TEST_F(DatabaseLogsTest, AFileAnotherProgramHoldsToItselfIsToldInUseNeverDamaged)
{
    const ShortWaits waits(200, 300, 50);
    db.CloseDB();
    Exec(path, QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<120000) "
                              "insert into Polare select i, 1 + i % 50, 100000, 0.5, 0.01, i % 20 from n; "
                              "PRAGMA journal_mode=wal"));
    CheckpointingWriter writer(path, true);
    ASSERT_TRUE(writer.Started());
    ASSERT_FALSE(QFileInfo::exists(path + QStringLiteral("-shm")));
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        TestSupport::Prompts().shown.clear();
        ClassDB opened;
        EXPECT_EQ(opened.OpenDB(path), ClassDB::CannotOpen);
        EXPECT_FALSE(opened.IsOpen());
        EXPECT_EQ(messages(), QStringList(QStringLiteral("Cannot open the database \"test.rpd\": it is in use by another "
                                                         "program, which holds it locked. Try again once that program "
                                                         "has closed it.")));
    }
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        for (auto mode : {EngineConnection::Mode::ReadOnly, EngineConnection::Mode::AsItStands}) {
            IntegrityCheck check(path, {}, mode);
            EXPECT_EQ(check.Wait(), IntegrityCheck::Outcome::Unknown);
        }
    }
}

// A write-ahead log that would change nothing: no message, no copy.
TEST_F(DatabaseLogsTest, AWriteAheadLogThatChangesNothingIsNoCrash)
{
    addProp(QStringLiteral("stored"));
    db.CloseDB();
    const QString wal = path + QStringLiteral("-wal");
    // Frames already in the file: the log of a writer that checkpointed.
    const QString walFile = folder.Path(QStringLiteral("wal.rpd"));
    ASSERT_TRUE(QFile::copy(path, walFile));
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(walFile).constData(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "PRAGMA journal_mode=wal; insert into Props(myid, Name) values(2, 'in wal');"
                                   "PRAGMA wal_checkpoint;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const QByteArray checkpointed = FileBytes(walFile + QStringLiteral("-wal"));
    sqlite3_close(writer);
    QByteArray header = checkpointed.left(32);
    const std::pair<const char*, QByteArray> logs[] = {
        {"random bytes", QByteArray(5000, '\x5a')},
        {"header only", header},
        {"frames already in the file", checkpointed},
    };
    for (const auto& [what, bytes] : logs) {
        SCOPED_TRACE(what);
        const QString file = folder.Path(QStringLiteral("%1.rpd").arg(QLatin1String(what)));
        ASSERT_TRUE(QFile::copy(std::string_view(what) == "frames already in the file" ? walFile : path, file));
        ModelTest::WriteFile(file + QStringLiteral("-wal"), bytes);
        TestSupport::Prompts().shown.clear();
        ClassDB opened;
        ASSERT_EQ(opened.OpenDB(file), ClassDB::Opened);
        EXPECT_FALSE(opened.IsReadOnly());
        EXPECT_TRUE(messages().isEmpty());
        opened.CloseDB();
    }
    EXPECT_TRUE(copiesAside(folder.Path(QString())).isEmpty());
}

// Nothing in the program opens and closes the file outside the engine while a
// connection of its own holds it: on Linux that drops every lock the process
// holds on the file, and another program could then write under a window's
// unfinished transaction.
TEST_F(DatabaseLogsTest, OpeningAFileAgainKeepsTheLocksOnIt)
{
    for (bool ahead : {false, true}) {
        SCOPED_TRACE(ahead);
        if (ahead) {
            // Another program left the file in write-ahead mode.
            db.CloseDB();
            Exec(path, QStringLiteral("PRAGMA journal_mode=wal"));
            ASSERT_EQ(db.OpenDB(path), ClassDB::Opened);
        }
        {
            ClassDB::Transaction transaction(db);
            ASSERT_GT(addProp(QStringLiteral("unfinished")), 0);
            ASSERT_TRUE(writeLockSeenFromOutside(path, ahead));
            ClassDB second;
            ASSERT_EQ(second.OpenDB(path), ClassDB::Opened);
            EXPECT_TRUE(writeLockSeenFromOutside(path, ahead));
            second.CloseDB();
            EXPECT_TRUE(writeLockSeenFromOutside(path, ahead));
            ASSERT_TRUE(transaction.Commit());
        }
        EXPECT_FALSE(writeLockSeenFromOutside(path, ahead));
    }
}

// A file with a journal that a crash of this program left beside it: many small
// commits first, so that its change counter stands apart from a new file's.
QByteArray crashedFile(const QString& file, int commits)
{
    if (!QFileInfo::exists(file)) {
        EXPECT_TRUE(ClassDB().NewDB(file));
    }
    for (int i = 1; i <= commits; ++i)
        Exec(file, QStringLiteral("insert into Props(myid, Name) values(%1, 'Propeller %1')").arg(i));
    const QString half = file + QStringLiteral(".half");
    halfWrittenCopy(file, half, "insert into Props(myid, Name) select myid + 1000, printf('%.3000c', 'n') from Props;");
    EXPECT_TRUE(QFile::remove(file));
    EXPECT_TRUE(QFile::rename(half, file));
    EXPECT_TRUE(QFile::rename(half + QStringLiteral("-journal"), file + QStringLiteral("-journal")));
    return FileBytes(file + QStringLiteral("-journal"));
}

// The engine plays the logs beside the file a link leads to: every rule holds
// there, with the copy beside that file.
TEST_F(DatabaseLogsTest, TheLogRulesHoldThroughALink)
{
    db.CloseDB();
    const QString real = folder.Path(QStringLiteral("real"));
    const QString links = folder.Path(QStringLiteral("links"));
    ASSERT_TRUE(QDir().mkdir(real) && QDir().mkdir(links));
    const QString target = real + QStringLiteral("/data.rpd");
    const QString link = links + QStringLiteral("/HarnveldData.rpd");
    ASSERT_TRUE(QFile::link(QStringLiteral("../real/data.rpd"), link));

    // Our own crash journal: recovered, with the copy beside the real file.
    crashedFile(target, 30);
    const QByteArray halfWritten = FileBytes(target);
    {
        ClassDB opened;
        ASSERT_EQ(opened.OpenDB(link), ClassDB::Opened);
        EXPECT_EQ(opened.GetLastRow(QStringLiteral("Props")), 30);
        opened.CloseDB();
    }
    const QStringList aside = copiesAside(real);
    ASSERT_EQ(aside.size(), 2);
    EXPECT_TRUE(aside.at(0).startsWith(QStringLiteral("data before recovery ")));
    EXPECT_TRUE(FileBytes(real + QLatin1Char('/') + aside.at(0)) == halfWritten);
    EXPECT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().value(0).contains(real + QLatin1Char('/') + aside.at(0)));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("-journal")));
    for (const QString& name : aside)
        QFile::remove(real + QLatin1Char('/') + name);

    // Another database's journal: not played.
    const QString other = folder.Path(QStringLiteral("other.db"));
    otherProgramsDatabase(other, 100);
    const QString half = folder.Path(QStringLiteral("half.db"));
    halfWrittenCopy(other, half, "update t set x=randomblob(3000);");
    ASSERT_TRUE(QFile::rename(half + QStringLiteral("-journal"), target + QStringLiteral("-journal")));
    const QByteArray stored = FileBytes(target);
    TestSupport::Prompts().shown.clear();
    {
        ClassDB opened;
        ASSERT_EQ(opened.OpenDB(link), ClassDB::Opened);
        EXPECT_EQ(opened.GetLastRow(QStringLiteral("Props")), 30);
        opened.CloseDB();
    }
    EXPECT_EQ(copiesAside(real).size(), 2);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().at(0).contains(QStringLiteral("is not its own")));
    EXPECT_EQ(Query(target, QStringLiteral("select count(*) from Props")), QStringList(QStringLiteral("30")));

    // Another database's write-ahead log: read-only as the file stands.
    const QString walFile = folder.Path(QStringLiteral("wal.db"));
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(walFile).constData(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "PRAGMA journal_mode=wal; create table w(y); insert into w values(1);", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    ASSERT_TRUE(QFile::copy(walFile + QStringLiteral("-wal"), target + QStringLiteral("-wal")));
    sqlite3_close(writer);
    const QByteArray before = FileBytes(target);
    TestSupport::Prompts().shown.clear();
    {
        ClassDB opened;
        ASSERT_EQ(opened.OpenDB(link), ClassDB::Opened);
        EXPECT_TRUE(opened.IsReadOnly());
        EXPECT_EQ(opened.GetLastRow(QStringLiteral("Props")), 30);
        opened.FinishFullCheck();
        opened.CloseDB();
    }
    EXPECT_TRUE(FileBytes(target) == before);
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("-wal")));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().at(0).contains(QStringLiteral("another program's log file")));
    QFile::remove(target + QStringLiteral("-wal"));

    // A file refused as it stands keeps its own journal unplayed.
    Exec(target, QStringLiteral("create trigger t after insert on Props begin select 1; end;"));
    const QByteArray journal = crashedFile(target, 2);
    const QByteArray refused = FileBytes(target);
    TestSupport::Prompts().shown.clear();
    EXPECT_EQ(ClassDB().OpenDB(link), ClassDB::FormatMismatch);
    EXPECT_TRUE(FileBytes(target) == refused);
    EXPECT_TRUE(FileBytes(target + QStringLiteral("-journal")) == journal);
    EXPECT_TRUE(messages().isEmpty());
}

// The hot journal of another of our databases has our tables too, and a trial
// of it can pass every check: its page 1 tells it apart.
TEST_F(DatabaseLogsTest, AnotherHarnveldDatabasesJournalIsNotPlayed)
{
    db.CloseDB();
    for (int i = 1; i <= 30; ++i)
        Exec(path, QStringLiteral("insert into Props(myid, Name) values(%1, 'Propeller %1')").arg(i));
    const QString other = folder.Path(QStringLiteral("other.rpd"));
    crashedFile(other, 3);
    ASSERT_TRUE(QFile::rename(other + QStringLiteral("-journal"), path + QStringLiteral("-journal")));
    const QByteArray before = FileBytes(path);
    ClassDB opened;
    ASSERT_EQ(opened.OpenDB(path), ClassDB::Opened);
    EXPECT_FALSE(opened.IsReadOnly());
    EXPECT_EQ(opened.GetLastRow(QStringLiteral("Props")), 30);
    opened.CloseDB();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().at(0).contains(QStringLiteral("is not its own and was not played")));
    const QStringList aside = copiesAside(folder.Path(QString()));
    ASSERT_EQ(aside.size(), 2);
    EXPECT_TRUE(FileBytes(folder.Path(aside.at(0))) == before);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));
}

// The copy's name: the stem, cut to fit the system's limit on a name; two starts
// at one moment each open the file, one recovering it and the other after it.
TEST_F(DatabaseLogsTest, TheCopyBeforeRecoveryAlwaysFindsAName)
{
    db.CloseDB();
    const QString longName = folder.Path(QString(220, QLatin1Char('d')) + QStringLiteral(".rpd"));
    crashedFile(longName, 5);
    {
        ClassDB opened;
        ASSERT_EQ(opened.OpenDB(longName), ClassDB::Opened) << messages().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(opened.GetLastRow(QStringLiteral("Props")), 5);
        opened.CloseDB();
    }
    QStringList aside = copiesAside(folder.Path(QString()));
    ASSERT_EQ(aside.size(), 2);
    EXPECT_TRUE(aside.at(0).startsWith(QStringLiteral("ddd")) && aside.at(0).endsWith(QStringLiteral(".rpd")));
    EXPECT_LE(aside.at(1).size(), 255);
    EXPECT_TRUE(aside.at(1).endsWith(QStringLiteral(".rpd.journal")));
    for (const QString& name : aside)
        QFile::remove(folder.Path(name));

    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        QFile::remove(path);
        crashedFile(path, 20);
        auto start = [this] {
            ClassDB opened;
            const bool ok = opened.OpenDB(path) == ClassDB::Opened && !opened.IsReadOnly()
                && opened.GetLastRow(QStringLiteral("Props")) == 20;
            opened.CloseDB();
            return ok;
        };
        ChildProcess first({start}), second({start});
        ASSERT_TRUE(first.Go() && second.Go());
        EXPECT_TRUE(first.Answer());
        EXPECT_TRUE(second.Answer());
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));
        aside = copiesAside(folder.Path(QString()));
        EXPECT_EQ(aside.size(), 2);
        for (const QString& name : aside)
            QFile::remove(folder.Path(name));
    }
}

// With no room for the copy, nothing is played and the file opens read-only as
// it stands.
TEST_F(DatabaseLogsTest, NoRoomForTheCopyOpensTheFileAsItStands)
{
    db.CloseDB();
    const QByteArray journal = crashedFile(path, 10);
    const QByteArray before = FileBytes(path);
    FileCopy::SetFreeBytesProbe([](const QString&) { return std::int64_t(4096); });
    ClassDB opened;
    const int result = opened.OpenDB(path);
    FileCopy::SetFreeBytesProbe({});
    ASSERT_EQ(result, ClassDB::Opened);
    EXPECT_TRUE(opened.IsReadOnly());
    opened.FinishFullCheck();
    opened.CloseDB();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().at(0).startsWith(QStringLiteral("The log file beside the database \"test.rpd\" is left as "
                                                           "it is: there is no room beside it for a copy of the "
                                                           "database first (")))
        << messages().at(0).toStdString();
    EXPECT_TRUE(FileBytes(path) == before);
    EXPECT_TRUE(FileBytes(path + QStringLiteral("-journal")) == journal);
    EXPECT_TRUE(copiesAside(folder.Path(QString())).isEmpty());
}

// The program killed while it copies the file before a recovery: what it wrote
// bears no copy's name, nothing was played, and the next open, once the copy's
// leftovers have stood a minute, sweeps them and recovers the file.
TEST_F(DatabaseLogsTest, ACopyCutShortNeverBearsACopysNameAndIsSweptAtTheNextOpen)
{
    db.CloseDB();
    const QByteArray journal = crashedFile(path, 10);
    const QByteArray halfWritten = FileBytes(path);
    {
        ChildProcess killed({[this] {
            TestSupport::Prompts().onStep = [](const QString& text, std::int64_t done) {
                if (text.startsWith(QLatin1String("Copying")) && done > 0)
                    ::_exit(9);
            };
            ClassDB().OpenDB(path);
            return true;
        }});
        EXPECT_FALSE(killed.Step());
    }
    const QString folderPath = folder.Path(QString());
    EXPECT_TRUE(copiesAside(folderPath).isEmpty());
    const QStringList leftovers =
        QDir(folderPath).entryList({QStringLiteral(".hv-copy-*")}, QDir::Files | QDir::Hidden);
    ASSERT_FALSE(leftovers.isEmpty());
    EXPECT_TRUE(FileBytes(path) == halfWritten);
    EXPECT_TRUE(FileBytes(path + QStringLiteral("-journal")) == journal);

    const struct timespec minutesAgo[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
    for (const QString& name : leftovers)
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(folder.Path(name)).constData(), minutesAgo, 0), 0);
    // Another copy of this user's, still being written by a process that runs, stays.
    const QString running = folder.Path(QStringLiteral(".hv-copy-1-abcdef"));
    ModelTest::WriteFile(running, "part");
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(running).constData(), minutesAgo, 0), 0);
    ClassDB opened;
    ASSERT_EQ(opened.OpenDB(path), ClassDB::Opened);
    EXPECT_EQ(opened.GetLastRow(QStringLiteral("Props")), 10);
    opened.CloseDB();
    EXPECT_EQ(QDir(folderPath).entryList({QStringLiteral(".hv-copy-*")}, QDir::Files | QDir::Hidden),
              QStringList(QFileInfo(running).fileName()));
    const QStringList aside = copiesAside(folderPath);
    ASSERT_EQ(aside.size(), 2);
    EXPECT_TRUE(FileBytes(folder.Path(aside.at(0))) == halfWritten);
    EXPECT_TRUE(FileBytes(folder.Path(aside.at(1))) == journal);
}

// A trial folder that an earlier version left when it was killed holds a full copy
// of the file: it goes at the next open beside it; anything else stays.
TEST_F(DatabaseLogsTest, ATrialFolderLeftByAKillIsRemoved)
{
    db.CloseDB();
    const QString stale = folder.Path(QStringLiteral(".hv-recovery-a1b2c3"));
    const QString fresh = folder.Path(QStringLiteral(".hv-recovery-d4e5f6"));
    const QString other = folder.Path(QStringLiteral(".hv-recovery-g7h8i9"));
    for (const QString& trial : {stale, fresh, other}) {
        ASSERT_TRUE(QDir().mkdir(trial));
        ASSERT_TRUE(QFile::copy(path, trial + QStringLiteral("/trial.rpd")));
    }
    ModelTest::WriteFile(other + QStringLiteral("/notes.txt"), "mine");
    const struct timespec dayAgo[2] = {{::time(nullptr) - 86400, 0}, {::time(nullptr) - 86400, 0}};
    for (const QString& trial : {stale, other})
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(trial).constData(), dayAgo, 0), 0);
    crashedFile(path, 3);
    ClassDB opened;
    ASSERT_EQ(opened.OpenDB(path), ClassDB::Opened);
    opened.CloseDB();
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(fresh + QStringLiteral("/trial.rpd")));
    EXPECT_TRUE(QFileInfo::exists(other + QStringLiteral("/trial.rpd")));
}

// A file the program refuses is never recovered: its own journal stays beside it
// and neither is written, nor copied.
TEST_F(DatabaseLogsTest, ARefusedFileKeepsItsJournalUnplayed)
{
    const QString program = folder.Path(QStringLiteral("program.db"));
    otherProgramsDatabase(program, 100);
    const QString trigger = folder.Path(QStringLiteral("trigger.rpd"));
    ASSERT_TRUE(QFile::copy(path, trigger));
    Exec(trigger, QStringLiteral("create trigger t after insert on Props begin select 1; end;"
                                 "with recursive c(i) as (select 1 union all select i+1 from c where i<100) "
                                 "insert into Props(myid, Name) select i, printf('%.3000c', 'p') from c"));
    for (const QString& file : {program, trigger}) {
        SCOPED_TRACE(file.toStdString());
        const QString crashed = file + QStringLiteral(".crashed");
        halfWrittenCopy(file, crashed, file == program ? "update t set x=randomblob(3000);"
                                                       : "update Props set Name='changed';");
        const QByteArray bytes = FileBytes(crashed);
        const QByteArray journal = FileBytes(crashed + QStringLiteral("-journal"));
        const QStringList before = QDir(folder.Path(QString())).entryList(QDir::AllEntries | QDir::Hidden);
        TestSupport::Prompts().shown.clear();
        EXPECT_EQ(ClassDB().OpenDB(crashed), ClassDB::FormatMismatch);
        EXPECT_TRUE(messages().isEmpty());
        EXPECT_TRUE(FileBytes(crashed) == bytes);
        EXPECT_TRUE(FileBytes(crashed + QStringLiteral("-journal")) == journal);
        EXPECT_EQ(QDir(folder.Path(QString())).entryList(QDir::AllEntries | QDir::Hidden), before);
    }
}

// A database like the shipped one: 8 airfoils, 1,584 polar rows, 7 propellers.
void shippedLike(const QString& file)
{
    Exec(file, QStringLiteral(
                   "with recursive c(i) as (select 1 union all select i+1 from c where i<1584) "
                   "insert into Polare select i, 1 + i % 8, 50000 * (1 + i % 6), i * 0.001, 0.01 + i * 1e-5, "
                   "i % 30 - 10 from c;"
                   "insert into Profile(myid, name, polarcnt) select distinct profil_id, 'Airfoil ' || profil_id, 6 "
                   "from Polare;"
                   "with recursive c(i) as (select 1 union all select i+1 from c where i<7) "
                   "insert into Props(myid, Name, Dia, Blattzahl, Profil_id, rpm) "
                   "select i, 'Propeller ' || i, 200 + i, 2, i, 5000 from c"));
}

QStringList contents(const QString& file)
{
    return Query(file, QStringLiteral("pragma integrity_check; select count(*) from Profile; "
                                      "select count(*) from Polare; select count(*) from Props"));
}

// The file as the engine leaves it, given the file and its journal: played
// through a connection of its own on copies of the two.
QByteArray asTheEngineLeavesIt(const QString& crashed, const QString& scratch)
{
    QFile::remove(scratch);
    QFile::remove(scratch + QStringLiteral("-journal"));
    EXPECT_TRUE(QFile::copy(crashed, scratch));
    EXPECT_TRUE(QFile::copy(crashed + QStringLiteral("-journal"), scratch + QStringLiteral("-journal")));
    Query(scratch, QStringLiteral("select count(*) from sqlite_master"));
    EXPECT_FALSE(QFileInfo::exists(scratch + QStringLiteral("-journal")));
    return FileBytes(scratch);
}

// Another database tool changes the page size (rollback mode) and stops at its
// 1st, 4th or 8th write into the file: the half-written page 1 names the new page
// size, the journal the old. The engine plays the journal in its own page size and
// restores the file whole; the program does the same.
TEST_F(DatabaseLogsTest, AJournalWhoseTransactionChangedThePageSizeIsPlayedAsTheEnginePlaysIt)
{
    db.CloseDB();
    shippedLike(path);
    const QStringList whole = {QStringLiteral("ok"), QStringLiteral("8"), QStringLiteral("1584"),
                               QStringLiteral("7")};
    ASSERT_EQ(contents(path), whole);
    for (int n : {1, 4, 8}) {
        SCOPED_TRACE(n);
        const QString source = folder.Path(QStringLiteral("source %1.rpd").arg(n));
        const QString crashed = folder.Path(QStringLiteral("crashed %1.rpd").arg(n));
        ASSERT_TRUE(QFile::copy(path, source));
        ASSERT_TRUE(CrashAtWrite::Run(source, "PRAGMA page_size=1024; VACUUM", n, crashed));
        const QByteArray engine = asTheEngineLeavesIt(crashed, folder.Path(QStringLiteral("engine.rpd")));
        ASSERT_EQ(contents(folder.Path(QStringLiteral("engine.rpd"))), whole);

        TestSupport::Prompts().shown.clear();
        ClassDB opened;
        ASSERT_EQ(opened.OpenDB(crashed), ClassDB::Opened) << messages().join(QLatin1Char('|')).toStdString();
        opened.FinishFullCheck();
        EXPECT_FALSE(opened.IsReadOnly());
        EXPECT_EQ(opened.GetLastRow(QStringLiteral("Polare")), 1584);
        opened.CloseDB();
        ASSERT_EQ(messages().size(), 1);
        EXPECT_TRUE(messages().at(0).contains(QStringLiteral("was played into it"))) << messages().at(0).toStdString();
        EXPECT_FALSE(QFileInfo::exists(crashed + QStringLiteral("-journal")));
        EXPECT_TRUE(FileBytes(crashed) == engine);
        for (const QString& name : copiesAside(folder.Path(QString())))
            QFile::remove(folder.Path(name));
    }
}

// A journal that another program's transaction over several files left, naming
// the journal of that transaction in a folder whose name is not ASCII: that
// journal is gone (the transaction was committed), and the engine deletes ours
// unplayed. The program never plays it as a journal of its own, so it says so,
// and the file is checked whole in the background as after any open.
TEST_F(DatabaseLogsTest, AJournalOfATransactionOverSeveralFilesIsNeverTakenForAPlainOne)
{
    for (int i = 1; i <= 5; ++i)
        addProp(QStringLiteral("Propeller %1").arg(i));
    db.CloseDB();
    const QString other = folder.Path(QStringLiteral("Fl\u00fcgelprofile"));
    ASSERT_TRUE(QDir().mkdir(other));
    const QString main = other + QStringLiteral("/main.db");
    Exec(main, QStringLiteral("create table t(x)"));
    const QString crashed = folder.Path(QStringLiteral("crashed.rpd"));
    const QByteArray transaction = "ATTACH '" + QFile::encodeName(path) + "' AS o; BEGIN; insert into t values(1); "
                                   "update o.Props set rpm = 7000; COMMIT;";
    ASSERT_TRUE(CrashAtWrite::Run(main, transaction, 1, crashed, path));
    const QByteArray journal = FileBytes(crashed + QStringLiteral("-journal"));
    ASSERT_TRUE(journal.contains(QFile::encodeName(other)));
    const QByteArray stood = FileBytes(crashed);
    const QByteArray engine = asTheEngineLeavesIt(crashed, folder.Path(QStringLiteral("engine.rpd")));
    ASSERT_TRUE(engine == stood);

    EngineWatch watch;
    ClassDB opened;
    ASSERT_EQ(opened.OpenDB(crashed), ClassDB::Opened);
    opened.FinishFullCheck();
    EXPECT_GE(watch.ChecksElsewhere(), 1);
    opened.CloseDB();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().at(0).contains(QStringLiteral("is not its own and was not played into it")))
        << messages().at(0).toStdString();
    EXPECT_TRUE(FileBytes(crashed) == engine);
    const QStringList aside = copiesAside(folder.Path(QString()));
    ASSERT_EQ(aside.size(), 2);
    EXPECT_TRUE(FileBytes(folder.Path(aside.at(1))) == journal);
}

// Another program's transaction over this file and one of its own (ATTACH, one
// COMMIT) ends at its 2nd write into this file: the journal of the whole stands
// and names both files' journals, and the transaction did not commit. The engine
// plays this file's journal while that journal stands, whatever files it names,
// and takes an empty one for none; the program plays it or not as the engine does.
TEST_F(DatabaseLogsTest, AJournalOfATransactionOverSeveralFilesIsPlayedWhileItsTransactionIsOpen)
{
    for (int i = 1; i <= 5; ++i)
        addProp(QStringLiteral("Propeller %1").arg(i));
    db.CloseDB();
    struct Case {
        const char* what;
        bool namesThis; // the journal of the whole still names this file's journal
        bool empty;     // it is empty
        int engineAt7000;
    };
    const Case cases[] = {
        {"it names this file's journal", true, false, 0},
        {"it names only the other file's journal", false, false, 0},
        {"it is empty", false, true, 5},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString main = folder.Path(QStringLiteral("main %1.db").arg(++n));
        const QString crashed = folder.Path(QStringLiteral("crashed %1.rpd").arg(n));
        Exec(main, QStringLiteral("create table t(x)"));
        ASSERT_TRUE(QFile::copy(path, crashed));
        const QByteArray transaction = "ATTACH '" + QFile::encodeName(crashed) + "' AS o; BEGIN; insert into t "
                                       "values(1); update o.Props set rpm = 7000; COMMIT;";
        ASSERT_TRUE(CrashAtWrite::Crash(main, transaction, 2, crashed));
        const QStringList supers =
            QDir(folder.Path(QString())).entryList({QFileInfo(main).fileName() + QStringLiteral("-mj*")});
        ASSERT_EQ(supers.size(), 1);
        const QString super = folder.Path(supers.at(0));
        ASSERT_TRUE(FileBytes(super).contains(QFile::encodeName(crashed + QStringLiteral("-journal"))));
        if (!c.namesThis)
            ModelTest::WriteFile(super,
                                 c.empty ? QByteArray() : QFile::encodeName(main + QStringLiteral("-journal")) + '\0');
        const QString at7000 = QStringLiteral("select count(*) from Props where rpm=7000");
        const QString stood = folder.Path(QStringLiteral("stood %1.rpd").arg(n));
        ASSERT_TRUE(QFile::copy(crashed, stood));
        ASSERT_EQ(Query(stood, at7000), QStringList(QStringLiteral("5"))); // the file half written
        const QString engineFile = folder.Path(QStringLiteral("engine.rpd"));
        const QByteArray engine = asTheEngineLeavesIt(crashed, engineFile);
        ASSERT_EQ(Query(engineFile, at7000), QStringList(QString::number(c.engineAt7000)));

        TestSupport::Prompts().shown.clear();
        ClassDB opened;
        ASSERT_EQ(opened.OpenDB(crashed), ClassDB::Opened);
        EXPECT_FALSE(opened.IsReadOnly());
        opened.FinishFullCheck();
        opened.CloseDB();
        EXPECT_EQ(Query(crashed, at7000), QStringList(QString::number(c.engineAt7000)));
        EXPECT_TRUE(FileBytes(crashed) == engine);
        EXPECT_FALSE(QFileInfo::exists(crashed + QStringLiteral("-journal")));
        ASSERT_EQ(messages().size(), 1);
        const QString told = c.engineAt7000 == 0 ? QStringLiteral("did not finish: its log file was played into it")
                                                 : QStringLiteral("is not its own and was not played");
        EXPECT_TRUE(messages().at(0).contains(told)) << messages().at(0).toStdString();
        const QStringList aside = copiesAside(folder.Path(QString()));
        ASSERT_EQ(aside.size(), 2);
        for (const QString& name : aside)
            QFile::remove(folder.Path(name));
    }
}

// Where the engine does not leave the file as the trial of its journal showed it
// (here the journal changes between the trial and the engine's turn), the trial's
// full check does not count for the open: the background check runs, and the
// message says what happened.
TEST_F(DatabaseLogsTest, AnOpenCountsAsCheckedOnlyWhereTheEngineLeftTheFileAsTheTrialShowedIt)
{
    db.CloseDB();
    const QString journal = path + QStringLiteral("-journal");
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed);
        QFile::remove(path);
        crashedFile(path, 10);
        // Called once the trial has passed, before the copy and the engine's turn.
        FileCopy::SetFreeBytesProbe([&](const QString&) {
            if (changed) {
                QFile log(journal);
                if (log.open(QIODevice::ReadWrite))
                    log.write(QByteArray(1, '\0')); // no longer hot: the engine passes it by
            }
            return std::int64_t(-1);
        });
        TestSupport::Prompts().shown.clear();
        EngineWatch watch;
        ClassDB opened;
        const int result = opened.OpenDB(path);
        FileCopy::SetFreeBytesProbe({});
        ASSERT_EQ(result, ClassDB::Opened);
        opened.FinishFullCheck();
        EXPECT_EQ(watch.ChecksElsewhere(), changed ? 1 : 0);
        opened.CloseDB();
        const QStringList aside = copiesAside(folder.Path(QString()));
        ASSERT_EQ(aside.size(), 2);
        const QString told = changed
            ? QStringLiteral("A save to the database \"test.rpd\" did not finish: its log file was handed to the "
                             "database engine to play into it, but the database does not read as the check of the "
                             "log showed it, and is checked again. The database as it stood before is kept beside it "
                             "as \"%1\", and the log as \"%2\".")
            : QStringLiteral("A save to the database \"test.rpd\" did not finish: its log file was played into it. "
                             "The database as it stood before is kept beside it as \"%1\", and the log as \"%2\".");
        EXPECT_EQ(messages(), QStringList(told.arg(aside.at(0), aside.at(1))));
        for (const QString& name : aside)
            QFile::remove(folder.Path(name));
        QFile::remove(journal);
    }
}

// The position of the first record of page in a journal of 4096-byte pages.
qsizetype recordOf(const QByteArray& journal, quint32 page)
{
    for (qsizetype at = 512; at + 4104 <= journal.size(); at += 4104)
        if (qFromBigEndian<quint32>(journal.constData() + at) == page)
            return at;
    return -1;
}

// A journal that fits the file, but whose trial gives a file that cannot be read
// (its page 1 lost the schema's page header; the checksums still hold), is not
// played: the file opens as it stood, the journal kept beside it.
TEST_F(DatabaseLogsTest, AJournalThatFitsButWhoseTrialCannotBeReadIsNotPlayed)
{
    db.CloseDB();
    QByteArray journal = crashedFile(path, 10);
    const qsizetype page1 = recordOf(journal, 1);
    ASSERT_GT(page1, 0);
    journal[page1 + 4 + 100] = char(0x77); // a page kind the engine does not know
    ModelTest::WriteFile(path + QStringLiteral("-journal"), journal);
    const QByteArray stood = FileBytes(path);
    ClassDB opened;
    ASSERT_EQ(opened.OpenDB(path), ClassDB::Opened);
    opened.CloseDB();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().at(0).contains(QStringLiteral("was not played into it")));
    EXPECT_TRUE(FileBytes(path) == stood);
    const QStringList aside = copiesAside(folder.Path(QString()));
    ASSERT_EQ(aside.size(), 2);
    EXPECT_TRUE(FileBytes(folder.Path(aside.at(1))) == journal);
}

// While set, the disk refuses to sync a folder after this many folder syncs
// have passed, as a network share or a failing disk may.
std::atomic<int> folderSyncsBeforeFailure{-1};

} // namespace

// The program's syncs come here before the C library's: this test program's own
// definition is the one its code (and the engine) is linked to.
extern "C" int fsync(int fd)
{
    struct stat st {};
    if (folderSyncsBeforeFailure >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)
        && folderSyncsBeforeFailure-- == 0) {
        errno = EIO;
        return -1;
    }
    return int(::syscall(SYS_fsync, fd));
}

namespace {

// A journal that is not the file's own is removed once copied aside; where the
// folder then fails its sync, the message says it was removed, and that the
// removal may not be on the disk yet.
TEST_F(DatabaseLogsTest, AJournalRemovedWhoseRemovalMayNotBeOnTheDiskIsToldSo)
{
    db.CloseDB();
    const QString other = folder.Path(QStringLiteral("other.rpd"));
    crashedFile(other, 3);
    ASSERT_TRUE(QFile::rename(other + QStringLiteral("-journal"), path + QStringLiteral("-journal")));
    folderSyncsBeforeFailure = 1; // the copies' sync passes
    ClassDB opened;
    const int result = opened.OpenDB(path);
    folderSyncsBeforeFailure = -1;
    ASSERT_EQ(result, ClassDB::Opened);
    EXPECT_TRUE(opened.IsReadOnly());
    opened.FinishFullCheck();
    opened.CloseDB();
    const QStringList aside = copiesAside(folder.Path(QString()));
    ASSERT_EQ(aside.size(), 2);
    EXPECT_EQ(messages(), QStringList(QStringLiteral("The log file beside the database \"test.rpd\" is not its own "
                                                     "and was not played into it. It was removed, but the removal "
                                                     "may not be on the disk yet (%1). The database is opened "
                                                     "read-only as it stands: changes will not be stored. The "
                                                     "database as it stood and the log are kept beside it as \"%2\" "
                                                     "and \"%3\".")
                                          .arg(QString::fromLocal8Bit(std::strerror(EIO)), aside.at(0), aside.at(1))));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));
}

// An open that fails once the copies are made (another program holds the file
// while the engine would play the journal) says why in sentences and names the
// copies; a second attempt on the file and journal as they were makes no new
// pair but names the one that stands, and so does the recovery that follows.
TEST_F(DatabaseLogsTest, OpensThatFailAfterTheCopiesKeepOnePairOfCopiesForEachStateOfTheFile)
{
    db.CloseDB();
    crashedFile(path, 10);
    // A reader of another program: the engine's shared lock, held apart.
    ChildProcess reader({[this] {
                             const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
                             const struct flock shared = engineLock(F_RDLCK, 2, 510);
                             return fd >= 0 && ::fcntl(fd, F_SETLK, &shared) == 0;
                         },
                         [] { return true; }});
    ASSERT_TRUE(reader.Step());
    QStringList pair;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        TestSupport::Prompts().shown.clear();
        EXPECT_EQ(ClassDB().OpenDB(path), ClassDB::CannotOpen);
        const QStringList aside = copiesAside(folder.Path(QString()));
        ASSERT_EQ(aside.size(), 2);
        if (pair.isEmpty())
            pair = aside;
        EXPECT_EQ(aside, pair);
        EXPECT_EQ(messages(), QStringList(QStringLiteral("Cannot open the database \"test.rpd\": database is locked. "
                                                         "The database as it stood and the log beside it are kept "
                                                         "as \"%1\" and \"%2\".")
                                              .arg(pair.at(0), pair.at(1))));
        EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral("-journal")));
    }
    ASSERT_TRUE(reader.Step());
    TestSupport::Prompts().shown.clear();
    ClassDB opened;
    ASSERT_EQ(opened.OpenDB(path), ClassDB::Opened);
    EXPECT_EQ(opened.GetLastRow(QStringLiteral("Props")), 10);
    opened.CloseDB();
    EXPECT_EQ(copiesAside(folder.Path(QString())), pair);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().at(0).contains(QStringLiteral("was played into it")));
    EXPECT_TRUE(messages().at(0).contains(pair.at(0)));

    // Another state of the file and journal gets a pair of its own.
    QFile::remove(path);
    crashedFile(path, 12);
    ASSERT_EQ(ClassDB().OpenDB(path), ClassDB::Opened);
    EXPECT_EQ(copiesAside(folder.Path(QString())).size(), 4);
}

// A field of /proc/self/status ("VmHWM", "VmRSS") in bytes; -1 when not found.
std::int64_t statusBytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(QByteArray(field) + ':'))
            return line.mid(qsizetype(std::strlen(field)) + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// A log of a gigabyte beside the file (a real header, then a hole the engine plays
// nothing from): the open reads it a piece at a time, and its peak memory, measured
// in a process of its own, grows by far less than the log.
TEST_F(DatabaseLogsTest, AGigabyteLogBesideTheFileTakesLittleMemory)
{
    db.CloseDB();
    constexpr qint64 kGigabyte = qint64(1) << 30;
    const QString walFile = folder.Path(QStringLiteral("wal.rpd"));
    ASSERT_TRUE(QFile::copy(path, walFile));
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(walFile).constData(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "PRAGMA journal_mode=wal; insert into Props(myid) values(1);", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    const QByteArray walHeader = FileBytes(walFile + QStringLiteral("-wal")).left(32);
    sqlite3_close(writer);
    ASSERT_EQ(walHeader.size(), 32);

    for (const char* ending : {"-journal", "-wal"}) {
        SCOPED_TRACE(ending);
        const QString log = path + QLatin1String(ending);
        if (QLatin1String(ending) == QLatin1String("-journal")) {
            crashedFile(path, 10);
            // No room for a copy of a gigabyte: the trial runs, then the file opens as it stands.
            FileCopy::SetFreeBytesProbe([](const QString&) { return std::int64_t(4096); });
        } else {
            ModelTest::WriteFile(log, walHeader);
        }
        ASSERT_TRUE(QFile::resize(log, kGigabyte));
        ChildProcess child({[this] {
            QFile reset(QStringLiteral("/proc/self/clear_refs"));
            if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1)
                return false;
            reset.close();
            const std::int64_t before = statusBytes("VmRSS");
            ClassDB opened;
            const bool open = opened.OpenDB(path) == ClassDB::Opened;
            opened.FinishFullCheck();
            opened.CloseDB();
            const std::int64_t grown = statusBytes("VmHWM") - before;
            std::fprintf(stderr, "peak memory of the open: %lld MB more\n", static_cast<long long>(grown >> 20));
            return open && before > 0 && grown < 150 * (std::int64_t(1) << 20);
        }});
        EXPECT_TRUE(child.Step());
        FileCopy::SetFreeBytesProbe({});
        QFile::remove(log);
        QFile::remove(path + QStringLiteral("-shm"));
    }
}

} // namespace
