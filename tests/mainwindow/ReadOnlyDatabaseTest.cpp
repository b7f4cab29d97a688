#include "MainWindowTestSupport.h"
#include "ReadOnlyFiles.h"
#include "TestSupport.h"
#include "airfoileditor/AirfoilEditorTestSupport.h"
#include "airfoileditor/ProfDialog.h"
#include "mainwindow/ListWindow.h"
#include "charts/MyCombo.h"
#include "platform/ChangeEvents.h"
#include "propeditor/PropControls.h"
#include "propeditor/PropDialog.h"
#include "model/DatabaseRecord.h"
#include "model/ClassPolare.h"
#include "model/ClassProfile.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <cstdio>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace MainWindowTest;

namespace {

const QString kToldOnce = QStringLiteral("The database \"Props.rpd\" is read-only: changes will not be stored.");

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A main window on a file it may only read: three propellers on one airfoil that
// the airfoil editor could store.
struct ReadOnlyDatabase : ::testing::Test {
    void SetUp() override
    {
        SetUpGlobals();
        data.Fill([&](ClassDB* db) {
            foil = AirfoilTest::AddAirfoil(db, QStringLiteral("A6"));
            for (int i = 1; i <= 3; ++i)
                AddPropeller(db, QStringLiteral("P%1").arg(i), foil, 5000 + 1000 * i);
        });
        before = bytesOf(data.path);
        {
            ReadOnlyFiles locked(data.path);
            w = OpenWindow(data, 1);
        }
        ASSERT_TRUE(w);
        ASSERT_TRUE(w->db->IsReadOnly());
        w->show();
    }

    void choose(const QString& text) { ChangeEvents::SetListIndex(w->PopupProp, w->PopupProp->findText(text)); }
    QStringList messages() const { return TestSupport::Prompts().Messages(); }

    Database data;
    QByteArray before;
    int32_t foil = 0;
    QPointer<MainWindow> w;
};

// Another program changes the file while the index's schema entry is away, so
// that the index does not follow: every page stays well formed, and only the
// engine's full check, or a read that meets a row it did not ask for, can tell.
void behindTheIndex(const QString& path, const char* index, const QByteArray& change)
{
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
    sqlite3_busy_timeout(other, 10000);
    auto exec = [other](const QByteArray& sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(other, sql.constData(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
    };
    QByteArray entry;
    int version = 0;
    {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(other,
                           "select 'insert into sqlite_master values(''index'', ' || quote(name) || ', ' || "
                           "quote(tbl_name) || ', ' || rootpage || ', ' || quote(sql) || ')', "
                           "(select schema_version from pragma_schema_version) "
                           "from sqlite_master where name=?",
                           -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, index, -1, SQLITE_STATIC);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        entry = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        version = sqlite3_column_int(stmt, 1);
        sqlite3_finalize(stmt);
    }
    exec("PRAGMA writable_schema=ON; delete from sqlite_master where name='" + QByteArray(index) +
         "'; PRAGMA schema_version=" + QByteArray::number(version + 1));
    exec(change);
    exec("PRAGMA writable_schema=ON; " + entry + "; PRAGMA schema_version=" + QByteArray::number(version + 2));
    sqlite3_close(other);
}

// Another program swaps the keys of Props rows 2 and 3 behind the back of their
// index, while the file is open: the index still leads key 2 to the row that now
// holds key 3.
void staleKeysBehindTheIndex(const QString& path)
{
    behindTheIndex(path, "hv_props_myid", "update Props set myid = 5 - myid where myid in (2, 3)");
}

// Another program adds a 33rd point to the airfoil's polar at Re 100000 behind the
// back of the polar index: a read through it gets the other 32, each of the right
// polar, so that no read can tell.
void pointPastThePolarIndex(const QString& path, int32_t foil)
{
    behindTheIndex(path, "hv_polare_polar",
                   "insert into Polare select max(myid) + 1, " + QByteArray::number(foil) +
                       ", 100000, 0.75, 0.02, 70 from Polare");
}

int32_t shownPoints(const ClassProfile& airfoil)
{
    return airfoil.n_res > 0 && airfoil.Polare[0] ? airfoil.Polare[0]->n_points : -1;
}

const QString kDamaged =
    QStringLiteral("The database \"Props.rpd\" is damaged. It is opened read-only: changes will not be stored.");

QStringList titles(const MainWindow* w)
{
    QStringList shown{w->windowTitle()};
    for (const QWidget* editor : {static_cast<const QWidget*>(w->PropDia.data()), static_cast<const QWidget*>(w->profdia.data())})
        shown << (editor ? editor->windowTitle() : QString());
    return shown;
}

// Runs sql on the file through a connection of a process of its own, as another
// program; one that is killed before it closes leaves its log beside the file.
bool inAnotherProgram(const QString& path, const char* sql, bool killed = false)
{
    const pid_t child = ::fork();
    if (child == 0) {
        sqlite3* db = nullptr;
        const bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK
            && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
        if (killed)
            ::_exit(ok ? 0 : 1);
        ::_exit(sqlite3_close(db) == SQLITE_OK && ok ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Cuts the file to nothing from a process of its own, as another program.
bool cutToNothing(const QString& path)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC) >= 0 ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

// Save is grey in every window of a read-only file; each title says why.
TEST_F(ReadOnlyDatabase, EveryWindowSaysSoInItsTitle)
{
    w->_EditPropeller_Action();
    w->_EditProfile_Action();
    EXPECT_EQ(titles(w), QStringList({QStringLiteral("Harnveld: Props.rpd (read-only)"),
                                      QStringLiteral("Propeller (read-only)"), QStringLiteral("Airfoil (read-only)")}));
}

// A file found damaged after the open turns read-only there and then: the titles of
// the windows already open follow, and Save goes grey.
TEST(ReadOnlyDatabaseLater, TheTitlesFollowWhenDamageIsFound)
{
    SetUpGlobals();
    Database data;
    int32_t foil = 0;
    data.Fill([&](ClassDB* db) {
        foil = AirfoilTest::AddAirfoil(db, QStringLiteral("A6"));
        for (int i = 1; i <= 5; ++i)
            AddPropeller(db, QStringLiteral("P%1").arg(i), foil);
    });
    // Nothing is loaded at open ("-"), so nothing is written yet; the file is sound.
    MainWindow* w = OpenWindow(data, 0);
    w->show();
    w->db->FinishFullCheck();
    w->_EditPropeller_Action();
    w->ItemEditWindow(QStringLiteral("Profile"), foil);
    ASSERT_FALSE(w->db->IsReadOnly());
    EXPECT_EQ(titles(w), QStringList({QStringLiteral("Harnveld: Props.rpd"), QStringLiteral("Propeller"),
                                      QStringLiteral("Airfoil")}));
    auto* airfoils = dynamic_cast<ProfDialog*>(w->profdia.data());
    ASSERT_TRUE(AirfoilTest::Settle(airfoils));
    AirfoilTest::TypeField(airfoils, 0, QStringLiteral("2.5"));
    ASSERT_TRUE(airfoils->PushSave->isEnabled());

    staleKeysBehindTheIndex(data.path);
    // Reading propeller 2 by its key meets the entry that names another row.
    ChangeEvents::SetListIndex(w->PopupProp, w->PopupProp->findText(QStringLiteral("P2")));
    ASSERT_TRUE(w->db->IsReadOnly());
    EXPECT_EQ(titles(w), QStringList({QStringLiteral("Harnveld: Props.rpd (read-only)"),
                                      QStringLiteral("Propeller (read-only)"), QStringLiteral("Airfoil (read-only)")}));
    EXPECT_FALSE(airfoils->PushSave->isEnabled());
    EXPECT_EQ(TestSupport::Prompts().Messages(), QStringList(kDamaged));
}

// Another program moves another database over the file while its windows are
// open: the first save says so, every window turns read-only, and nothing is
// written into the file that now stands at the path.
TEST(ReadOnlyDatabaseLater, AFileReplacedWhileOpenIsToldAtTheFirstSave)
{
    SetUpGlobals();
    TestSupport::Prompts().shown.clear();
    Database data;
    Database other;
    int32_t foil = 0;
    data.Fill([&](ClassDB* db) {
        foil = AirfoilTest::AddAirfoil(db, QStringLiteral("A6"));
        AddPropeller(db, QStringLiteral("P1"), foil);
    });
    MainWindow* w = OpenWindow(data, 0);
    w->show();
    w->db->FinishFullCheck();
    w->_EditPropeller_Action();
    w->ItemEditWindow(QStringLiteral("Profile"), foil);
    auto* airfoils = dynamic_cast<ProfDialog*>(w->profdia.data());
    ASSERT_TRUE(AirfoilTest::Settle(airfoils));
    AirfoilTest::TypeField(airfoils, 0, QStringLiteral("2.5"));
    ASSERT_TRUE(airfoils->PushSave->isEnabled());

    ASSERT_EQ(::rename(QFile::encodeName(other.path).constData(), QFile::encodeName(data.path).constData()), 0);
    const QByteArray replaced = bytesOf(data.path);
    airfoils->PushSave->click();
    EXPECT_EQ(TestSupport::Prompts().Messages(),
              QStringList(QStringLiteral("Props.rpd was moved, replaced or deleted by another program: changes cannot "
                                         "be stored")));
    EXPECT_EQ(titles(w), QStringList({QStringLiteral("Harnveld: Props.rpd (read-only)"),
                                      QStringLiteral("Propeller (read-only)"), QStringLiteral("Airfoil (read-only)")}));
    EXPECT_FALSE(airfoils->PushSave->isEnabled());
    EXPECT_TRUE(bytesOf(data.path) == replaced);
}

// The polar lacks a point in its index only: every window shows 32 of its 33
// points until the full check tells the damage, at the open (the first display
// writes the speed of rotation, which waits for the check) or later on the event
// loop. Then the main window's propeller and the airfoil editor show all 33.
TEST(ReadOnlyDatabaseLater, DamageTheCheckFindsIsReadAgainPastTheIndexes)
{
    for (bool propellerShown : {true, false}) {
        SCOPED_TRACE(propellerShown);
        SetUpGlobals();
        TestSupport::Prompts().shown.clear();
        Database data;
        int32_t foil = 0;
        int32_t prop = 0;
        data.Fill([&](ClassDB* db) {
            foil = AirfoilTest::AddAirfoil(db, QStringLiteral("A6"), 2, 32);
            prop = AddPropeller(db, QStringLiteral("P1"), foil);
        });
        pointPastThePolarIndex(data.path, foil);
        QPointer<MainWindow> w = OpenWindow(data, propellerShown ? prop : 0);
        QPointer<ProfDialog> airfoils;
        if (propellerShown) {
            ASSERT_EQ(shownPoints(w->prop->prof), 32);
        } else {
            w->ItemEditWindow(QStringLiteral("Profile"), foil);
            airfoils = dynamic_cast<ProfDialog*>(w->profdia.data());
            ASSERT_TRUE(airfoils);
            ASSERT_EQ(airfoils->box->rowCount(), 32);
        }
        w->show();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return propellerShown ? shownPoints(w->prop->prof) == 33 : airfoils->box->rowCount() == 33;
            },
            5000));
        EXPECT_TRUE(w->db->IsReadOnly());
        if (propellerShown) {
            EXPECT_EQ(w->prop->name, QStringLiteral("P1"));
            EXPECT_EQ(w->StaticText1->text(), QStringLiteral("A6"));
            EXPECT_GT(w->results.count, 0);
        } else {
            EXPECT_EQ(shownPoints(*airfoils->prof), 33);
            EXPECT_EQ(airfoils->Combo->currentText(), QStringLiteral("A6"));
        }
        EXPECT_EQ(TestSupport::Prompts().Messages(), QStringList(kDamaged));
        w->close();
    }
}

// Damage met by a read later on, while both editors are open: what they show as
// stored is read again, and what was typed and not saved stays as typed. The
// propeller being edited keeps its fields, its airfoil (not edited there) is read
// again; the airfoil being edited keeps all of it.
TEST(ReadOnlyDatabaseLater, ReadingAgainKeepsWhatWasTypedAndNotSaved)
{
    for (bool typed : {false, true}) {
        SCOPED_TRACE(typed);
        SetUpGlobals();
        TestSupport::Prompts().shown.clear();
        Database data;
        int32_t foil = 0;
        data.Fill([&](ClassDB* db) {
            foil = AirfoilTest::AddAirfoil(db, QStringLiteral("A6"), 2, 32);
            for (int i = 1; i <= 3; ++i)
                AddPropeller(db, QStringLiteral("P%1").arg(i), foil);
        });
        QPointer<MainWindow> w = OpenWindow(data, 1);
        w->show();
        w->_EditPropeller_Action();
        w->_EditProfile_Action();
        auto* props = dynamic_cast<PropDialog*>(w->PropDia.data());
        auto* airfoils = dynamic_cast<ProfDialog*>(w->profdia.data());
        ASSERT_TRUE(props && airfoils);
        ASSERT_TRUE(QTest::qWaitFor([props] { return !props->inhibit; }, 2000));
        ASSERT_TRUE(AirfoilTest::Settle(airfoils));
        ASSERT_FALSE(w->db->IsReadOnly());
        if (typed) {
            QLineEdit* diameter = props->EditF[0];
            diameter->selectAll();
            QTest::keyClicks(diameter, QStringLiteral("300"));
            QTest::keyClick(diameter, Qt::Key_Return);
            AirfoilTest::TypeField(airfoils, 0, QStringLiteral("2.5"));
        }

        pointPastThePolarIndex(data.path, foil);
        staleKeysBehindTheIndex(data.path);
        // Some read by key meets the entry that leads to another row.
        DatabaseRecord record;
        EXPECT_EQ(w->db->GetRecord(QStringLiteral("Props"), record, 2), 2);
        ASSERT_TRUE(w->db->IsReadOnly());
        EXPECT_TRUE(QTest::qWaitFor([&] { return shownPoints(w->prop->prof) == 33; }, 5000));
        EXPECT_EQ(w->prop->Dia, typed ? 300 : 254);
        EXPECT_EQ(props->EditF[0]->text(), typed ? QStringLiteral("300") : QStringLiteral("254"));
        EXPECT_EQ(airfoils->box->rowCount(), typed ? 32 : 33);
        EXPECT_EQ(airfoils->FieldText(0), typed ? QStringLiteral("2.5") : QStringLiteral("1.5"));
        EXPECT_EQ(TestSupport::Prompts().Messages(), QStringList(kDamaged));
        w->close();
    }
}

TEST_F(ReadOnlyDatabase, IsToldOnceAtOpenAndNoDisplayTriesToWrite)
{
    for (int i = 0; i < 30; ++i)
        choose(QStringLiteral("P%1").arg(i % 3 + 1));
    EXPECT_EQ(w->prop->name, QStringLiteral("P3"));
    EXPECT_GT(w->results.count, 0);
    EXPECT_EQ(messages(), QStringList(kToldOnce));
    EXPECT_TRUE(bytesOf(data.path) == before);
}

TEST_F(ReadOnlyDatabase, TheEditorsOfferNoSaveAndRefuseToDelete)
{
    TestSupport::Prompts().shown.clear();
    w->_EditPropeller_Action();
    auto* props = dynamic_cast<PropDialog*>(w->PropDia.data());
    ASSERT_TRUE(props);
    ASSERT_TRUE(QTest::qWaitFor([props] { return !props->inhibit; }, 2000));
    QLineEdit* diameter = props->EditF[0];
    diameter->selectAll();
    QTest::keyClicks(diameter, QStringLiteral("300"));
    QTest::keyClick(diameter, Qt::Key_Return);
    EXPECT_EQ(w->prop->Dia, 300); // the edit still reaches the results
    EXPECT_FALSE(props->PushB[2]->isEnabled());
    // Save is grey because of the file, whatever is typed: its tip gives no
    // reason that mending the entry would take away.
    diameter->selectAll();
    QTest::keyClicks(diameter, QStringLiteral("abc"));
    EXPECT_FALSE(props->PushB[2]->isEnabled());
    EXPECT_EQ(TestSupport::HoverTip(props->PushB[2]).toStdString(), "");
    diameter->selectAll();
    QTest::keyClicks(diameter, QStringLiteral("300"));
    QTest::keyClick(diameter, Qt::Key_Return);
    choose(QStringLiteral("P2")); // nothing to ask about: it could not be saved
    EXPECT_EQ(w->prop->name, QStringLiteral("P2"));
    EXPECT_TRUE(messages().isEmpty());
    QTest::mouseClick(props->PushB[0], Qt::LeftButton);
    EXPECT_EQ(messages(), QStringList(kToldOnce));
    EXPECT_EQ(w->PopupProp->count(), 5); // three propellers, "-" and "New"

    TestSupport::Prompts().shown.clear();
    w->_EditProfile_Action();
    auto* airfoils = dynamic_cast<ProfDialog*>(w->profdia.data());
    ASSERT_TRUE(airfoils);
    ASSERT_TRUE(AirfoilTest::Settle(airfoils));
    ASSERT_TRUE(airfoils->PushDelete->isEnabled());
    AirfoilTest::TypeField(airfoils, 0, QStringLiteral("2abc"));
    EXPECT_FALSE(airfoils->PushSave->isEnabled());
    EXPECT_EQ(TestSupport::HoverTip(airfoils->PushSave).toStdString(), "");
    AirfoilTest::TypeField(airfoils, 0, QStringLiteral("2.5"));
    EXPECT_FALSE(airfoils->PushSave->isEnabled());
    QTest::mouseClick(airfoils->PushDelete, Qt::LeftButton);
    EXPECT_EQ(messages(), QStringList(kToldOnce));
    EXPECT_EQ(airfoils->Combo->count(), 2); // the blank row and A6
    EXPECT_TRUE(bytesOf(data.path) == before);
}

namespace {

// The airfoil "A6" and the propellers "P1" and "P2" on it; gives the airfoil's key.
int32_t twoPropellers(const Database& data)
{
    int32_t foil = 0;
    data.Fill([&](ClassDB* db) {
        foil = AirfoilTest::AddAirfoil(db, QStringLiteral("A6"));
        AddPropeller(db, QStringLiteral("P1"), foil);
        AddPropeller(db, QStringLiteral("P2"), foil);
    });
    return foil;
}

} // namespace

// A file opened read-only as it stands, beside the log a killed program left: a
// result table is open when another program plays that log into it. The next
// read says the file was changed by another program, and the table withdrawn
// says the same of it: one word for one event.
TEST(ReadOnlyDatabaseLater, AFileReadAsItStandsIsToldAsChangedWhereverItIsWithdrawn)
{
    SetUpGlobals();
    Database data;
    twoPropellers(data);
    ASSERT_TRUE(inAnotherProgram(data.path, "PRAGMA journal_mode=wal"));
    ASSERT_TRUE(inAnotherProgram(data.path, "update Props set Name='P9' where Name='P2'", true));
    MainWindow* w = OpenWindow(data, 1);
    ASSERT_TRUE(w);
    w->show();
    ASSERT_TRUE(w->db->IsReadOnly());
    w->db->FinishFullCheck();
    TestSupport::Prompts().shown.clear();
    w->BevelButton1_Action();
    QPointer<ListWindow> table;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* found = dynamic_cast<ListWindow*>(t); found && found->main == w)
            table = found;
    ASSERT_TRUE(table);

    ASSERT_TRUE(inAnotherProgram(data.path, "select count(*) from Props"));
    ChangeEvents::SetListIndex(w->PopupProp, w->PopupProp->findText(QStringLiteral("P2")));
    EXPECT_EQ(TestSupport::Prompts().Messages(),
              QStringList(QStringLiteral("Props.rpd was changed by another program: open it again to see it as it "
                                         "now stands")));
    EXPECT_EQ_SOON(table->windowTitle(), QStringLiteral("No results: Props.rpd was changed by another program"));
    EXPECT_EQ(TestSupport::Prompts().Messages().size(), 1);
}

// Another program cuts the file to nothing under a main window and both editors:
// the first read tells it once. No record of it can be read any more, and none is
// shown in the place of what the windows read: each keeps showing what it read,
// and what needs the file (Save, Delete, New) is grey.
TEST(ReadOnlyDatabaseLater, AFileCutToNothingLeavesEveryWindowShowingWhatItRead)
{
    SetUpGlobals();
    Database data;
    const int32_t foil = twoPropellers(data);
    MainWindow* w = OpenWindow(data, 1);
    ASSERT_TRUE(w);
    w->show();
    w->db->FinishFullCheck();
    w->_EditPropeller_Action();
    auto* props = dynamic_cast<PropDialog*>(w->PropDia.data());
    ASSERT_TRUE(props && QTest::qWaitFor([&] { return !props->inhibit; }, 2000));
    w->ItemEditWindow(QStringLiteral("Profile"), foil);
    auto* airfoils = dynamic_cast<ProfDialog*>(w->profdia.data());
    ASSERT_TRUE(airfoils && AirfoilTest::Settle(airfoils));
    const QString diameter = props->EditF[0]->text();
    const QString deltaBeta = airfoils->FieldText(0);
    TestSupport::Prompts().shown.clear();

    ASSERT_TRUE(cutToNothing(data.path));
    w->EditF_n->selectAll();
    QTest::keyClicks(w->EditF_n, QStringLiteral("9000"));
    QTest::keyClick(w->EditF_n, Qt::Key_Return);
    EXPECT_EQ_SOON(titles(w), QStringList({QStringLiteral("Harnveld: Props.rpd (read-only)"),
                                           QStringLiteral("Propeller (read-only)"),
                                           QStringLiteral("Airfoil (read-only)")}));
    QTest::qWait(50); // the windows have heard of it
    EXPECT_EQ(TestSupport::Prompts().Messages(),
              QStringList(QStringLiteral("Props.rpd was replaced by another program: changes cannot be stored")));
    EXPECT_EQ(w->PopupProp->currentText(), QStringLiteral("P1"));
    EXPECT_EQ(w->StaticText1->text(), QStringLiteral("A6"));
    EXPECT_EQ(props->Combo->currentText(), QStringLiteral("P1"));
    EXPECT_EQ(props->PopupProfile->currentText(), QStringLiteral("A6"));
    EXPECT_EQ(props->EditF[0]->text(), diameter);
    for (int button : {0, 1, 2})
        EXPECT_FALSE(props->PushB[std::size_t(button)]->isEnabled()) << button;
    EXPECT_EQ(airfoils->Combo->currentText(), QStringLiteral("A6"));
    EXPECT_EQ(airfoils->FieldText(0), deltaBeta);
    EXPECT_GT(airfoils->box->rowCount(), 0);
    EXPECT_FALSE(airfoils->PushDelete->isEnabled());
    EXPECT_FALSE(airfoils->PushNew->isEnabled());
    EXPECT_FALSE(airfoils->PushSave->isEnabled());
    EXPECT_TRUE(bytesOf(data.path).isEmpty());
}
