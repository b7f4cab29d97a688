#include "MainWindowTestSupport.h"
#include "TestSupport.h"
#include "airfoileditor/AirfoilEditorTestSupport.h"
#include "airfoileditor/ProfDialog.h"
#include "charts/MyCombo.h"
#include "mainwindow/FolderImport.h"
#include "platform/ChangeEvents.h"
#include "propeditor/PropControls.h"
#include "propeditor/PropDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace MainWindowTest;

namespace {

struct Editors : ::testing::Test {
    void SetUp() override
    {
        SetUpGlobals();
        data.Fill([&](ClassDB* db) {
            foil = AddAirfoil(db, QStringLiteral("A2"));
            alpha = AddPropeller(db, QStringLiteral("Alpha"), foil);
            bravo = AddPropeller(db, QStringLiteral("Bravo"), foil, 6000);
        });
        w = OpenWindow(data, alpha);
        ASSERT_TRUE(w);
        w->show();
    }

    PropDialog* propEditor() const { return dynamic_cast<PropDialog*>(w->PropDia.data()); }
    bool loaded(PropDialog* e) const { return QTest::qWaitFor([e] { return !e->inhibit; }, 2000); }
    void choose(const QString& text)
    {
        ChangeEvents::SetListIndex(w->PopupProp, w->PopupProp->findText(text));
    }
    // Types a diameter into the editor and presses Return: an unsaved edit.
    void editDiameter(PropDialog* e, const QString& text)
    {
        QLineEdit* field = e->EditF[0];
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    double storedDiameter(int32_t id) const
    {
        auto rows = w->db->GetRecordSet(QStringLiteral("select Dia from Props where myid=?"), {DbValue(id)});
        return rows && !rows->Eof() ? rows->Field(QStringLiteral("Dia")).DoubleValue() : -1;
    }

    Database data;
    int32_t foil = 0, alpha = 0, bravo = 0;
    QPointer<MainWindow> w;
};

} // namespace

TEST_F(Editors, CommandsOpenEachEditorOnceAndOpenItAgainAfterItClosed)
{
    EXPECT_FALSE(w->_EditPropeller_Action());
    QPointer<PropDialog> first = propEditor();
    ASSERT_TRUE(first);
    ASSERT_TRUE(loaded(first));
    EXPECT_EQ(first->Combo->currentText(), QStringLiteral("Alpha"));
    w->canv_pic_DoubleClick(1, 1); // the airfoil picture opens the propeller editor too
    EXPECT_EQ(propEditor(), first.data());

    EXPECT_FALSE(w->_EditProfile_Action());
    QPointer<WindowBase> foilEditor = w->profdia;
    ASSERT_TRUE(dynamic_cast<ProfDialog*>(foilEditor.data()));
    EXPECT_TRUE(foilEditor->isVisible());
    foilEditor->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Globals::WindowExists(w->profdia));
    w->_EditProfile_Action();
    EXPECT_TRUE(Globals::WindowExists(w->profdia));
    EXPECT_NE(w->profdia.data(), foilEditor.data());

    // Closing the main window closes both editors first.
    w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!first || !first->isVisible());
}

TEST_F(Editors, ChoosingAnotherPropellerAsksAboutTheEditorsUnsavedChangesFirst)
{
    w->_EditPropeller_Action();
    PropDialog* e = propEditor();
    ASSERT_TRUE(e && loaded(e));
    editDiameter(e, QStringLiteral("300"));
    ASSERT_TRUE(e->PushB[2]->isEnabled()); // unsaved
    EXPECT_EQ(w->prop->Dia, 300);
    auto& p = TestSupport::Prompts();

    // Cancel: nothing is loaded, the list and the edit stay.
    p.ClickButton(QStringLiteral("Cancel"));
    choose(QStringLiteral("Bravo"));
    EXPECT_EQ(p.Messages(), QStringList{QStringLiteral("Save changes?")});
    EXPECT_EQ(w->prop->id, alpha);
    EXPECT_EQ(w->prop->Dia, 300);
    EXPECT_EQ(w->PopupProp->currentText(), QStringLiteral("Alpha"));

    // Don't save: Bravo is loaded, Alpha stays as stored.
    p.ClickButton(QStringLiteral("Don't save"));
    choose(QStringLiteral("Bravo"));
    EXPECT_EQ(w->prop->id, bravo);
    EXPECT_EQ(w->PopupProp->currentText(), QStringLiteral("Bravo"));
    EXPECT_EQ(storedDiameter(alpha), 254);
    ASSERT_TRUE(loaded(e));
    EXPECT_EQ(e->Combo->currentText(), QStringLiteral("Bravo"));

    // Save: the edit is stored under its own propeller before the other one loads.
    editDiameter(e, QStringLiteral("280"));
    p.ClickButton(QStringLiteral("Save"));
    p.ClickButton(QStringLiteral("Yes")); // overwrite the stored propeller
    choose(QStringLiteral("Alpha"));

    EXPECT_EQ(storedDiameter(bravo), 280);
    EXPECT_EQ(storedDiameter(alpha), 254);
    EXPECT_EQ(w->prop->id, alpha);
    EXPECT_EQ(w->PopupProp->currentText(), QStringLiteral("Alpha"));
    EXPECT_EQ(p.Messages().size(), 4);
    EXPECT_EQ(p.PendingAnswers(), 0u);
}

TEST_F(Editors, AirfoilNotificationsReachAnOpenPropellerEditor)
{
    w->_EditPropeller_Action();
    PropDialog* e = propEditor();
    ASSERT_TRUE(e && loaded(e));
    const int rowsBefore = e->PopupProfile->count();
    ClassProfile other(w->db.get());
    other.name = QStringLiteral("B7");
    other.Profil2DB();
    ASSERT_GT(other.id, 0);
    w->ProfileDBChanged(other.id, 0);
    EXPECT_EQ(e->PopupProfile->count(), rowsBefore + 1);
    EXPECT_EQ(e->PopupProfile->currentData().toInt(), foil); // its propeller's airfoil stays chosen
}

TEST_F(Editors, ResultsFollowTheAirfoilAsStoredWithNoPropellerEditorOpen)
{
    ASSERT_GT(w->results.count, 0);
    const double thrustBefore = w->results.S[0];

    // Stored anew with more lift at every point, as the airfoil editor stores it.
    ASSERT_TRUE(w->db->Execute(QStringLiteral("update Polare set ca=ca+0.2 where profil_id=?"), {DbValue(foil)}));
    w->ProfileChanged(foil + 100); // another airfoil: nothing
    EXPECT_EQ(w->results.S[0], thrustBefore);
    w->ProfileChanged(foil);
    EXPECT_GT(w->results.S[0], thrustBefore);

    // Deleted: the results go, the hint for a propeller without airfoil shows.
    ASSERT_TRUE(w->db->Execute(QStringLiteral("delete from Polare where profil_id=?"), {DbValue(foil)}));
    ASSERT_TRUE(w->db->Execute(QStringLiteral("delete from Profile where myid=?"), {DbValue(foil)}));
    w->ProfileDBChanged(foil, 0);
    EXPECT_EQ(w->prop->prof.id, 0);
    EXPECT_EQ(w->results.count, 0);
}

namespace {

// A new airfoil worth saving, typed into the airfoil editor: a name, delta beta and
// two polars of five points.
void enterNewAirfoil(ProfDialog* a, const QString& name)
{
    AirfoilTest::TypeName(a, name);
    AirfoilTest::TypeField(a, 0, QStringLiteral("0.5"));
    for (int k = 0; k < 2; ++k) {
        for (int j = 0; j < 5; ++j)
            AirfoilTest::AddPoint(a, QString::number(0.2 + 0.1 * j), QStringLiteral("0.01"), QString::number(2 * j),
                                  j == 0 ? QString::number(50000 * (k + 1)) : QString());
        a->LittleArrows1_Down();
    }
}

} // namespace

// "New" in the propeller editor's airfoil list asks the airfoil editor for a new
// airfoil. Only the save of that very entry gives it to the propeller: once the
// entry is dropped (the editor closed, another airfoil shown, the entry never
// begun), a new airfoil stored later leaves the propeller on its own.
TEST_F(Editors, OnlyTheNewAirfoilAskedForIsTaken)
{
    enum class End { Closed, OtherShown, DontSave, NeverBegun, SavedByButton, SavedByQuestion };
    struct Case {
        const char* what;
        End end;
    };
    const Case cases[] = {
        {"closed unsaved", End::Closed},
        {"another airfoil shown", End::OtherShown},
        {"left with Don't save", End::DontSave},
        {"never begun (Cancel)", End::NeverBegun},
        {"saved with the button", End::SavedByButton},
        {"saved through the question", End::SavedByQuestion},
    };
    auto& p = TestSupport::Prompts();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString wanted = QStringLiteral("Wanted %1").arg(++n);
        const QString later = QStringLiteral("Later %1").arg(n);
        w->_EditPropeller_Action();
        PropDialog* e = propEditor();
        ASSERT_TRUE(e && loaded(e));
        auto airfoilEditor = [&] { return dynamic_cast<ProfDialog*>(w->profdia.data()); };
        if (c.end == End::NeverBegun) {
            // The airfoil editor holds unsaved changes of a stored airfoil, which Cancel keeps.
            w->ItemEditWindow(QStringLiteral("Profile"), AirfoilTest::AddAirfoil(w->db.get(), QStringLiteral("Full %1").arg(n)));
            ASSERT_TRUE(AirfoilTest::Settle(airfoilEditor()));
            AirfoilTest::TypeField(airfoilEditor(), 0, QStringLiteral("4"));
            ASSERT_TRUE(airfoilEditor()->PushSave->isEnabled());
            p.ClickButton(QStringLiteral("Cancel"));
        }
        ChangeEvents::SetListIndex(e->PopupProfile, e->PopupProfile->count() - 1); // "New"
        ProfDialog* a = airfoilEditor();
        ASSERT_TRUE(a);
        AirfoilTest::Settle(a);
        EXPECT_EQ(a->prof->id == 0, c.end != End::NeverBegun);
        const int rowA2 = a->Combo->findText(QStringLiteral("A2"));
        switch (c.end) {
        case End::Closed:
            a->close();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            break;
        case End::OtherShown:
            ChangeEvents::SetListIndex(a->Combo, rowA2);
            break;
        case End::DontSave:
            enterNewAirfoil(a, wanted);
            p.ClickButton(QStringLiteral("Don't save"));
            ChangeEvents::SetListIndex(a->Combo, rowA2);
            break;
        case End::NeverBegun:
            break;
        case End::SavedByButton:
            enterNewAirfoil(a, wanted);
            a->PushSave_Action();
            break;
        case End::SavedByQuestion:
            enterNewAirfoil(a, wanted);
            p.ClickButton(QStringLiteral("Save"));
            ChangeEvents::SetListIndex(a->Combo, rowA2);
            break;
        }
        const int32_t wantedId = w->db->FindName(QStringLiteral("Profile"), wanted);
        const bool taken = c.end == End::SavedByButton || c.end == End::SavedByQuestion;
        EXPECT_EQ(wantedId > 0, taken);
        EXPECT_EQ(w->prop->prof.id, taken ? wantedId : foil);
        EXPECT_FALSE(e->NewProfile);

        // Later, another new airfoil is stored: the propeller keeps what it has.
        if (!Globals::WindowExists(w->profdia))
            w->_EditProfile_Action();
        a = airfoilEditor();
        ASSERT_TRUE(a && AirfoilTest::Settle(a));
        if (a->PushSave->isEnabled())
            p.ClickButton(QStringLiteral("Don't save"));
        ChangeEvents::SetListIndex(a->Combo, 0);
        ASSERT_EQ(a->prof->id, 0);
        enterNewAirfoil(a, later);
        a->PushSave_Action();
        ASSERT_GT(w->db->FindName(QStringLiteral("Profile"), later), 0);
        EXPECT_EQ(w->prop->prof.id, taken ? wantedId : foil);
        EXPECT_EQ(e->PopupProfile->currentData().toInt(), w->prop->prof.id);
        EXPECT_EQ(p.PendingAnswers(), 0u);

        // The windows close dropping what is unsaved; the next case starts afresh.
        TestSupport::CloseDroppingEdits(w);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w = OpenWindow(data, alpha);
        ASSERT_TRUE(w);
        w->show();
    }
}

// Another propeller chosen in the main window asks the airfoil editor about the
// unsaved changes of the airfoil it shows: the question names that airfoil, and
// the editor shows it, its name too, until the answer says what comes next.
TEST(EditorQuestions, TheQuestionNamesItsRecordWhichTheFormsShowUntilAnswered)
{
    SetUpGlobals();
    Database data;
    int32_t sd = 0, clark = 0, alpha = 0;
    data.Fill([&](ClassDB* db) {
        sd = AirfoilTest::AddAirfoil(db, QStringLiteral("SD7037"));
        clark = AirfoilTest::AddAirfoil(db, QStringLiteral("Clark Y"));
        alpha = AddPropeller(db, QStringLiteral("Alpha"), sd);
        AddPropeller(db, QStringLiteral("Bravo"), clark);
    });
    MainWindow* w = OpenWindow(data, alpha);
    w->show();
    auto choose = [w](const char* name) {
        ChangeEvents::SetListIndex(w->PopupProp, w->PopupProp->findText(QString::fromLatin1(name)));
    };
    auto& p = TestSupport::Prompts();
    QStringList seen; // what the windows show while each question is open
    w->_EditProfile_Action();
    auto* foil = dynamic_cast<ProfDialog*>(w->profdia.data());
    ASSERT_TRUE(foil && AirfoilTest::Settle(foil));
    p.onShown = [&](const ScriptedPrompts::Shown& q) {
        seen << q.explanation << foil->Combo->currentText() << foil->Combo->itemText(foil->Combo->currentIndex())
             << w->PopupProp->currentText();
    };
    AirfoilTest::TypeField(foil, 0, QStringLiteral("3"));
    ASSERT_TRUE(foil->PushSave->isEnabled());

    p.ClickButton(QStringLiteral("Cancel"));
    choose("Bravo");
    const QStringList asked{QStringLiteral("The airfoil \"SD7037\" has changes that are not saved."),
                            QStringLiteral("SD7037"), QStringLiteral("SD7037"), QStringLiteral("Bravo")};
    EXPECT_EQ(seen, asked);
    EXPECT_EQ(foil->Combo->currentText(), QStringLiteral("SD7037"));
    EXPECT_EQ(foil->FieldText(0), QStringLiteral("3"));
    EXPECT_TRUE(foil->PushSave->isEnabled());

    seen.clear();
    choose("Alpha"); // its airfoil is the one shown: nothing to ask
    EXPECT_TRUE(seen.isEmpty());
    p.ClickButton(QStringLiteral("Don't save"));
    choose("Bravo");
    EXPECT_EQ(seen, asked);
    ASSERT_TRUE(AirfoilTest::Settle(foil));
    EXPECT_EQ(foil->Combo->currentText(), QStringLiteral("Clark Y"));
    EXPECT_EQ(foil->prof->id, clark);

    // The propeller editor's question, from its own list and from the main window's.
    foil->close();
    w->_EditPropeller_Action();
    auto* prop = dynamic_cast<PropDialog*>(w->PropDia.data());
    ASSERT_TRUE(prop && QTest::qWaitFor([prop] { return !prop->inhibit; }, 2000));
    p.onShown = [&](const ScriptedPrompts::Shown& q) {
        seen << q.explanation << prop->Combo->currentText() << w->PopupProp->currentText();
    };
    prop->EditF[1]->selectAll();
    QTest::keyClicks(prop->EditF[1], QStringLiteral("4"));
    QTest::keyClick(prop->EditF[1], Qt::Key_Return);
    ASSERT_TRUE(prop->PushB[2]->isEnabled());
    const QStringList askedProp{QStringLiteral("The propeller \"Bravo\" has changes that are not saved."),
                                QStringLiteral("Bravo"), QStringLiteral("Bravo")};
    seen.clear();
    p.ClickButton(QStringLiteral("Cancel"));
    ChangeEvents::SetListIndex(prop->Combo, prop->Combo->findText(QStringLiteral("Alpha")));
    EXPECT_EQ(seen, askedProp);
    seen.clear();
    p.ClickButton(QStringLiteral("Cancel"));
    choose("Alpha");
    EXPECT_EQ(seen, askedProp);
    EXPECT_EQ(w->PopupProp->currentText(), QStringLiteral("Bravo"));
    EXPECT_EQ(prop->Combo->currentText(), QStringLiteral("Bravo"));
    p.onShown = nullptr;
    prop->PushB[2]->setEnabled(false);
}

// A deleted airfoil leaves its propellers without one, as its deletion says,
// whether or not the propeller editor is open on one of them: the editor shows no
// airfoil and nothing unsaved. Whatever stores an airfoil later takes a key of its
// own, never the one the propellers still name.
TEST(AirfoilKeys, ADeletedAirfoilLeavesItsPropellersWithoutOne)
{
    enum class Maker { Copy, Import };
    struct Case {
        const char* what;
        bool editorOpen;
        Maker maker;
    };
    const Case cases[] = {
        {"editor open, then a copy saved", true, Maker::Copy},
        {"editor opened afterwards, then an import", false, Maker::Import},
    };
    auto& p = TestSupport::Prompts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUpGlobals();
        Database data;
        int32_t clark = 0, sd = 0, p1 = 0;
        data.Fill([&](ClassDB* db) {
            clark = AirfoilTest::AddAirfoil(db, QStringLiteral("Clark Y"));
            sd = AirfoilTest::AddAirfoil(db, QStringLiteral("SD7037")); // the highest key
            p1 = AddPropeller(db, QStringLiteral("8x4"), sd);
            AddPropeller(db, QStringLiteral("11x7"), sd);
            AddPropeller(db, QStringLiteral("10x6"), clark);
        });
        MainWindow* w = OpenWindow(data, p1);
        w->show();
        auto editor = [w] {
            w->_EditPropeller_Action();
            auto* e = dynamic_cast<PropDialog*>(w->PropDia.data());
            EXPECT_TRUE(e && QTest::qWaitFor([e] { return !e->inhibit; }, 2000));
            return e;
        };
        PropDialog* e = c.editorOpen ? editor() : nullptr;
        AirfoilTest::Editor* a = AirfoilTest::EditAirfoil(w, sd);
        p.ClickButton(QStringLiteral("Delete"));
        a->PushDelete_Action();
        ASSERT_EQ(w->db->GetLastRow(QStringLiteral("Profile")), clark); // the deleted one had the highest key
        EXPECT_TRUE(p.shown.back().explanation.contains(QStringLiteral("will be left without one")));
        EXPECT_EQ(w->prop->prof.id, 0);
        EXPECT_EQ(w->results.count, 0);
        if (!e)
            e = editor();
        EXPECT_EQ(e->PopupProfile->currentText(), QStringLiteral("not registered"));
        EXPECT_EQ(e->prop->profil_id, 0);
        EXPECT_FALSE(e->PushB[2]->isEnabled());
        EXPECT_FALSE(e->HasEdits());

        int32_t made = 0;
        if (c.maker == Maker::Copy) {
            ASSERT_EQ(a->prof->id, clark); // shown after the deletion
            a->shift = true;
            a->PushNew_Action();
            a->shift = false;
            AirfoilTest::TypeName(a, QStringLiteral("Thin test foil"));
            a->PushSave_Action();
            made = w->db->FindName(QStringLiteral("Profile"), QStringLiteral("Thin test foil"));
        } else {
            FolderImport import(w->db.get(), FolderImport::Kind::Profiles,
                                {TestSupport::DataPath(QStringLiteral("airfoil_example.prf"))});
            import.ImportAll();
            ASSERT_EQ(import.Imported(), 1);
            made = w->db->GetLastRow(QStringLiteral("Profile"));
        }
        EXPECT_GT(made, sd);

        // The other propeller on it computes with none either; the untouched editor
        // closes without a question.
        ChangeEvents::SetListIndex(w->PopupProp, w->PopupProp->findText(QStringLiteral("11x7")));
        EXPECT_EQ(w->prop->prof.id, 0);
        EXPECT_EQ(w->results.count, 0);
        ASSERT_TRUE(QTest::qWaitFor([e] { return !e->inhibit; }, 2000));
        EXPECT_EQ(e->PopupProfile->currentText(), QStringLiteral("not registered"));
        EXPECT_TRUE(e->close());
        EXPECT_EQ(p.PendingAnswers(), 0u);
        w->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
