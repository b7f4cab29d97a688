#include "CrashAtWrite.h"
#include "ModelTestSupport.h"
#include "engine/ContentWatch.h"
#include "engine/EngineConnection.h"
#include "engine/PageLedger.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

using ModelTest::Exec;

// Another program's commit without a journal file reaches the file in several
// writes; a watch begun while it is halfway takes what it sees as seen only once
// the commit is whole (under the engine's lock), so that the commit's other
// half is never taken for a write without a commit.
TEST(ContentWatch, AWatchBegunWhileAnotherProgramCommitsTakesTheWholeCommit)
{
    ModelTest::Folder folder;
    const QString path = folder.Path(QStringLiteral("test.db"));
    Exec(path, QStringLiteral("create table t(x); insert into t with recursive n(i) as (select 1 union all select "
                              "i+1 from n where i<300) select hex(randomblob(300)) from n"));
    sqlite3* db = EngineConnection::Open(path, EngineConnection::Mode::ReadWrite, nullptr, PageLedger::VfsName());
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(sqlite3_exec(db, "select count(*) from t", nullptr, nullptr, nullptr), SQLITE_OK);
    const QString paused = folder.Path(QStringLiteral("paused"));
    const pid_t other = CrashAtWrite::PauseAt(
        path, "PRAGMA journal_mode=OFF; update t set x=hex(randomblob(300))", 2, paused, 400);
    ASSERT_GT(other, 0);
    for (int i = 0; i < 500 && !QFileInfo::exists(paused); ++i)
        ::usleep(10000);
    ASSERT_TRUE(QFileInfo::exists(paused));
    ContentWatch watch;
    watch.Start(db);
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(sqlite3_exec(db, "select count(*) from t", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(watch.Replaced());
    watch.Stop();
    EngineConnection::Close(db);
}
