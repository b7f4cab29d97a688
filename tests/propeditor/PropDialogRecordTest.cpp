// The record workflow: the name list, new entries and copies, saving, renaming,
// the question about unsaved changes and deleting.
#include "PropEditorTestSupport.h"

#include "platform/NumberText.h"

#include <QAbstractItemView>
#include <gtest/gtest.h>

using namespace PropEditorTest;

namespace {

struct Records {
    Fixture f;
    MainWindow* w = nullptr;
    PropDialog* e = nullptr;
    explicit Records(int32_t show = -1, bool withPropellers = true)
        : f(withPropellers)
    {
        w = OpenShownWindow(f.data, show < 0 ? f.alpha : show);
        e = OpenEditor(w, show < 0 ? f.alpha : show);
        EXPECT_TRUE(Loaded(e));
        editor = e;
        p().shown.clear();
    }
    // Nothing left to ask about when the windows close after the test.
    ~Records()
    {
        if (editor)
            editor->PushB[2]->setEnabled(false);
    }
    QPointer<PropDialog> editor;
    ScriptedPrompts& p() { return TestSupport::Prompts(); }
    int Count() const
    {
        auto rows = w->db->GetRecordSet(QStringLiteral("select myid from Props"));
        return rows ? rows->RowCount() : -1;
    }
    std::unique_ptr<ClassProp> Stored(int32_t id) const
    {
        auto stored = std::make_unique<ClassProp>(w->db.get());
        stored->DB2Prop(id);
        return stored;
    }
    // Everything a new propeller needs, typed as the user would.
    void TypeComplete(const QString& name)
    {
        Type(e->Combo->lineEdit(), name);
        Enter(e->EditF[0], QStringLiteral("250"));
        Enter(e->EditF[1], QStringLiteral("3"));
        for (int i = 2; i <= 10; ++i)
            Enter(e->EditF[std::size_t(i)], QStringLiteral("20"));
        for (int i = 11; i <= 19; ++i)
            Enter(e->EditF[std::size_t(i)], QString::number(40 - i));
        e->PopupProfile->setCurrentIndex(1);
    }
};

bool buttons(const PropDialog* e, bool del, bool neu, bool save)
{
    return e->PushB[0]->isEnabled() == del && e->PushB[1]->isEnabled() == neu && e->PushB[2]->isEnabled() == save;
}

} // namespace

TEST(PropDialogRecord, AnEmptyTableOpensOnANewPropeller)
{
    Records r(0, false);
    PropDialog* e = r.e;
    EXPECT_EQ(Rows(e->Combo), QStringList({QStringLiteral("=0")}));
    EXPECT_EQ(e->ComboIndex, 0);
    EXPECT_EQ(e->Combo->currentText(), QString());
    for (int i = 0; i <= 19; ++i)
        EXPECT_EQ(e->EditF[std::size_t(i)]->text(), QString()) << i;
    EXPECT_EQ(e->EditF[20]->text(), QStringLiteral("1"));
    EXPECT_EQ(e->EditF[21]->text(), QStringLiteral("0"));
    EXPECT_EQ(e->PopupProfile->currentText(), QStringLiteral("not registered"));
    EXPECT_TRUE(buttons(e, false, false, false));
    EXPECT_EQ(e->prop->id, 0);
}

TEST(PropDialogRecord, NewClearsTheEntryAndTheValuesBehindIt)
{
    Records r;
    PropDialog* e = r.e;
    Type(e->EditF[20], QStringLiteral("1.2")); // not committed, yet asked about
    ASSERT_EQ(e->prop->tf, 1.2);
    r.p().ClickButton(QStringLiteral("Don't save"));
    e->PushB[1]->click();
    EXPECT_EQ(e->ComboIndex, 0);
    EXPECT_EQ(e->prop->id, 0);
    EXPECT_EQ(e->prop->name, QString());
    EXPECT_TRUE(buttons(e, false, false, false));
    EXPECT_FALSE(e->inhibit);
    // What the cleared fields stand for is what the propeller holds: none of the
    // previous propeller's diameter, blades or chord factor is kept unseen.
    EXPECT_EQ(e->prop->Dia, 0);
    EXPECT_EQ(e->prop->Blattzahl, 0);
    EXPECT_EQ(e->prop->tf, 1);
    EXPECT_EQ(e->prop->tau, 0);
    EXPECT_EQ(e->prop->otr[5], 0);
    EXPECT_EQ(e->prop->prof.id, 0);

    // Name, chords, angles and airfoil alone are not enough to save.
    Type(e->Combo->lineEdit(), QStringLiteral("Delta"));
    for (int i = 2; i <= 19; ++i)
        Enter(e->EditF[std::size_t(i)], QStringLiteral("20"));
    e->PopupProfile->setCurrentIndex(1);
    EXPECT_FALSE(e->PushB[2]->isEnabled());
    Enter(e->EditF[0], QStringLiteral("250"));
    Enter(e->EditF[1], QStringLiteral("2"));
    EXPECT_TRUE(e->PushB[2]->isEnabled());
    // The chords typed before the diameter are taken for it.
    EXPECT_EQ(e->EditF[2]->text(), QStringLiteral("20"));
    EXPECT_DOUBLE_EQ(e->prop->otr[2], 20.0 / 125);
}

TEST(PropDialogRecord, ShiftNewCopiesTheShownPropeller)
{
    Records r;
    PropDialog* e = r.e;
    e->ShiftKeyDown = [] { return true; };
    e->PushB[1]->click();
    EXPECT_EQ(e->prop->id, 0);
    EXPECT_EQ(e->prop->name, QStringLiteral("Alpha copy"));
    EXPECT_EQ(e->Combo->currentText(), QStringLiteral("Alpha copy"));
    EXPECT_EQ(e->prop->Dia, 254);
    EXPECT_EQ(e->prop->prof.id, r.f.foil);
    EXPECT_EQ(e->EditF[2]->text(), QStringLiteral("17.78"));
    EXPECT_TRUE(buttons(e, false, false, false));

    // The copy saves as a propeller of its own.
    Enter(e->EditF[11], QStringLiteral("39"));
    ASSERT_TRUE(e->PushB[2]->isEnabled());
    e->PushB[2]->click();
    const int32_t copy = e->prop->id;
    EXPECT_GT(copy, r.f.charlie);
    EXPECT_EQ(r.Stored(copy)->name, QStringLiteral("Alpha copy"));
    EXPECT_EQ(r.Stored(copy)->beta_u[2], 39);
    EXPECT_EQ(r.Stored(r.f.alpha)->beta_u[2], 38);
    EXPECT_EQ(e->Combo->currentText(), QStringLiteral("Alpha copy"));
    EXPECT_TRUE(buttons(e, true, true, false));

    // Shift counts as it was at the click, not as it is once the question about
    // unsaved changes has been answered; the copy takes the edits it shows.
    e->SelectMsg(r.f.bravo);
    ASSERT_TRUE(Loaded(e));
    Enter(e->EditF[1], QStringLiteral("7"));
    ASSERT_TRUE(e->PushB[2]->isEnabled());
    r.p().shown.clear();
    e->ShiftKeyDown = [&r] { return r.p().shown.empty(); }; // released while answering
    r.p().ClickButton(QStringLiteral("Don't save"));
    e->PushB[1]->click();
    EXPECT_EQ(r.p().Messages(), QStringList({QStringLiteral("Save changes?")}));
    EXPECT_EQ(e->prop->id, 0);
    EXPECT_EQ(e->prop->name, QStringLiteral("Bravo copy"));
    EXPECT_EQ(e->prop->Blattzahl, 7);
    EXPECT_EQ(e->EditF[1]->text(), QStringLiteral("7"));
    EXPECT_EQ(r.Stored(r.f.bravo)->Blattzahl, 2);
    EXPECT_EQ(e->EditF[0]->text(), QStringLiteral("200"));
    e->ShiftKeyDown = [] { return true; };

    // Shift with an empty name gives the cleared entry.
    e->prop->name.clear();
    e->NewItem();
    EXPECT_EQ(e->prop->name, QString());
    EXPECT_EQ(e->EditF[0]->text(), QString());
}

TEST(PropDialogRecord, SavingANewPropeller)
{
    Records r;
    PropDialog* e = r.e;
    e->SelectMsg(0);
    r.TypeComplete(QStringLiteral("Aardvark"));
    ASSERT_TRUE(e->PushB[2]->isEnabled());
    e->PushB[2]->click();
    EXPECT_TRUE(r.p().Messages().isEmpty());
    const int32_t id = e->prop->id;
    EXPECT_GT(id, 0);
    EXPECT_EQ(r.Count(), 4);
    const auto stored = r.Stored(id);
    EXPECT_EQ(stored->name, QStringLiteral("Aardvark"));
    EXPECT_EQ(stored->Dia, 250);
    EXPECT_EQ(stored->Blattzahl, 3);
    EXPECT_DOUBLE_EQ(stored->otr[4], 20.0 / 125);
    EXPECT_EQ(stored->beta_u[10], 40 - 19);
    EXPECT_EQ(stored->profil_id, r.f.foil);
    // Its row, found by its key in the rebuilt list, is shown as stored.
    EXPECT_EQ(e->Combo->currentText(), QStringLiteral("Aardvark"));
    EXPECT_EQ(e->Combo->currentIndex(), 1);
    EXPECT_EQ(e->ComboIndex, 1);
    EXPECT_TRUE(buttons(e, true, true, false));
    // The main window's list has it and shows it.
    EXPECT_EQ(r.w->PopupProp->currentText(), QStringLiteral("Aardvark"));
}

TEST(PropDialogRecord, SavingIsRefusedWithoutANameOrUnderAStoredName)
{
    struct Case {
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {"", "The propeller was not saved: it needs a name."},
        {"Bravo", "Bravo  is already registered"},
        {"O'Brien", "O'Brien  is already registered"},
        {"x' or '1'='1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Records r;
        PropDialog* e = r.e;
        AddPropeller(r.w->db.get(), QStringLiteral("O'Brien"), r.f.foil);
        e->SelectMsg(0);
        r.TypeComplete(QString::fromLatin1(c.name));
        Type(e->Combo->lineEdit(), QString::fromLatin1(c.name));
        e->PushB[2]->setEnabled(true);
        const int before = r.Count();
        const bool saved = e->SaveItem();
        EXPECT_EQ(saved, c.message == nullptr);
        EXPECT_EQ(r.Count(), before + (saved ? 1 : 0));
        if (c.message) {
            EXPECT_EQ(r.p().Messages(), QStringList({QString::fromLatin1(c.message)}));
            EXPECT_EQ(e->prop->id, 0);
        } else {
            // The name is a value like any other.
            EXPECT_EQ(r.Stored(e->prop->id)->name, QString::fromLatin1(c.name));
        }
        // A refusal leaves Save as it was: the entry is still unsaved.
        if (c.message) {
            EXPECT_TRUE(e->PushB[2]->isEnabled());
        }
        TestSupport::CloseDroppingEdits(r.w);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Save is grey while a field holds a text it refuses; a save reached all the
// same (here the command's own handler) stores nothing and names the entry that
// stops it.
TEST(PropDialogRecord, ASaveThatStoresNothingSaysWhichEntryStopsIt)
{
    Records r;
    PropDialog* e = r.e;
    Enter(e->EditF[1], QStringLiteral("4"));
    e->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(e, 2000));
    // Each with an edit taken before and a value typed into the field that has the
    // focus, not taken.
    struct Case {
        int field;
        const char* typed;
        const char* why;
    } const cases[] = {
        {16, "abc", "the blade angle at 70% needs a number"},
        {0, "", "the diameter needs a number above 0"},
        {1, "0", "the number of blades needs a whole number from 1 to 2147483647"},
        {20, "-1", "the chord factor needs a number above 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        r.p().shown.clear();
        Enter(e->EditF[std::size_t(c.field)], QStringLiteral("9"));
        e->EditF[std::size_t(c.field)]->setFocus();
        Type(e->EditF[std::size_t(c.field)], QString::fromLatin1(c.typed));
        EXPECT_FALSE(e->PushB[2]->isEnabled());
        e->_FileSave_Action();
        EXPECT_EQ(r.p().Messages(), QStringList(QStringLiteral("The propeller was not saved: %1.").arg(QLatin1String(c.why))));
        EXPECT_EQ(r.Stored(r.f.alpha)->Dia, 254);
        EXPECT_EQ(r.Stored(r.f.alpha)->Blattzahl, 2);
        Enter(e->EditF[std::size_t(c.field)], QStringLiteral("3"));
    }
}

// A new propeller refused for its name is asked about like any other unsaved
// entry, when another row is chosen and when the editor closes.
TEST(PropDialogRecord, ANewPropellerRefusedForItsNameIsNotDropped)
{
    Records r;
    PropDialog* e = r.e;
    e->SelectMsg(0);
    r.TypeComplete(QStringLiteral("Bravo"));
    ASSERT_TRUE(e->PushB[2]->isEnabled());
    e->PushB[2]->click();
    EXPECT_EQ(r.p().Messages(), QStringList({QStringLiteral("Bravo  is already registered")}));
    EXPECT_TRUE(e->PushB[2]->isEnabled());

    r.p().shown.clear();
    r.p().ClickButton(QStringLiteral("Cancel"));
    e->Combo->setCurrentIndex(3); // Charlie
    EXPECT_EQ(r.p().Messages(), QStringList({QStringLiteral("Save changes?")}));
    EXPECT_EQ(e->prop->id, 0);
    EXPECT_EQ(e->prop->name, QStringLiteral("Bravo"));
    EXPECT_EQ(e->prop->Dia, 250);
    EXPECT_EQ(e->EditF[0]->text(), QStringLiteral("250"));
    EXPECT_EQ(e->Combo->currentIndex(), 0);

    // Renamed, it is saved by the question on closing.
    Type(e->Combo->lineEdit(), QStringLiteral("Delta"));
    r.p().shown.clear();
    r.p().ClickButton(QStringLiteral("Save"));
    e->close();
    EXPECT_EQ(r.p().Messages(), QStringList({QStringLiteral("Save changes?")}));
    const int32_t id = r.w->db->FindName(QStringLiteral("Props"), QStringLiteral("Delta"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(r.Stored(id)->Blattzahl, 3);
}

TEST(PropDialogRecord, SavingAStoredPropellerAsksFirst)
{
    Records r;
    PropDialog* e = r.e;
    Enter(e->EditF[1], QStringLiteral("4"));
    ASSERT_TRUE(e->PushB[2]->isEnabled());

    r.p().ClickButton(QStringLiteral("No"));
    EXPECT_FALSE(e->SaveItem());
    EXPECT_EQ(r.Stored(r.f.alpha)->Blattzahl, 2);
    EXPECT_TRUE(e->PushB[2]->isEnabled());

    r.p().PressEscape(); // closing the question is "No"
    e->PushB[2]->click();
    EXPECT_EQ(r.Stored(r.f.alpha)->Blattzahl, 2);

    r.p().ClickButton(QStringLiteral("Yes"));
    e->PushB[2]->click();
    EXPECT_EQ(r.Stored(r.f.alpha)->Blattzahl, 4);
    EXPECT_EQ(e->prop->id, r.f.alpha);
    EXPECT_EQ(e->Combo->currentText(), QStringLiteral("Alpha"));
    EXPECT_TRUE(buttons(e, true, true, false));
    EXPECT_EQ(r.p().Messages(), QStringList(3, QStringLiteral("Do you really want to modify this database entry?")));
}

// A write the database refuses is no save: the propeller keeps its key (a stored
// one is not turned into a new one), the list is not rebuilt, Save stays enabled
// and the close question keeps the window open.
// At a chord factor other than 1 the chord fields show the chords in use, a chord
// typed there is stored divided by the factor, and the question before the save
// says so; the factor itself is kept across loads and never stored.
TEST(PropDialogRecord, AtAChordFactorTheChordsShownAreInUseAndStoredAsAtFactor1)
{
    Records r;
    PropDialog* e = r.e;
    Enter(e->EditF[20], QStringLiteral("1.2"));
    EXPECT_EQ(e->EditF[6]->text(), NumberText::Local(NumberText::StrComputed(0.13 * 1.2 * 127)));
    Enter(e->EditF[5], QStringLiteral("25"));
    EXPECT_EQ(e->prop->otr[5], 25 / 1.2 / 127);
    EXPECT_DOUBLE_EQ(r.w->prop->t[5], 25); // what the main window computes with

    r.p().ClickButton(QStringLiteral("Yes"));
    e->PushB[2]->click();
    ASSERT_EQ(r.p().shown.size(), 1u);
    EXPECT_EQ(r.p().shown[0].explanation,
              QStringLiteral("The propeller \"Alpha\" in the database is replaced by the values shown.\n\n"
                             "The chord factor 1.2 is not stored: the chords are stored as at chord factor 1, "
                             "the chords shown divided by 1.2."));
    const auto stored = r.Stored(r.f.alpha);
    EXPECT_EQ(stored->otr[5], 25 / 1.2 / 127);
    EXPECT_EQ(stored->otr[6], 0.13); // shown times the factor, stored untouched
    // Shown again after the save, and loaded again, the chord reads as typed.
    EXPECT_EQ(e->EditF[5]->text(), QStringLiteral("25"));
    EXPECT_EQ(e->prop->tf, 1.2);
    EXPECT_EQ(e->EditF[20]->text(), QStringLiteral("1.2"));
    e->Combo->setCurrentIndex(2); // Bravo, 200 mm: its chords at the factor kept
    ASSERT_EQ(e->prop->id, r.f.bravo);
    EXPECT_EQ(e->prop->tf, 1.2);
    EXPECT_EQ(e->EditF[5]->text(), NumberText::Local(NumberText::StrComputed(0.14 * 1.2 * 100)));
    e->Combo->setCurrentIndex(1);
    ASSERT_TRUE(Loaded(e));
    ASSERT_EQ(e->prop->id, r.f.alpha);
    EXPECT_EQ(e->EditF[5]->text(), QStringLiteral("25"));

    // At factor 1 the question has nothing to add.
    Enter(e->EditF[20], QStringLiteral("1"));
    Enter(e->EditF[11], QStringLiteral("37"));
    r.p().shown.clear();
    r.p().ClickButton(QStringLiteral("Yes"));
    e->PushB[2]->click();
    ASSERT_EQ(r.p().shown.size(), 1u);
    EXPECT_EQ(r.p().shown[0].explanation,
              QStringLiteral("The propeller \"Alpha\" in the database is replaced by the values shown."));
    EXPECT_EQ(r.Stored(r.f.alpha)->otr[5], 25 / 1.2 / 127);
}

TEST(PropDialogRecord, AFailedWriteIsNotASave)
{
    Records r;
    PropDialog* e = r.e;
    ASSERT_TRUE(r.w->db->Execute(QStringLiteral(
        "create trigger refuse_update before update of blattzahl on Props begin select raise(abort, 'no writing here'); end")));
    ASSERT_TRUE(r.w->db->Execute(QStringLiteral(
        "create trigger refuse_insert before insert on Props begin select raise(abort, 'no writing here'); end")));

    Enter(e->EditF[1], QStringLiteral("5"));
    r.p().ClickButton(QStringLiteral("Yes"));
    e->PushB[2]->click();
    EXPECT_EQ(e->prop->id, r.f.alpha);
    EXPECT_TRUE(e->PushB[2]->isEnabled());
    EXPECT_TRUE(e->PushB[0]->isEnabled());
    EXPECT_EQ(r.Stored(r.f.alpha)->Blattzahl, 2);
    ASSERT_EQ(r.p().Messages().size(), 2) << r.p().Messages().join("|").toStdString();
    EXPECT_TRUE(r.p().Messages()[1].contains(QStringLiteral("no writing here")));

    // A new propeller: the close question's "Save" fails and the window stays.
    r.p().ClickButton(QStringLiteral("Don't save"));
    e->SelectMsg(0);
    r.TypeComplete(QStringLiteral("Echo"));
    ASSERT_TRUE(e->PushB[2]->isEnabled());
    r.p().shown.clear();
    r.p().ClickButton(QStringLiteral("Save"));
    e->close();
    EXPECT_TRUE(e->isVisible());
    EXPECT_EQ(e->prop->id, 0);
    EXPECT_EQ(r.p().Messages().size(), 2);
    EXPECT_EQ(r.Count(), 3);
    e->PushB[2]->setEnabled(false);
}

TEST(PropDialogRecord, TypingANameRenamesTheShownPropeller)
{
    Records r;
    PropDialog* e = r.e;
    Type(e->Combo->lineEdit(), QStringLiteral("Alphonse"));
    EXPECT_EQ(e->prop->name, QStringLiteral("Alphonse"));
    EXPECT_TRUE(e->PushB[2]->isEnabled());
    EXPECT_EQ(e->Combo->itemText(1), QStringLiteral("Alpha")); // rows keep their texts
    // A change of letter case alone is a rename too.
    e->Combo->lineEdit()->setSelection(2, 1);
    QTest::keyClicks(e->Combo->lineEdit(), QStringLiteral("P"));
    EXPECT_EQ(e->Combo->currentText(), QStringLiteral("AlPhonse"));
    EXPECT_EQ(e->prop->name, QStringLiteral("AlPhonse"));

    r.p().ClickButton(QStringLiteral("Yes"));
    e->PushB[2]->click();
    EXPECT_EQ(e->Combo->itemText(1), QStringLiteral("AlPhonse"));
    EXPECT_EQ(e->Combo->currentText(), QStringLiteral("AlPhonse"));
    EXPECT_EQ(r.Stored(r.f.alpha)->name, QStringLiteral("AlPhonse"));
}

// The shown row chosen again from the list puts its text back into the box; the
// name follows what the box shows, so a save never writes a name not on screen.
TEST(PropDialogRecord, ChoosingTheShownRowAgainTakesItsName)
{
    Records r;
    PropDialog* e = r.e;
    Type(e->Combo->lineEdit(), QStringLiteral("Alphonse"));
    ASSERT_EQ(e->prop->name, QStringLiteral("Alphonse"));
    e->Combo->showPopup();
    QAbstractItemView* view = e->Combo->view();
    view->setCurrentIndex(view->model()->index(1, 0));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(e->Combo->currentIndex(), 1);
    EXPECT_EQ(e->Combo->currentText(), QStringLiteral("Alpha"));
    EXPECT_EQ(e->prop->name, QStringLiteral("Alpha"));
    EXPECT_TRUE(r.p().Messages().isEmpty());
}

// Return in the name box, or leaving it, is no choice of a row: a name typed
// there that another propeller has stays the name of the entry shown.
TEST(PropDialogRecord, ReturnInTheNameBoxChoosesNoRow)
{
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "stored" : "new");
        Records r;
        PropDialog* e = r.e;
        if (!stored) {
            e->SelectMsg(0);
            Enter(e->EditF[0], QStringLiteral("250")); // an entry begun, not yet savable
        }
        const int32_t shown = e->prop->id;
        const int row = e->Combo->currentIndex();
        Type(e->Combo->lineEdit(), QStringLiteral("Bravo"));
        e->Combo->setFocus();
        QTest::keyClick(e->Combo, Qt::Key_Return);
        QTest::keyClick(e->Combo->lineEdit(), Qt::Key_Enter);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(e->Combo, &out);
        EXPECT_EQ(e->Combo->currentIndex(), row);
        EXPECT_EQ(e->Combo->currentText(), QStringLiteral("Bravo"));
        EXPECT_EQ(e->prop->id, shown);
        EXPECT_EQ(e->prop->name, QStringLiteral("Bravo"));
        EXPECT_EQ(e->prop->Dia, stored ? 254 : 250);
        EXPECT_TRUE(r.p().Messages().isEmpty());
        TestSupport::CloseDroppingEdits(r.w);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(PropDialogRecord, ChoosingAnotherPropellerWithUnsavedChanges)
{
    struct Case {
        bool committed; // else typed only, Save still off: asked all the same
        const char* answer;
        const char* shown;
        bool kept;     // the edit is still in the shown propeller
        bool written;  // the edit reached the database
    };
    const Case cases[] = {
        {false, "Don't save", "Bravo", false, false},
        {true, "Cancel", "Alpha", true, false},
        {true, "Don't save", "Bravo", false, false},
        {true, "Save", "Bravo", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.answer) + (c.committed ? "" : ", typed only"));
        Records r;
        PropDialog* e = r.e;
        Type(e->EditF[1], QStringLiteral("6"));
        if (c.committed)
            Enter(e->EditF[1], QStringLiteral("6"));
        ASSERT_EQ(e->PushB[2]->isEnabled(), c.committed);
        r.p().ClickButton(QString::fromUtf8(c.answer));
        if (QString::fromUtf8(c.answer) == QStringLiteral("Save"))
            r.p().ClickButton(QStringLiteral("Yes"));
        e->Combo->setCurrentIndex(2); // Bravo
        EXPECT_EQ(e->Combo->currentText(), QString::fromLatin1(c.shown));
        EXPECT_EQ(e->prop->name, QString::fromLatin1(c.shown));
        EXPECT_EQ(e->ComboIndex, e->Combo->currentIndex());
        EXPECT_EQ(e->Combo->LIndex, e->Combo->currentIndex());
        if (c.kept) {
            EXPECT_EQ(e->prop->Blattzahl, 6);
            EXPECT_EQ(e->EditF[1]->text(), QStringLiteral("6"));
            EXPECT_TRUE(e->PushB[2]->isEnabled());
        } else {
            EXPECT_EQ(e->prop->id, r.f.bravo);
            EXPECT_EQ(e->prop->Blattzahl, 2);
            EXPECT_FALSE(e->PushB[2]->isEnabled());
        }
        EXPECT_EQ(r.Stored(r.f.alpha)->Blattzahl, c.written ? 6 : 2);
        EXPECT_EQ(r.p().Messages().first(), QStringLiteral("Save changes?"));
        // The main window follows the propeller shown.
        EXPECT_EQ(r.w->PopupProp->currentText(), QString::fromLatin1(c.shown));
        TestSupport::CloseDroppingEdits(r.w);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Closing the editor or choosing in the main window leaves no field of the
// editor: a value typed there and not yet taken is taken before the question,
// as leaving the field would take it, so it is asked about and never lost.
TEST(PropDialogRecord, AValueTypedButNotTakenIsAskedAbout)
{
    {
        SCOPED_TRACE("a new propeller, closed");
        Records r(0);
        PropDialog* e = r.e;
        r.TypeComplete(QStringLiteral("Delta"));
        Type(e->EditF[19], QString()); // the last blade angle emptied: not savable
        e->EditF_read(19);
        ASSERT_FALSE(e->PushB[2]->isEnabled());
        e->EditF[19]->setFocus();
        Type(e->EditF[19], QStringLiteral("22"));
        ASSERT_FALSE(e->PushB[2]->isEnabled());
        r.p().ClickButton(QStringLiteral("Save"));
        e->close();
        EXPECT_EQ(r.p().Messages(), QStringList({QStringLiteral("Save changes?")}));
        const int32_t id = r.w->db->FindName(QStringLiteral("Props"), QStringLiteral("Delta"));
        ASSERT_GT(id, 0);
        EXPECT_EQ(r.Stored(id)->beta_u[10], 22);
    }
    {
        SCOPED_TRACE("a stored propeller, another one chosen in the main window");
        Records r;
        PropDialog* e = r.e;
        e->EditF[1]->setFocus();
        Type(e->EditF[1], QStringLiteral("5"));
        r.p().ClickButton(QStringLiteral("Cancel"));
        ChangeEvents::SetListIndex(r.w->PopupProp, r.w->PopupProp->findText(QStringLiteral("Bravo")));
        EXPECT_EQ(r.p().Messages(), QStringList({QStringLiteral("Save changes?")}));
        EXPECT_EQ(r.w->prop->id, r.f.alpha);
        EXPECT_EQ(r.w->prop->Blattzahl, 5);
        EXPECT_TRUE(e->PushB[2]->isEnabled());
        EXPECT_EQ(r.w->PopupProp->currentText(), QStringLiteral("Alpha"));
    }
}

// A save inside the question rebuilds the list; the row the user chose is found
// again by its propeller, wherever the rebuilt list puts it.
TEST(PropDialogRecord, TheChosenRowIsFoundAfterTheQuestionSaved)
{
    Records r;
    PropDialog* e = r.e;
    e->SelectMsg(0);
    r.TypeComplete(QStringLiteral("Aardvark")); // sorts before every row
    r.p().ClickButton(QStringLiteral("Save"));
    e->Combo->setCurrentIndex(2); // Bravo, before the save put Aardvark in row 1
    EXPECT_EQ(e->prop->name, QStringLiteral("Bravo"));
    EXPECT_EQ(e->Combo->currentText(), QStringLiteral("Bravo"));
    EXPECT_EQ(e->Combo->currentIndex(), 3);
    EXPECT_EQ(e->ComboIndex, 3);
    EXPECT_TRUE(buttons(e, true, true, false));
    EXPECT_GT(r.w->db->FindName(QStringLiteral("Props"), QStringLiteral("Aardvark")), 0);

    // The same for the blank row chosen from a new propeller that gets saved.
    e->SelectMsg(0);
    r.TypeComplete(QStringLiteral("Abel"));
    r.p().ClickButton(QStringLiteral("Save"));
    e->SelectMsg(r.f.charlie);
    EXPECT_EQ(e->prop->name, QStringLiteral("Charlie"));
    EXPECT_EQ(e->Combo->currentIndex(), 5);
}

TEST(PropDialogRecord, SelectMsgOfANewEntryAsksAndStartsOne)
{
    Records r;
    PropDialog* e = r.e;
    Enter(e->EditF[14], QStringLiteral("30"));
    r.p().ClickButton(QStringLiteral("Don't save"));
    e->SelectMsg(0);
    EXPECT_EQ(r.p().Messages(), QStringList({QStringLiteral("Save changes?")}));
    EXPECT_EQ(e->prop->id, 0);
    EXPECT_EQ(e->Combo->currentIndex(), 0);
    EXPECT_TRUE(buttons(e, false, false, false));
    // A new entry chosen again stays new.
    e->SelectMsg(0);
    EXPECT_TRUE(buttons(e, false, false, false));
    EXPECT_EQ(r.Count(), 3);
}

// Edit > Propeller and a double-click on the main window's airfoil picture ask
// for the propeller the editor shows: it is the very object being edited, so
// nothing is reloaded over the changes, and nothing is asked.
TEST(PropDialogRecord, AskingForTheShownPropellerKeepsItsChanges)
{
    Records r;
    PropDialog* e = r.e;
    Enter(e->EditF[1], QStringLiteral("5"));
    Type(e->EditF[14], QStringLiteral("30")); // typed, not yet taken
    ASSERT_TRUE(e->PushB[2]->isEnabled());
    EXPECT_FALSE(r.w->_EditPropeller_Action());
    r.w->canv_pic_DoubleClick(1, 1);
    e->SelectMsg(r.f.alpha);
    EXPECT_EQ(r.w->PropDia, e);
    EXPECT_EQ(e->prop->id, r.f.alpha);
    EXPECT_EQ(e->prop->Blattzahl, 5);
    EXPECT_EQ(e->prop->beta_u[5], 30);
    EXPECT_EQ(e->EditF[1]->text(), QStringLiteral("5"));
    EXPECT_EQ(e->EditF[14]->text(), QStringLiteral("30"));
    EXPECT_TRUE(e->PushB[2]->isEnabled());
    EXPECT_TRUE(r.p().Messages().isEmpty());
    EXPECT_EQ(r.Stored(r.f.alpha)->Blattzahl, 2);
}

TEST(PropDialogRecord, Deleting)
{
    // Rows: blank, Alpha, Bravo, Charlie.
    struct Case {
        const char* what;
        const char* answer;
        int row;          // the row shown when deleting
        const char* next; // shown afterwards
    };
    const Case cases[] = {
        {"answered Don't delete", "Don't delete", 2, "Bravo"},
        {"dismissed", nullptr, 2, "Bravo"},
        {"the one in row 3", "Delete", 3, "Bravo"},
        {"the one in row 2", "Delete", 2, "Alpha"},
        {"the one in row 1", "Delete", 1, "Bravo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Records r;
        PropDialog* e = r.e;
        e->Combo->setCurrentIndex(c.row);
        ASSERT_TRUE(Loaded(e));
        const int32_t shown = e->prop->id;
        Enter(e->EditF[12], QStringLiteral("29")); // unsaved; never asked about once deleted
        if (c.answer)
            r.p().ClickButton(QString::fromUtf8(c.answer));
        else
            r.p().PressEscape();
        e->PushB[0]->click();
        const bool deleted = c.answer && QString::fromUtf8(c.answer) == QStringLiteral("Delete");
        EXPECT_EQ(r.Count(), deleted ? 2 : 3);
        EXPECT_EQ(r.p().Messages(), QStringList({QStringLiteral("Delete this record?")}));
        // The question names the propeller that goes.
        const char* const names[] = {"", "Alpha", "Bravo", "Charlie"};
        EXPECT_EQ(r.p().shown[0].explanation,
                  QStringLiteral("The propeller \"%1\" will be deleted.\n\nThis action cannot be undone.")
                      .arg(QLatin1String(names[c.row])));
        EXPECT_EQ(e->prop->name, QString::fromLatin1(c.next));
        EXPECT_EQ(e->Combo->currentText(), QString::fromLatin1(c.next));
        if (deleted) {
            EXPECT_NE(e->prop->id, shown);
            EXPECT_EQ(r.w->db->FindName(QStringLiteral("Props"), QStringLiteral("Bravo")) == 0,
                      shown == r.f.bravo);
            EXPECT_EQ(Globals::FromPrefs(QStringLiteral("prop")), QString::number(e->prop->id));
            EXPECT_EQ(e->ComboIndex, e->Combo->currentIndex());
            EXPECT_FALSE(e->PushB[2]->isEnabled());
            EXPECT_TRUE(buttons(e, true, true, false));
            EXPECT_EQ(r.w->PopupProp->currentText(), QString::fromLatin1(c.next));
        } else {
            EXPECT_EQ(e->prop->id, shown);
            EXPECT_TRUE(e->PushB[2]->isEnabled());
        }
        TestSupport::CloseDroppingEdits(r.w);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A name typed and not saved is not what goes: the question names the stored one.
TEST(PropDialogRecord, TheDeleteQuestionNamesThePropellerAsStored)
{
    Records r;
    PropDialog* e = r.e;
    Type(e->Combo->lineEdit(), QStringLiteral("Zulu"));
    r.p().ClickButton(QStringLiteral("Don't delete"));
    e->PushB[0]->click();
    ASSERT_EQ(r.p().shown.size(), 1u);
    EXPECT_EQ(r.p().shown[0].explanation,
              QStringLiteral("The propeller \"Alpha\" will be deleted.\n\nThis action cannot be undone."));
    EXPECT_EQ(r.Count(), 3);
    EXPECT_EQ(e->prop->name, QStringLiteral("Zulu"));
}

TEST(PropDialogRecord, DeletingTheLastPropellerLeavesANewEntry)
{
    Records r;
    PropDialog* e = r.e;
    for (int k = 0; k < 3; ++k) {
        r.p().ClickButton(QStringLiteral("Delete"));
        e->PushB[0]->click();
    }
    EXPECT_EQ(r.Count(), 0);
    EXPECT_EQ(Rows(e->Combo), QStringList({QStringLiteral("=0")}));
    EXPECT_EQ(e->prop->id, 0);
    EXPECT_EQ(e->EditF[0]->text(), QString());
    EXPECT_TRUE(buttons(e, false, false, false));
    EXPECT_EQ(Globals::FromPrefs(QStringLiteral("prop")), QStringLiteral("0"));
}

// A deletion the database refuses changes nothing: the propeller stays shown.
TEST(PropDialogRecord, AFailedDeletionChangesNothing)
{
    Records r;
    PropDialog* e = r.e;
    ASSERT_TRUE(r.w->db->Execute(QStringLiteral(
        "create trigger keep before delete on Props begin select raise(abort, 'kept'); end")));
    Enter(e->EditF[12], QStringLiteral("29"));
    r.p().ClickButton(QStringLiteral("Delete"));
    e->PushB[0]->click();
    EXPECT_EQ(r.Count(), 3);
    EXPECT_EQ(e->prop->id, r.f.alpha);
    EXPECT_EQ(e->prop->beta_u[3], 29);
    EXPECT_TRUE(e->PushB[2]->isEnabled());
    ASSERT_EQ(r.p().Messages().size(), 2);
    EXPECT_TRUE(r.p().Messages()[1].contains(QStringLiteral("kept")));
    e->PushB[2]->setEnabled(false);
}
