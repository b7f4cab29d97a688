#include "EngineWatch.h"
#include "ModelTestSupport.h"
#include "TestSupport.h"
#include "model/IntegrityVerdict.h"
#include "platform/HeldFiles.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using ModelTest::Exec;

namespace {

// The connection the machine speaks for, as a script: what it answers, and what
// it was told.
class ScriptedHolder final : public IntegrityVerdict::Holder {
public:
    QString DisplayName() const override { return QStringLiteral("f.rpd"); }
    QString ReadOnlyMessage() const override { return QStringLiteral("f.rpd is read-only"); }
    bool Connected() const override { return true; }
    bool ConnectionWritable() const override { return writable; }
    bool InTransaction() const override { return inTransaction; }
    DatabaseJudge::Integrity CheckHere() override { return DatabaseJudge::Integrity::Intact; }
    bool RewrittenInPlace() override { return rewritten; }
    void WriteRefused(const QString& message) override { refusals << message; }
    void NoteLogLeft() override {}
    bool ReopenReadOnly() override
    {
        ++reopened;
        writable = false;
        return true;
    }
    void TurnedReadOnly() override { ++turnedReadOnly; }
    void FoundDamage() override { ++damageFound; }
    void FoundRewritten() override {}

    bool writable = true;
    bool inTransaction = false;
    bool rewritten = false;
    QStringList refusals;
    int reopened = 0;
    int turnedReadOnly = 0;
    int damageFound = 0;
};

class IntegrityVerdictTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = folder.Path(QStringLiteral("f.rpd"));
        Exec(path, QStringLiteral("create table t(x); create index t_x on t(x); insert into t values(1), (2), (3)"));
    }

    // The index's entries lead to the rows as they were before: only the full check sees it.
    void damage()
    {
        const QStringList entry = ModelTest::Query(path, QStringLiteral("select rootpage, quote(sql) from sqlite_master "
                                                                        "where name='t_x'"))
                                      .value(0)
                                      .split(QLatin1Char('|'));
        ASSERT_EQ(entry.size(), 2);
        Exec(path, QStringLiteral("PRAGMA writable_schema=ON; delete from sqlite_master where name='t_x'; "
                                  "PRAGMA schema_version=100"));
        Exec(path, QStringLiteral("update t set x = x + 10"));
        Exec(path, QStringLiteral("PRAGMA writable_schema=ON; insert into sqlite_master values('index', 't_x', 't', "
                                  "%1, %2); PRAGMA schema_version=101")
                       .arg(entry[0], entry[1]));
        ASSERT_NE(ModelTest::Query(path, QStringLiteral("PRAGMA integrity_check")), QStringList(QStringLiteral("ok")));
    }

    QStringList messages() { return TestSupport::Prompts().Messages(); }

    ModelTest::Folder folder;
    QString path;
    ScriptedHolder holder;
    IntegrityVerdict verdict{holder};
};

} // namespace

// Whether the file was moved away or rewritten in place, it is Gone: told once,
// read-only from then on, and a write is refused without a second message. Only
// a file rewritten in place is read again, as it now is.
TEST_F(IntegrityVerdictTest, AFileThatLeftItsPathOrWasRewrittenIsToldOnceAndRefusesWrites)
{
    const struct {
        const char* what;
        bool rewritten;
        QString told;
    } cases[] = {
        {"moved", false, QStringLiteral("f.rpd was moved, replaced or deleted by another program: changes cannot be "
                                        "stored")},
        {"rewritten", true, QStringLiteral("f.rpd was replaced by another program: changes cannot be stored")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::Prompts().shown.clear();
        holder = ScriptedHolder();
        verdict.Open(path, HeldFiles::Identify(path), EngineConnection::Mode::ReadOnly, true);
        EXPECT_TRUE(verdict.ConfirmFileOrTurnReadOnly());
        EXPECT_TRUE(verdict.WriteGate());
        const QString moved = folder.Path(QStringLiteral("moved.rpd"));
        if (c.rewritten) {
            holder.rewritten = true;
        } else {
            ASSERT_TRUE(QFile::rename(path, moved));
        }
        EXPECT_FALSE(verdict.ConfirmFileOrTurnReadOnly());
        EXPECT_EQ(verdict.Current(), IntegrityVerdict::State::Gone);
        EXPECT_TRUE(verdict.HoldsReadOnly());
        EXPECT_EQ(verdict.Rewritten(), c.rewritten);
        EXPECT_EQ(verdict.PathLeftTheFile(), !c.rewritten);
        EXPECT_EQ(holder.reopened, c.rewritten ? 1 : 0);
        EXPECT_EQ(holder.turnedReadOnly, 1);
        EXPECT_FALSE(verdict.WriteGate());
        EXPECT_EQ(holder.refusals, QStringList(holder.ReadOnlyMessage()));
        EXPECT_FALSE(verdict.ConfirmFileOrTurnReadOnly());
        EXPECT_EQ(messages(), QStringList(c.told));
        EXPECT_EQ(verdict.Tellings(), 1);
        verdict.Close();
        if (!c.rewritten) {
            ASSERT_TRUE(QFile::rename(moved, path));
        }
    }
}

// A verdict of damage that the background check gives while the holder's unit of
// writes is open waits for the unit's end, and is then told, from the event loop.
TEST_F(IntegrityVerdictTest, DamageFoundInsideAUnitOfWritesIsTakenWhenTheUnitEnds)
{
    damage();
    EngineWatch watch;
    watch.HoldNext();
    verdict.Open(path, HeldFiles::Identify(path), EngineConnection::Mode::ReadOnly, false);
    verdict.StartFullCheck();
    ASSERT_TRUE(watch.WaitHeld());
    holder.inTransaction = true;
    watch.Release();
    ASSERT_TRUE(watch.WaitClosed());
    QTest::qWait(100);
    EXPECT_EQ(verdict.Current(), IntegrityVerdict::State::Unchecked);
    EXPECT_TRUE(messages().isEmpty());
    holder.inTransaction = false;
    verdict.TransactionEnded();
    EXPECT_EQ(verdict.Current(), IntegrityVerdict::State::Unchecked); // not in the middle of the caller's work
    EXPECT_TRUE(QTest::qWaitFor([this] { return verdict.Current() == IntegrityVerdict::State::Damaged; }, 2000));
    EXPECT_EQ(messages(), QStringList(QStringLiteral("The database \"f.rpd\" is damaged. It is opened read-only: "
                                                     "changes will not be stored.")));
    EXPECT_EQ(holder.reopened, 1);
    EXPECT_EQ(holder.turnedReadOnly, 1);
    EXPECT_EQ(holder.damageFound, 1);
}
