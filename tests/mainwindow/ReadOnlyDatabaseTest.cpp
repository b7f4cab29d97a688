#include "MainWindowTestSupport.h"
#include "ReadOnlyFiles.h"
#include "TestSupport.h"
#include "airfoileditor/AirfoilEditorTestSupport.h"
#include "airfoileditor/ProfDialog.h"
#include "charts/MyCombo.h"
#include "platform/ChangeEvents.h"
#include "propeditor/PropControls.h"
#include "propeditor/PropDialog.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <sqlite3.h>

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

// Another program swaps the keys of Props rows 2 and 3 behind the back of their
// index, while the file is open: the index still leads key 2 to the row that now
// holds key 3.
void staleKeysBehindTheIndex(const QString& path)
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
                           "from sqlite_master where name='hv_props_myid'",
                           -1, &stmt, nullptr);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        entry = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        version = sqlite3_column_int(stmt, 1);
        sqlite3_finalize(stmt);
    }
    exec("PRAGMA writable_schema=ON; delete from sqlite_master where name='hv_props_myid'; PRAGMA schema_version=" +
         QByteArray::number(version + 1));
    exec("update Props set myid = 5 - myid where myid in (2, 3)");
    exec("PRAGMA writable_schema=ON; " + entry + "; PRAGMA schema_version=" + QByteArray::number(version + 2));
    sqlite3_close(other);
}

QStringList titles(const MainWindow* w)
{
    QStringList shown{w->windowTitle()};
    for (const QWidget* editor : {static_cast<const QWidget*>(w->PropDia.data()), static_cast<const QWidget*>(w->profdia.data())})
        shown << (editor ? editor->windowTitle() : QString());
    return shown;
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
    EXPECT_EQ(TestSupport::Prompts().Messages(),
              QStringList(QStringLiteral(
                  "The database \"Props.rpd\" is damaged. It is opened read-only: changes will not be stored.")));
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
    AirfoilTest::TypeField(airfoils, 0, QStringLiteral("2.5"));
    EXPECT_FALSE(airfoils->PushSave->isEnabled());
    QTest::mouseClick(airfoils->PushDelete, Qt::LeftButton);
    EXPECT_EQ(messages(), QStringList(kToldOnce));
    EXPECT_EQ(airfoils->Combo->count(), 2); // the blank row and A6
    EXPECT_TRUE(bytesOf(data.path) == before);
}
