#include "MainWindowTestSupport.h"
#include "TestSupport.h"
#include "airfoileditor/ProfDialog.h"
#include "charts/MyCombo.h"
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
