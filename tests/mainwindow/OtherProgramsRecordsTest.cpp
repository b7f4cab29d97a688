// A record that another program changed, replaced or deleted since a window read
// it: nothing the window writes lands on it unasked, the window says what the file
// now holds, and the window's own writes and another window's saves ask nothing new.
#include "MainWindowTestSupport.h"
#include "ModelTestSupport.h"
#include "TestSupport.h"
#include "airfoileditor/AirfoilEditorTestSupport.h"
#include "charts/MyCombo.h"
#include "platform/ChangeEvents.h"
#include "propeditor/PropControls.h"
#include "propeditor/PropDialog.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

using namespace MainWindowTest;

namespace {

constexpr int kDiameter = 0, kBlades = 1;
constexpr int kDelete = 0, kNew = 1, kSave = 2;

void enter(QLineEdit* field, const QString& text)
{
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// How another program changed the propeller the windows show.
enum class Change { BackupRestored, Committed, Deleted };

struct ChangeCase {
    const char* what;
    Change change;
};

void PrintTo(const ChangeCase& c, std::ostream* out)
{
    *out << c.what;
}

// A main window and its propeller editor on Alpha, Bravo and Charlie.
struct OtherProgram : ::testing::TestWithParam<ChangeCase> {
    void SetUp() override
    {
        // No question or message here may keep another program from the file.
        probe = new ModelTest::LockProbe(data.path);
        Prompts::Install(std::unique_ptr<Prompts>(probe));
        SetUpGlobals();
        data.Fill([&](ClassDB* db) {
            foil = AirfoilTest::AddAirfoil(db, QStringLiteral("Foil"));
            alpha = AddPropeller(db, QStringLiteral("Alpha"), foil, 8000);
            AddPropeller(db, QStringLiteral("Bravo"), foil, 8000);
            charlie = AddPropeller(db, QStringLiteral("Charlie"), foil, 7000);
        });
        w = OpenWindow(data, charlie);
        ASSERT_TRUE(w);
        w->show();
        w->ItemEditWindow(QStringLiteral("Props"), w->prop->id);
        e = dynamic_cast<PropDialog*>(w->PropDia.data());
        ASSERT_TRUE(e);
        loaded();
    }

    QString value(const char* column, int32_t key) const
    {
        return ModelTest::Query(data.path, QStringLiteral("select %1 from Props where myid=%2")
                                               .arg(QLatin1String(column))
                                               .arg(key))
            .value(0);
    }
    int propellers() const { return ModelTest::Query(data.path, QStringLiteral("select myid from Props")).size(); }

    // A copy of the propeller shown, saved under name through the editor.
    int32_t saveCopy(const QString& name)
    {
        e->ShiftKeyDown = [] { return true; };
        e->PushB_Action(kNew);
        e->Combo->lineEdit()->selectAll();
        QTest::keyClicks(e->Combo->lineEdit(), name);
        e->PushB_Action(kSave);
        loaded();
        return e->prop->id;
    }
    // The editor takes edits once what it shows has settled.
    void loaded() const { EXPECT_TRUE(QTest::qWaitFor([this] { return !e->inhibit; }, 2000)); }

    // Another program changes the propeller shown; returns what the file then
    // holds under its key (empty when it is gone).
    QString changeShown()
    {
        switch (GetParam().change) {
        case Change::BackupRestored: {
            // The steps: a copy saved and backed up, deleted, and a new
            // propeller saved under its freed key; the backup copied back with cp.
            const int32_t eight = saveCopy(QStringLiteral("X EIGHT"));
            enter(w->EditF_n, QStringLiteral("7700"));
            const QString backup = data.dir.filePath(QStringLiteral("backup.rpd"));
            EXPECT_TRUE(QFile::copy(data.path, backup));
            TestSupport::Prompts().ClickButton(QStringLiteral("Delete"));
            e->PushB_Action(kDelete);
            loaded();
            EXPECT_EQ(saveCopy(QStringLiteral("MY NEW PROP")), eight);
            EXPECT_EQ(QProcess::execute(QStringLiteral("cp"), {backup, data.path}), 0);
            return QStringLiteral("X EIGHT");
        }
        case Change::Committed:
            EXPECT_TRUE(ModelTest::CommitFromAnotherProcess(
                data.path, QStringLiteral("update Props set Name='RENAMED', Blattzahl=5 where myid=%1").arg(charlie)));
            return QStringLiteral("RENAMED");
        case Change::Deleted:
            EXPECT_TRUE(ModelTest::CommitFromAnotherProcess(
                data.path, QStringLiteral("delete from Props where myid=%1").arg(charlie)));
            return QString();
        }
        return QString();
    }

    void TearDown() override { EXPECT_EQ(probe->whileLocked, QStringList()); }

    Database data;
    ModelTest::LockProbe* probe = nullptr;
    int32_t foil = 0, alpha = 0, charlie = 0;
    QPointer<MainWindow> w;
    QPointer<PropDialog> e;
};

const ChangeCase kChanges[] = {
    {"a backup copied over the file, another propeller now under the key", Change::BackupRestored},
    {"another program's commit renaming the propeller", Change::Committed},
    {"another program's commit deleting the propeller", Change::Deleted},
};

} // namespace

// The rpm typed goes into no row that is not the propeller shown: the window says
// so and shows the file as it now stands.
TEST_P(OtherProgram, TheRpmStoresNothingIntoARecordNotShown)
{
    const QString now = changeShown();
    const int32_t key = w->prop->id;
    const QString shown = w->prop->name;
    const QString rpmBefore = value("rpm", key);
    auto& p = TestSupport::Prompts();
    p.shown.clear();

    enter(w->EditF_n, QStringLiteral("9100"));
    EXPECT_EQ(value("rpm", key), rpmBefore);
    EXPECT_EQ(value("Name", key), now);
    const QString what = now.isEmpty()
        ? QStringLiteral("The propeller \"%1\" was deleted by another program since it was read here.").arg(shown)
        : QStringLiteral("The propeller \"%1\" was changed by another program since it was read here: \"%2\" is now "
                         "stored in its place.")
              .arg(shown, now);
    EXPECT_EQ(p.Messages(), QStringList(QStringLiteral("The speed of rotation was not stored. ") + what));
    if (now.isEmpty()) {
        // As after a delete: the propeller before it.
        EXPECT_EQ(w->prop->name, QStringLiteral("Bravo"));
    } else {
        EXPECT_EQ(w->prop->id, key);
        EXPECT_EQ(w->prop->name, now);
        EXPECT_EQ(w->PopupProp->currentText(), now);
        EXPECT_EQ(e->Combo->currentText(), now);
        EXPECT_EQ(w->prop->Blattzahl, value("Blattzahl", key).toInt());
        // Read as it now stands, the record takes the next speed.
        p.shown.clear();
        enter(w->EditF_n, QStringLiteral("9200"));
        EXPECT_EQ(value("rpm", key), QStringLiteral("9200"));
        EXPECT_TRUE(p.Messages().isEmpty());
    }
}

// The editor's Save over such a record asks, naming what the file holds: Cancel
// stores nothing and keeps the edits (and asks again at the next Save); the other
// answer stores them as a new propeller, the other program's row left as it is.
TEST_P(OtherProgram, TheEditorsSaveAsksToStoreTheValuesAsANewRecord)
{
    const QString now = changeShown();
    const int32_t key = w->prop->id;
    const QString shown = w->prop->name;
    const int rows = propellers();
    enter(e->EditF[kDiameter], QStringLiteral("300"));
    auto& p = TestSupport::Prompts();
    p.shown.clear();

    p.ClickButton(QStringLiteral("Yes"));
    p.ClickButton(QStringLiteral("Cancel"));
    e->PushB_Action(kSave);
    ASSERT_EQ(p.shown.size(), 2u);
    const auto& question = p.shown.back();
    EXPECT_EQ(question.text, QStringLiteral("Save as a new propeller?"));
    EXPECT_EQ(question.buttons, QStringList({QStringLiteral("Cancel"), QStringLiteral("Save as New")}));
    const QString what = now.isEmpty()
        ? QStringLiteral("deleted by another program since it was read here")
        : QStringLiteral("changed by another program since it was read here: \"%1\" is now stored in its place").arg(now);
    EXPECT_TRUE(question.explanation.contains(QStringLiteral("The propeller \"%1\" was %2.").arg(shown, what)))
        << question.explanation.toStdString();
    EXPECT_TRUE(question.explanation.contains(QStringLiteral("as a new propeller \"%1\".").arg(shown)));
    EXPECT_EQ(propellers(), rows);
    EXPECT_EQ(value("Name", key), now);
    EXPECT_NE(value("Dia", key), QStringLiteral("300.0"));
    EXPECT_TRUE(e->HasEdits());
    EXPECT_EQ(e->EditF[kDiameter]->text(), QStringLiteral("300"));
    EXPECT_EQ(w->prop->Dia, 300);
    // The lists show the file as it now stands.
    for (const QComboBox* list : {static_cast<QComboBox*>(e->Combo), w->PopupProp}) {
        EXPECT_LT(list->findText(shown), 0);
        if (!now.isEmpty())
            EXPECT_GE(list->findText(now), 0);
    }

    p.shown.clear();
    p.ClickButton(QStringLiteral("Yes"));
    p.ClickButton(QStringLiteral("Save as New"));
    e->PushB_Action(kSave);
    EXPECT_EQ(p.Messages(), QStringList({QStringLiteral("Do you really want to modify this database entry?"),
                                         QStringLiteral("Save as a new propeller?")}));
    EXPECT_EQ(propellers(), rows + 1);
    const int32_t stored = w->db->FindName(QStringLiteral("Props"), shown);
    ASSERT_GT(stored, 0);
    // A key the other program freed may be taken again.
    if (!now.isEmpty()) {
        EXPECT_EQ(value("Name", key), now);
        EXPECT_NE(stored, key);
    }
    EXPECT_EQ(value("Dia", stored), QStringLiteral("300.0"));
    EXPECT_EQ(e->prop->id, stored);
    EXPECT_FALSE(e->HasEdits());
    EXPECT_EQ(e->Combo->currentText(), shown);
    EXPECT_EQ(w->PopupProp->currentText(), shown);
    EXPECT_EQ(p.PendingAnswers(), 0u);
}

// The record shown as the file holds it is not deleted unseen: the editor says
// what the file holds, deletes nothing and shows it.
TEST_P(OtherProgram, TheEditorsDeleteTakesNoRecordNotShown)
{
    const QString now = changeShown();
    const int32_t key = w->prop->id;
    const int rows = propellers();
    auto& p = TestSupport::Prompts();
    p.shown.clear();
    p.ClickButton(QStringLiteral("Delete"));
    e->PushB_Action(kDelete);
    if (now.isEmpty()) {
        // Gone already: the delete stands.
        EXPECT_EQ(p.Messages(), QStringList(QStringLiteral("Delete this record?")));
        EXPECT_EQ(propellers(), rows);
        EXPECT_NE(w->prop->id, key);
        return;
    }
    ASSERT_EQ(p.Messages().size(), 2);
    EXPECT_TRUE(p.Messages().back().startsWith(QStringLiteral("The propeller was not deleted. ")))
        << p.Messages().back().toStdString();
    EXPECT_TRUE(p.Messages().back().contains(QStringLiteral("\"%1\" is now stored in its place").arg(now)));
    EXPECT_EQ(propellers(), rows);
    EXPECT_EQ(value("Name", key), now);
    EXPECT_EQ(e->Combo->currentText(), now);
    EXPECT_EQ(w->PopupProp->currentText(), now);
}

INSTANTIATE_TEST_SUITE_P(Changes, OtherProgram, ::testing::ValuesIn(kChanges));

// The airfoil editor: a polar row another program changed makes the airfoil
// another than the one read; its save asks, its delete takes nothing.
TEST(OtherProgramAirfoil, APolarChangedElsewhereIsNotWrittenOver)
{
    SetUpGlobals();
    Database data;
    auto* probe = new ModelTest::LockProbe(data.path);
    Prompts::Install(std::unique_ptr<Prompts>(probe));
    int32_t foil = 0;
    data.Fill([&](ClassDB* db) { foil = AirfoilTest::AddAirfoil(db, QStringLiteral("Foil")); });
    MainWindow* w = AirfoilTest::ShownMain(data);
    AirfoilTest::Editor* f = AirfoilTest::EditAirfoil(w, foil);
    auto caOf = [&](const char* where) {
        return ModelTest::Query(data.path, QStringLiteral("select ca from Polare where %1").arg(QLatin1String(where)))
            .value(0);
    };
    AirfoilTest::TypeField(f, 0, QStringLiteral("2.5"));
    ASSERT_TRUE(ModelTest::CommitFromAnotherProcess(
        data.path, QStringLiteral("update Polare set ca=0.95 where profil_id=%1 and Re=200000 and alpha=0").arg(foil)));
    auto& p = TestSupport::Prompts();
    p.shown.clear();

    p.ClickButton(QStringLiteral("Yes"));
    p.ClickButton(QStringLiteral("Cancel"));
    f->PushSave_Action();
    ASSERT_EQ(p.shown.size(), 2u);
    EXPECT_EQ(p.shown.back().text, QStringLiteral("Save as a new airfoil?"));
    EXPECT_TRUE(p.shown.back().explanation.startsWith(
        QStringLiteral("The airfoil \"Foil\" was changed by another program since it was read here.")))
        << p.shown.back().explanation.toStdString();
    EXPECT_EQ(caOf("Re=200000 and alpha=0"), QStringLiteral("0.95"));
    EXPECT_EQ(ModelTest::Query(data.path, QStringLiteral("select delta_beta from Profile")),
              QStringList(QStringLiteral("1.5")));
    EXPECT_TRUE(f->PushSave->isEnabled());

    p.shown.clear();
    p.ClickButton(QStringLiteral("Delete"));
    f->PushDelete_Action();
    ASSERT_EQ(p.Messages().size(), 2);
    EXPECT_TRUE(p.Messages().back().startsWith(QStringLiteral("The airfoil was not deleted. ")));
    EXPECT_EQ(ModelTest::Query(data.path, QStringLiteral("select count(*) from Polare")),
              QStringList(QStringLiteral("12")));

    // Stored as new, under a name of its own: the other program's rows stay.
    p.shown.clear();
    p.ClickButton(QStringLiteral("Yes"));
    p.ClickButton(QStringLiteral("Save as New"));
    f->PushSave_Action();
    EXPECT_TRUE(p.shown.back().explanation.endsWith(QStringLiteral("as a new airfoil \"Foil copy\".")));
    const int32_t copy = w->db->FindName(QStringLiteral("Profile"), QStringLiteral("Foil copy"));
    ASSERT_GT(copy, foil);
    EXPECT_EQ(f->prof->id, copy);
    EXPECT_EQ(ModelTest::Query(data.path, QStringLiteral("select delta_beta from Profile where myid=%1").arg(copy)),
              QStringList(QStringLiteral("2.5")));
    EXPECT_EQ(ModelTest::Query(data.path, QStringLiteral("select count(*) from Polare where profil_id=%1").arg(copy)),
              QStringList(QStringLiteral("12")));
    EXPECT_EQ(caOf(QStringLiteral("Re=200000 and alpha=0 and profil_id=%1").arg(foil).toUtf8().constData()),
              QStringLiteral("0.95"));
    EXPECT_EQ(p.PendingAnswers(), 0u);
    EXPECT_EQ(probe->whileLocked, QStringList());
}

// With no other program writing, the window's own writes find their rows as they
// left them: a save answered on closing the editor, then speeds typed (each
// window's own, stored by another window between) ask nothing and are stored.
TEST_F(OtherProgram, TheProgramsOwnWritesAskNothingNew)
{
    const QString link = data.dir.filePath(QStringLiteral("Same file.rpd"));
    ASSERT_TRUE(QFile::link(data.path, link));
    Globals::ToPrefs(QStringLiteral("prop"), QString::number(charlie));
    auto db = std::make_unique<ClassDB>();
    ASSERT_EQ(db->OpenDB(link), ClassDB::Opened);
    QPointer<MainWindow> other = WindowBase::Create<MainWindow>(std::move(db));
    other->show();

    enter(e->EditF[kBlades], QStringLiteral("3"));
    auto& p = TestSupport::Prompts();
    p.shown.clear();
    p.ClickButton(QStringLiteral("Save"));
    p.ClickButton(QStringLiteral("Yes"));
    e->close();
    EXPECT_EQ(value("Blattzahl", charlie), QStringLiteral("3"));
    enter(other->EditF_n, QStringLiteral("9300"));
    EXPECT_EQ(value("rpm", charlie), QStringLiteral("9300"));
    enter(w->EditF_n, QStringLiteral("9400"));
    EXPECT_EQ(value("rpm", charlie), QStringLiteral("9400"));
    EXPECT_EQ(p.Messages(), QStringList({QStringLiteral("Save changes?"),
                                         QStringLiteral("Do you really want to modify this database entry?")}));
}
