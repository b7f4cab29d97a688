// Another program saves into the open file (an ordinary commit, or a backup with
// another change counter copied over it): every window on the file shows the
// file as it now stands within a moment, without the user acting, as after a
// save in another window of the program; a record that is gone is said so.
#include "MainWindowTestSupport.h"
#include "TestSupport.h"
#include "model/RecordNews.h"
#include "platform/ContentWrites.h"
#include "propeditor/PropControls.h"
#include "propeditor/PropDialog.h"
#include "charts/MyCombo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace MainWindowTest;

namespace {

struct OtherProgramsSave : ::testing::Test {
    void SetUp() override
    {
        SetUpGlobals();
        data.Fill([&](ClassDB* db) {
            foil = AddAirfoil(db, QStringLiteral("Foil"));
            alpha = AddPropeller(db, QStringLiteral("Alpha"), foil);
            bravo = AddPropeller(db, QStringLiteral("Bravo"), foil);
            charlie = AddPropeller(db, QStringLiteral("Charlie"), foil);
        });
        w = OpenWindow(data, bravo);
        ASSERT_TRUE(w);
        w->show();
        ASSERT_EQ(w->prop->id, bravo);
    }
    void TearDown() override
    {
        if (w)
            TestSupport::CloseDroppingEdits(w);
    }

    // Another program's commit, through the engine.
    bool commit(const QString& sql) const
    {
        const QByteArray file = QFile::encodeName(data.path);
        const QByteArray statements = sql.toUtf8();
        return ModelTest::InAnotherProcess([&] {
            sqlite3* db = nullptr;
            const bool ok = sqlite3_open(file.constData(), &db) == SQLITE_OK
                && sqlite3_exec(db, statements.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
            return sqlite3_close(db) == SQLITE_OK && ok;
        });
    }

    Database data;
    int32_t foil = 0, alpha = 0, bravo = 0, charlie = 0;
    QPointer<MainWindow> w;
};

} // namespace

// Another program renames the propeller shown and gives it five blades, and
// deletes another: within a moment, with no key pressed, the main window's list
// and its results, and the propeller editor, show the file as it now stands.
TEST_F(OtherProgramsSave, ItsSaveReachesEveryWindowWithoutTheUserActing)
{
    PropDialog* editor = OpenPropEditor(w);
    ASSERT_TRUE(editor);
    ASSERT_TRUE(w->results.count > 0);
    const double thrust = w->results.S[std::size_t(w->results.count / 2)];
    ASSERT_TRUE(commit(QStringLiteral("update Props set Name='RENAMED', Blattzahl=5 where myid=%1; "
                                      "delete from Props where myid=%2")
                           .arg(bravo)
                           .arg(charlie)));
    EXPECT_TRUE_SOON(w->prop->Blattzahl == 5);
    EXPECT_EQ(w->prop->name, QStringLiteral("RENAMED"));
    EXPECT_TRUE(ListRows(w->PopupProp).contains(QStringLiteral("RENAMED")));
    EXPECT_FALSE(ListRows(w->PopupProp).contains(QStringLiteral("Bravo")));
    EXPECT_FALSE(ListRows(w->PopupProp).contains(QStringLiteral("Charlie")));
    EXPECT_EQ(w->PopupProp->currentText(), QStringLiteral("RENAMED"));
    EXPECT_NE(w->results.S[std::size_t(w->results.count / 2)], thrust) << "computed with five blades";
    EXPECT_EQ(editor->Combo->currentText(), QStringLiteral("RENAMED"));
    EXPECT_EQ(editor->EditF[1]->text(), QStringLiteral("5"));
    EXPECT_FALSE(editor->HasEdits());
    EXPECT_TRUE(TestSupport::Prompts().Messages().isEmpty());
}

// A backup restored with cp, whose change counter is older than the file's, is
// another program's save as the engine reads it: the windows show it at once;
// the propeller shown, gone in it, is said to be gone, and the one before it in
// the list is shown in its place; another, renamed in it, is listed so.
TEST_F(OtherProgramsSave, ABackupCopiedOverTheFileReachesTheWindowsAndAGoneRecordIsSaid)
{
    const QString backup = data.dir.filePath(QStringLiteral("backup.rpd"));
    ModelTest::WriteFile(backup, ModelTest::FileBytes(data.path));
    ModelTest::Exec(backup, QStringLiteral("delete from Props where myid=%1; "
                                           "update Props set Name='From backup' where myid=%2")
                                .arg(bravo)
                                .arg(charlie));
    ASSERT_TRUE(ModelTest::WriteOverFromAnotherProcess(data.path, ModelTest::FileBytes(backup)));
    EXPECT_TRUE_SOON(!ListRows(w->PopupProp).contains(QStringLiteral("Bravo")));
    EXPECT_TRUE(ListRows(w->PopupProp).contains(QStringLiteral("From backup")));
    EXPECT_EQ(w->prop->id, alpha);
    EXPECT_EQ(w->PopupProp->currentText(), QStringLiteral("Alpha"));
    EXPECT_EQ(TestSupport::Prompts().Messages(),
              QStringList(QStringLiteral("The propeller \"Bravo\" is no longer in the file.")));
    EXPECT_FALSE(w->db->IsReadOnly());
}

// Without notifications from the kernel (the user's limit reached), another
// program's save reaches the windows as a window of the program is activated.
// The program's own saves are never news of another program's.
TEST_F(OtherProgramsSave, WithoutNotificationsItReachesAWindowAsOneIsActivated)
{
    TestSupport::CloseDroppingEdits(w);
    const bool refused = ContentWrites::SetStartRefused(true);
    w = OpenWindow(data, bravo);
    ASSERT_TRUE(w);
    w->show();
    int news = 0;
    RecordNews listener;
    listener.Listen(data.path, [&news](const RecordNews::Item& item) {
        news += item.change == RecordNews::Change::SavedElsewhere;
    });
    PropDialog* editor = OpenPropEditor(w);
    ASSERT_TRUE(editor);
    editor->EditF[1]->selectAll();
    QTest::keyClicks(editor->EditF[1], QStringLiteral("3"));
    QTest::keyClick(editor->EditF[1], Qt::Key_Return);
    TestSupport::Prompts().ClickButton(QStringLiteral("Yes"));
    editor->PushB[2]->click();
    ASSERT_EQ(ModelTest::Query(data.path, QStringLiteral("select Blattzahl from Props where myid=%1").arg(bravo)),
              QStringList(QStringLiteral("3")));
    TestSupport::CloseDroppingEdits(editor);
    QTest::qWait(300); // the focus back where it goes
    RecordNews::LookNow();
    EXPECT_EQ(news, 0) << "the program's own save";

    ASSERT_TRUE(commit(QStringLiteral("update Props set Name='RENAMED' where myid=%1").arg(bravo)));
    QTest::qWait(400);
    EXPECT_EQ(w->prop->name, QStringLiteral("Bravo")) << "nothing told it yet";
    w->activateWindow();
    QApplication::setActiveWindow(w);
    EXPECT_TRUE_SOON(w->prop->name == QStringLiteral("RENAMED"));
    EXPECT_EQ(news, 1);
    ContentWrites::SetStartRefused(refused);
}
