#include "DatabaseFixture.h"
#include "EngineWatch.h"
#include "FullDisk.h"
#include "HeldElsewhere.h"
#include "ModelTestSupport.h"
#include "ShortWaits.h"
#include "TestSupport.h"
#include "model/ClassDB.h"
#include "model/ClassPolare.h"
#include "model/ClassProfile.h"
#include "model/ClassProp.h"
#include "platform/AppVersion.h"
#include "platform/HeldFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <chrono>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <limits>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using ModelTest::Exec;
using ModelTest::FileBytes;
using ModelTest::Query;

namespace {

const QString kProfile = QStringLiteral(
    "myid integer,name varchar,delta_beta double,polarcnt integer,re0 double,re1 double,re2 double,re3 double,"
    "re4 double,re5 double,rem1 varchar,rem2 varchar,pic varchar");
const QString kPolare = QStringLiteral("myid integer,profil_id integer,Re double,ca double,cw double,alpha double");
const QString kProps = QStringLiteral(
    "myid integer,Name varchar,Dia double,Blattzahl integer,Profil_id integer,tr0 double,tr1 double,tr2 double,"
    "tr3 double,tr4 double,tr5 double,tr6 double,tr7 double,tr8 double,b0 double,b1 double,b2 double,b3 double,"
    "b4 double,b5 double,b6 double,b7 double,b8 double,rpm integer,tau double");

class ClassDBTest : public ModelTest::DatabaseFixture {
protected:
    // A file with the given create statements, made by another writer.
    QString foreignFile(const QString& name, const QString& statements)
    {
        const QString file = folder.Path(name);
        Exec(file, statements);
        return file;
    }
};

TEST_F(ClassDBTest, NewFileHoldsTheLayoutToTheLetter)
{
    EXPECT_EQ(Query(path, QStringLiteral("select name, sql from sqlite_master where type='table' order by rowid")),
              QStringList({QStringLiteral("Profile|CREATE TABLE Profile(") + kProfile + QLatin1Char(')'),
                           QStringLiteral("Polare|CREATE TABLE Polare(") + kPolare + QLatin1Char(')'),
                           QStringLiteral("Props|CREATE TABLE Props(") + kProps + QLatin1Char(')'),
                           QStringLiteral("Versioninfo|CREATE TABLE Versioninfo(version VarChar,myid integer)")}));
    EXPECT_EQ(Query(path, QStringLiteral("select version, myid from Versioninfo")),
              QStringList(AppVersion::LongVersion() + QStringLiteral("|1")));
    EXPECT_EQ(Query(path, QStringLiteral("select (select count(*) from Profile) + (select count(*) from Polare) + "
                                         "(select count(*) from Props)")),
              QStringList(QStringLiteral("0")));
    // The check compares what the engine reports, spelled as the framework spelled it.
    EXPECT_EQ(db.GetFields(QStringLiteral("Versioninfo")), QStringLiteral("version VarChar,myid integer"));
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(ClassDBTest, OpenChecksTheLayoutAndLeavesOtherFilesUntouched)
{
    QString props = QStringLiteral("create table Profile(") + kProfile + QStringLiteral(");create table Polare(")
        + kPolare + QStringLiteral(");");
    auto withProps = [&](const QString& columns) { return props + QStringLiteral("create table Props(") + columns + ')'; };
    QString reordered = kProps;
    reordered.replace(QStringLiteral("myid integer,Name varchar"), QStringLiteral("Name varchar,myid integer"));
    QString otherType = kProps;
    otherType.replace(QStringLiteral("Dia double"), QStringLiteral("Dia integer"));
    // The right columns, with schema code of another writer's that would run in our writes.
    const QString layout =
        withProps(kProps) + QStringLiteral(";create table Versioninfo(version VarChar,myid integer);");
    const QString profileView = QStringLiteral("create table P0(") + kProfile
        + QStringLiteral(");create view Profile as select * from P0;create table Polare(") + kPolare
        + QStringLiteral(");create table Props(") + kProps + ')';

    QFile::copy(path, folder.Path(QStringLiteral("truncated.rpd")));
    {
        // A file whose later pages are gone.
        ClassDB big;
        ASSERT_EQ(big.OpenDB(folder.Path(QStringLiteral("truncated.rpd"))), ClassDB::Opened);
        DatabaseRecord record;
        record.SetColumn(QStringLiteral("Name"), QString(3000, QLatin1Char('x')));
        for (int i = 0; i < 40; ++i)
            big.SetRecord(QStringLiteral("Props"), record, 0);
        big.CloseDB();
        QFile f(folder.Path(QStringLiteral("truncated.rpd")));
        ASSERT_TRUE(f.resize(f.size() / 2));
    }
    ModelTest::WriteFile(folder.Path(QStringLiteral("text.rpd")), "Test airfoil\n1.5\n1\n");
    ModelTest::WriteFile(folder.Path(QStringLiteral("empty.rpd")), "");
    QByteArray junk(5000, '\0');
    for (int i = 0; i < junk.size(); ++i)
        junk[i] = char((i * 7919) % 251);
    ModelTest::WriteFile(folder.Path(QStringLiteral("junk.rpd")), junk);

    struct Case {
        const char* what;
        QString file;
        int result;
        QStringList shown;
    };
    auto cannotOpen = [](const char* file, const char* reason) {
        return QStringList(
            QStringLiteral("Cannot open the database \"%1\": %2").arg(QLatin1String(file), QLatin1String(reason)));
    };
    const Case cases[] = {
        {"one column more", foreignFile("more.rpd", withProps(kProps + QStringLiteral(",extra double"))), 0, {}},
        {"columns reordered", foreignFile("order.rpd", withProps(reordered)), 0, {}},
        {"a column of another type", foreignFile("type.rpd", withProps(otherType)), 0, {}},
        {"no Profile table", foreignFile("noprofile.rpd", QStringLiteral("create table Props(") + kProps + ')'), 0, {}},
        {"type words in capitals", foreignFile("caps.rpd", withProps(kProps.toUpper())), 1, {}},
        {"a trigger on a table",
         foreignFile("trigger.rpd", layout
                         + QStringLiteral("create trigger wipe after insert on Props begin delete from Profile; "
                                          "delete from Polare; end")),
         0, {}},
        {"a trigger on a table not checked",
         foreignFile("trigger2.rpd",
                     layout + QStringLiteral("create trigger t before delete on Versioninfo begin select 1; end")),
         0, {}},
        {"a table without rowid",
         foreignFile("norowid.rpd", withProps(kProps + QStringLiteral(",primary key(myid)")) + " without rowid"), 0,
         {}},
        {"a view in place of a table", foreignFile("profileview.rpd", profileView), 0, {}},
        {"a computed column", foreignFile("computed.rpd", withProps(kProps + QStringLiteral(",twice as (Dia*2)"))), 0,
         {}},
        {"another writer's own view and index", foreignFile("extras.rpd", layout + QStringLiteral(
            "create view names as select name from Props;create index byname on Props(Name)")), 1, {}},
        {"schema query fails", foreignFile("view.rpd", QStringLiteral("create view Profile as select * from gone")),
         101, cannotOpen("view.rpd", "no such table: main.gone")},
        {"text file", folder.Path(QStringLiteral("text.rpd")), 100,
         cannotOpen("text.rpd", "it is not a database file.")},
        {"binary junk", folder.Path(QStringLiteral("junk.rpd")), 100,
         cannotOpen("junk.rpd", "it is not a database file.")},
        {"empty file", folder.Path(QStringLiteral("empty.rpd")), 0, {}},
        {"truncated database", folder.Path(QStringLiteral("truncated.rpd")), 100,
         cannotOpen("truncated.rpd", "database disk image is malformed")},
        {"missing file", folder.Path(QStringLiteral("missing.rpd")), 100,
         cannotOpen("missing.rpd", "No such file or directory")},
        {"no file", QString(), 0, {}},
    };
    for (const Case& c : cases) {
        TestSupport::Prompts().shown.clear();
        const QByteArray before = FileBytes(c.file);
        ClassDB other;
        EXPECT_EQ(other.OpenDB(c.file), c.result) << c.what;
        EXPECT_EQ(messages(), c.shown) << c.what;
        EXPECT_EQ(other.IsOpen(), c.result == 1 || c.result == 101) << c.what;
        other.CloseDB();
        if (c.result != 1) {
            EXPECT_TRUE(FileBytes(c.file) == before) << c.what;
        }
    }
    EXPECT_FALSE(QFileInfo::exists(folder.Path(QStringLiteral("missing.rpd"))));
}

TEST_F(ClassDBTest, EmptyTables)
{
    const QString props = QStringLiteral("Props");
    DatabaseRecord record;
    record.SetColumn(QStringLiteral("Name"), QStringLiteral("kept"));
    EXPECT_EQ(db.GetLastRow(props), 0);
    EXPECT_EQ(db.GetMinID(props), 0);
    EXPECT_EQ(db.GetRecord(props, record, 1), 0);
    EXPECT_EQ(record.Column(QStringLiteral("name")), QStringLiteral("kept"));
    EXPECT_EQ(record.Count(), 1);
    EXPECT_EQ(db.GetID(QStringLiteral("select myid from Props")), 0);
    EXPECT_EQ(db.DeleteEntry(props, 1), 0);
    EXPECT_EQ(db.SetRecord(props, record, 0), 1);
    DatabaseRecord airfoil;
    EXPECT_EQ(db.InsertRec(QStringLiteral("Profile"), airfoil), 1);
    EXPECT_EQ(airfoil.IntegerColumn(QStringLiteral("MYID")), 1);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(ClassDBTest, SetRecordUpdatesOrAddsUnderTheNextKeyAndStoresNumbersAsNumbers)
{
    EXPECT_EQ(addProp(QStringLiteral("a")), 1);
    EXPECT_EQ(addProp(QStringLiteral("b"), 7), 2); // no row 7: a new key, not the one asked for
    DatabaseRecord record;
    record.SetColumn(QStringLiteral("name"), QStringLiteral("b2"));
    record.SetIntegerColumn(QStringLiteral("BLATTZAHL"), 3);
    record.SetDoubleColumn(QStringLiteral("tR0"), 0.125);
    record.SetColumn(QStringLiteral("rpm"), QStringLiteral("8000"));
    EXPECT_EQ(db.SetRecord(QStringLiteral("props"), record, 2), 2);
    EXPECT_EQ(record.IntegerColumn(QStringLiteral("myid")), 2);
    // The whole row is rewritten; a column the record does not hold becomes null.
    EXPECT_EQ(Query(path, QStringLiteral("select myid, Name, Dia, Blattzahl, typeof(Blattzahl), tr0, typeof(tr0), "
                                         "rpm, typeof(rpm) from Props order by myid")),
              QStringList({QStringLiteral("1|a|254.0|NULL|null|NULL|null|NULL|null"),
                           QStringLiteral("2|b2|NULL|3|integer|0.125|real|8000|integer")}));

    // A file from elsewhere may hold a key twice: only the row that reads is rewritten.
    Exec(path, QStringLiteral("insert into Props(myid, Name) values(1, 'twin')"));
    record.SetColumn(QStringLiteral("name"), QStringLiteral("a2"));
    EXPECT_EQ(db.SetRecord(QStringLiteral("Props"), record, 1), 1);
    EXPECT_EQ(Query(path, QStringLiteral("select Name from Props where myid=1 order by rowid")),
              QStringList({QStringLiteral("a2"), QStringLiteral("twin")}));

    DatabaseRecord back;
    EXPECT_EQ(db.GetRecord(QStringLiteral("Props"), back, 1), 1);
    EXPECT_EQ(back.Column(QStringLiteral("name")), QStringLiteral("a2"));
    EXPECT_EQ(db.GetRecord(QStringLiteral("Props"), back, 2), 2);
    EXPECT_EQ(back.Count(), 25);
    EXPECT_EQ(back.NameAt(1), QStringLiteral("Name"));
    EXPECT_EQ(back.Column(QStringLiteral("name")), QStringLiteral("b2"));
    EXPECT_EQ(back.DoubleColumn(QStringLiteral("TR0")), 0.125);
    EXPECT_EQ(back.IntegerColumn(QStringLiteral("rpm")), 8000);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(ClassDBTest, DeleteEntryChoosesTheRowToShowNext)
{
    struct Case {
        std::vector<int> keys;
        int deleted;
        int next;
    };
    const Case cases[] = {
        {{1, 2, 3}, 3, 2}, {{1, 2, 3}, 1, 2}, {{1, 2, 3}, 2, 1}, {{5}, 5, 4},
        {{1, 3, 5}, 3, 2}, {{1, 3, 5}, 9, 5}, {{4, 6}, 2, 4},
    };
    for (const Case& c : cases) {
        Exec(path, QStringLiteral("delete from Props"));
        for (int key : c.keys)
            Exec(path, QStringLiteral("insert into Props(myid, Name) values(%1, 'p')").arg(key));
        EXPECT_EQ(db.DeleteEntry(QStringLiteral("Props"), c.deleted), c.next) << c.deleted;
        EXPECT_TRUE(Query(path, QStringLiteral("select myid from Props where myid=%1").arg(c.deleted)).isEmpty());
    }
    // The largest key is free again once its row is gone.
    Exec(path, QStringLiteral("delete from Props"));
    addProp(QStringLiteral("a"));
    addProp(QStringLiteral("b"));
    db.DeleteEntry(QStringLiteral("Props"), 2);
    EXPECT_EQ(addProp(QStringLiteral("c")), 2);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(ClassDBTest, KeysComeFromIntegerKeysOnlyAndWritesLeaveOtherRowsAlone)
{
    // Rows keyed 1, 2, 3 and one row another writer keyed with something else.
    struct Case {
        const char* key; // as an SQL literal
        int32_t smallest;
    };
    const Case cases[] = {
        {"'abc'", 1}, {"'7x'", 1}, {"9.5", 1}, {"0.5", 1}, {"x'ff'", 1}, {"0", 0},
    };
    const QString props = QStringLiteral("Props");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Exec(path, QStringLiteral("delete from Props; insert into Props(myid, Name) values(1, 'one'), (2, 'two'), "
                                  "(3, 'three'), (%1, 'foreign')")
                       .arg(QLatin1String(c.key)));
        const QStringList foreign = Query(path, QStringLiteral("select quote(myid) from Props where Name='foreign'"));
        EXPECT_EQ(db.GetLastRow(props), 3);
        EXPECT_EQ(db.GetMinID(props), c.smallest);

        // New keys are unique and above every integer key; a new record never
        // takes the place of a stored one.
        EXPECT_EQ(addProp(QStringLiteral("new 1")), 4);
        EXPECT_EQ(addProp(QStringLiteral("new 2")), 5);
        EXPECT_EQ(addProp(QStringLiteral("new 1 saved again"), 4), 4);
        DatabaseRecord polar;
        EXPECT_EQ(db.InsertRec(QStringLiteral("Polare"), polar), 1);

        // A delete takes exactly its own row.
        EXPECT_EQ(db.DeleteEntry(props, 5), 4);
        EXPECT_EQ(db.DeleteEntry(props, 2), 1);
        EXPECT_EQ(db.DeleteEntry(props, 0), c.smallest);
        EXPECT_TRUE(db.SetEntry(props, QStringLiteral("rpm"), 0, DbValue(1)));
        EXPECT_EQ(Query(path, QStringLiteral("select myid, Name from Props where Name<>'foreign' order by rowid")),
                  QStringList({QStringLiteral("1|one"), QStringLiteral("3|three"),
                               QStringLiteral("4|new 1 saved again")}));
        EXPECT_EQ(Query(path, QStringLiteral("select quote(myid), rpm from Props where Name='foreign'")),
                  QStringList(foreign.value(0) + QStringLiteral("|NULL")));
        Exec(path, QStringLiteral("delete from Polare"));
    }
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(ClassDBTest, ValuesAndNamesAreBoundNeverPartOfTheStatement)
{
    const QString hostile = QStringLiteral("O'Brien; DROP TABLE Props");
    const int32_t key = addProp(hostile);
    ASSERT_EQ(key, 1);
    EXPECT_EQ(db.FindName(QStringLiteral("Props"), hostile), 1);
    EXPECT_EQ(db.FindName(QStringLiteral("Props"), QStringLiteral("O'Brien")), 0);
    EXPECT_EQ(db.GetID(QStringLiteral("select myid from Props where name=?"), {DbValue(hostile)}), 1);

    EXPECT_TRUE(db.SetEntry(QStringLiteral("Props"), QStringLiteral("rpm"), key, DbValue(8000)));
    EXPECT_TRUE(db.SetEntry(QStringLiteral("Props"), QStringLiteral("name"), key, DbValue(QStringLiteral("x'; --"))));
    EXPECT_TRUE(db.SetEntry(QStringLiteral("Props"), QStringLiteral("rpm"), 0, DbValue(1))); // no row: no change
    EXPECT_EQ(Query(path, QStringLiteral("select Name, rpm, typeof(rpm) from Props")),
              QStringList(QStringLiteral("x'; --|8000|integer")));

    // Names of tables and columns come only from the layout.
    EXPECT_FALSE(db.SetEntry(QStringLiteral("Props"), QStringLiteral("rpm=0; drop table Props; --"), key, DbValue(1)));
    EXPECT_FALSE(db.SetEntry(QStringLiteral("Props; drop table Props"), QStringLiteral("rpm"), key, DbValue(1)));
    EXPECT_EQ(db.GetLastRow(QStringLiteral("Props where 0; drop table Props")), 0);
    EXPECT_FALSE(db.CreateTable(QStringLiteral("Props"), QStringLiteral("a integer); drop table Props; --")));
    // One statement at a time.
    EXPECT_FALSE(db.Execute(QStringLiteral("delete from Props; drop table Props")));
    EXPECT_EQ(Query(path, QStringLiteral("select count(*) from Props")), QStringList(QStringLiteral("1")));
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(ClassDBTest, DeletePolarRowsTakesOnlyThatPolar)
{
    Exec(path, QStringLiteral("insert into Polare values(1, 1, 100000, 0.1, 0.01, 0);"
                              "insert into Polare values(2, 1, 200000, 0.1, 0.01, 0);"
                              "insert into Polare values(3, 2, 100000, 0.1, 0.01, 0);"
                              "insert into Polare values(4, 1, 100000, 0.2, 0.01, 2);"));
    EXPECT_TRUE(db.DeletePolarRows(1, 100000.0));
    EXPECT_EQ(Query(path, QStringLiteral("select myid from Polare order by myid")),
              QStringList({QStringLiteral("2"), QStringLiteral("3")}));
}

TEST_F(ClassDBTest, EngineSettingsDistrustTheFile)
{
    EXPECT_EQ(db.Select(QStringLiteral("PRAGMA trusted_schema"))->IdxField(1).IntegerValue(), 0);
    EXPECT_FALSE(db.Select(QStringLiteral("select load_extension('libm')")).has_value());
    EXPECT_FALSE(db.Execute(QStringLiteral("PRAGMA writable_schema=ON")) && db.Execute(QStringLiteral(
                     "update sqlite_master set sql='create table Props(x)' where name='Props'")));
    db.CloseDB();
    EXPECT_EQ(ClassDB().OpenDB(path), ClassDB::Opened);
}

TEST_F(ClassDBTest, EveryWriteIsPermanentWhenItReturns)
{
    addProp(QStringLiteral("a"));
    db.SetEntry(QStringLiteral("Props"), QStringLiteral("rpm"), 1, DbValue(9000));
    // Another connection sees it at once: nothing waits for a commit at close.
    EXPECT_EQ(Query(path, QStringLiteral("select Name, rpm from Props")), QStringList(QStringLiteral("a|9000")));

    // A unit of writes commits whole or not at all; nested writes join it.
    {
        ClassDB::Transaction transaction(db);
        ASSERT_TRUE(transaction.Begun());
        EXPECT_EQ(addProp(QStringLiteral("b")), 2);
        EXPECT_EQ(db.GetLastRow(QStringLiteral("Props")), 2); // later statements see earlier ones
        transaction.Rollback();
    }
    EXPECT_EQ(Query(path, QStringLiteral("select count(*) from Props")), QStringList(QStringLiteral("1")));

    // A unit still open at close is committed by it.
    auto* open = new ClassDB::Transaction(db);
    addProp(QStringLiteral("c"));
    db.CloseDB();
    delete open;
    EXPECT_EQ(Query(path, QStringLiteral("select Name from Props order by myid")),
              QStringList({QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(ClassDBTest, AFailedFinalCommitIsShown)
{
    const ShortWaits waits;
    // Another program reads the file and keeps it from being written.
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &reader), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "begin; select count(*) from Props;", nullptr, nullptr, nullptr), SQLITE_OK);
    auto* open = new ClassDB::Transaction(db);
    addProp(QStringLiteral("never written"));
    db.CloseDB();
    delete open;
    EXPECT_EQ(messages(), QStringList(QStringLiteral("The propeller \"never written\" was not saved: the database "
                                                     "\"test.rpd\" is in use by another program, which holds it "
                                                     "locked. Try again once that program has finished with it.")));
    sqlite3_exec(reader, "commit", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    EXPECT_EQ(Query(path, QStringLiteral("select count(*) from Props")), QStringList(QStringLiteral("0")));
}

// A write that meets another program's lock, held past the wait for it (a
// database browser with changes not written), says so in words and names what
// was not stored, once; nothing of it reaches the file. A program that keeps
// readers out too leaves the name of a record unread.
TEST_F(ClassDBTest, AWriteMetByAnotherProgramsLockSaysSoAndWhatWasNotStored)
{
    const ShortWaits waits;
    ASSERT_EQ(addProp(QStringLiteral("a")), 1);
    db.FinishFullCheck();
    const QString held = QStringLiteral(": the database \"test.rpd\" is in use by another program, which holds it "
                                        "locked. Try again once that program has finished with it.");
    const struct {
        const char* what;
        std::function<bool(ClassDB&)> write; // true when it reported success
        const char* told;                     // the other program lets readers in
        const char* toldUnread;               // it keeps them out too
    } writes[] = {
        {"save",
         [](ClassDB& d) {
             DatabaseRecord record;
             record.SetColumn(QStringLiteral("Name"), QStringLiteral("b"));
             return d.SetRecord(QStringLiteral("Props"), record, 1) != 0;
         },
         "The propeller \"b\" was not saved", "The propeller \"b\" was not saved"},
        {"rpm", [](ClassDB& d) { return d.SetEntry(QStringLiteral("Props"), QStringLiteral("rpm"), 1, DbValue(9000)); },
         "The speed of rotation of the propeller \"a\" was not saved",
         "The speed of rotation of the propeller was not saved"},
        {"delete", [](ClassDB& d) { return d.DeleteEntry(QStringLiteral("Props"), 1) != 0 || !d.Error(); },
         "The propeller \"a\" was not deleted", "The propeller was not deleted"},
    };
    const QStringList before = Query(path, QStringLiteral("select myid, Name, rpm from Props"));
    for (const char* begin : {"BEGIN IMMEDIATE", "BEGIN EXCLUSIVE"}) {
        for (const auto& w : writes) {
            SCOPED_TRACE(std::string(begin) + ", " + w.what);
            TestSupport::Prompts().shown.clear();
            HeldElsewhere other(path, begin);
            ASSERT_TRUE(other.Holds());
            EXPECT_FALSE(w.write(db));
            const bool readersIn = QByteArray(begin).endsWith("IMMEDIATE");
            EXPECT_EQ(messages(), QStringList(QLatin1String(readersIn ? w.told : w.toldUnread) + held));
            other.Release();
            EXPECT_EQ(Query(path, QStringLiteral("select myid, Name, rpm from Props")), before);
        }
    }
    EXPECT_FALSE(db.IsReadOnly());
}

// Another program takes the file to itself (its changes held, unwritten) as the
// open's checks begin, past their wait: the open says that program holds the
// file, not the engine's "database is locked".
TEST_F(ClassDBTest, AnOpenKeptOutByAnotherProgramSaysItHoldsTheFile)
{
    addProp(QStringLiteral("a"));
    db.CloseDB();
    const ShortWaits waits;
    std::unique_ptr<HeldElsewhere> other;
    EngineWatch watch;
    watch.AtNextStatementHere("trigger", [&] { other = std::make_unique<HeldElsewhere>(path, "BEGIN EXCLUSIVE"); });
    ClassDB opened;
    EXPECT_NE(opened.OpenDB(path), ClassDB::Opened);
    ASSERT_TRUE(other && other->Holds());
    EXPECT_EQ(messages(), QStringList(QStringLiteral("Cannot open the database \"test.rpd\": it is in use by another "
                                                     "program, which holds it locked. Try again once that program "
                                                     "has finished with it.")));
}

TEST_F(ClassDBTest, NoKeyBeyondTheLargestInteger)
{
    Exec(path, QStringLiteral("insert into Props(myid, Name) values(2147483647, 'last')"));
    EXPECT_EQ(addProp(QStringLiteral("one more")), 0);
    EXPECT_EQ(messages(), QStringList(QStringLiteral("no free row key left in table Props")));
    EXPECT_EQ(Query(path, QStringLiteral("select count(*) from Props")), QStringList(QStringLiteral("1")));
    EXPECT_EQ(db.DeleteEntry(QStringLiteral("Props"), std::numeric_limits<int32_t>::min()), 2147483647);
}

TEST_F(ClassDBTest, TwoWindowsOnOneFileBothWrite)
{
    ClassDB second;
    ASSERT_EQ(second.OpenDB(path), ClassDB::Opened);
    EXPECT_EQ(addProp(QStringLiteral("first")), 1);
    DatabaseRecord record;
    record.SetColumn(QStringLiteral("Name"), QStringLiteral("second"));
    EXPECT_EQ(second.SetRecord(QStringLiteral("Props"), record, 0), 2);
    EXPECT_EQ(addProp(QStringLiteral("third")), 3);
    EXPECT_TRUE(second.SetEntry(QStringLiteral("Props"), QStringLiteral("rpm"), 1, DbValue(7000)));
    EXPECT_EQ(db.FindName(QStringLiteral("Props"), QStringLiteral("second")), 2);
    DatabaseRecord first;
    db.GetRecord(QStringLiteral("Props"), first, 1);
    EXPECT_EQ(first.IntegerColumn(QStringLiteral("rpm")), 7000);
    second.CloseDB();
    db.CloseDB();
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(ClassDBTest, ReadOnlyFileIsToldAtOpenReadsAndRefusesWritesWithTheEnginesText)
{
    addProp(QStringLiteral("kept"));
    db.CloseDB();
    const QByteArray before = FileBytes(path);
    {
        ModelTest::ReadOnlyScope readOnly(path);
        ClassDB other;
        ASSERT_EQ(other.OpenDB(path), ClassDB::Opened) << other.ErrorMessage().toStdString();
        EXPECT_TRUE(other.IsReadOnly());
        EXPECT_EQ(messages(),
                  QStringList(QStringLiteral("The database \"test.rpd\" is read-only: changes will not be stored.")));
        TestSupport::Prompts().shown.clear();
        DatabaseRecord record;
        EXPECT_EQ(other.GetRecord(QStringLiteral("Props"), record, 1), 1);
        EXPECT_EQ(other.SetRecord(QStringLiteral("Props"), record, 1), 0);
        EXPECT_EQ(other.SetRecord(QStringLiteral("Props"), record, 0), 0);
        EXPECT_FALSE(other.SetEntry(QStringLiteral("Props"), QStringLiteral("rpm"), 1, DbValue(1)));
        EXPECT_EQ(other.DeleteEntry(QStringLiteral("Props"), 1), 0);
        other.CloseDB();
        const QStringList shown = messages();
        ASSERT_EQ(shown.size(), 4);
        for (const QString& text : shown)
            EXPECT_EQ(text, QStringLiteral("attempt to write a readonly database"));
    }
    EXPECT_EQ(FileBytes(path), before);
}

TEST_F(ClassDBTest, ADamagedFileOpensReadOnlyAndIsNeverWritten)
{
    // About 20 pages of airfoils, polar points and propellers.
    {
        ClassDB::Transaction transaction(db);
        for (int i = 1; i <= 40; ++i) {
            DatabaseRecord airfoil;
            airfoil.SetColumn(QStringLiteral("name"), QStringLiteral("Airfoil %1").arg(i));
            airfoil.SetColumn(QStringLiteral("pic"), QString(200, QLatin1Char('p')));
            ASSERT_EQ(db.InsertRec(QStringLiteral("Profile"), airfoil), i);
            for (int k = 0; k < 20; ++k)
                ASSERT_TRUE(db.Execute(QStringLiteral("insert into Polare values(?,?,100000,0.1,0.01,?)"),
                                       {DbValue(i * 20 + k), DbValue(i), DbValue(k)}));
            addProp(QStringLiteral("Propeller %1").arg(i));
        }
        ASSERT_TRUE(transaction.Commit());
    }
    db.CloseDB();
    const QString damaged = folder.Path(QStringLiteral("damaged.rpd"));
    const QString told = QStringLiteral("The database \"damaged.rpd\" is damaged. It is opened read-only: changes will "
                                        "not be stored.");
    // The engine's check stops at the first pair and lists what it finds in the second.
    const std::pair<int, int> swaps[] = {{5, 18}, {12, 20}};
    for (const auto& [first, second] : swaps) {
        SCOPED_TRACE(first);
        QFile::remove(damaged);
        QByteArray bytes = FileBytes(path);
        ASSERT_GE(bytes.size(), second * 4096);
        const QByteArray page = bytes.mid((first - 1) * 4096, 4096);
        bytes.replace((first - 1) * 4096, 4096, bytes.mid((second - 1) * 4096, 4096));
        bytes.replace((second - 1) * 4096, 4096, page);
        ModelTest::WriteFile(damaged, bytes);

        TestSupport::Prompts().shown.clear();
        ClassDB other;
        ASSERT_EQ(other.OpenDB(damaged), ClassDB::Opened);
        EXPECT_TRUE(other.IsReadOnly());
        // Walking through it, the lists and every record: told once, at open.
        other.GetRecordSet(QStringLiteral("select myid,name from Props order by name"));
        other.GetRecordSet(QStringLiteral("select myid,name from Profile order by name"));
        for (int i = 1; i <= 40; ++i) {
            DatabaseRecord airfoil;
            DatabaseRecord propeller;
            other.GetRecord(QStringLiteral("Profile"), airfoil, i);
            other.GetRecord(QStringLiteral("Props"), propeller, i);
            ClassPolare(&other).DB2Polare(i, 100000);
        }
        EXPECT_EQ(messages(), QStringList(told));
        DatabaseRecord record;
        record.SetColumn(QStringLiteral("Name"), QStringLiteral("new"));
        EXPECT_EQ(other.SetRecord(QStringLiteral("Props"), record, 0), 0);
        other.DeleteEntry(QStringLiteral("Props"), 1);
        other.CloseDB();
        EXPECT_TRUE(FileBytes(damaged) == bytes);
        EXPECT_FALSE(QFileInfo::exists(damaged + QStringLiteral("-journal")));
    }
}

// One byte of an index entry changed, as a flipped bit would: every page is still
// well formed, so only the full check sees it. Gives the file's bytes.
QByteArray misleadIndex(const QString& file, const char* index, const QByteArray& entry, int at, char to)
{
    const int page =
        Query(file, QStringLiteral("select rootpage from sqlite_master where name='%1'").arg(QLatin1String(index)))
            .value(0)
            .toInt();
    QByteArray bytes = FileBytes(file);
    const qsizetype start = qsizetype(page - 1) * 4096;
    const qsizetype found = bytes.indexOf(entry, start);
    EXPECT_TRUE(page > 1 && found > start && found < start + 4096) << index;
    if (found < 0)
        return bytes;
    bytes[found + at] = to;
    ModelTest::WriteFile(file, bytes);
    EXPECT_EQ(Query(file, QStringLiteral("PRAGMA quick_check")), QStringList(QStringLiteral("ok")));
    return bytes;
}

// The row keys of one polar as a read shows them.
QList<int32_t> polarKeys(ClassDB& db, int32_t airfoil, double re)
{
    ClassPolare polar(&db);
    polar.DB2Polare(airfoil, re);
    QList<int32_t> keys;
    for (int i = 0; i < polar.n_points; ++i)
        keys << polar.id[std::size_t(i)];
    return keys;
}

TEST_F(ClassDBTest, AnIndexEntryThatNamesAnotherRowIsDamageAndNoSaveOverwritesThatRow)
{
    for (int i = 1; i <= 5; ++i)
        addProp(QStringLiteral("Propeller %1").arg(i));
    Exec(path, QStringLiteral("insert into Polare values(1, 3, 5, 0.1, 0.01, 0)"));
    db.CloseDB();
    // The entry of key 2 (record header 3,1,1; key 2; row 2) now names row 4.
    const QByteArray bytes = misleadIndex(path, "hv_props_myid", QByteArray("\x03\x01\x01\x02\x02", 5), 4, '\x04');
    const QString told =
        QStringLiteral("The database \"test.rpd\" is damaged. It is opened read-only: changes will not be stored.");
    const QString refused = QStringLiteral("attempt to write a readonly database");

    // The open checks the pages only; whatever write comes first runs the full
    // check, which finds the damage before anything is written.
    const struct {
        const char* name;
        std::function<bool(ClassDB&)> write; // true when it reported success
    } firsts[] = {
        {"save", [](ClassDB& d) {
             DatabaseRecord record;
             record.SetColumn(QStringLiteral("Name"), QStringLiteral("Propeller 2 edited"));
             return d.SetRecord(QStringLiteral("Props"), record, 2) != 0;
         }},
        {"new record", [](ClassDB& d) {
             DatabaseRecord record;
             return d.InsertRec(QStringLiteral("Props"), record) != 0;
         }},
        {"rpm",
         [](ClassDB& d) { return d.SetEntry(QStringLiteral("Props"), QStringLiteral("rpm"), 2, DbValue(9000)); }},
        {"delete", [](ClassDB& d) { return d.DeleteEntry(QStringLiteral("Props"), 2) != 0 || !d.Error(); }},
        {"polar rows", [](ClassDB& d) { return d.DeletePolarRows(3, 5); }},
        {"unit of writes", [](ClassDB& d) { return ClassDB::Transaction(d).Begun(); }},
        {"statement", [](ClassDB& d) { return d.Execute(QStringLiteral("delete from Props where myid=2")); }},
        {"asked by the user", [](ClassDB& d) { return !d.RefuseWrite(); }},
    };
    for (const auto& first : firsts) {
        SCOPED_TRACE(first.name);
        TestSupport::Prompts().shown.clear();
        ClassDB other;
        ASSERT_EQ(other.OpenDB(path), ClassDB::Opened);
        EXPECT_TRUE(messages().isEmpty());
        EXPECT_FALSE(other.IsReadOnly());
        EXPECT_FALSE(first.write(other));
        EXPECT_TRUE(other.IsReadOnly());
        EXPECT_EQ(messages(), QStringList(told)); // once, and nothing else for that write
        other.CloseDB();
        EXPECT_TRUE(FileBytes(path) == bytes);
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));
    }

    // Every later write is refused by the engine as in any read-only file.
    TestSupport::Prompts().shown.clear();
    ClassDB other;
    ASSERT_EQ(other.OpenDB(path), ClassDB::Opened);
    DatabaseRecord record;
    record.SetColumn(QStringLiteral("Name"), QStringLiteral("Propeller 2 edited"));
    EXPECT_EQ(other.SetRecord(QStringLiteral("Props"), record, 2), 0);
    EXPECT_FALSE(other.SetEntry(QStringLiteral("Props"), QStringLiteral("rpm"), 2, DbValue(9000)));
    EXPECT_EQ(other.DeleteEntry(QStringLiteral("Props"), 2), 0);
    other.CloseDB();
    EXPECT_EQ(messages(), QStringList({told, refused, refused}));
    EXPECT_TRUE(FileBytes(path) == bytes);
    EXPECT_EQ(Query(path, QStringLiteral("select myid, Name from Props not indexed order by rowid")),
              QStringList({QStringLiteral("1|Propeller 1"), QStringLiteral("2|Propeller 2"),
                           QStringLiteral("3|Propeller 3"), QStringLiteral("4|Propeller 4"),
                           QStringLiteral("5|Propeller 5")}));
}

namespace {

// Five propellers and three points each of airfoils 3 and 4 at Re 5 (rows 1 ...
// 6), closed, with two index entries that lead astray: the propeller key 2 leads
// to the row of key 4, and the polar entry (3, 5, row 3) reads (4, 5, row 3), still
// in order, so that airfoil 4 would gain a point of airfoil 3.
void makeDamagedFile(ClassDB& db, const QString& path)
{
    for (int i = 1; i <= 5; ++i) {
        DatabaseRecord record;
        record.SetColumn(QStringLiteral("Name"), QStringLiteral("Propeller %1").arg(i));
        record.SetDoubleColumn(QStringLiteral("Dia"), 254);
        db.SetRecord(QStringLiteral("Props"), record, 0);
    }
    for (int row = 1; row <= 6; ++row)
        Exec(path, QStringLiteral("insert into Polare values(%1, %2, 5, 0.1, 0.01, %1)")
                       .arg(10 + row)
                       .arg(row <= 3 ? 3 : 4));
    db.CloseDB();
    misleadIndex(path, "hv_props_myid", QByteArray("\x03\x01\x01\x02\x02", 5), 4, '\x04');
    misleadIndex(path, "hv_polare_polar", QByteArray("\x04\x01\x01\x01\x03\x05\x03", 7), 4, '\x04');
}

} // namespace

// Reads by key in a damaged file pass the indexes by, so each key shows its own
// row; the file is told once, however many reads follow.
TEST_F(ClassDBTest, ADamagedFileShowsEachKeyItsOwnRowAndIsToldOnce)
{
    makeDamagedFile(db, path);
    const QString told =
        QStringLiteral("The database \"test.rpd\" is damaged. It is opened read-only: changes will not be stored.");
    auto names = [](ClassDB& d) {
        QStringList shown;
        for (int key = 1; key <= 5; ++key) {
            DatabaseRecord record;
            d.GetRecord(QStringLiteral("Props"), record, key);
            shown << record.Column(QStringLiteral("Name"));
        }
        return shown;
    };
    QStringList own;
    for (int key = 1; key <= 5; ++key)
        own << QStringLiteral("Propeller %1").arg(key);
    auto points = [](ClassDB& d, int32_t airfoil) { return polarKeys(d, airfoil, 5); };

    // Found by the first write, then read.
    {
        ClassDB other;
        ASSERT_EQ(other.OpenDB(path), ClassDB::Opened);
        EXPECT_TRUE(other.RefuseWrite());
        EXPECT_EQ(names(other), own);
        EXPECT_EQ(points(other, 4), QList<int32_t>({14, 15, 16}));
        EXPECT_EQ(points(other, 3), QList<int32_t>({11, 12, 13}));
    }
    EXPECT_EQ(messages(), QStringList(told));

    // Found by the read itself: the row that key 2 leads to carries key 4.
    TestSupport::Prompts().shown.clear();
    {
        ClassDB other;
        ASSERT_EQ(other.OpenDB(path), ClassDB::Opened);
        EXPECT_EQ(names(other), own);
        EXPECT_TRUE(other.IsReadOnly());
        EXPECT_EQ(names(other), own);
        EXPECT_EQ(points(other, 4), QList<int32_t>({14, 15, 16}));
    }
    EXPECT_EQ(messages(), QStringList(told));
}

// Reads by key of a file held damaged pass its indexes by, yet none of them reads
// a whole table: each table's keys are read from the table once, and again after
// another program's save, whose rows the reads then find.
TEST_F(ClassDBTest, ReadsByKeyOfADamagedFileReadEachTableOnceAndFollowOtherProgramsSaves)
{
    makeDamagedFile(db, path);
    auto name = [](ClassDB& d, int32_t key) {
        DatabaseRecord record;
        d.GetRecord(QStringLiteral("Props"), record, key);
        return record.Column(QStringLiteral("Name"));
    };
    EngineWatch watch;
    ClassDB other;
    ASSERT_EQ(other.OpenDB(path), ClassDB::Opened);
    ASSERT_TRUE(other.RefuseWrite());
    watch.CountHere("not indexed");
    for (int round = 0; round < 3; ++round) {
        for (int key = 1; key <= 5; ++key)
            EXPECT_EQ(name(other, key), QStringLiteral("Propeller %1").arg(key));
        EXPECT_EQ(polarKeys(other, 3, 5), QList<int32_t>({11, 12, 13}));
        EXPECT_EQ(polarKeys(other, 4, 5), QList<int32_t>({14, 15, 16}));
    }
    EXPECT_EQ(watch.CountedHere(), 2);
    Exec(path, QStringLiteral("insert into Props(myid, Name) values(6, 'Propeller 6'); "
                              "insert into Polare values(17, 4, 5, 0.1, 0.01, 17)"));
    EXPECT_EQ(name(other, 6), QStringLiteral("Propeller 6"));
    EXPECT_EQ(name(other, 2), QStringLiteral("Propeller 2"));
    EXPECT_EQ(polarKeys(other, 4, 5), QList<int32_t>({14, 15, 16, 17}));
    EXPECT_EQ(watch.CountedHere(), 4);
    EXPECT_EQ(messages(), QStringList(QStringLiteral("The database \"test.rpd\" is damaged. It is opened read-only: "
                                                     "changes will not be stored.")));
}

// The index's row taken out of the schema while change runs: the index keeps the
// entries of the rows as they were. Every page stays well formed, so only the full
// check sees it.
void staleIndex(const QString& file, const char* index, const QString& change)
{
    const QString name = QLatin1String(index);
    const QString entry =
        Query(file, QStringLiteral("select tbl_name, rootpage, quote(sql) from sqlite_master where name='%1'").arg(name))
            .value(0);
    const QStringList parts = entry.split(QLatin1Char('|'));
    ASSERT_EQ(parts.size(), 3) << index;
    const int version = Query(file, QStringLiteral("PRAGMA schema_version")).value(0).toInt();
    Exec(file, QStringLiteral("PRAGMA writable_schema=ON; delete from sqlite_master where name='%1'; "
                              "PRAGMA schema_version=%2")
                   .arg(name)
                   .arg(version + 1));
    Exec(file, change);
    Exec(file, QStringLiteral("PRAGMA writable_schema=ON; insert into sqlite_master values('index', '%1', '%2', %3, "
                              "%4); PRAGMA schema_version=%5")
                   .arg(name, parts[0], parts[1], parts[2])
                   .arg(version + 2));
    EXPECT_EQ(Query(file, QStringLiteral("PRAGMA quick_check")), QStringList(QStringLiteral("ok")));
    EXPECT_NE(Query(file, QStringLiteral("PRAGMA integrity_check")), QStringList(QStringLiteral("ok")));
}

// Damage that only the full check sees, met by a user who only reads: no read
// shows another record's values or reports a stored record as missing.
class IndexDamageTest : public ClassDBTest {
protected:
    void SetUp() override
    {
        ClassDBTest::SetUp();
        // Key 3 is free (its airfoil was deleted).
        for (int key : keys) {
            DatabaseRecord airfoil;
            airfoil.SetColumn(QStringLiteral("name"), QStringLiteral("Airfoil %1").arg(key));
            ASSERT_EQ(db.SetRecord(QStringLiteral("Profile"), airfoil, 0), key == 4 ? 3 : key);
        }
        ASSERT_TRUE(db.Execute(QStringLiteral("update Profile set myid=4 where myid=3")));
        // Three points each of airfoils 1 and 2 at Re 100000; ca tells them apart.
        for (int row = 1; row <= 6; ++row)
            Exec(path, QStringLiteral("insert into Polare values(%1, %2, 100000, %3, 0.01, %1)")
                           .arg(row)
                           .arg(row <= 3 ? 1 : 2)
                           .arg(row <= 3 ? 0.1 * row : 1 + 0.1 * row));
        db.CloseDB();
    }

    // Airfoil 1's polar now stands in the rows that held airfoil 2's, and the other
    // way round; the polar index still leads to the rows as they were.
    void swapPolars()
    {
        staleIndex(path, "hv_polare_polar",
                   QStringLiteral("update Polare set profil_id = 3 - profil_id where profil_id in (1, 2)"));
    }

    // The entry of key 2 (record header 3,1,1; key 2; row 2) now reads another key.
    void misleadAirfoilKey(char to) { misleadIndex(path, "hv_profile_myid", QByteArray("\x03\x01\x01\x02\x02", 5), 3, to); }

    // Each airfoil's name as a read by key shows it.
    QStringList names(ClassDB& d)
    {
        QStringList shown;
        for (int key : keys) {
            DatabaseRecord record;
            EXPECT_EQ(d.GetRecord(QStringLiteral("Profile"), record, key), key);
            shown << record.Column(QStringLiteral("name"));
        }
        return shown;
    }

    const int keys[3] = {1, 2, 4};
    const QStringList own = {QStringLiteral("Airfoil 1"), QStringLiteral("Airfoil 2"), QStringLiteral("Airfoil 4")};
    const QString told =
        QStringLiteral("The database \"test.rpd\" is damaged. It is opened read-only: changes will not be stored.");
};

TEST_F(IndexDamageTest, AReadByKeyShowsOnlyItsOwnRowsAndTellsTheDamageOnce)
{
    auto points = [](ClassDB& d, int32_t airfoil) { return polarKeys(d, airfoil, 100000); };
    swapPolars();
    {
        ClassDB other;
        ASSERT_EQ(other.OpenDB(path), ClassDB::Opened);
        EXPECT_EQ(points(other, 1), QList<int32_t>({4, 5, 6}));
        EXPECT_TRUE(other.IsReadOnly());
        EXPECT_EQ(points(other, 2), QList<int32_t>({1, 2, 3}));
        EXPECT_EQ(names(other), own);
    }
    EXPECT_EQ(messages(), QStringList(told));
}

// Key 2's index entry reads 3, a key no row holds, or 4, so that the index holds
// key 4 twice where the table holds it once: that is damage, not a key twice.
TEST_F(IndexDamageTest, AKeyTheIndexLostIsFoundPastItAndTellsTheDamageOnce)
{
    const QByteArray stored = FileBytes(path);
    for (char to : {'\x03', '\x04'}) {
        SCOPED_TRACE(int(to));
        ModelTest::WriteFile(path, stored);
        misleadAirfoilKey(to);
        TestSupport::Prompts().shown.clear();
        ClassDB other;
        ASSERT_EQ(other.OpenDB(path), ClassDB::Opened);
        EXPECT_EQ(names(other), own);
        EXPECT_TRUE(other.IsReadOnly());
        EXPECT_EQ(names(other), own);
        EXPECT_EQ(messages(), QStringList(told));
    }
}

// The full check runs from the open on, so damage is told even when nothing is
// ever written, on the event loop and once.
TEST_F(IndexDamageTest, TheFullCheckTellsDamageWithoutAnyWrite)
{
    for (bool damaged : {false, true}) {
        SCOPED_TRACE(damaged);
        if (damaged)
            swapPolars();
        TestSupport::Prompts().shown.clear();
        ClassDB other;
        ASSERT_EQ(other.OpenDB(path), ClassDB::Opened);
        EXPECT_TRUE(messages().isEmpty());
        EXPECT_EQ(QTest::qWaitFor([this] { return !messages().isEmpty(); }, damaged ? 5000 : 300), damaged);
        EXPECT_EQ(other.IsReadOnly(), damaged);
        EXPECT_EQ(messages(), damaged ? QStringList(told) : QStringList());
        // The verdict stands: neither a read past the index nor a write asks again.
        DatabaseRecord record;
        EXPECT_EQ(other.GetRecord(QStringLiteral("Profile"), record, 4), 4);
        EXPECT_EQ(other.SetEntry(QStringLiteral("Profile"), QStringLiteral("name"), 4,
                                 DbValue(damaged ? "not stored" : "renamed")),
                  !damaged);
        EXPECT_EQ(messages().size(), damaged ? 2 : 0); // the engine's refusal of the write
    }
}

namespace {

// Another program holds the whole file while the background check of other begins,
// so that it ends without a verdict, and lets go once it has.
void busyAtTheCheck(EngineWatch& watch, ClassDB& other, const QString& path)
{
    watch.HoldNext();
    ASSERT_EQ(other.OpenDB(path), ClassDB::Opened);
    ASSERT_TRUE(watch.WaitHeld());
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
    watch.Release();
    const bool ended = watch.WaitClosed();
    sqlite3_exec(writer, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    ASSERT_TRUE(ended);
}

} // namespace

// A user who only reads is told of damage also when the file was busy as the
// check began: the check is tried again a little later.
TEST_F(IndexDamageTest, ACheckThatFoundTheFileBusyIsTriedAgainAndTellsTheDamage)
{
    const ShortWaits waits;
    swapPolars();
    EngineWatch watch;
    ClassDB other;
    busyAtTheCheck(watch, other, path);
    EXPECT_FALSE(other.IsReadOnly());
    EXPECT_TRUE(QTest::qWaitFor([this] { return !messages().isEmpty(); }, 15000));
    EXPECT_TRUE(other.IsReadOnly());
    EXPECT_EQ(messages(), QStringList(told));
    EXPECT_EQ(watch.ChecksHere(), 0);
}

// A verdict of damage that comes while a unit of writes is open (on a file the
// user may not write, one whose refused write shows a message before the unit
// ends) is told once the unit has ended, also to a user who then only reads.
TEST_F(IndexDamageTest, DamageFoundWhileAUnitOfWritesIsOpenIsToldWhenItEnds)
{
    swapPolars();
    const ModelTest::ReadOnlyScope readOnly(path);
    EngineWatch watch;
    watch.HoldNext();
    ClassDB other;
    ASSERT_EQ(other.OpenDB(path), ClassDB::Opened);
    ASSERT_TRUE(other.IsReadOnly());
    ASSERT_TRUE(watch.WaitHeld());
    TestSupport::Prompts().shown.clear();
    int damageFound = 0;
    other.DamageFound = [&damageFound] { ++damageFound; };
    {
        ClassDB::Transaction unit(other);
        ASSERT_TRUE(unit.Begun());
        watch.Release();
        ASSERT_TRUE(watch.WaitClosed());
        QTest::qWait(100); // the check's end reaches the event loop inside the unit
        EXPECT_TRUE(messages().isEmpty());
    }
    EXPECT_TRUE(QTest::qWaitFor([this] { return !messages().isEmpty(); }, 2000));
    EXPECT_EQ(messages(), QStringList(told));
    EXPECT_EQ(damageFound, 1);
    EXPECT_EQ(names(other), own);
}

// A check that ends after another program has put another file at the path
// gives its verdict to no file: a damaged file moved over a sound one is never
// told as the sound one's damage.
TEST_F(IndexDamageTest, ACheckGivesItsVerdictOnlyToTheFileItChecked)
{
    const ShortWaits waits;
    const QString sound = folder.Path(QStringLiteral("sound.rpd"));
    ASSERT_TRUE(QFile::copy(path, sound));
    swapPolars();
    EngineWatch watch;
    ClassDB other;
    busyAtTheCheck(watch, other, sound);
    // The try after the busy one meets the other file.
    ASSERT_EQ(::rename(QFile::encodeName(path).constData(), QFile::encodeName(sound).constData()), 0);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !messages().isEmpty(); }, 5000));
    EXPECT_EQ(messages(), QStringList(QStringLiteral("sound.rpd was moved, replaced or deleted by another program: "
                                                     "changes cannot be stored")));
    EXPECT_TRUE(other.IsReadOnly());
    // What the window shows is still the file it opened, which is sound.
    EXPECT_EQ(names(other), own);
    EXPECT_EQ(messages().size(), 1);
}

// A damaged file that another program only touches, gives another mode and links
// to while the background check reads it: nothing wrote its content, so the
// verdict of damage stands and is told as such.
TEST_F(IndexDamageTest, AFileOnlyTouchedWhileTheCheckReadsItIsToldDamaged)
{
    swapPolars();
    const QByteArray file = QFile::encodeName(path);
    const QByteArray link = QFile::encodeName(folder.Path(QStringLiteral("link.rpd")));
    EngineWatch watch;
    watch.AtNextCheckElsewhere([&] {
        EXPECT_TRUE(ModelTest::InAnotherProcess([&] {
            return ::utimensat(AT_FDCWD, file.constData(), nullptr, 0) == 0 && ::chmod(file.constData(), 0640) == 0
                && ::link(file.constData(), link.constData()) == 0;
        }));
    });
    ClassDB other;
    ASSERT_EQ(other.OpenDB(path), ClassDB::Opened);
    other.FinishFullCheck();
    EXPECT_EQ(watch.ChecksElsewhere(), 1);
    EXPECT_EQ(messages(), QStringList(told));
    EXPECT_TRUE(other.IsReadOnly());
    EXPECT_EQ(names(other), own);
}

// A writer waits for a reader that holds the whole file, as the full check of
// another window or program does for seconds on a large file, and then writes:
// longer than for another writer.
TEST_F(ClassDBTest, AWriteWaitsForAReaderOfTheWholeFile)
{
    const ShortWaits waits(200, 5000);
    addProp(QStringLiteral("kept"));
    db.FinishFullCheck();
    std::promise<void> holding;
    std::thread reader([this, &holding] {
        sqlite3* handle = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_exec(handle, "begin; select count(*) from Props;", nullptr, nullptr, nullptr);
        holding.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        sqlite3_exec(handle, "commit", nullptr, nullptr, nullptr);
        sqlite3_close(handle);
    });
    holding.get_future().wait();
    EXPECT_TRUE(db.SetEntry(QStringLiteral("Props"), QStringLiteral("rpm"), 1, DbValue(7000)));
    EXPECT_EQ(addProp(QStringLiteral("second")), 2);
    reader.join();
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(Query(path, QStringLiteral("select rpm from Props where myid=1")), QStringList(QStringLiteral("7000")));
}

// The verdict of the check begun at the open stands for the session: no write
// after it runs the full check again, on any thread.
TEST_F(ClassDBTest, NoWriteAfterTheVerdictRunsASecondFullCheck)
{
    addProp(QStringLiteral("kept"));
    db.CloseDB();
    EngineWatch watch;
    ClassDB other;
    ASSERT_EQ(other.OpenDB(path), ClassDB::Opened);
    other.FinishFullCheck();
    ASSERT_EQ(watch.ChecksElsewhere(), 1);
    EXPECT_TRUE(other.SetEntry(QStringLiteral("Props"), QStringLiteral("rpm"), 1, DbValue(7000)));
    DatabaseRecord record;
    record.SetColumn(QStringLiteral("Name"), QStringLiteral("second"));
    EXPECT_EQ(other.SetRecord(QStringLiteral("Props"), record, 0), 2);
    EXPECT_EQ(watch.ChecksHere(), 0);
    EXPECT_EQ(watch.ChecksElsewhere(), 1);
}

// A check that found the file busy at its start is tried again on a thread of its
// own: the first write waits for that try instead of running the full check on
// the window's thread.
TEST_F(ClassDBTest, TheFirstWriteWaitsForTheCheckTriedAgainNotForOneOfItsOwn)
{
    const ShortWaits waits;
    addProp(QStringLiteral("kept"));
    db.CloseDB();
    EngineWatch watch;
    ClassDB other;
    busyAtTheCheck(watch, other, path);
    EXPECT_TRUE(other.SetEntry(QStringLiteral("Props"), QStringLiteral("rpm"), 1, DbValue(7000)));
    EXPECT_EQ(watch.ChecksHere(), 0);
    EXPECT_GE(watch.ChecksElsewhere(), 1);
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(Query(path, QStringLiteral("select rpm from Props where myid=1")), QStringList(QStringLiteral("7000")));
}

// A file that another program moves away, replaces or deletes while a window
// has it open: noticed at the first write, told once, and read-only from then on.
// The window goes on reading the file it opened; nothing is ever written into the
// file now at the path, nor its log removed.
TEST_F(ClassDBTest, AFileMovedReplacedOrDeletedWhileOpenIsToldAndLeftAlone)
{
    addProp(QStringLiteral("kept"));
    db.CloseDB();
    const QByteArray stored = FileBytes(path);
    const QString other = folder.Path(QStringLiteral("other.rpd"));
    const QString gone = folder.Path(QStringLiteral("gone.rpd"));
    const QString told =
        QStringLiteral("test.rpd was moved, replaced or deleted by another program: changes cannot be stored");
    // The journal that a writer of the other file has beside it in the middle of
    // a transaction too large for its memory: hot for any connection without
    // that writer's lock.
    QByteArray othersLog;
    auto makeOther = [&] {
        QFile::remove(other);
        ASSERT_TRUE(ClassDB().NewDB(other));
        Exec(other, QStringLiteral("insert into Props(myid, Name) values(5, 'another file')"));
        sqlite3* writer = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(other).constData(), &writer), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(writer,
                               "PRAGMA cache_size=1; begin; update Props set Name='changed'; insert into "
                               "Props(myid, Name) with recursive n(i) as (select 6 union all select i+1 from n where i<25) "
                               "select i, randomblob(3000) from n",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        othersLog = FileBytes(other + QStringLiteral("-journal"));
        sqlite3_exec(writer, "rollback", nullptr, nullptr, nullptr);
        sqlite3_close(writer);
        ASSERT_FALSE(othersLog.isEmpty());
    };
    auto replace = [&] { ::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()); };
    const struct {
        const char* what;
        std::function<void()> change;
        bool refuseFirst; // the editors ask before they write; the speed of rotation is written at once
        bool readable;    // what the window shows can still be read
    } cases[] = {
        {"moved", [&] { QFile::rename(path, gone); }, true, true},
        {"replaced", replace, true, true},
        {"deleted", [&] { QFile::remove(path); }, false, true},
        {"replaced by a file in the middle of a write",
         [&] {
             replace();
             ModelTest::WriteFile(path + QStringLiteral("-journal"), othersLog);
         },
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& file : {path, gone, path + QStringLiteral("-journal")})
            QFile::remove(file);
        ModelTest::WriteFile(path, stored);
        makeOther();
        TestSupport::Prompts().shown.clear();
        ClassDB open;
        ASSERT_EQ(open.OpenDB(path), ClassDB::Opened);
        open.FinishFullCheck();
        int turnedReadOnly = 0;
        open.BecameReadOnly = [&turnedReadOnly] { ++turnedReadOnly; };
        c.change();
        const QByteArray atPath = FileBytes(path);
        const QByteArray logAtPath = FileBytes(path + QStringLiteral("-journal"));
        if (c.refuseFirst) {
            EXPECT_TRUE(open.RefuseWrite());
        }
        EXPECT_FALSE(open.SetEntry(QStringLiteral("Props"), QStringLiteral("rpm"), 1, DbValue(9000)));
        EXPECT_EQ(messages(), QStringList(told));
        EXPECT_TRUE(open.IsReadOnly());
        EXPECT_EQ(turnedReadOnly, 1);
        DatabaseRecord record;
        EXPECT_EQ(open.SetRecord(QStringLiteral("Props"), record, 0), 0);
        EXPECT_EQ(open.DeleteEntry(QStringLiteral("Props"), 1), 0);
        EXPECT_TRUE(open.RefuseWrite());
        EXPECT_EQ(open.GetRecord(QStringLiteral("Props"), record, 1), c.readable ? 1 : 0);
        EXPECT_EQ(record.Column(QStringLiteral("Name")), c.readable ? QStringLiteral("kept") : QString());
        open.CloseDB();
        EXPECT_EQ(messages(), QStringList({told, open.ReadOnlyMessage()}));
        EXPECT_TRUE(FileBytes(path) == atPath);
        EXPECT_TRUE(FileBytes(path + QStringLiteral("-journal")) == logAtPath);
    }
}

namespace {

// The engine's change counter in the file's header.
quint32 changeCounter(const QString& file)
{
    const QByteArray bytes = FileBytes(file);
    return bytes.size() < 28 ? 0 : quint32(uchar(bytes[24])) << 24 | quint32(uchar(bytes[25])) << 16
            | quint32(uchar(bytes[26])) << 8 | quint32(uchar(bytes[27]));
}

int run(const QString& program, const QStringList& arguments)
{
    return QProcess::execute(program, arguments);
}

} // namespace

// A copy written over the open file in place (a backup restored with cp, which
// keeps the inode) with the change counter and size of the file's own: the engine
// would keep the pages it read and write them into the copy. Noticed before the
// next save, or before a read that would show the old rows; told once, the file
// is read-only, and the copy stays as it was written.
TEST_F(ClassDBTest, AFileRewrittenInPlaceIsToldAndNeverWritten)
{
    addProp(QStringLiteral("kept"));
    db.CloseDB();
    const QByteArray stored = FileBytes(path);
    const QString other = folder.Path(QStringLiteral("other.rpd"));
    ModelTest::WriteFile(other, stored);
    Exec(other, QStringLiteral("update Props set Name='OTHER COPY', rpm=3333 where myid=1"));
    const QByteArray copy = FileBytes(other);
    const QString told = QStringLiteral("test.rpd was replaced by another program: changes cannot be stored");
    for (bool readFirst : {false, true}) {
        SCOPED_TRACE(readFirst);
        ModelTest::WriteFile(path, stored);
        TestSupport::Prompts().shown.clear();
        ClassDB open;
        ASSERT_EQ(open.OpenDB(path), ClassDB::Opened);
        int turnedReadOnly = 0;
        open.BecameReadOnly = [&turnedReadOnly] { ++turnedReadOnly; };
        ASSERT_TRUE(open.SetEntry(QStringLiteral("Props"), QStringLiteral("rpm"), 1, DbValue(4000)));
        ASSERT_EQ(changeCounter(path), changeCounter(other));
        ASSERT_EQ(FileBytes(path).size(), copy.size());
        const auto inode = HeldFiles::Identify(path);
        ASSERT_EQ(run(QStringLiteral("cp"), {other, path}), 0);
        ASSERT_EQ(HeldFiles::Identify(path), inode);
        DatabaseRecord record;
        if (readFirst) {
            EXPECT_EQ(open.GetRecord(QStringLiteral("Props"), record, 1), 1);
            EXPECT_EQ(messages(), QStringList(told));
            EXPECT_EQ(record.Column(QStringLiteral("Name")), QStringLiteral("OTHER COPY"));
        }
        EXPECT_FALSE(open.SetEntry(QStringLiteral("Props"), QStringLiteral("rpm"), 1, DbValue(9000)));
        EXPECT_EQ(messages(), QStringList(told));
        EXPECT_TRUE(open.IsReadOnly());
        EXPECT_EQ(turnedReadOnly, 1);
        EXPECT_EQ(open.SetRecord(QStringLiteral("Props"), record, 0), 0);
        EXPECT_TRUE(open.RefuseWrite());
        open.CloseDB();
        EXPECT_EQ(messages(), QStringList({told, open.ReadOnlyMessage()}));
        EXPECT_TRUE(FileBytes(path) == copy);
    }
}

// What changes the file's times, mode or names, and another writer's commit
// through the engine (another copy of this program's, or another program's),
// is no replacement: the file stays writable and takes the next save.
TEST_F(ClassDBTest, NoReplacementIsToldForAttributesLinksOrAnotherWritersCommit)
{
    addProp(QStringLiteral("kept"));
    const QByteArray native = QFile::encodeName(path);
    ClassDB second;
    ASSERT_EQ(second.OpenDB(path), ClassDB::Opened);
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"touch", [&] { ASSERT_EQ(run(QStringLiteral("touch"), {path}), 0); }},
        {"touch with a time", [&] { ASSERT_EQ(run(QStringLiteral("touch"), {QStringLiteral("-d"), QStringLiteral("2001-01-01"), path}), 0); }},
        {"chmod", [&] { ASSERT_EQ(::chmod(native.constData(), 0600), 0); }},
        {"a hard link", [&] { ASSERT_EQ(::link(native.constData(), QFile::encodeName(folder.Path(QStringLiteral("linked.rpd"))).constData()), 0); }},
        {"a commit of another connection of ours",
         [&] { ASSERT_TRUE(second.SetEntry(QStringLiteral("Props"), QStringLiteral("rpm"), 1, DbValue(5555))); }},
        {"another program's commit", [&] { Exec(path, QStringLiteral("update Props set tau=2 where myid=1")); }},
        {"another program's commit of the same size, in a raw connection",
         [&] {
             sqlite3* other = nullptr;
             ASSERT_EQ(sqlite3_open(native.constData(), &other), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(other, "update Props set Name='kept' where myid=1", nullptr, nullptr, nullptr), SQLITE_OK);
             sqlite3_close(other);
         }},
    };
    int rpm = 1000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(db.SetEntry(QStringLiteral("Props"), QStringLiteral("rpm"), 1, DbValue(++rpm)));
        c.change();
        DatabaseRecord record;
        EXPECT_EQ(db.GetRecord(QStringLiteral("Props"), record, 1), 1);
        EXPECT_TRUE(db.SetEntry(QStringLiteral("Props"), QStringLiteral("rpm"), 1, DbValue(++rpm)));
        EXPECT_FALSE(db.IsReadOnly());
        EXPECT_FALSE(second.IsReadOnly());
        EXPECT_EQ(Query(path, QStringLiteral("select rpm from Props where myid=1")), QStringList(QString::number(rpm)));
    }
    EXPECT_TRUE(messages().isEmpty());
}

// A write that the disk refuses says what was not stored, whichever write it was;
// the file is left as it was.
TEST_F(ClassDBTest, AWriteTheDiskRefusesSaysWhatWasNotStored)
{
    ClassProp prop(&db);
    prop.name = QStringLiteral("10x6");
    prop.Dia = 254;
    prop.Prop2DB();
    ASSERT_EQ(prop.id, 1);
    ClassProfile airfoil(&db);
    airfoil.name = QStringLiteral("Clark Y");
    airfoil.Profil2DB();
    ASSERT_EQ(airfoil.id, 1);
    ClassPolare polar(&db);
    polar.n_points = 2;
    ASSERT_TRUE(polar.Polare2DB(1, 100000));
    db.FinishFullCheck();
    const QByteArray stored = FileBytes(path);
    const QString io = QStringLiteral("disk I/O error");
    const struct {
        const char* what;
        std::function<void()> write;
        QString told;
    } cases[] = {
        {"propeller saved", [&] { prop.Prop2DB(); }, QStringLiteral("The propeller \"10x6\" was not saved: ") + io},
        {"airfoil saved", [&] {
             ClassDB::Transaction unit(db);
             airfoil.Profil2DB();
         }, QStringLiteral("The airfoil \"Clark Y\" was not saved: ") + io},
        {"polar saved", [&] { polar.Polare2DB(1, 200000); },
         QStringLiteral("The polar points of the airfoil \"Clark Y\" were not saved: ") + io},
        {"speed of rotation", [&] { db.SetEntry(QStringLiteral("Props"), QStringLiteral("rpm"), 1, DbValue(9000)); },
         QStringLiteral("The speed of rotation of the propeller \"10x6\" was not saved: ") + io},
        {"propeller deleted", [&] { db.DeleteEntry(QStringLiteral("Props"), 1); },
         QStringLiteral("The propeller \"10x6\" was not deleted: ") + io},
        {"polar deleted", [&] { db.DeletePolarRows(1, 100000); },
         QStringLiteral("The polar points of the airfoil \"Clark Y\" were not deleted: ") + io},
        {"airfoil deleted", [&] { db.DeleteEntry(QStringLiteral("Profile"), 1); },
         QStringLiteral("The airfoil \"Clark Y\" was not deleted: ") + io},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::Prompts().shown.clear();
        {
            // No room even for the log of a write.
            FullDisk full(1000);
            c.write();
        }
        EXPECT_EQ(messages(), QStringList(c.told + QLatin1Char('.')));
        EXPECT_FALSE(db.IsReadOnly());
        EXPECT_TRUE(FileBytes(path) == stored);
    }
    // The engine's own limit of the file's size, as a full disk gives it.
    TestSupport::Prompts().shown.clear();
    const qint64 pages = Query(path, QStringLiteral("PRAGMA page_count")).value(0).toLongLong();
    ASSERT_TRUE(db.Execute(QStringLiteral("PRAGMA max_page_count=%1").arg(pages)));
    // New propellers until one needs a page more than the file may have.
    int n = 0;
    do {
        prop.id = 0;
        prop.name = QStringLiteral("Propeller %1 of a long row").arg(++n).leftJustified(200, QLatin1Char('.'));
        prop.Prop2DB();
    } while (prop.id > 0 && n < 100);
    EXPECT_EQ(prop.id, 0);
    EXPECT_EQ(messages(), QStringList(QStringLiteral("The propeller \"%1\" was not saved: database or disk is full.")
                                          .arg(prop.name)));
}

// A save that the disk refuses halfway, whose log the engine then cannot play back
// either (a limit of the file's size that lies inside the file): the file reads as
// nothing until the log is played. It says so, the file turns read-only, and its
// next open plays the log.
TEST_F(ClassDBTest, ASaveThatLeavesItsLogUnplayedSaysSoAndTurnsReadOnly)
{
    // About 1.2 MB of airfoils; the last of them stands at the end of the file.
    Exec(path, QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<300) "
                              "insert into Profile(myid, name, pic) select i, 'Airfoil ' || i, hex(randomblob(1500)) "
                              "from n"));
    db.FinishFullCheck();
    const qint64 size = QFileInfo(path).size();
    ASSERT_GT(size, 1000000);
    int turnedReadOnly = 0;
    db.BecameReadOnly = [&turnedReadOnly] { ++turnedReadOnly; };
    DatabaseRecord record;
    ASSERT_EQ(db.GetRecord(QStringLiteral("Profile"), record, 300), 300);
    record.SetColumn(QStringLiteral("name"), QStringLiteral("Renamed"));
    {
        FullDisk full(size / 2);
        EXPECT_EQ(db.SetRecord(QStringLiteral("Profile"), record, 300), 0);
        EXPECT_EQ(messages(),
                  QStringList(QStringLiteral("The airfoil \"Renamed\" was not saved: disk I/O error. The database "
                                             "\"test.rpd\" could not be put back as it was before: its log file "
                                             "(\"test.rpd-journal\") must be played into it, which its next open "
                                             "does. It is read-only until then: changes will not be stored.")));
        EXPECT_TRUE(db.IsReadOnly());
        EXPECT_EQ(turnedReadOnly, 1);
        // Reads fail for the same reason, and are not told again.
        DatabaseRecord again;
        db.GetRecord(QStringLiteral("Profile"), again, 1);
        EXPECT_TRUE(db.RefuseWrite());
        EXPECT_EQ(messages().size(), 2);
        EXPECT_EQ(messages().back(), db.ReadOnlyMessage());
        db.CloseDB();
    }
    ASSERT_GT(QFileInfo(path + QStringLiteral("-journal")).size(), 0);
    // The same journal beside a copy of the file is no save of this program's to the copy.
    const QString copy = folder.Path(QStringLiteral("copy.rpd"));
    ASSERT_TRUE(QFile::copy(path, copy));
    ASSERT_TRUE(QFile::copy(path + QStringLiteral("-journal"), copy + QStringLiteral("-journal")));
    const QDir beside(QFileInfo(path).absolutePath());
    const QString told = QStringLiteral("%1 to the database \"%2\" did not finish: its log file was played into it. "
                                        "The database as it stood before is kept beside it as \"%3\", and the log "
                                        "as \"%4\".");
    TestSupport::Prompts().shown.clear();
    {
        ClassDB copied;
        ASSERT_EQ(copied.OpenDB(copy), ClassDB::Opened);
        const QStringList aside = beside.entryList({QStringLiteral("copy before recovery *")}, QDir::Files, QDir::Name);
        ASSERT_EQ(aside.size(), 2);
        EXPECT_EQ(messages(), QStringList(told.arg(QStringLiteral("A save"), QStringLiteral("copy.rpd"), aside.at(0),
                                                   aside.at(1))));
    }
    TestSupport::Prompts().shown.clear();
    ClassDB next;
    ASSERT_EQ(next.OpenDB(path), ClassDB::Opened);
    EXPECT_FALSE(next.IsReadOnly());
    ASSERT_EQ(next.GetRecord(QStringLiteral("Profile"), record, 300), 300);
    EXPECT_EQ(record.Column(QStringLiteral("name")), QStringLiteral("Airfoil 300"));
    // Told as what it was: no crash, this program's own save that did not finish.
    const QStringList aside = beside.entryList({QStringLiteral("test before recovery *")}, QDir::Files, QDir::Name);
    ASSERT_EQ(aside.size(), 2);
    EXPECT_EQ(messages(), QStringList(told.arg(QStringLiteral("The last save"), QStringLiteral("test.rpd"),
                                               aside.at(0), aside.at(1))));
}

// A key twice in Profile or Props (another program's file, or one merged by hand):
// the polar rows of two airfoils of one key cannot be told apart, so any write
// could reach the other's. The file opens read-only and says which key.
TEST_F(ClassDBTest, AKeyTwiceInProfileOrPropsOpensReadOnlyAndSaysWhich)
{
    db.CloseDB();
    const struct {
        const char* table;
        const char* rows;
    } cases[] = {
        {"Profile", "insert into Profile(myid, name, polarcnt, re0) values(2, 'a', 1, 5), (5, 'first', 1, 5), "
                    "(5, 'second', 1, 5); insert into Polare values(1, 5, 5, 0.1, 0.01, 0), (2, 5, 5, 0.2, 0.02, 2)"},
        {"Props", "insert into Props(myid, Name) values(7, 'x'), (7, 'y'), (7, 'z'), (9, 'w'), (9, 'v')"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const QString file = folder.Path(QStringLiteral("%1.rpd").arg(QLatin1String(c.table)));
        ASSERT_TRUE(ClassDB().NewDB(file));
        Exec(file, QString::fromLatin1(c.rows));
        const QByteArray before = FileBytes(file);
        TestSupport::Prompts().shown.clear();
        ClassDB other;
        ASSERT_EQ(other.OpenDB(file), ClassDB::Opened);
        EXPECT_TRUE(other.IsReadOnly());
        const QString key = QString::fromLatin1(c.table) == QLatin1String("Props") ? QStringLiteral("7")
                                                                                   : QStringLiteral("5");
        EXPECT_EQ(messages(), QStringList(QStringLiteral("The key %1 stands twice in table %2 of the database "
                                                         "\"%2.rpd\": the records of that key cannot be told apart. "
                                                         "It is opened read-only: changes will not be stored.")
                                              .arg(key, QLatin1String(c.table))));
        // Readable as before: a key names its first row.
        DatabaseRecord record;
        EXPECT_EQ(other.GetRecord(QLatin1String(c.table), record, key.toInt()), key.toInt());
        EXPECT_TRUE(other.RefuseWrite());
        EXPECT_FALSE(other.DeletePolarRows(5, 5));
        other.DeleteEntry(QLatin1String(c.table), key.toInt());
        other.CloseDB();
        EXPECT_TRUE(FileBytes(file) == before);
    }
}

TEST_F(ClassDBTest, AKeyThatStandsTwiceReachesOnlyTheRowThatReads)
{
    // Another writer's file, or one whose key index once misled a save.
    Exec(path, QStringLiteral("insert into Props(myid, Name, rpm) values(1, 'one', 1), (2, 'two', 2), "
                              "(2, 'twin', 2), (3, 'three', 3)"));
    const QString all = QStringLiteral("select myid, Name, rpm from Props order by rowid");
    EXPECT_TRUE(db.SetEntry(QStringLiteral("Props"), QStringLiteral("rpm"), 2, DbValue(7000)));
    EXPECT_EQ(Query(path, all), QStringList({QStringLiteral("1|one|1"), QStringLiteral("2|two|7000"),
                                             QStringLiteral("2|twin|2"), QStringLiteral("3|three|3")}));
    // The row shown goes; its twin stays, and is the row of that key from now on.
    EXPECT_EQ(db.DeleteEntry(QStringLiteral("Props"), 2), 1);
    EXPECT_EQ(Query(path, all), QStringList({QStringLiteral("1|one|1"), QStringLiteral("2|twin|2"),
                                             QStringLiteral("3|three|3")}));
    DatabaseRecord record;
    EXPECT_EQ(db.GetRecord(QStringLiteral("Props"), record, 2), 2);
    EXPECT_EQ(record.Column(QStringLiteral("name")), QStringLiteral("twin"));
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(ClassDBTest, APathIsAFileNameNeverAnAddress)
{
    // A relative name that the engine could read as an address with options.
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.Path(QString())));
    const QString memory = QStringLiteral("file:new.rpd?mode=memory");
    EXPECT_TRUE(ClassDB().NewDB(memory));
    const bool made = QFileInfo(memory).isFile();
    ModelTest::WriteFile(QStringLiteral("file:test.rpd"), "not a database");
    ClassDB other;
    const int opened = other.OpenDB(QStringLiteral("file:test.rpd"));
    other.CloseDB();
    QDir::setCurrent(cwd);
    EXPECT_TRUE(made);
    EXPECT_EQ(opened, ClassDB::CannotOpen); // not test.rpd beside it
}

TEST_F(ClassDBTest, NewDBLeavesNothingHalfMade)
{
    // Another file there is never overwritten.
    const QByteArray before = FileBytes(path);
    EXPECT_FALSE(ClassDB().NewDB(path));
    EXPECT_EQ(FileBytes(path), before);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().at(0).contains(QStringLiteral("already exists")));

    // Failing part-way (the journal cannot be made): the partial file goes.
    TestSupport::Prompts().shown.clear();
    const QString partial = folder.Path(QStringLiteral("partial.rpd"));
    ASSERT_TRUE(QDir().mkdir(partial + QStringLiteral("-journal")));
    EXPECT_FALSE(ClassDB().NewDB(partial));
    EXPECT_FALSE(QFileInfo::exists(partial));
    EXPECT_EQ(messages().size(), 1);

    // A folder that cannot be written.
    TestSupport::Prompts().shown.clear();
    const QString locked = folder.Path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(locked));
    {
        ModelTest::ReadOnlyScope readOnly(locked);
        EXPECT_FALSE(ClassDB().NewDB(locked + QStringLiteral("/new.rpd")));
    }
    EXPECT_FALSE(QFileInfo::exists(locked + QStringLiteral("/new.rpd")));
    EXPECT_EQ(messages(), QStringList(QStringLiteral("Cannot create the database \"new.rpd\": Permission denied")));

    EXPECT_FALSE(ClassDB().NewDB(QString()));
}

} // namespace
