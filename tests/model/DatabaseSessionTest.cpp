#include "CrashAtWrite.h"
#include "EngineWatch.h"
#include "ModelTestSupport.h"
#include "ShortWaits.h"
#include "TestSupport.h"
#include "model/ClassDB.h"
#include "model/DatabaseRecord.h"
#include "engine/PageLedger.h"
#include "platform/ContentWrites.h"

#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using ModelTest::Exec;
using ModelTest::FileBytes;
using ModelTest::InAnotherProcess;
using ModelTest::Query;

namespace {

// The content of an open file as other programs change it: written in place,
// rolled back, committed without a journal, copied over while the program writes.
class DatabaseSessionTest : public ::testing::Test {
protected:
    // A new database with one propeller, keyed 1, named name.
    QString makeFile(const QString& file, const QString& name)
    {
        const QString path = folder.Path(file);
        EXPECT_TRUE(ClassDB().NewDB(path));
        Exec(path, QStringLiteral("insert into Props(myid, Name, rpm) values(1, '%1', 1000)").arg(name));
        return path;
    }

    static QString nameOf(ClassDB& db, int32_t key = 1)
    {
        DatabaseRecord record;
        db.GetRecord(QStringLiteral("Props"), record, key);
        return record.Column(QStringLiteral("Name"));
    }

    static bool setRpm(ClassDB& db, int rpm)
    {
        return db.SetEntry(QStringLiteral("Props"), QStringLiteral("rpm"), 1, DbValue(rpm));
    }

    static QString storedRpm(const QString& path)
    {
        return Query(path, QStringLiteral("select rpm from Props where myid=1")).value(0);
    }

    QStringList messages() { return TestSupport::Prompts().Messages(); }

    // A file of 20,000 polar points beside the write-ahead log that a program
    // killed while it deleted half of them left: the program reads it as it stands.
    QString fileBesideALeftLog(int n)
    {
        const QString path = makeFile(QStringLiteral("%1.rpd").arg(n), QStringLiteral("kept"));
        Exec(path, QStringLiteral("insert into Polare(myid, profil_id, Re, ca, cw, alpha) with recursive "
                                  "n(i) as (select 1 union all select i+1 from n where i<20000) "
                                  "select i, 1, 100000, i*0.001, 0.01, i*0.01 from n; "
                                  "PRAGMA journal_mode=wal"));
        EXPECT_FALSE(InAnotherProcess([&] {
            sqlite3* w = nullptr;
            sqlite3_open(QFile::encodeName(path).constData(), &w);
            sqlite3_exec(w, "delete from Polare where myid % 2 = 0", nullptr, nullptr, nullptr);
            ::_exit(1); // killed, its log left
            return true;
        }));
        return path;
    }

    ModelTest::Folder folder;
};

// The engine's change counter in the file's header.
quint32 changeCounter(const QString& file)
{
    const QByteArray bytes = FileBytes(file);
    return bytes.size() < 28 ? 0 : quint32(uchar(bytes[24])) << 24 | quint32(uchar(bytes[25])) << 16
            | quint32(uchar(bytes[26])) << 8 | quint32(uchar(bytes[27]));
}

int queuedEventsLimit()
{
    QFile limit(QStringLiteral("/proc/sys/fs/inotify/max_queued_events"));
    const int read = limit.open(QIODevice::ReadOnly) ? limit.readAll().trimmed().toInt() : 0;
    return read > 0 ? read : 16384;
}

} // namespace

// Another program writes two of three open files in turn, more often than the
// kernel's queue of notifications holds, and then writes over the second a copy
// of its own with the same change counter and size. Which file was written while
// the queue was full cannot be known: none is told as replaced, each is read as
// it now stands (the copy's rows, no page read before beside them), and each
// takes its next save.
TEST_F(DatabaseSessionTest, AnOverflowOfTheNotificationsIsNoReplacement)
{
    const QString x = makeFile(QStringLiteral("x.rpd"), QStringLiteral("x"));
    const QString y = makeFile(QStringLiteral("y.rpd"), QStringLiteral("y"));
    const QString z = makeFile(QStringLiteral("z.rpd"), QStringLiteral("z"));
    const QString copy = folder.Path(QStringLiteral("copy.rpd"));
    ModelTest::WriteFile(copy, FileBytes(y));
    Exec(copy, QStringLiteral("update Props set Name='COPY OF Y' where myid=1"));
    std::vector<std::unique_ptr<ClassDB>> open;
    for (const QString& path : {x, y, z}) {
        open.push_back(std::make_unique<ClassDB>());
        ASSERT_EQ(open.back()->OpenDB(path), ClassDB::Opened);
        open.back()->FinishFullCheck();
        ASSERT_TRUE(setRpm(*open.back(), 2000));
    }
    ASSERT_EQ(nameOf(*open[1]), QStringLiteral("y"));
    ASSERT_EQ(changeCounter(y), changeCounter(copy));
    ASSERT_EQ(FileBytes(y).size(), FileBytes(copy).size());
    const QByteArray copyBytes = FileBytes(copy);
    const int writes = queuedEventsLimit() / 2 + 100;
    ASSERT_TRUE(InAnotherProcess([&] {
        const int fx = ::open(QFile::encodeName(x).constData(), O_WRONLY);
        const int fy = ::open(QFile::encodeName(y).constData(), O_WRONLY);
        const QByteArray sameX = FileBytes(x).mid(100, 1);
        const QByteArray sameY = FileBytes(y).mid(100, 1);
        bool ok = fx >= 0 && fy >= 0;
        for (int i = 0; ok && i < writes; ++i)
            ok = ::pwrite(fx, sameX.constData(), 1, 100) == 1 && ::pwrite(fy, sameY.constData(), 1, 100) == 1;
        ok = ok && ::pwrite(fy, copyBytes.constData(), size_t(copyBytes.size()), 0) == copyBytes.size();
        return ok;
    }));
    EXPECT_EQ(nameOf(*open[1]), QStringLiteral("COPY OF Y"));
    EXPECT_EQ(nameOf(*open[0]), QStringLiteral("x"));
    for (std::size_t i = 0; i < open.size(); ++i)
        EXPECT_TRUE(setRpm(*open[i], 3000 + int(i))) << i;
    EXPECT_EQ(storedRpm(x), QStringLiteral("3000"));
    EXPECT_EQ(storedRpm(y), QStringLiteral("3001"));
    EXPECT_EQ(storedRpm(z), QStringLiteral("3002"));
    EXPECT_EQ(Query(y, QStringLiteral("select Name from Props")), QStringList(QStringLiteral("COPY OF Y")));
    for (const auto& db : open)
        EXPECT_FALSE(db->IsReadOnly());
    EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('\n')).toStdString();
}

// Another program's save ends at its first or second write into the open file,
// its journal beside it, and is rolled back: by another window of this program
// as it reads the file, or by another program. The file is then byte for byte as
// the window read it, and nothing it holds was replaced: its next read and save
// raise no alarm, and the save is stored.
TEST_F(DatabaseSessionTest, AnotherProgramsSaveRolledBackIsNoReplacement)
{
    const QString path = makeFile(QStringLiteral("test.rpd"), QStringLiteral("kept"));
    const struct {
        const char* what;
        int writes;
        bool byWindow;
    } cases[] = {
        {"first write, rolled back by another window", 1, true},
        {"second write, rolled back by another window", 2, true},
        {"first write, rolled back by another program", 1, false},
        {"second write, rolled back by another program", 2, false},
    };
    int rpm = 2000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClassDB window;
        ClassDB other;
        ASSERT_EQ(window.OpenDB(path), ClassDB::Opened);
        ASSERT_EQ(other.OpenDB(path), ClassDB::Opened);
        window.FinishFullCheck();
        other.FinishFullCheck();
        ASSERT_TRUE(setRpm(window, ++rpm));
        ASSERT_EQ(nameOf(window), QStringLiteral("kept"));
        ASSERT_EQ(nameOf(other), QStringLiteral("kept"));
        const QByteArray before = FileBytes(path);
        ASSERT_TRUE(CrashAtWrite::Crash(path, "update Props set Name='crashed', rpm=1 where myid=1", c.writes));
        ASSERT_FALSE(FileBytes(path + QStringLiteral("-journal")).isEmpty());
        ASSERT_NE(FileBytes(path), before);
        if (c.byWindow) {
            EXPECT_EQ(nameOf(other), QStringLiteral("kept"));
        } else {
            EXPECT_EQ(Query(path, QStringLiteral("select Name from Props")), QStringList(QStringLiteral("kept")));
        }
        ASSERT_TRUE(FileBytes(path) == before);
        EXPECT_EQ(nameOf(window), QStringLiteral("kept"));
        EXPECT_TRUE(setRpm(window, ++rpm));
        EXPECT_EQ(storedRpm(path), QString::number(rpm));
        EXPECT_FALSE(window.IsReadOnly());
        EXPECT_FALSE(other.IsReadOnly());
        EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('\n')).toStdString();
        TestSupport::Prompts().shown.clear();
    }
}

namespace {

// Another program that commits into the file again and again, a few milliseconds
// apart, with the journal mode given, until told to stop (a file beside it). Each
// commit rewrites every propeller's row, more pages than its cache holds, so that
// it writes into the file before its commit too.
class Committer {
public:
    Committer(const QString& path, const char* journalMode)
        : stop_(path + QStringLiteral(".stop"))
    {
        const QByteArray file = QFile::encodeName(path);
        const QByteArray stop = QFile::encodeName(stop_);
        const QByteArray mode = QByteArray("PRAGMA journal_mode=") + journalMode;
        child_ = ::fork();
        if (child_ != 0)
            return;
        sqlite3* db = nullptr;
        bool ok = sqlite3_open(file.constData(), &db) == SQLITE_OK;
        sqlite3_busy_timeout(db, 10000);
        ok = ok && sqlite3_exec(db, mode.constData(), nullptr, nullptr, nullptr) == SQLITE_OK
            && sqlite3_exec(db, "PRAGMA cache_size=5", nullptr, nullptr, nullptr) == SQLITE_OK;
        while (ok && ::access(stop.constData(), F_OK) != 0) {
            ok = sqlite3_exec(db, "update Props set tau=tau+1, Name=hex(randomblob(500))", nullptr, nullptr, nullptr)
                == SQLITE_OK;
            ::usleep(3000);
        }
        sqlite3_close(db);
        ::_exit(ok ? 0 : 1);
    }
    ~Committer() { Stop(); }

    // True when every commit went through.
    bool Stop()
    {
        if (child_ <= 0)
            return false;
        ModelTest::WriteFile(stop_, "stop");
        int status = 0;
        const bool ended = ::waitpid(child_, &status, 0) == child_;
        child_ = -1;
        QFile::remove(stop_);
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    QString stop_;
    pid_t child_ = -1;
};

} // namespace

// Another program commits into the open file every few milliseconds without a
// journal file (journal mode MEMORY or OFF), its commits reaching the file in
// several writes, while the program reads it: none of its commits, whole or half
// written, is taken for a replacement, and the program's own save after them is
// stored.
TEST_F(DatabaseSessionTest, CommitsWithoutAJournalFileAreNoReplacement)
{
    for (const char* mode : {"MEMORY", "OFF"}) {
        SCOPED_TRACE(mode);
        const QString path = makeFile(QStringLiteral("%1.rpd").arg(QLatin1String(mode)), QStringLiteral("kept"));
        Exec(path, QStringLiteral("update Props set tau=0; insert into Props(myid, Name, tau) with recursive "
                                  "n(i) as (select 2 union all select i+1 from n where i<400) "
                                  "select i, hex(randomblob(500)), 0 from n"));
        ClassDB db;
        ASSERT_EQ(db.OpenDB(path), ClassDB::Opened);
        db.FinishFullCheck();
        ASSERT_TRUE(setRpm(db, 2000));
        Committer other(path, mode);
        // Until the other program has committed often enough, read at a user's
        // pace, so that reads also begin while a commit is being written.
        int commits = 0;
        for (int reads = 0; reads < 20000 && commits < 150 && messages().isEmpty(); ++reads) {
            const auto rows = db.GetRecordSet(QStringLiteral("select max(tau), count(*) from Props"));
            ASSERT_TRUE(rows.has_value());
            EXPECT_EQ(rows->IdxField(2).IntegerValue(), 400);
            commits = rows->IdxField(1).IntegerValue();
            ::usleep(useconds_t(reads % 7) * 300);
        }
        EXPECT_GE(commits, 150);
        EXPECT_TRUE(other.Stop());
        EXPECT_TRUE(setRpm(db, 3000));
        EXPECT_EQ(storedRpm(path), QStringLiteral("3000"));
        EXPECT_FALSE(db.IsReadOnly());
        EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('\n')).toStdString();
        TestSupport::Prompts().shown.clear();
    }
}

namespace {

// A file whose 200 propellers fill many pages: the first one's row (named name)
// lies on a page of its own, apart from the last one's.
QString makeLongFile(ModelTest::Folder& folder, const QString& file, const QString& name)
{
    const QString path = folder.Path(file);
    EXPECT_TRUE(ClassDB().NewDB(path));
    Exec(path, QStringLiteral("insert into Props(myid, Name, rpm) values(1, '%1', 1000); "
                              "insert into Props(myid, Name, rpm) with recursive "
                              "n(i) as (select 2 union all select i+1 from n where i<200) "
                              "select i, hex(randomblob(200)), 1000 from n")
                   .arg(name));
    return path;
}

// Another program's save through the engine.
bool commitElsewhere(const QString& path, const char* sql)
{
    return InAnotherProcess([&] {
        sqlite3* db = nullptr;
        const bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK
            && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
        return sqlite3_close(db) == SQLITE_OK && ok;
    });
}

} // namespace

// One window reads a propeller; another window of the program saves two others,
// one after the other; then a copy of the file with its change counter and size,
// in which the first propeller is renamed, is written over it: right after those
// saves, or once the first window has read only the last propeller's page since.
// The page the first window read before the other's saves no longer reads as it
// did: its next read, or its next save, is told the file was replaced, and nothing
// reaches the copy.
TEST_F(DatabaseSessionTest, ACopyChangingAPageReadBeforeAnotherWindowsSaveIsTold)
{
    const struct {
        const char* what;
        bool readBetween;
        bool saveFirst;
    } cases[] = {
        {"the last propeller read, then the copy; a read", true, false},
        {"the last propeller read, then the copy; a save", true, true},
        {"the copy right after the saves; a read", false, false},
        {"the copy right after the saves; a save", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path =
            makeLongFile(folder, QStringLiteral("%1.rpd").arg(int(&c - cases)), QStringLiteral("Alpha"));
        ClassDB a;
        ClassDB b;
        ASSERT_EQ(a.OpenDB(path), ClassDB::Opened);
        ASSERT_EQ(b.OpenDB(path), ClassDB::Opened);
        a.FinishFullCheck();
        b.FinishFullCheck();
        ASSERT_EQ(nameOf(b), QStringLiteral("Alpha"));
        ASSERT_TRUE(a.SetEntry(QStringLiteral("Props"), QStringLiteral("rpm"), 200, DbValue(2000)));
        ASSERT_TRUE(a.SetEntry(QStringLiteral("Props"), QStringLiteral("rpm"), 100, DbValue(2000)));
        if (c.readBetween) {
            ASSERT_EQ(b.GetLastRow(QStringLiteral("Props")), 200);
        }
        const QByteArray copy =
            ModelTest::CopyWithSameCounter(path, folder.Path(QStringLiteral("copy.rpd")),
                                           QStringLiteral("update Props set Name='Omega' where myid=1"));
        ASSERT_EQ(copy.size(), FileBytes(path).size());
        ASSERT_TRUE(ModelTest::WriteOverFromAnotherProcess(path, copy));
        if (!c.saveFirst) {
            EXPECT_EQ(nameOf(b), QStringLiteral("Omega"));
        }
        EXPECT_FALSE(setRpm(b, 3000));
        EXPECT_TRUE(b.IsReadOnly());
        EXPECT_EQ(messages(), QStringList(QStringLiteral("%1 was replaced by another program: changes cannot be stored")
                                              .arg(QFileInfo(path).fileName())));
        b.CloseDB();
        a.CloseDB();
        EXPECT_TRUE(FileBytes(path) == copy);
        TestSupport::Prompts().shown.clear();
    }
}

// Two windows on the file have read different tables since another program's
// last save, as windows in use do; a copy with the file's change counter and size
// then changes only what the first read. The first finds it as it reads; the
// second, whose own pages still read as they did, holds records of the file that
// was there all the same: it turns read-only too, and nothing it saves reaches the
// copy.
TEST_F(DatabaseSessionTest, AReplacementOneWindowFindsTurnsEveryWindowOnTheFileReadOnly)
{
    const QString path = makeFile(QStringLiteral("test.rpd"), QStringLiteral("kept"));
    Exec(path, QStringLiteral("insert into Profile(myid, name) values(1, 'Foil')"));
    ClassDB a;
    ClassDB b;
    ASSERT_EQ(a.OpenDB(path), ClassDB::Opened);
    ASSERT_EQ(b.OpenDB(path), ClassDB::Opened);
    a.FinishFullCheck();
    b.FinishFullCheck();
    ASSERT_TRUE(commitElsewhere(path, "update Props set rpm=1500"));
    ASSERT_EQ(nameOf(a), QStringLiteral("kept"));
    DatabaseRecord airfoil;
    ASSERT_EQ(b.GetRecord(QStringLiteral("Profile"), airfoil, 1), 1);
    int turnedReadOnly = 0;
    b.BecameReadOnly = [&turnedReadOnly] { ++turnedReadOnly; };
    const QByteArray copy = ModelTest::CopyWithSameCounter(path, folder.Path(QStringLiteral("copy.rpd")),
                                                           QStringLiteral("update Props set Name='OTHER COPY'"));
    ASSERT_EQ(copy.size(), FileBytes(path).size());
    ASSERT_TRUE(ModelTest::WriteOverFromAnotherProcess(path, copy));

    EXPECT_EQ(nameOf(a), QStringLiteral("OTHER COPY"));
    EXPECT_TRUE(a.IsReadOnly());
    EXPECT_FALSE(b.SetEntry(QStringLiteral("Profile"), QStringLiteral("name"), 1, DbValue("renamed")));
    EXPECT_TRUE(b.IsReadOnly());
    EXPECT_EQ(turnedReadOnly, 1);
    EXPECT_EQ(nameOf(b), QStringLiteral("OTHER COPY"));
    // Once for each window's connection.
    const QString told = QStringLiteral("test.rpd was replaced by another program: changes cannot be stored");
    EXPECT_EQ(messages(), QStringList({told, told}));
    a.CloseDB();
    b.CloseDB();
    EXPECT_TRUE(FileBytes(path) == copy);
}

// One window reads a propeller, which another program then renames in a save of
// its own, alone or after a save of another window of this program. Later saves of
// other programs stop halfway and are rolled back, by this window as it reads or by
// another program: the window reads the file as the other program's save left it,
// none of this is taken for a replacement, and the window's save is stored.
TEST_F(DatabaseSessionTest, PagesChangedByAnotherProgramsSaveRaiseNoAlarmAtARolledBackSave)
{
    const struct {
        const char* what;
        bool ourSaveFirst;
        bool otherProgramsSave;
        bool rolledBackByWindow;
    } cases[] = {
        {"another program's save; rolled back by another program", false, true, false},
        {"another program's save; rolled back by the window", false, true, true},
        {"another window's save, then another program's", true, true, false},
        {"another window's save; rolled back by another program", true, false, false},
        {"another window's save; rolled back by the window", true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path =
            makeLongFile(folder, QStringLiteral("%1.rpd").arg(int(&c - cases)), QStringLiteral("Alpha"));
        ClassDB a;
        ClassDB b;
        ASSERT_EQ(a.OpenDB(path), ClassDB::Opened);
        ASSERT_EQ(b.OpenDB(path), ClassDB::Opened);
        a.FinishFullCheck();
        b.FinishFullCheck();
        ASSERT_EQ(nameOf(b), QStringLiteral("Alpha"));
        if (c.ourSaveFirst) {
            ASSERT_TRUE(a.SetEntry(QStringLiteral("Props"), QStringLiteral("rpm"), 200, DbValue(2000)));
        }
        if (c.otherProgramsSave) {
            ASSERT_TRUE(commitElsewhere(path, "update Props set Name='Omega' where myid=1"));
        }
        const QString name = c.otherProgramsSave ? QStringLiteral("Omega") : QStringLiteral("Alpha");
        for (int crash = 0; crash < 2; ++crash) {
            const QByteArray before = FileBytes(path);
            ASSERT_TRUE(CrashAtWrite::Crash(path, "update Props set rpm=1 where myid=200", 2));
            ASSERT_NE(FileBytes(path), before);
            if (c.rolledBackByWindow && crash == 0) {
                EXPECT_EQ(b.GetLastRow(QStringLiteral("Props")), 200);
            } else {
                EXPECT_EQ(Query(path, QStringLiteral("select count(*) from Props")),
                          QStringList(QStringLiteral("200")));
            }
            ASSERT_TRUE(FileBytes(path) == before);
            EXPECT_EQ(b.GetLastRow(QStringLiteral("Props")), 200);
        }
        EXPECT_EQ(nameOf(b), name);
        EXPECT_TRUE(setRpm(b, 3000));
        EXPECT_EQ(storedRpm(path), QStringLiteral("3000"));
        EXPECT_FALSE(b.IsReadOnly());
        EXPECT_FALSE(a.IsReadOnly());
        EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('\n')).toStdString();
        TestSupport::Prompts().shown.clear();
    }
}

// A copy of another state of the file, with its change counter and size, written
// over it while a unit of the program's writes is open (between two statements of
// a save): nothing of the unit reaches the copy, which stays as it was written;
// the replacement is told once, and the file is read as it now stands, read-only.
TEST_F(DatabaseSessionTest, AFileReplacedWhileAUnitOfWritesIsOpenGetsNoneOfIt)
{
    const QString path = makeFile(QStringLiteral("test.rpd"), QStringLiteral("kept"));
    ClassDB db;
    ASSERT_EQ(db.OpenDB(path), ClassDB::Opened);
    db.FinishFullCheck();
    int turnedReadOnly = 0;
    db.BecameReadOnly = [&turnedReadOnly] { ++turnedReadOnly; };
    ASSERT_TRUE(setRpm(db, 2000));
    ASSERT_EQ(nameOf(db), QStringLiteral("kept"));
    const QByteArray copy = ModelTest::CopyWithSameCounter(path, folder.Path(QStringLiteral("copy.rpd")),
                                                           QStringLiteral("update Props set Name='OTHER COPY'"));
    ASSERT_EQ(copy.size(), FileBytes(path).size());
    {
        ClassDB::Transaction unit(db);
        ASSERT_TRUE(unit.Begun());
        DatabaseRecord first;
        first.SetColumn(QStringLiteral("Name"), QStringLiteral("first"));
        ASSERT_GT(db.SetRecord(QStringLiteral("Props"), first, 0), 0);
        ASSERT_TRUE(ModelTest::WriteOverFromAnotherProcess(path, copy));
        DatabaseRecord second;
        second.SetColumn(QStringLiteral("Name"), QStringLiteral("second"));
        db.SetRecord(QStringLiteral("Props"), second, 1);
        EXPECT_FALSE(unit.Commit());
    }
    const QString told = QStringLiteral("test.rpd was replaced by another program: changes cannot be stored");
    EXPECT_TRUE(FileBytes(path) == copy);
    EXPECT_EQ(messages(), QStringList(told));
    EXPECT_TRUE(db.IsReadOnly());
    EXPECT_EQ(turnedReadOnly, 1);
    EXPECT_EQ(nameOf(db), QStringLiteral("OTHER COPY"));
    EXPECT_FALSE(setRpm(db, 3000));
    db.CloseDB();
    EXPECT_TRUE(FileBytes(path) == copy);
    EXPECT_EQ(messages(), QStringList(told));
}

// The same in a unit of writes larger than the engine's page cache, as an import
// of many polars makes: the copy lands after the unit's first write and changes
// the page that write dirtied, which the engine would let out of its cache into
// the file before the commit. Nothing of the unit reaches the copy all the same.
TEST_F(DatabaseSessionTest, AUnitLargerThanThePageCacheGetsNoneOfItInACopy)
{
    const QString path = makeFile(QStringLiteral("test.rpd"), QStringLiteral("kept"));
    ClassDB db;
    ASSERT_EQ(db.OpenDB(path), ClassDB::Opened);
    db.FinishFullCheck();
    ASSERT_EQ(nameOf(db), QStringLiteral("kept"));
    const QByteArray copy = ModelTest::CopyWithSameCounter(path, folder.Path(QStringLiteral("copy.rpd")),
                                                           QStringLiteral("update Props set Name='OTHER COPY'"));
    ASSERT_EQ(copy.size(), FileBytes(path).size());
    {
        ClassDB::Transaction unit(db);
        ASSERT_TRUE(unit.Begun());
        ASSERT_TRUE(setRpm(db, 2000));
        ASSERT_TRUE(ModelTest::WriteOverFromAnotherProcess(path, copy));
        // More rows and index entries than the engine's cache of 2 MB holds.
        ASSERT_TRUE(db.Execute(QStringLiteral("insert into Polare(myid, profil_id, Re, ca, cw, alpha) with recursive "
                                              "n(i) as (select 1 union all select i+1 from n where i<80000) "
                                              "select i, 1, 100000, i*0.001, 0.01, i*0.01 from n")));
        EXPECT_FALSE(unit.Commit());
    }
    EXPECT_TRUE(FileBytes(path) == copy);
    EXPECT_EQ(messages(),
              QStringList(QStringLiteral("test.rpd was replaced by another program: changes cannot be stored")));
    EXPECT_TRUE(db.IsReadOnly());
    EXPECT_EQ(nameOf(db), QStringLiteral("OTHER COPY"));
}

// Without a notification queue (the user's limit of them reached), a change of
// the file's size is what tells a write: a copy of another size with the file's
// own change counter written over it is told and never written into, while
// another program's commits that change the size, and those that do not, are
// taken as the commits they are.
TEST_F(DatabaseSessionTest, WithoutNotificationsACopyOfAnotherSizeIsStillTold)
{
    struct NoNotifications {
        bool old = ContentWrites::SetStartRefused(true);
        ~NoNotifications() { ContentWrites::SetStartRefused(old); }
    } noNotifications;
    const QString path = makeFile(QStringLiteral("test.rpd"), QStringLiteral("kept"));
    ClassDB db;
    ASSERT_EQ(db.OpenDB(path), ClassDB::Opened);
    db.FinishFullCheck();
    ASSERT_TRUE(setRpm(db, 2000));
    Exec(path, QStringLiteral("insert into Props(myid, Name) values(2, hex(randomblob(3000)))"));
    EXPECT_TRUE(setRpm(db, 2001));
    Exec(path, QStringLiteral("update Props set Name='other' where myid=2"));
    EXPECT_TRUE(setRpm(db, 2002));
    EXPECT_TRUE(messages().isEmpty());
    const QByteArray copy = ModelTest::CopyWithSameCounter(
        path, folder.Path(QStringLiteral("copy.rpd")),
        QStringLiteral("update Props set Name='OTHER COPY' where myid=1; "
                       "insert into Props(myid, Name) values(3, hex(randomblob(5000)))"));
    ASSERT_NE(copy.size(), FileBytes(path).size());
    ASSERT_TRUE(ModelTest::WriteOverFromAnotherProcess(path, copy));
    EXPECT_EQ(nameOf(db), QStringLiteral("OTHER COPY"));
    EXPECT_EQ(messages(), QStringList(QStringLiteral("test.rpd was replaced by another program: changes cannot be stored")));
    EXPECT_FALSE(setRpm(db, 3000));
    EXPECT_TRUE(db.IsReadOnly());
    db.CloseDB();
    EXPECT_TRUE(FileBytes(path) == copy);
}

// The open file cut to nothing by another program: told once as replaced, with
// the file's name, and read-only; no action says more (no engine text of tables
// that are not there), and nothing is ever written into it.
TEST_F(DatabaseSessionTest, AFileEmptiedUnderTheWindowIsToldAsReplacedAndNeverWritten)
{
    const QString path = makeFile(QStringLiteral("test.rpd"), QStringLiteral("kept"));
    for (bool readFirst : {true, false}) {
        SCOPED_TRACE(readFirst);
        ClassDB db;
        ASSERT_EQ(db.OpenDB(path), ClassDB::Opened);
        db.FinishFullCheck();
        int turnedReadOnly = 0;
        db.BecameReadOnly = [&turnedReadOnly] { ++turnedReadOnly; };
        ASSERT_TRUE(setRpm(db, 2000));
        const QByteArray stored = FileBytes(path);
        ASSERT_TRUE(ModelTest::WriteOverFromAnotherProcess(path, QByteArray()));
        DatabaseRecord record;
        if (readFirst) {
            EXPECT_EQ(db.GetRecord(QStringLiteral("Props"), record, 1), 0);
        }
        EXPECT_FALSE(setRpm(db, 3000));
        EXPECT_EQ(db.SetRecord(QStringLiteral("Props"), record, 0), 0);
        EXPECT_EQ(db.GetRecord(QStringLiteral("Props"), record, 1), 0);
        EXPECT_FALSE(db.GetRecordSet(QStringLiteral("select * from Props")).has_value());
        EXPECT_TRUE(db.IsReadOnly());
        EXPECT_EQ(turnedReadOnly, 1);
        EXPECT_EQ(messages(), QStringList(QStringLiteral("test.rpd was replaced by another program: changes cannot be stored")));
        db.CloseDB();
        EXPECT_EQ(QFileInfo(path).size(), 0);
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));
        ModelTest::WriteFile(path, stored);
        TestSupport::Prompts().shown.clear();
    }
}

// A backup copied over the file while the background check that the open began
// reads it: the check gives no verdict on what it read, neither the file as it
// was nor as it now is, and the file is told as replaced, never as damaged; a save
// then is refused without the engine's text, and nothing reaches the backup.
TEST_F(DatabaseSessionTest, ABackupCopiedOverTheFileWhileTheFullCheckRunsIsToldAsReplaced)
{
    const QString path = makeFile(QStringLiteral("test.rpd"), QStringLiteral("before"));
    const QByteArray backup = FileBytes(path);
    Exec(path, QStringLiteral("update Props set Name='kept'; insert into Props(myid, Name) with recursive "
                              "n(i) as (select 2 union all select i+1 from n where i<200) "
                              "select i, hex(randomblob(200)) from n"));
    EngineWatch watch;
    watch.AtNextCheckElsewhere([&] { EXPECT_TRUE(ModelTest::WriteOverFromAnotherProcess(path, backup)); });
    ClassDB db;
    ASSERT_EQ(db.OpenDB(path), ClassDB::Opened);
    db.FinishFullCheck();
    EXPECT_EQ(watch.ChecksElsewhere(), 1);
    const QString told = QStringLiteral("test.rpd was replaced by another program: changes cannot be stored");
    EXPECT_EQ(messages(), QStringList(told));
    EXPECT_TRUE(db.IsReadOnly());
    EXPECT_EQ(nameOf(db), QStringLiteral("before"));
    EXPECT_FALSE(setRpm(db, 3000));
    DatabaseRecord record;
    EXPECT_EQ(db.SetRecord(QStringLiteral("Props"), record, 0), 0);
    db.CloseDB();
    EXPECT_EQ(messages(), QStringList(told));
    EXPECT_TRUE(FileBytes(path) == backup);
}

// A backup with the file's change counter copied over it as the open's check of
// its pages begins, once the open has read its layout: the check gives no verdict
// on what it met; the file does not open, told as replaced, never as damaged, and
// nothing reaches the backup.
TEST_F(DatabaseSessionTest, ABackupCopiedOverTheFileAsTheOpenChecksItIsToldAsReplaced)
{
    const QString path = makeFile(QStringLiteral("test.rpd"), QStringLiteral("kept"));
    // Longer than the file, so that the header the open read says otherwise.
    const QByteArray backup = ModelTest::CopyWithSameCounter(
        path, folder.Path(QStringLiteral("backup.rpd")),
        QStringLiteral("insert into Props(myid, Name) with recursive n(i) as (select 2 union all select i+1 from n "
                       "where i<200) select i, hex(randomblob(200)) from n"));
    EngineWatch watch;
    watch.AtNextStatementHere("quick_check",
                              [&] { EXPECT_TRUE(ModelTest::WriteOverFromAnotherProcess(path, backup)); });
    ClassDB db;
    EXPECT_EQ(db.OpenDB(path), ClassDB::CheckFailed);
    EXPECT_EQ(messages(), QStringList(QStringLiteral("Cannot open the database \"test.rpd\": test.rpd was replaced by "
                                                     "another program")));
    db.CloseDB();
    EXPECT_TRUE(FileBytes(path) == backup);
}

// The same before the first write, where the window's thread runs the full check
// itself: the check on a thread of its own found the file held by another program
// at each of its tries, and a backup with the file's change counter lands before
// that write. The write is refused as the file's replacement, never as damage.
TEST_F(DatabaseSessionTest, ABackupCopiedOverTheFileBeforeTheFirstWritesCheckIsToldAsReplaced)
{
    const ShortWaits waits(20, 300, 10);
    const QString path = makeFile(QStringLiteral("test.rpd"), QStringLiteral("kept"));
    EngineWatch watch;
    watch.HoldNext();
    ClassDB db;
    ASSERT_EQ(db.OpenDB(path), ClassDB::Opened);
    ASSERT_TRUE(watch.WaitHeld());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
    watch.Release();
    for (int tries = 0; tries < 8; ++tries)
        db.FinishFullCheck();
    sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_EQ(nameOf(db), QStringLiteral("kept"));
    ASSERT_EQ(watch.ChecksHere(), 0);
    const QByteArray backup = ModelTest::CopyWithSameCounter(path, folder.Path(QStringLiteral("backup.rpd")),
                                                             QStringLiteral("update Props set Name='OTHER COPY'"));
    ASSERT_EQ(backup.size(), FileBytes(path).size());
    ASSERT_TRUE(ModelTest::WriteOverFromAnotherProcess(path, backup));

    // A write that reads nothing first: the check is the first to take the lock.
    EXPECT_FALSE(db.Execute(QStringLiteral("update Props set rpm=3000")));
    EXPECT_EQ(watch.ChecksHere(), 1);
    EXPECT_EQ(messages(),
              QStringList(QStringLiteral("test.rpd was replaced by another program: changes cannot be stored")));
    EXPECT_TRUE(db.IsReadOnly());
    EXPECT_EQ(nameOf(db), QStringLiteral("OTHER COPY"));
    db.CloseDB();
    EXPECT_TRUE(FileBytes(path) == backup);
}


namespace {

// Runs a program with its arguments as another process; true where it ended well.
bool runProgram(const std::vector<QByteArray>& command)
{
    std::vector<char*> argv;
    for (const QByteArray& argument : command)
        argv.push_back(const_cast<char*>(argument.constData()));
    argv.push_back(nullptr);
    return InAnotherProcess([&] {
        ::execvp(argv.front(), argv.data());
        return false;
    });
}

// Notifications of writes refused, as where the user's limit of them is reached.
struct NotificationsRefused {
    explicit NotificationsRefused(bool refused)
        : old(ContentWrites::SetStartRefused(refused))
    {
    }
    ~NotificationsRefused() { ContentWrites::SetStartRefused(old); }
    bool old;
};

} // namespace

// A backup as another program wrote it (each table on other pages, under the
// file's own header and of its size: nothing in the file's first bytes, its size
// or its change counter tells it from the file) copied over the file as the
// background check begins to read it. The check reads some pages of each, which
// are no file at all: the file is told as replaced, never as damaged, whether or
// not the kernel tells of writes; it is read as it now stands, and nothing is
// written into it.
TEST_F(DatabaseSessionTest, ACopyLandingWhileTheFullCheckReadsIsToldAsReplacedNeverAsDamaged)
{
    const QString copied = folder.Path(QStringLiteral("copy.rpd"));
    const QByteArray from = QFile::encodeName(copied);
    // As copying programs write it: cut to nothing first, or written over in place.
    const struct {
        const char* how;
        bool refused;
    } cases[] = {{"cp", false}, {"cp", true}, {"dd conv=notrunc", false}, {"dd conv=notrunc", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        SCOPED_TRACE(c.refused ? "notifications refused" : "notifications");
        const NotificationsRefused notifications(c.refused);
        const QString path = makeFile(QStringLiteral("%1.rpd").arg(int(&c - cases)), QStringLiteral("kept"));
        Exec(path, QStringLiteral("insert into Props(myid, Name) with recursive n(i) as (select 2 union all "
                                  "select i+1 from n where i<200) select i, hex(randomblob(200)) from n"));
        const QByteArray copy =
            ModelTest::CopyWithOtherLayout(path, copied, QStringLiteral("update Props set Name='KEPT' where myid=1"));
        ASSERT_EQ(copy.size(), FileBytes(path).size());
        ASSERT_TRUE(copy.left(100) == FileBytes(path).left(100));
        ASSERT_EQ(Query(copied, QStringLiteral("PRAGMA integrity_check")), QStringList(QStringLiteral("ok")));
        const QByteArray to = QFile::encodeName(path);
        const std::vector<QByteArray> command = QByteArray(c.how) == "cp"
            ? std::vector<QByteArray>{"cp", from, to}
            : std::vector<QByteArray>{"dd", "if=" + from, "of=" + to, "conv=notrunc", "status=none"};
        EngineWatch watch;
        watch.AtNextCheckElsewhere([&] { EXPECT_TRUE(runProgram(command)); });
        ClassDB db;
        ASSERT_EQ(db.OpenDB(path), ClassDB::Opened);
        int replaced = 0;
        db.Replaced = [&replaced] { ++replaced; };
        db.FinishFullCheck();
        EXPECT_EQ(watch.ChecksElsewhere(), 1);
        const QString told = QStringLiteral("%1 was replaced by another program: changes cannot be stored")
                                 .arg(QFileInfo(path).fileName());
        EXPECT_EQ(messages(), QStringList(told));
        EXPECT_EQ(replaced, 1);
        EXPECT_TRUE(db.IsReadOnly());
        EXPECT_EQ(nameOf(db), QStringLiteral("KEPT"));
        EXPECT_FALSE(setRpm(db, 3000));
        db.CloseDB();
        EXPECT_EQ(messages(), QStringList(told));
        EXPECT_TRUE(FileBytes(path) == copy);
        TestSupport::Prompts().shown.clear();
    }
}

// The same copy landing as the open's quick check of the pages begins: what the
// check reads is neither file, and the open says that the file was replaced
// rather than opening it as damaged, whether or not the kernel tells of writes.
// Opened again, the copy is read as the file.
TEST_F(DatabaseSessionTest, ACopyLandingAsTheOpenChecksThePagesIsNoDamage)
{
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "notifications refused" : "notifications");
        const NotificationsRefused notifications(refused);
        const QString name = QStringLiteral("%1.rpd").arg(refused);
        const QString path = makeFile(name, QStringLiteral("kept"));
        Exec(path, QStringLiteral("insert into Props(myid, Name) with recursive n(i) as (select 2 union all "
                                  "select i+1 from n where i<200) select i, hex(randomblob(200)) from n"));
        const QByteArray copy = ModelTest::CopyWithOtherLayout(
            path, folder.Path(QStringLiteral("copy.rpd")), QStringLiteral("update Props set Name='KEPT' where myid=1"));
        ASSERT_EQ(copy.size(), FileBytes(path).size());
        EngineWatch watch;
        watch.AtRowHere("quick_check", 0, [&] { EXPECT_TRUE(ModelTest::WriteOverFromAnotherProcess(path, copy)); });
        ClassDB db;
        EXPECT_EQ(db.OpenDB(path), ClassDB::CheckFailed);
        EXPECT_EQ(messages(), QStringList(QStringLiteral("Cannot open the database \"%1\": %1 was replaced by another "
                                                         "program")
                                              .arg(name)));
        db.CloseDB();
        TestSupport::Prompts().shown.clear();
        ASSERT_EQ(db.OpenDB(path), ClassDB::Opened);
        db.FinishFullCheck();
        EXPECT_EQ(nameOf(db), QStringLiteral("KEPT"));
        EXPECT_FALSE(db.IsReadOnly());
        EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('\n')).toStdString();
        db.CloseDB();
        EXPECT_TRUE(FileBytes(path) == copy);
        TestSupport::Prompts().shown.clear();
    }
}

// A backup with the file's change counter, smaller than the file, copied over it
// while a statement reads it (between two rows): the rest of the statement meets
// pages that the backup does not hold. That is told once as a replacement, never
// as damage, and the read is made again on the backup.
TEST_F(DatabaseSessionTest, ACopyLandingWhileAStatementReadsIsToldAsReplacedNeverAsDamaged)
{
    const QString path = makeFile(QStringLiteral("test.rpd"), QStringLiteral("kept"));
    Exec(path, QStringLiteral("insert into Polare(myid, profil_id, Re, ca, cw, alpha) with recursive "
                              "n(i) as (select 1 union all select i+1 from n where i<3000) "
                              "select i, 1, 100000, i*0.001, 0.01, i*0.01 from n"));
    EngineWatch watch;
    ClassDB db;
    ASSERT_EQ(db.OpenDB(path), ClassDB::Opened);
    db.FinishFullCheck();
    // Another program's save: what the window held of the file is read anew.
    Exec(path, QStringLiteral("update Props set rpm=1500"));
    const QByteArray backup = ModelTest::CopyWithSameCounter(
        path, folder.Path(QStringLiteral("backup.rpd")), QStringLiteral("delete from Polare where myid>10; VACUUM"));
    ASSERT_LT(backup.size(), FileBytes(path).size() / 4);
    watch.AtRowHere("from Polare", 100, [&] { EXPECT_TRUE(ModelTest::WriteOverFromAnotherProcess(path, backup)); });
    const auto rows = db.GetRecordSet(QStringLiteral("select myid from Polare order by rowid"));
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(rows->RowCount(), 10);
    EXPECT_EQ(messages(), QStringList(QStringLiteral("test.rpd was replaced by another program: changes cannot be "
                                                     "stored")));
    EXPECT_TRUE(db.IsReadOnly());
    EXPECT_FALSE(setRpm(db, 3000));
    db.CloseDB();
    EXPECT_EQ(messages().size(), 1);
    EXPECT_TRUE(FileBytes(path) == backup);
}

// A copy written over the open file in two goes while a window reads record after
// record, as a slow copy lands: first the file cut to its first page, then the
// rest. The replacement is told once, never as damage, the reads that meet the
// copy half written fail without a word, and once it is whole, every read shows
// the copy's records.
TEST_F(DatabaseSessionTest, ACopyLandingInStagesIsToldOnceAndReadOnceWhole)
{
    const QString path = makeFile(QStringLiteral("test.rpd"), QStringLiteral("kept"));
    Exec(path, QStringLiteral("update Props set Name='Propeller 1'; insert into Props(myid, Name) with recursive "
                              "n(i) as (select 2 union all select i+1 from n where i<300) "
                              "select i, 'Propeller ' || i from n"));
    const QByteArray copy = ModelTest::CopyWithSameCounter(path, folder.Path(QStringLiteral("copy.rpd")),
                                                           QStringLiteral("update Props set Name='Copy of ' || myid"));
    ASSERT_EQ(copy.size(), FileBytes(path).size());
    ClassDB db;
    ASSERT_EQ(db.OpenDB(path), ClassDB::Opened);
    db.FinishFullCheck();
    const QByteArray file = QFile::encodeName(path);
    QStringList shown;
    for (int key = 1; key <= 300; key += 10) {
        if (key == 101) {
            ASSERT_TRUE(InAnotherProcess([&] {
                const int fd = ::open(file.constData(), O_WRONLY | O_TRUNC);
                return fd >= 0 && ::write(fd, copy.constData(), 4096) == 4096;
            }));
        } else if (key == 201) {
            ASSERT_TRUE(InAnotherProcess([&] {
                const int fd = ::open(file.constData(), O_WRONLY);
                return fd >= 0 && ::pwrite(fd, copy.constData() + 4096, size_t(copy.size() - 4096), 4096)
                    == copy.size() - 4096;
            }));
        }
        shown << nameOf(db, key);
    }
    for (int i = 0; i < shown.size(); ++i) {
        const int key = 1 + 10 * i;
        EXPECT_EQ(shown[i], key < 101 ? QStringLiteral("Propeller %1").arg(key)
                            : key < 201 ? QString()
                                        : QStringLiteral("Copy of %1").arg(key))
            << key;
    }
    EXPECT_EQ(messages(), QStringList(QStringLiteral("test.rpd was replaced by another program: changes cannot be "
                                                     "stored")));
    EXPECT_TRUE(db.IsReadOnly());
    db.CloseDB();
    EXPECT_TRUE(FileBytes(path) == copy);
}

namespace {

// What another program does to a file that the program reads as it stands.
const struct {
    const char* what;
    const char* sql;
} kChangesAsItStands[] = {
    {"another program's open plays the log", "select count(*) from Polare"},
    {"another program rebuilds the file", "VACUUM"},
};

} // namespace

// A file opened read-only as it stands, beside the log a killed program left in
// it: another program then opens the file, which plays that log into it, or
// rebuilds it (VACUUM). The file is sound all the while and never called damaged;
// the change is told once as another program's, and nothing is shown from a read
// that met it: the file is read no more until it is opened again.
TEST_F(DatabaseSessionTest, AFileChangedUnderASessionReadAsItStandsIsToldAndReadNoMore)
{
    for (const auto& c : kChangesAsItStands) {
        SCOPED_TRACE(c.what);
        const QString path = fileBesideALeftLog(int(&c - kChangesAsItStands));
        const QString wal = path + QStringLiteral("-wal");
        ASSERT_GT(FileBytes(wal).size(), 32);
        ClassDB db;
        ASSERT_EQ(db.OpenDB(path), ClassDB::Opened);
        db.FinishFullCheck();
        ASSERT_TRUE(db.IsReadOnly());
        // Some of it read, so that the engine holds some of its pages.
        const auto before = db.GetRecordSet(QStringLiteral("select count(*) from Polare where myid<50"));
        ASSERT_TRUE(before.has_value());
        ASSERT_EQ(before->IdxField(1).IntegerValue(), 49);
        const QString points = QStringLiteral("select count(*), sum(alpha) from Polare where profil_id=1");
        TestSupport::Prompts().shown.clear();

        ASSERT_TRUE(commitElsewhere(path, c.sql));
        ASSERT_LE(FileBytes(wal).size(), 0);
        ASSERT_EQ(Query(path, QStringLiteral("PRAGMA integrity_check")), QStringList(QStringLiteral("ok")));
        EXPECT_FALSE(db.GetRecordSet(points).has_value());
        DatabaseRecord record;
        EXPECT_EQ(db.GetRecord(QStringLiteral("Props"), record, 1), 0);
        for (int32_t key : {1, 2, 19999})
            EXPECT_FALSE(db.ReadByKey(QStringLiteral("Polare"), {QStringLiteral("myid")}, {DbValue(key)}).has_value());
        db.FinishFullCheck();
        EXPECT_EQ(messages(), QStringList(QStringLiteral("%1 was changed by another program: open it again to see "
                                                         "it as it now stands")
                                              .arg(QFileInfo(path).fileName())));
        db.CloseDB();
        TestSupport::Prompts().shown.clear();
        // Opened again, it reads as it now stands.
        ASSERT_EQ(db.OpenDB(path), ClassDB::Opened);
        const auto after = db.GetRecordSet(points);
        ASSERT_TRUE(after.has_value());
        EXPECT_EQ(after->IdxField(1).IntegerValue(), 10000);
        EXPECT_FALSE(db.IsReadOnly());
        db.CloseDB();
        EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('\n')).toStdString();
        TestSupport::Prompts().shown.clear();
    }
}

// The same change landing in the middle of a read, between the rows it hands back:
// the read gives none of them, neither the rows before the change beside those
// after it nor a verdict of damage on what it met; the change is told once.
TEST_F(DatabaseSessionTest, RowsReadWhileAFileReadAsItStandsChangesAreNotShown)
{
    for (const auto& c : kChangesAsItStands) {
        SCOPED_TRACE(c.what);
        const QString path = fileBesideALeftLog(int(&c - kChangesAsItStands));
        EngineWatch watch;
        ClassDB db;
        ASSERT_EQ(db.OpenDB(path), ClassDB::Opened);
        db.FinishFullCheck();
        ASSERT_TRUE(db.IsReadOnly());
        TestSupport::Prompts().shown.clear();
        watch.AtRowHere("from Polare", 100, [&] { EXPECT_TRUE(commitElsewhere(path, c.sql)); });
        EXPECT_FALSE(db.GetRecordSet(QStringLiteral("select myid, alpha from Polare order by myid")).has_value());
        db.FinishFullCheck();
        EXPECT_EQ(messages(), QStringList(QStringLiteral("%1 was changed by another program: open it again to see "
                                                         "it as it now stands")
                                              .arg(QFileInfo(path).fileName())));
        db.CloseDB();
        TestSupport::Prompts().shown.clear();
    }
}

// A sync tool saves by a copy renamed over the file, and a user deletes it, while
// a unit of the program's writes is open, or while a lone write of it commits:
// the file at the name holds none of it, and nothing says it was stored. The
// unit is rolled back (the write that committed is reported as failed), the
// move is told once, and the file is read-only from then on.
TEST_F(DatabaseSessionTest, AUnitCommitsOnlyIntoTheFileStillAtItsName)
{
    const struct {
        const char* what;
        bool deleted;
        bool whileCommitting;
    } cases[] = {
        {"a copy renamed over it while the unit is open", false, false},
        {"deleted while the unit is open", true, false},
        {"a copy renamed over it while a lone write commits", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = makeFile(QStringLiteral("%1.rpd").arg(int(&c - cases)), QStringLiteral("kept"));
        const QString name = QFileInfo(path).fileName();
        ClassDB db;
        ASSERT_EQ(db.OpenDB(path), ClassDB::Opened);
        db.FinishFullCheck();
        ASSERT_TRUE(setRpm(db, 2000));
        const QByteArray saved = FileBytes(path);
        const QByteArray native = QFile::encodeName(path);
        auto moveOver = [&] {
            ASSERT_TRUE(InAnotherProcess([&] {
                if (c.deleted)
                    return ::unlink(native.constData()) == 0;
                const QByteArray temporary = native + ".sync";
                return TestSupport::WriteNativeFile(temporary, saved)
                    && ::rename(temporary.constData(), native.constData()) == 0;
            }));
        };
        if (c.whileCommitting) {
            bool moved = false;
            const auto old = PageLedger::SetCommitWritten([&] {
                if (!std::exchange(moved, true))
                    moveOver();
            });
            EXPECT_FALSE(setRpm(db, 3000));
            PageLedger::SetCommitWritten(old);
            EXPECT_TRUE(moved);
        } else {
            ClassDB::Transaction unit(db);
            ASSERT_TRUE(unit.Begun());
            DatabaseRecord record;
            record.SetColumn(QStringLiteral("Name"), QStringLiteral("new"));
            ASSERT_GT(db.SetRecord(QStringLiteral("Props"), record, 0), 0);
            moveOver();
            EXPECT_FALSE(unit.Commit());
        }
        EXPECT_EQ(messages(), QStringList(QStringLiteral("%1 was moved, replaced or deleted by another program: "
                                                         "changes cannot be stored")
                                              .arg(name)));
        EXPECT_TRUE(db.IsReadOnly());
        EXPECT_FALSE(setRpm(db, 4000));
        db.CloseDB();
        if (c.deleted) {
            EXPECT_FALSE(QFileInfo::exists(path));
        } else {
            EXPECT_TRUE(FileBytes(path) == saved);
        }
        TestSupport::Prompts().shown.clear();
    }
}

// A copy of another state of the file, with its change counter and size, lands
// while the program's own commit writes (after its pages, before its lock is
// let go): the commit is found not to have landed in the file as written, told
// as a replacement, reported as not stored, and nothing more is written into it.
TEST_F(DatabaseSessionTest, ACopyLandingWhileACommitWritesIsFoundRightAfterIt)
{
    for (const bool unit : {false, true}) {
        SCOPED_TRACE(unit ? "a unit of writes" : "a lone write");
        const QString path = makeFile(QStringLiteral("%1.rpd").arg(int(unit)), QStringLiteral("kept"));
        ClassDB db;
        ASSERT_EQ(db.OpenDB(path), ClassDB::Opened);
        db.FinishFullCheck();
        ASSERT_TRUE(setRpm(db, 2000));
        const QByteArray copy = ModelTest::CopyWithSameCounter(path, folder.Path(QStringLiteral("copy.rpd")),
                                                               QStringLiteral("update Props set Name='COPY'"));
        bool landed = false;
        const auto old = PageLedger::SetCommitWritten([&] {
            if (!std::exchange(landed, true))
                EXPECT_TRUE(ModelTest::WriteOverFromAnotherProcess(path, copy));
        });
        if (unit) {
            ClassDB::Transaction writes(db);
            ASSERT_TRUE(writes.Begun());
            ASSERT_TRUE(setRpm(db, 3000));
            EXPECT_FALSE(writes.Commit());
        } else {
            EXPECT_FALSE(setRpm(db, 3000));
        }
        PageLedger::SetCommitWritten(old);
        ASSERT_TRUE(landed);
        EXPECT_EQ(messages(), QStringList(QStringLiteral("%1 was replaced by another program: changes cannot be "
                                                         "stored")
                                              .arg(QFileInfo(path).fileName())));
        EXPECT_TRUE(db.IsReadOnly());
        EXPECT_EQ(nameOf(db), QStringLiteral("COPY"));
        EXPECT_FALSE(setRpm(db, 4000));
        db.CloseDB();
        EXPECT_TRUE(FileBytes(path) == copy);
        TestSupport::Prompts().shown.clear();
    }
}

// Two windows on the file; another program saves, one window reads, then a copy
// of another state of the file with its change counter and size is written over
// it, changing the page that window read: the other window's save is refused,
// and both are told, before anything reaches the copy.
TEST_F(DatabaseSessionTest, ACopyChangingAPageAnotherWindowReadTakesNoSave)
{
    const QString path = makeLongFile(folder, QStringLiteral("test.rpd"), QStringLiteral("Alpha"));
    ClassDB a;
    ClassDB b;
    ASSERT_EQ(a.OpenDB(path), ClassDB::Opened);
    ASSERT_EQ(b.OpenDB(path), ClassDB::Opened);
    a.FinishFullCheck();
    b.FinishFullCheck();
    ASSERT_TRUE(setRpm(a, 2000));
    ASSERT_TRUE(commitElsewhere(path, "update Props set rpm=7 where myid=200"));
    ASSERT_EQ(nameOf(b), QStringLiteral("Alpha"));
    const QByteArray copy =
        ModelTest::CopyWithSameCounter(path, folder.Path(QStringLiteral("copy.rpd")),
                                       QStringLiteral("update Props set Name='Omega' where myid=1"));
    ASSERT_EQ(copy.size(), FileBytes(path).size());
    ASSERT_TRUE(ModelTest::WriteOverFromAnotherProcess(path, copy));
    EXPECT_FALSE(a.SetEntry(QStringLiteral("Props"), QStringLiteral("rpm"), 200, DbValue(3000)));
    EXPECT_TRUE(FileBytes(path) == copy);
    EXPECT_FALSE(setRpm(b, 3000));
    EXPECT_TRUE(a.IsReadOnly());
    EXPECT_TRUE(b.IsReadOnly());
    const QString told = QStringLiteral("test.rpd was replaced by another program: changes cannot be stored");
    EXPECT_EQ(messages(), QStringList({told, told}));
    a.CloseDB();
    b.CloseDB();
    EXPECT_TRUE(FileBytes(path) == copy);
}
