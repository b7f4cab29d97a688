#include "CrashAtWrite.h"
#include "ModelTestSupport.h"
#include "TestSupport.h"
#include "model/ClassDB.h"
#include "model/DatabaseRecord.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using ModelTest::Exec;
using ModelTest::FileBytes;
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

    ModelTest::Folder folder;
};

// The engine's change counter in the file's header.
quint32 changeCounter(const QString& file)
{
    const QByteArray bytes = FileBytes(file);
    return bytes.size() < 28 ? 0 : quint32(uchar(bytes[24])) << 24 | quint32(uchar(bytes[25])) << 16
            | quint32(uchar(bytes[26])) << 8 | quint32(uchar(bytes[27]));
}

// Runs work in a child process, as another program; true when it ended well.
bool inAnotherProcess(const std::function<bool()>& work)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(work() ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
    ASSERT_TRUE(inAnotherProcess([&] {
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
        if (c.byWindow)
            EXPECT_EQ(nameOf(other), QStringLiteral("kept"));
        else
            EXPECT_EQ(Query(path, QStringLiteral("select Name from Props")), QStringList(QStringLiteral("kept")));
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
