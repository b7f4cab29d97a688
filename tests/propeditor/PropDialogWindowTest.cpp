// The editor window: its controls, opening, menus, the question before closing
// and closing.
#include "PropEditorTestSupport.h"

#include "app/App.h"
#include "charts/ClassDiaCanvas.h"
#include "platform/MenuBar.h"
#include "platform/MenuCommands.h"
#include "platform/RuntimeException.h"

#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace PropEditorTest;

TEST(PropDialogWindow, OpensOnTheMainWindowsPropeller)
{
    Fixture f;
    App app;
    app.Event_Open();
    SetUpGlobals();
    MainWindow* w = OpenShownWindow(f.data, f.alpha);
    ASSERT_EQ(w->prop->id, f.alpha);
    PropDialog* e = OpenEditor(w, f.alpha);
    EXPECT_TRUE(e->isVisible());
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Propeller"));
    EXPECT_EQ(e->Content()->size(), QSize(540, 440));
    EXPECT_EQ(MenuBar::ModelOf(e), app.MenuBar());
    ASSERT_TRUE(e->mItem);
    EXPECT_EQ(e->mItem->Text(), QStringLiteral("Propeller"));

    // The very propeller and database of the main window, loaded into the fields.
    EXPECT_EQ(e->prop, w->prop.get());
    EXPECT_EQ(e->db, w->db.get());
    EXPECT_EQ(e->ComboIndex, 1);
    EXPECT_EQ(Rows(e->Combo), QStringList({QStringLiteral("=0"), QStringLiteral("Alpha=%1").arg(f.alpha),
                                           QStringLiteral("Bravo=%1").arg(f.bravo),
                                           QStringLiteral("Charlie=%1").arg(f.charlie)}));
    EXPECT_EQ(e->Combo->currentText(), QStringLiteral("Alpha"));
    EXPECT_EQ(e->EditF[0]->text(), QStringLiteral("254"));
    EXPECT_EQ(e->EditF[1]->text(), QStringLiteral("2"));
    EXPECT_EQ(e->EditF[2]->text(), QStringLiteral("17.78")); // 0.14 * 127
    EXPECT_EQ(e->EditF[10]->text(), QStringLiteral("7.62")); // 0.06 * 127
    EXPECT_EQ(e->EditF[11]->text(), QStringLiteral("38"));
    EXPECT_EQ(e->EditF[19]->text(), QStringLiteral("12"));
    EXPECT_EQ(e->EditF[20]->text(), QStringLiteral("1"));
    EXPECT_EQ(e->EditF[21]->text(), QStringLiteral("0"));
    EXPECT_EQ(e->PopupProfile->currentText(), QStringLiteral("Foil"));
    EXPECT_FALSE(e->Canv_pic->Backdrop().isNull());
    EXPECT_TRUE(e->PushB[0]->isEnabled());
    EXPECT_TRUE(e->PushB[1]->isEnabled());
    EXPECT_FALSE(e->PushB[2]->isEnabled());

    // Filling the fields took nothing back into the propeller; the timer ends it.
    EXPECT_TRUE(e->inhibit);
    ASSERT_TRUE(Loaded(e));
    EXPECT_FALSE(e->Timer1->isActive());
    EXPECT_FALSE(e->textchanged);
    EXPECT_EQ(w->prop->otr[2], 0.14);

    // A second request reuses the editor.
    EXPECT_EQ(OpenEditor(w, f.alpha), e);
}

TEST(PropDialogWindow, ControlsStandWhereTheLayoutPutsThem)
{
    Fixture f;
    MainWindow* w = OpenShownWindow(f.data, f.alpha);
    PropDialog* e = OpenEditor(w, f.alpha);
    struct Row {
        const char* name;
        QRect geometry;
        const char* text;
        const char* tip;
    };
    const Row rows[] = {
        {"StaticT_0", {79, 22, 40, 20}, "Name", ""},
        {"Combo", {123, 20, 210, 22}, nullptr, ""},
        {"PushB_0", {20, 400, 72, 20}, "Delete", ""},
        {"PushB_1", {287, 400, 50, 20}, "New", "Shift-click to copy this entry"},
        {"PushB_2", {447, 400, 72, 20}, "Save", ""},
        {"EditF_0", {123, 98, 40, 22}, nullptr, ""},
        {"StaticT_1", {0, 98, 119, 20}, "Diameter [mm]", ""},
        {"EditF_1", {293, 98, 40, 22}, nullptr, ""},
        {"StaticT_2", {210, 98, 80, 20}, "Blades", ""},
        {"StaticT_3", {123, 129, 80, 20}, "Chord [mm]", ""},
        {"StaticT_4", {253, 129, 80, 20}, "Blade angle [°]", ""},
        {"EditF_2", {123, 149, 60, 22}, nullptr, ""},
        {"EditF_10", {123, 325, 60, 22}, nullptr, ""},
        {"EditF_11", {273, 149, 60, 22}, nullptr, ""},
        {"EditF_19", {273, 325, 60, 22}, nullptr, ""},
        {"StaticT_5", {39, 149, 80, 20}, "20%", ""},
        {"StaticT_13", {39, 325, 80, 20}, "100%", ""},
        {"PopupProfile", {123, 60, 166, 20}, nullptr, ""},
        {"StaticT_14", {39, 58, 80, 20}, "Airfoil", ""},
        {"Canv", {363, 94, 140, 256}, nullptr, "Double-click to open propeller diagram"},
        {"Canv_pic", {340, 52, 180, 40}, nullptr, "Double-click to open profile window"},
        {"EditF_21", {293, 359, 40, 22}, nullptr, ""},
        {"StaticT_15", {190, 359, 100, 20}, "Blade angle adjust", ""},
        {"EditF_20", {123, 359, 40, 22}, nullptr, ""},
        {"StaticT_16", {39, 359, 80, 20}, "Chord Factor", ""},
        {"UpDown_0", {168, 359, 13, 23}, nullptr, ""},
        {"UpDown_1", {338, 359, 13, 23}, nullptr, ""},
        {"StaticT_17", {39, 129, 80, 20}, "% of radius", ""},
    };
    for (const Row& r : rows) {
        auto* control = e->Content()->findChild<QWidget*>(QString::fromLatin1(r.name));
        ASSERT_NE(control, nullptr) << r.name;
        if (auto* label = qobject_cast<QLabel*>(control)) {
            // A label too narrow for its text in the font at hand grows away from its alignment edge.
            const QRect g = label->geometry();
            const bool right = label->alignment() & Qt::AlignRight;
            EXPECT_EQ(right ? g.right() : g.left(), right ? r.geometry.right() : r.geometry.left()) << r.name;
            EXPECT_EQ(g.top(), r.geometry.top()) << r.name;
            EXPECT_EQ(g.height(), r.geometry.height()) << r.name;
            EXPECT_GE(g.width(), r.geometry.width()) << r.name;
            EXPECT_GE(g.width(), label->sizeHint().width()) << r.name;
        } else {
            EXPECT_EQ(control->geometry(), r.geometry) << r.name;
        }
        EXPECT_EQ(control->toolTip(), QString::fromLatin1(r.tip)) << r.name;
        if (r.text == nullptr)
            continue;
        if (auto* label = qobject_cast<QLabel*>(control)) {
            EXPECT_EQ(label->text(), QString::fromUtf8(r.text)) << r.name;
        } else if (auto* button = qobject_cast<QPushButton*>(control)) {
            EXPECT_EQ(button->text(), QString::fromUtf8(r.text)) << r.name;
        }
    }
    // Every member knows its place in its array.
    for (std::size_t i = 0; i < e->StaticT.size(); ++i)
        EXPECT_EQ(e->StaticT[i]->Index, int32_t(i));
    for (std::size_t i = 0; i < e->EditF.size(); ++i)
        EXPECT_EQ(e->EditF[i]->Index, int32_t(i));
    for (std::size_t i = 0; i < e->PushB.size(); ++i)
        EXPECT_EQ(e->PushB[i]->Index, int32_t(i));
    for (std::size_t i = 0; i < e->UpDown.size(); ++i) {
        EXPECT_EQ(e->UpDown[i]->Index, int32_t(i));
        EXPECT_EQ(e->UpDown[i]->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_EQ(e->StaticT[3]->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(e->StaticT[4]->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(e->Canv->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(e->Timer1->interval(), 2);
    EXPECT_TRUE(e->Timer1->isSingleShot());
}

// A template member is member 0 with the array's settings, and its events reach the
// handlers of member 0.
TEST(PropDialogWindow, TemplateMembersActLikeMemberZero)
{
    Fixture f;
    MainWindow* w = OpenShownWindow(f.data, f.alpha);
    PropDialog* e = OpenEditor(w, f.alpha);
    ASSERT_TRUE(Loaded(e));
    auto& p = TestSupport::Prompts();

    auto* label = PropControls::StaticT::Template(e);
    EXPECT_EQ(label->Index, 0);
    EXPECT_EQ(label->geometry(), QRect(79, 22, 40, 20));
    EXPECT_EQ(label->text(), QStringLiteral("Name"));

    auto* button = PropControls::PushB::Template(e);
    EXPECT_EQ(button->Index, 0);
    EXPECT_EQ(button->geometry(), QRect(20, 400, 72, 20));
    EXPECT_EQ(button->text(), QStringLiteral("Delete"));
    p.ClickButton(QStringLiteral("Don't delete"));
    button->click(); // member 0 is "Delete"
    ASSERT_EQ(p.Messages(), QStringList({QStringLiteral("Delete this record?")}));

    auto* field = PropControls::EditF::Template(e);
    EXPECT_EQ(field->Index, 0);
    EXPECT_EQ(field->geometry(), QRect(123, 98, 40, 22));
    Type(field, QStringLiteral("300"));
    EXPECT_EQ(w->prop->Dia, 300); // the diameter's handler

    auto* arrows = PropControls::UpDown::Template(e);
    EXPECT_EQ(arrows->Index, 0);
    EXPECT_EQ(arrows->geometry(), QRect(168, 359, 13, 23));
    arrows->UpButton()->click();
    EXPECT_EQ(e->EditF[20]->text(), QStringLiteral("1.01")); // the chord factor's arrows

    // Only the editor can hold members with handlers.
    QWidget other;
    EXPECT_THROW(PropControls::PushB::Template(&other), RuntimeException);
    EXPECT_THROW(PropControls::EditF::Template(&other), RuntimeException);
    EXPECT_THROW(PropControls::UpDown::Template(&other), RuntimeException);
    EXPECT_NE(PropControls::StaticT::Template(&other), nullptr);

    // The timer reports the window and index it was given and forgets a window that has gone.
    PropControls::Timer1 timer;
    auto* holder = new QWidget;
    timer._SetWindow(holder);
    timer._SetIndex(3);
    EXPECT_EQ(timer.Window(), holder);
    EXPECT_EQ(timer._Index(), 3);
    delete holder;
    EXPECT_EQ(timer.Window(), nullptr);
    EXPECT_EQ(e->Timer1->Window(), e);
    e->PushB[2]->setEnabled(false);
}

TEST(PropDialogWindow, SaveMenuItemFollowsTheSaveButton)
{
    Fixture f;
    App app;
    app.Event_Open();
    SetUpGlobals();
    MainWindow* w = OpenShownWindow(f.data, f.alpha);
    PropDialog* e = OpenEditor(w, f.alpha);
    ASSERT_TRUE(Loaded(e));
    e->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(e, 2000));
    MenuItem* save = FileSave();
    ASSERT_NE(save, nullptr);

    MenuCommands::RunEnableMenuItems(app.MenuBar());
    EXPECT_FALSE(save->Enabled());
    Enter(e->EditF[11], QStringLiteral("40"));
    ASSERT_TRUE(e->PushB[2]->isEnabled());
    MenuCommands::RunEnableMenuItems(app.MenuBar());
    EXPECT_TRUE(save->Enabled());

    // The command is consumed whatever the save did; answered "No" nothing is written.
    TestSupport::Prompts().ClickButton(QStringLiteral("No"));
    EXPECT_TRUE(MenuCommands::Invoke(QStringLiteral("FileSave")));
    EXPECT_TRUE(e->PushB[2]->isEnabled());
    ClassProp stored(w->db.get());
    stored.DB2Prop(f.alpha);
    EXPECT_EQ(stored.beta_u[2], 38);

    // After a successful save the shown row is selected again and reloaded.
    TestSupport::Prompts().ClickButton(QStringLiteral("Yes"));
    EXPECT_TRUE(e->_FileSave_Action());
    stored.DB2Prop(f.alpha);
    EXPECT_EQ(stored.beta_u[2], 40);
    EXPECT_EQ(e->Combo->currentIndex(), e->ComboIndex);
    EXPECT_EQ(e->Combo->currentText(), QStringLiteral("Alpha"));
    EXPECT_FALSE(e->PushB[2]->isEnabled());

    // Edit > Airfoil from the editor returns false (the main window opens the airfoil editor).
    EXPECT_FALSE(e->_EditProfile_Action());
}

// A field holding a text that Save refuses greys Save and its command the moment
// it is typed, whatever was committed before: Ctrl+S does nothing, and leaving
// asks about edits that cannot be saved, saying which entry stops them.
TEST(PropDialogWindow, AFieldHoldingATextSaveRefusesGreysSaveAtOnce)
{
    Fixture f;
    App app;
    app.Event_Open();
    SetUpGlobals();
    MainWindow* w = OpenShownWindow(f.data, f.alpha);
    PropDialog* e = OpenEditor(w, f.alpha);
    ASSERT_TRUE(Loaded(e));
    e->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(e, 2000));
    MenuItem* save = FileSave();
    ASSERT_NE(save, nullptr);
    auto& p = TestSupport::Prompts();
    struct Field {
        int index;
        const char* good;
        const char* why;
    };
    const Field fields[] = {
        {0, "250", "The diameter needs a number above 0."},
        {1, "3", "The number of blades needs a whole number from 1 to 2147483647."},
        {5, "20", "The chord at 50% needs a number."},
        {14, "30", "The blade angle at 50% needs a number."},
        {20, "1.2", "The chord factor needs a number above 0."},
        {21, "1", "The blade angle adjust needs a number."},
    };
    for (const Field& field : fields) {
        PropControls::EditF* edit = e->EditF[std::size_t(field.index)];
        for (const char* bad : {"2abc", "", "nan", "inf", "1e400"}) {
            SCOPED_TRACE(std::to_string(field.index) + " \"" + bad + "\"");
            p.shown.clear();
            edit->setFocus();
            Type(edit, QString::fromLatin1(field.good));
            QTest::keyClick(edit, Qt::Key_Tab);
            ASSERT_TRUE(e->PushB[2]->isEnabled());

            edit->setFocus();
            Type(edit, QString::fromLatin1(bad));
            EXPECT_FALSE(e->PushB[2]->isEnabled());
            QTest::keyClick(edit, Qt::Key_Tab);
            EXPECT_FALSE(e->PushB[2]->isEnabled());
            MenuCommands::RunEnableMenuItems(app.MenuBar());
            EXPECT_FALSE(save->Enabled());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
            EXPECT_TRUE(p.Messages().isEmpty());

            // Leaving asks; the dismissal keeps the editor with the text as typed.
            p.PressEscape();
            e->close();
            ASSERT_EQ(p.shown.size(), 1u);
            EXPECT_EQ(p.shown[0].text, QStringLiteral("The propeller \"Alpha\" has changes that cannot be saved."));
            EXPECT_EQ(p.shown[0].explanation, QString::fromLatin1(field.why));
            ASSERT_TRUE(e->isVisible());
            EXPECT_EQ(edit->text(), QString::fromLatin1(bad));
            ClassProp stored(w->db.get());
            stored.DB2Prop(f.alpha);
            EXPECT_EQ(stored.Dia, 254);
            EXPECT_EQ(stored.Blattzahl, 2);
            EXPECT_EQ(stored.beta_u[5], 24);
        }
        edit->setFocus();
        Type(edit, QString::fromLatin1(field.good));
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    TestSupport::CloseDroppingEdits(w);
}

// Unsaved edits are asked about, stored propeller or new. Whatever the editor
// leaves behind is what the main window computes: the propeller saved, the stored
// one put back, or, for a new one not saved, the propeller it showed before "New".
TEST(PropDialogWindow, ClosingAsksAboutUnsavedEdits)
{
    struct Case {
        const char* what;
        bool stored;
        bool edited;
        QStringList answers; // empty: no question expected
        bool duplicateName;
        bool staysOpen;
        bool written;
    };
    const QString save = QStringLiteral("Save"), cancel = QStringLiteral("Cancel"),
                  dontSave = QStringLiteral("Don't save");
    const Case cases[] = {
        {"new, nothing to save", false, false, {}, false, false, false},
        {"new, Cancel", false, true, {cancel}, false, true, false},
        {"new, Save", false, true, {save}, false, false, true},
        {"new, Save refused", false, true, {save}, true, true, false},
        {"new, Don't save", false, true, {dontSave}, false, false, false},
        {"stored, nothing to save", true, false, {}, false, false, false},
        {"stored, Cancel", true, true, {cancel}, false, true, false},
        {"stored, Save", true, true, {save, QStringLiteral("Yes")}, false, false, true},
        {"stored, Save refused", true, true, {save, QStringLiteral("No")}, false, true, false},
        {"stored, Don't save", true, true, {dontSave}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        MainWindow* w = OpenShownWindow(f.data, f.alpha);
        PropDialog* e = OpenEditor(w, f.alpha);
        ASSERT_TRUE(Loaded(e));
        const int rpm = w->results.rpm;
        auto& p = TestSupport::Prompts();
        p.shown.clear();
        if (!c.stored) {
            e->PushB[1]->click(); // "New"
            ASSERT_EQ(e->prop->id, 0);
        }
        if (!c.stored && c.edited) {
            // A new propeller on Foil with the geometry of the one shown before.
            Type(e->Combo->lineEdit(), c.duplicateName ? QStringLiteral("Bravo") : QStringLiteral("Delta"));
            Enter(e->EditF[0], QStringLiteral("250"));
            Enter(e->EditF[1], QStringLiteral("3"));
            for (int i = 2; i <= 19; ++i)
                Enter(e->EditF[std::size_t(i)], QStringLiteral("20"));
            ChangeEvents::SetListIndex(e->PopupProfile, 1);
        } else if (c.edited) {
            Enter(e->EditF[11], QStringLiteral("44"));
        }
        ASSERT_EQ(e->PushB[2]->isEnabled(), c.edited);
        for (const QString& answer : c.answers)
            p.ClickButton(answer);
        w->results.count = -7; // a recalculation shows
        QPointer<PropDialog> editor(e);
        e->close();
        EXPECT_EQ(editor && editor->isVisible(), c.staysOpen);
        QStringList expected;
        if (!c.answers.isEmpty())
            expected << QStringLiteral("Save changes?");
        if (c.duplicateName)
            expected << QStringLiteral("Bravo  is already registered");
        if (c.stored && !c.answers.isEmpty() && c.answers.first() == save)
            expected << QStringLiteral("Do you really want to modify this database entry?");
        EXPECT_EQ(p.Messages(), expected);
        EXPECT_EQ(w->PropDia == nullptr, !c.staysOpen);
        ClassProp stored(w->db.get());
        stored.DB2Prop(f.alpha);
        if (c.stored) {
            EXPECT_EQ(stored.beta_u[2], c.written ? 44 : 38);
            // The main window computes what the editor left: the edit while it is open
            // or was saved, the stored propeller once the edit was dropped.
            EXPECT_EQ(w->prop->beta_u[2], c.written || c.staysOpen ? 44 : 38);
        } else {
            EXPECT_EQ(w->db->FindName(QStringLiteral("Props"), QStringLiteral("Delta")) > 0, c.written);
        }
        if (!c.staysOpen) {
            const QString shown = c.stored || !c.written ? QStringLiteral("Alpha") : QStringLiteral("Delta");
            EXPECT_EQ(w->prop->name, shown);
            EXPECT_EQ(w->PopupProp->currentText(), shown);
            EXPECT_EQ(w->PopupProp->currentData().toInt(), w->prop->id);
            if (c.edited) {
                EXPECT_GT(w->results.count, 0); // computed again
            }
            if (!c.written) {
                // Its diagrams, airfoil and speed of rotation, as before "New" or the edit.
                EXPECT_EQ(w->prop->id, f.alpha);
                EXPECT_FALSE(w->canv_pic->Backdrop().isNull());
                EXPECT_EQ(w->StaticText1->text(), QStringLiteral("Foil"));
                EXPECT_EQ(w->results.rpm, rpm);
                EXPECT_EQ(Globals::FromPrefs(QStringLiteral("prop")), QString::number(f.alpha));
            }
        }
        TestSupport::CloseDroppingEdits(w);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Edits that leave Save off cannot be stored: closing asks first, naming the
// propeller and why, as the grey Save's tip said; "Discard changes" drops them as "Don't save" does, and the
// main window computes the stored propeller again. No result of a geometry
// stored nowhere stays under its name.
TEST(PropDialogWindow, ClosingAsksBeforeDroppingEditsThatCannotBeSaved)
{
    struct Case {
        const char* what;
        void (*edit)(PropDialog*);
        const char* why; // nullptr: nothing to ask about
    };
    const Case cases[] = {
        {"nothing edited", nullptr, nullptr},
        {"a chord emptied",
         [](PropDialog* e) {
             Enter(e->EditF[4], QStringLiteral("35"));
             Type(e->EditF[5], QString());
             Enter(e->EditF[6], QStringLiteral("20")); // taken: the main window computes it
         },
         "The chord at 50% needs a number."},
        {"no airfoil", [](PropDialog* e) { ChangeEvents::SetListIndex(e->PopupProfile, 0); }, "It needs an airfoil."},
        {"name emptied", [](PropDialog* e) { Type(e->Combo->lineEdit(), QString()); }, "It needs a name."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        MainWindow* w = OpenShownWindow(f.data, f.alpha);
        PropDialog* e = OpenEditor(w, f.alpha);
        ASSERT_TRUE(Loaded(e));
        const int rpm = w->results.rpm;
        if (c.edit) {
            c.edit(e);
            ASSERT_FALSE(e->PushB[2]->isEnabled());
        }
        EXPECT_EQ(TestSupport::HoverTip(e->PushB[2]), QString::fromLatin1(c.why));
        auto& p = TestSupport::Prompts();
        p.shown.clear();
        w->results.count = -7; // a recalculation shows
        if (c.why)
            p.ClickButton(QStringLiteral("Discard changes"));
        e->close();
        if (c.why) {
            ASSERT_EQ(p.shown.size(), 1u);
            EXPECT_EQ(p.shown[0].text, QStringLiteral("The propeller \"Alpha\" has changes that cannot be saved."));
            EXPECT_EQ(p.shown[0].explanation, QString::fromLatin1(c.why));
            EXPECT_EQ(p.shown[0].buttons, QStringList({QStringLiteral("Cancel"), QStringLiteral("Discard changes")}));
        } else {
            EXPECT_TRUE(p.Messages().isEmpty());
        }
        EXPECT_EQ(w->PropDia, nullptr);

        ClassProp stored(w->db.get());
        stored.DB2Prop(f.alpha);
        EXPECT_EQ(w->prop->id, f.alpha);
        EXPECT_EQ(w->prop->name, stored.name);
        EXPECT_EQ(w->prop->t, stored.t);
        EXPECT_EQ(w->prop->otr, stored.otr);
        EXPECT_EQ(w->prop->prof.id, f.foil);
        EXPECT_EQ(w->PopupProp->currentText(), QStringLiteral("Alpha"));
        if (c.edit) {
            EXPECT_GT(w->results.count, 0); // computed again, as stored
            EXPECT_EQ(w->results.rpm, rpm);
            EXPECT_EQ(w->StaticText1->text(), QStringLiteral("Foil"));
        } else {
            EXPECT_EQ(w->results.count, -7); // nothing to compute again
        }
        w->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(PropDialogWindow, ClosingForgetsTheEditorAndTheWindowMenuEntry)
{
    Fixture f;
    App app;
    app.Event_Open();
    SetUpGlobals();
    MainWindow* w = OpenShownWindow(f.data, f.alpha);
    PropDialog* e = OpenEditor(w, f.alpha);
    MenuItem* windows = app.MenuBar()->Child(QStringLiteral("WindowMenu"));
    ASSERT_EQ(windows->Count(), 2);
    EXPECT_TRUE(e->_FileCloseWindow_Action() == false);
    EXPECT_EQ(w->PropDia, nullptr);
    EXPECT_EQ(windows->Count(), 1);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The next request makes a new editor.
    PropDialog* again = OpenEditor(w, f.bravo);
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(again->Combo->currentText(), QStringLiteral("Bravo"));

    // Closing the main window closes its editor first.
    QPointer<PropDialog> guard(again);
    w->close();
    EXPECT_TRUE(!guard || !guard->isVisible());
}

// A main window taken down without closing leaves no editor behind on its propeller.
TEST(PropDialogWindow, AnEditorNeverOutlivesItsMainWindow)
{
    Fixture f;
    MainWindow* w = OpenShownWindow(f.data, f.alpha);
    QPointer<PropDialog> e = OpenEditor(w, f.alpha);
    delete w; // the editor goes with it, before the propeller it edits
    EXPECT_FALSE(e);

    EXPECT_THROW(PropDialog(nullptr), RuntimeException);
}

// Tab goes as the screen reads: name, airfoil, diameter, blades, the blade outline
// beside them, each station's chord and angle, factor, adjustment, then the
// buttons, and round again.
TEST(PropDialogWindow, TabFollowsTheScreen)
{
    Fixture f;
    MainWindow* w = OpenShownWindow(f.data, f.alpha);
    PropDialog* e = OpenEditor(w, f.alpha);
    ASSERT_TRUE(Loaded(e));
    Enter(e->EditF[1], QStringLiteral("3")); // Save on: every button takes part
    ASSERT_TRUE(e->PushB[2]->isEnabled());
    e->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(e, 2000));
    QStringList expected{QStringLiteral("Combo"), QStringLiteral("PopupProfile"), QStringLiteral("EditF_0"),
                         QStringLiteral("EditF_1"), QStringLiteral("CanvPlace")};
    for (int i = 2; i <= 10; ++i)
        expected << QStringLiteral("EditF_%1").arg(i) << QStringLiteral("EditF_%1").arg(i + 9);
    expected << QStringLiteral("EditF_20") << QStringLiteral("EditF_21") << QStringLiteral("PushB_0")
             << QStringLiteral("PushB_1") << QStringLiteral("PushB_2");
    EXPECT_EQ(TestSupport::TabOrder(e->Combo), expected);
}

// The blade outline is reached with Tab after the number of blades beside it,
// framed while it has the focus; Return, Enter or Space opens the propeller
// diagram, as a double-click does, once however long the key is held. The editor
// still opens on the name.
TEST(PropDialogWindow, TheKeyboardOpensThePropellerDiagramFromTheOutline)
{
    Fixture f;
    MainWindow* w = OpenShownWindow(f.data, f.alpha);
    PropDialog* e = OpenEditor(w, f.alpha);
    ASSERT_TRUE(Loaded(e));
    e->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(e, 2000));
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("Combo"));

    auto grabOutline = [e] { return e->Canv->grab().toImage(); };
    const QImage plain = grabOutline();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        e->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(e, 2000));
        e->EditF[1]->setFocus(Qt::TabFocusReason);
        QTest::keyClick(e->EditF[1], Qt::Key_Tab);
        QWidget* place = QApplication::focusWidget();
        ASSERT_TRUE(place && place->parentWidget() == e->Canv);
        EXPECT_NE(grabOutline(), plain); // the frame
        const QPointer<PropDiagram> before = e->propdgm;
        QTest::keyClick(place, key);
        ASSERT_TRUE(e->propdgm);
        EXPECT_NE(e->propdgm, before);
        EXPECT_TRUE(e->propdgm->isVisible());
        // The key held down opens no more windows.
        const QPointer<PropDiagram> opened = e->propdgm;
        QKeyEvent repeated(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(place, &repeated);
        EXPECT_EQ(e->propdgm, opened);
    }
    TestSupport::CloseDroppingEdits(w);
}

// A grey Save says in its tip why it is grey, in the words of the question on
// leaving, and follows what is typed: on a new database the propeller with every
// number typed needs an airfoil; a field holding a text it refuses says so until
// it holds a number again. Grey for nothing edited, or on, it says nothing.
TEST(PropDialogWindow, AGreySaveSaysWhyInItsTip)
{
    Database data;
    SetUpGlobals();
    MainWindow* w = OpenShownWindow(data, 0);
    PropDialog* e = OpenEditor(w, 0);
    ASSERT_TRUE(Loaded(e));
    QPushButton* save = e->PushB[2];
    auto& p = TestSupport::Prompts();
    auto leaveQuestion = [&] {
        p.shown.clear();
        p.PressEscape();
        e->close();
        EXPECT_TRUE(e->isVisible());
        return p.shown.size() == 1 ? p.shown[0].explanation : QStringLiteral("no single question");
    };
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(TestSupport::HoverTip(save), QString());

    Type(e->Combo->lineEdit(), QStringLiteral("Delta"));
    Enter(e->EditF[0], QStringLiteral("254"));
    Enter(e->EditF[1], QStringLiteral("2"));
    for (int i = 2; i <= 19; ++i)
        Enter(e->EditF[std::size_t(i)], QStringLiteral("20"));
    ASSERT_FALSE(save->isEnabled());
    EXPECT_EQ(TestSupport::HoverTip(save), QStringLiteral("It needs an airfoil."));
    EXPECT_EQ(leaveQuestion(), QStringLiteral("It needs an airfoil."));

    Type(e->EditF[5], QStringLiteral("2abc"));
    EXPECT_EQ(TestSupport::HoverTip(save), QStringLiteral("The chord at 50% needs a number."));
    EXPECT_EQ(leaveQuestion(), QStringLiteral("The chord at 50% needs a number."));
    Enter(e->EditF[5], QStringLiteral("21"));
    EXPECT_EQ(TestSupport::HoverTip(save), QStringLiteral("It needs an airfoil."));
    TestSupport::CloseDroppingEdits(w);

    // A stored propeller: its Save goes on and off with what is typed, and so does the tip.
    Fixture f;
    w = OpenShownWindow(f.data, f.alpha);
    e = OpenEditor(w, f.alpha);
    ASSERT_TRUE(Loaded(e));
    save = e->PushB[2];
    EXPECT_EQ(TestSupport::HoverTip(save), QString());
    Enter(e->EditF[0], QStringLiteral("250"));
    ASSERT_TRUE(save->isEnabled());
    EXPECT_EQ(TestSupport::HoverTip(save), QString());
    Type(e->EditF[0], QStringLiteral("abc"));
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(save->toolTip(), QStringLiteral("The diameter needs a number above 0."));
    EXPECT_EQ(TestSupport::HoverTip(save), QStringLiteral("The diameter needs a number above 0."));
    Enter(e->EditF[0], QStringLiteral("254"));
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(save->toolTip(), QString());
    EXPECT_EQ(TestSupport::HoverTip(save), QString());
    TestSupport::CloseDroppingEdits(w);
}
