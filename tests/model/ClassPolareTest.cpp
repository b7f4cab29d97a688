/*
 * Checks how ClassPolare moves one polar, the points of one airfoil at one Reynolds number,
 * between its ca, cw, alpha and id arrays and the Polare table. DB2Polare reads rows into the
 * arrays. Polare2DB writes n_points points back, reusing row keys, deleting rows left over and
 * adding new ones. Each test runs on a new database file that SetUp creates and opens, seeds rows
 * with direct SQL and checks the table by query.
 */
#include "ModelTestSupport.h"
#include "TestSupport.h"
#include "model/ClassDB.h"
#include "model/ClassPolare.h"

#include <gtest/gtest.h>

using ModelTest::Exec;
using ModelTest::Query;

namespace {

class ClassPolareTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = folder.Path(QStringLiteral("polars.rpd"));
        ASSERT_TRUE(ClassDB().NewDB(path));
        ASSERT_EQ(db.OpenDB(path), ClassDB::Opened);
        // Rows of other polars that no write of airfoil 1 at 100000 may touch.
        Exec(path, QStringLiteral("insert into Polare values(1, 2, 100000, 9, 9, 9);"
                                  "insert into Polare values(2, 1, 200000, 8, 8, 8);"));
    }

    // Inserts count rows for airfoil 1 at Re 100000, keyed firstKey onward, with ca 0.1*i, cw 0.01
    // and alpha i; storeRows(3) gives keys 10, 11, 12 with alpha 0, 1, 2.
    void storeRows(int count, int firstKey = 10)
    {
        for (int i = 0; i < count; ++i)
            Exec(path, QStringLiteral("insert into Polare values(%1, 1, 100000, %2, 0.01, %3)")
                           .arg(firstKey + i)
                           .arg(0.1 * i)
                           .arg(i));
    }

    // The polar's rows as "myid ca alpha", in the engine's order.
    QStringList rows(int profil = 1, const QString& re = QStringLiteral("100000"))
    {
        // Query joins columns with '|', which is turned into spaces so rows compare with strings
        // such as "10 1.0 10.0".
        return Query(path, QStringLiteral("select myid, ca, alpha from Polare where profil_id=%1 and Re=%2")
                               .arg(profil)
                               .arg(re))
            .replaceInStrings(QStringLiteral("|"), QStringLiteral(" "));
    }

    // The two rows seeded in SetUp, compared before and after writes to show that no other polar
    // is touched.
    QStringList others() { return Query(path, QStringLiteral("select * from Polare where myid in (1, 2) order by myid")); }

    // Point values differ from those of storeRows (ca 1+i, alpha 10+i), and id is left as loading
    // or construction left it, so the result shows which rows were reused.
    void setPoints(ClassPolare& polar, int count)
    {
        polar.n_points = count;
        for (int i = 0; i < count; ++i) {
            polar.ca[std::size_t(i)] = 1 + i;
            polar.cw[std::size_t(i)] = 0.02;
            polar.alpha[std::size_t(i)] = 10 + i;
        }
    }

    ModelTest::Folder folder;
    QString path;
    ClassDB db;
};

TEST_F(ClassPolareTest, StoringRewritesInPlaceDeletesSurplusAndAddsNewKeys)
{
    struct Case {
        int stored;
        int points;
        QStringList expected;
    };
    // Cases run in order on the same file. With only keys 1 and 2 left after the delete, three new
    // points get keys 3, 4, 5; five rows and seven points reuse 10 to 14 and add 15 and 16; seven
    // rows and five points keep 10 to 14 and drop 15 and 16; zero points remove every row.
    const Case cases[] = {
        {0, 3, {"3 1.0 10.0", "4 2.0 11.0", "5 3.0 12.0"}},
        {5, 7, {"10 1.0 10.0", "11 2.0 11.0", "12 3.0 12.0", "13 4.0 13.0", "14 5.0 14.0", "15 6.0 15.0",
                "16 7.0 16.0"}},
        {7, 5, {"10 1.0 10.0", "11 2.0 11.0", "12 3.0 12.0", "13 4.0 13.0", "14 5.0 14.0"}},
        {3, 0, {}},
    };
    const QStringList before = others();
    for (const Case& c : cases) {
        Exec(path, QStringLiteral("delete from Polare where profil_id=1 and Re=100000"));
        storeRows(c.stored);
        ClassPolare polar(&db);
        ASSERT_EQ(polar.DB2Polare(1, 100000), c.stored);
        setPoints(polar, c.points);
        EXPECT_TRUE(polar.Polare2DB(1, 100000)) << c.stored;
        EXPECT_EQ(rows(), c.expected) << c.stored << " rows, " << c.points << " points";
        // The keys written are copied back into id point by point, matching the first column of
        // each expected row.
        for (int i = 0; i < c.points; ++i)
            EXPECT_EQ(QString::number(polar.id[std::size_t(i)]), c.expected.at(i).section(' ', 0, 0));
        EXPECT_EQ(others(), before);
    }
    EXPECT_TRUE(TestSupport::Prompts().Messages().isEmpty());
}

TEST_F(ClassPolareTest, PointsNeverStoredKeepTheRowsOwnKeys)
{
    // A damaged file: rows keyed 0, one of them another airfoil's.
    Exec(path, QStringLiteral("insert into Polare values(0, 3, 100000, 7, 7, 7);"));
    storeRows(3, 0);
    // Now all three of this polar's rows and the airfoil 3 row share key 0.
    Exec(path, QStringLiteral("update Polare set myid=0 where profil_id=1 and Re=100000"));
    ClassPolare polar(&db); // fresh, as read from a polar file: every key 0
    setPoints(polar, 2);
    // A polar whose ids are all 0 rewrites two of the rows keyed 0 and drops the third, while the
    // airfoil 3 row keyed 0 survives.
    ASSERT_TRUE(polar.Polare2DB(1, 100000));
    EXPECT_EQ(rows(), QStringList({"0 1.0 10.0", "0 2.0 11.0"}));
    EXPECT_EQ(Query(path, QStringLiteral("select profil_id from Polare where myid=0 and profil_id<>1")),
              QStringList(QStringLiteral("3")));

    Exec(path, QStringLiteral("delete from Polare where profil_id=1 and Re=100000"));
    // Two stored rows and three points: keys 40 and 41 go to the first points and the third gets
    // the next key, 42.
    storeRows(2, 40);
    ClassPolare fresh(&db);
    setPoints(fresh, 3);
    ASSERT_TRUE(fresh.Polare2DB(1, 100000));
    EXPECT_EQ(rows(), QStringList({"40 1.0 10.0", "41 2.0 11.0", "42 3.0 12.0"}));
    EXPECT_EQ(fresh.id[0], 40);
    EXPECT_EQ(fresh.id[2], 42);
}

TEST_F(ClassPolareTest, LoadsAllThirtyThreePointsAndFindsTheReynoldsNumber)
{
    storeRows(35);
    ClassPolare polar(&db);
    // Of 35 rows only 33 load, keyed 10 to 42; Re must match exactly, so 100000.5 loads nothing
    // and sets n_points to 0.
    EXPECT_EQ(polar.DB2Polare(1, 100000.0), 33);
    EXPECT_EQ(polar.n_points, 33);
    EXPECT_EQ(polar.id[32], 42);
    EXPECT_DOUBLE_EQ(polar.alpha[32], 32);
    EXPECT_EQ(polar.DB2Polare(1, 100000.5), 0);
    EXPECT_EQ(polar.n_points, 0);
    // Airfoil 2's only row is the one SetUp inserted, with ca 9.
    EXPECT_EQ(polar.DB2Polare(2, 100000), 1);
    EXPECT_DOUBLE_EQ(polar.ca[0], 9);
}

TEST_F(ClassPolareTest, AResortedPolarKeepsItsRowKeys)
{
    storeRows(3);
    ClassPolare polar(&db);
    ASSERT_EQ(polar.DB2Polare(1, 100000), 3);
    // The editor writes the points back sorted and leaves id as it was.
    std::swap(polar.alpha[0], polar.alpha[2]);
    std::swap(polar.ca[0], polar.ca[2]);
    // Each point goes to the row its id names, so row 10 takes point 0's swapped values (ca 0.2,
    // alpha 2) and row 12 those of the old point 0.
    ASSERT_TRUE(polar.Polare2DB(1, 100000));
    EXPECT_EQ(rows(), QStringList({"10 0.2 2.0", "11 0.1 1.0", "12 0.0 0.0"}));
}

TEST_F(ClassPolareTest, AFailedWriteRollsThePolarBackAndIsShown)
{
    storeRows(5);
    const QStringList before = rows();
    // The file refuses the last point only, after every other row was written.
    Exec(path, QStringLiteral("create trigger refuse before insert on Polare when new.alpha > 100 "
                              "begin select raise(abort, 'disk full'); end"));
    ClassPolare polar(&db);
    ASSERT_EQ(polar.DB2Polare(1, 100000), 5);
    // The write updates five rows and inserts two, and the trigger aborts the second insert at
    // alpha 200; afterwards both the rows and this copy of id must be as before.
    const auto keys = polar.id;
    setPoints(polar, 7);
    polar.alpha[6] = 200;
    EXPECT_FALSE(polar.Polare2DB(1, 100000));
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(polar.id, keys);
    // Before SetShowErrors(false) is called, the engine's message is the only prompt shown.
    EXPECT_EQ(TestSupport::Prompts().Messages(), QStringList(QStringLiteral("disk full")));

    // While failures are gathered by the caller, nothing is shown.
    TestSupport::Prompts().shown.clear();
    // With showing off, the same failure still returns false and leaves its text in ErrorMessage
    // for the caller.
    db.SetShowErrors(false);
    EXPECT_FALSE(polar.Polare2DB(1, 100000));
    EXPECT_TRUE(TestSupport::Prompts().Messages().isEmpty());
    EXPECT_EQ(db.ErrorMessage(), QStringLiteral("disk full"));
}

} // namespace
