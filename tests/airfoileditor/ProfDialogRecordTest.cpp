// The airfoil editor's record workflow: choosing, new and copy, renaming, the
// checks before a save, saving, deleting and the questions about unsaved changes.
#include "AirfoilEditorTestSupport.h"

#include "ModelTestSupport.h"

#include "charts/MyCombo.h"
#include "platform/ChangeEvents.h"
#include "platform/NumberText.h"

#include <QAbstractItemView>
#include <QLocale>
#include <gtest/gtest.h>
#include <memory>

using namespace AirfoilTest;

namespace {

// Five airfoils, listed Alpha, Beta, Charlie, Delta, Echo.
struct Fixture {
    Database data;
    std::map<QString, int32_t> ids;
    MainWindow* main = nullptr;
    ClassDB* db = nullptr;
    explicit Fixture(QStringList names = {"Echo", "Charlie", "Alpha", "Delta", "Beta"})
    {
        data.Fill([&](ClassDB* d) {
            for (const QString& name : names)
                ids[name] = AddAirfoil(d, name);
        });
        main = ShownMain(data);
        db = main->db.get();
    }
    int profileRows() const { return CountRows(db, QStringLiteral("select myid from Profile")); }
    int polarRows(int32_t id) const
    {
        return CountRows(db, QStringLiteral("select myid from Polare where profil_id=?"), {DbValue(id)});
    }
};

// Makes a new airfoil worth saving: a name, delta beta and two polars of five points.
void EnterNewAirfoil(Editor* e, const QString& name)
{
    TypeName(e, name);
    TypeField(e, 0, QStringLiteral("0.5"));
    for (int k = 0; k < 2; ++k) {
        for (int j = 0; j < 5; ++j)
            AddPoint(e, QString::number(0.2 + 0.1 * j), QStringLiteral("0.01"), QString::number(2 * j),
                     j == 0 ? QString::number(50000 * (k + 1)) : QString());
        e->LittleArrows1_Down();
    }
}

} // namespace

TEST(ProfDialogRecord, SufficientDataNeedsTwoPolarsOfFivePointsANameAndADeltaBetaText)
{
    struct Case {
        const char* what;
        int polars;
        int pointsFirst, pointsSecond;
        const char* name;
        const char* deltaBeta;
        bool sufficient;
    };
    const Case cases[] = {
        {"complete", 2, 5, 5, "A", "0", true},
        {"one polar", 1, 5, 5, "A", "0", false},
        {"no name", 2, 5, 5, "", "0", false},
        {"no delta beta text", 2, 5, 5, "A", "", false},
        {"first polar of 4 points", 2, 4, 5, "A", "0", false},
        {"second polar of 4 points", 2, 5, 4, "A", "0", false},
        {"delta beta that is no number", 2, 5, 5, "A", "x", false},
        {"six polars", 6, 6, 6, "A", "-1,5", true},
    };
    Fixture f(QStringList{});
    Editor* e = EditAirfoil(f.main, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        e->prof->n_res = c.polars;
        for (int k = 0; k < ClassProfile::MaxPolars; ++k) {
            e->prof->Polare[std::size_t(k)] = std::make_unique<ClassPolare>(f.db);
            e->prof->Polare[std::size_t(k)]->n_points = k == 0 ? c.pointsFirst : c.pointsSecond;
        }
        e->prof->name = QString::fromLatin1(c.name);
        e->prof->delta_beta = 3; // only the field's text counts
        e->Field(0)->setText(QString::fromLatin1(c.deltaBeta));
        EXPECT_EQ(e->SufficientData(), c.sufficient);
    }
    e->Field(0)->clear();
}

// The checks run in order and stop at the first; nothing is written on a refusal.
TEST(ProfDialogRecord, SaveRefusesIncompleteEntries)
{
    struct Case {
        const char* what;
        const char* name;
        const char* deltaBeta;
        int polars;
        QString message;
    };
    const Case cases[] = {
        {"no name, no delta beta", "", "", 2, "You cannot leave the name field empty"},
        {"no delta beta", "N", "", 2, "Please enter the delta beta value"},
        {"one polar", "N", "1", 1, "Enter polar data for at least two Re numbers"},
        {"a name already stored", "Alpha", "1", 2, "Alpha  is already registered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        auto& p = TestSupport::Prompts();
        p.shown.clear();
        Editor* e = EditAirfoil(f.main, f.ids["Beta"]);
        e->shift = true;
        e->PushNew_Action();
        e->prof->name = QString::fromLatin1(c.name);
        e->Field(0)->setText(QString::fromLatin1(c.deltaBeta));
        e->prof->n_res = c.polars;
        e->PushSave->setEnabled(true);
        e->PushSave_Action();
        EXPECT_EQ(p.Messages(), QStringList{c.message});
        EXPECT_EQ(f.profileRows(), 5);
        EXPECT_EQ(e->prof->id, 0);
        EXPECT_TRUE(e->PushSave->isEnabled());
        e->PushSave->setEnabled(false);
    }
}

TEST(ProfDialogRecord, SavingANewAirfoilStoresItAndTellsTheMainWindow)
{
    Fixture f;
    // Opened on a stored airfoil, which settles, then New.
    Editor* e = EditAirfoil(f.main, f.ids["Alpha"]);
    QTest::mouseClick(e->PushNew, Qt::LeftButton);
    EnterNewAirfoil(e, QStringLiteral("Bravo"));
    EXPECT_TRUE(e->PushSave->isEnabled());
    e->notices.clear();
    QTest::mouseClick(e->PushSave, Qt::LeftButton);
    EXPECT_TRUE(TestSupport::Prompts().Messages().isEmpty()); // a new airfoil needs no confirmation

    const int32_t id = e->prof->id;
    EXPECT_GT(id, 0);
    EXPECT_EQ(ComboRows(e->Combo), (QStringList{"", "Alpha", "Beta", "Bravo", "Charlie", "Delta", "Echo"}));
    EXPECT_EQ(e->Combo->currentIndex(), 3);
    EXPECT_EQ(e->ComboIndex, 3);
    EXPECT_TRUE(e->PushDelete->isEnabled());
    EXPECT_TRUE(e->PushNew->isEnabled());
    EXPECT_FALSE(e->PushSave->isEnabled());
    EXPECT_EQ(f.polarRows(id), 10);
    // Loaded back from the file: the table shows the first polar as stored.
    EXPECT_EQ(e->FieldText(2), QStringLiteral("50000"));
    EXPECT_EQ(e->box->rowCount(), 5);
    EXPECT_EQ(e->notices, (std::vector<Notice>{{"db", id, 0}, {"changed", id, 0}}));
}

// The Reynolds numbers of the six polars shown before stay in the record's slots;
// only the two of the new airfoil may be stored.
TEST(ProfDialogRecord, ANewAirfoilStoresNoReynoldsNumberOfTheAirfoilShownBefore)
{
    Database data;
    int32_t six = 0;
    data.Fill([&](ClassDB* d) { six = AddAirfoil(d, QStringLiteral("Six"), 6); });
    MainWindow* main = ShownMain(data);
    Editor* e = EditAirfoil(main, six);
    ASSERT_EQ(e->prof->n_res, 6);
    QTest::mouseClick(e->PushNew, Qt::LeftButton);
    EnterNewAirfoil(e, QStringLiteral("Two"));
    QTest::mouseClick(e->PushSave, Qt::LeftButton);
    ASSERT_GT(e->prof->id, 0);

    auto row = main->db->Select(QStringLiteral("select polarcnt,re0,re1,re2,re3,re4,re5 from Profile where myid=?"),
                                {DbValue(e->prof->id)});
    ASSERT_TRUE(row && !row->Eof());
    EXPECT_EQ(row->IdxField(1).IntegerValue(), 2);
    const double expected[] = {50000, 100000, 0, 0, 0, 0};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(row->IdxField(k + 2).DoubleValue(), expected[k]) << "re" << k;
}

TEST(ProfDialogRecord, SavingAStoredAirfoilAsksFirst)
{
    Fixture f;
    auto& p = TestSupport::Prompts();
    const int32_t delta = f.ids["Delta"];
    Editor* e = EditAirfoil(f.main, delta);
    TypeField(e, 0, QStringLiteral("7"));
    TypeName(e, QStringLiteral("Aardvark")); // a rename that moves the airfoil to the top

    p.ClickButton(QStringLiteral("No"));
    e->PushSave_Action();
    EXPECT_EQ(p.Messages(), QStringList{"Do you really want to modify this database entry?"});
    EXPECT_EQ(ComboRows(e->Combo).at(4), QStringLiteral("Delta"));
    EXPECT_TRUE(e->PushSave->isEnabled());

    p.ClickButton(QStringLiteral("Yes"));
    e->PushSave_Action();
    EXPECT_EQ(e->prof->id, delta);
    EXPECT_EQ(e->prof->delta_beta, 7);
    EXPECT_EQ(ComboRows(e->Combo), (QStringList{"", "Aardvark", "Alpha", "Beta", "Charlie", "Echo"}));
    // The list stands on the airfoil's own row, not on the number it had.
    EXPECT_EQ(e->Combo->currentIndex(), 1);
    EXPECT_EQ(e->ComboIndex, 1);
    EXPECT_EQ(f.profileRows(), 5);
    EXPECT_EQ(f.polarRows(delta), 12);
    // Choosing the row below is a real choice.
    ChangeEvents::SetListIndex(e->Combo, 2);
    EXPECT_EQ(e->prof->name, QStringLiteral("Alpha"));
}

// Leaving an airfoil with Save enabled asks; with Save disabled it never does.
TEST(ProfDialogRecord, ChoosingAnotherRowWithUnsavedChanges)
{
    struct Case {
        const char* answer;
        QString shownAfter;
        double storedDeltaBeta;
    };
    const Case cases[] = {
        {nullptr, "Charlie", 1.5},
        {"Cancel", "Beta", 1.5},
        {"Don't save", "Charlie", 1.5},
        {"Save", "Charlie", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "Save disabled");
        Fixture f;
        auto& p = TestSupport::Prompts();
        const int32_t beta = f.ids["Beta"];
        Editor* e = EditAirfoil(f.main, beta);
        if (c.answer) {
            TypeField(e, 0, QStringLiteral("9"));
            p.ClickButton(QString::fromLatin1(c.answer));
            if (QLatin1String(c.answer) == QLatin1String("Save"))
                p.ClickButton(QStringLiteral("Yes"));
        }
        ChangeEvents::SetListIndex(e->Combo, 3);
        EXPECT_EQ(e->prof->name, c.shownAfter);
        EXPECT_EQ(e->Combo->currentText(), c.shownAfter);
        EXPECT_EQ(e->Combo->currentIndex(), c.shownAfter == QLatin1String("Beta") ? 2 : 3);
        EXPECT_EQ(e->PushSave->isEnabled(), c.shownAfter == QLatin1String("Beta"));
        ClassProfile stored(f.db);
        stored.DB2Profil(beta);
        EXPECT_EQ(stored.delta_beta, c.storedDeltaBeta);
        if (!c.answer) {
            EXPECT_TRUE(p.Messages().isEmpty());
        }
        e->PushSave->setEnabled(false);
    }
}

// A new airfoil stored through the question is announced as one stored by the
// button; the row chosen is loaded even though the save moved it.
TEST(ProfDialogRecord, AFirstSaveThroughTheQuestionIsAnnounced)
{
    Fixture f;
    Editor* e = EditAirfoil(f.main, 0);
    EnterNewAirfoil(e, QStringLiteral("Aaron"));
    e->notices.clear();
    TestSupport::Prompts().ClickButton(QStringLiteral("Save"));
    ChangeEvents::SetListIndex(e->Combo, 2); // "Beta", which the new "Aaron" pushes down
    const int32_t aaron = f.db->FindName(QStringLiteral("Profile"), QStringLiteral("Aaron"));
    ASSERT_GT(aaron, 0);
    EXPECT_EQ(e->prof->name, QStringLiteral("Beta"));
    EXPECT_EQ(e->Combo->currentIndex(), 3);
    ASSERT_FALSE(e->notices.empty());
    EXPECT_EQ(e->notices.front(), (Notice{"db", aaron, 0}));
}

TEST(ProfDialogRecord, RenamingByTyping)
{
    Fixture f;
    Editor* e = EditAirfoil(f.main, f.ids["Beta"]);
    e->Combo->lineEdit()->setSelection(1, 1);
    QTest::keyClicks(e->Combo->lineEdit(), QStringLiteral("E"));
    EXPECT_EQ(e->Combo->currentText(), QStringLiteral("BEta"));
    EXPECT_EQ(e->prof->name, QStringLiteral("BEta")); // letter case alone is a new name too
    EXPECT_TRUE(e->PushSave->isEnabled());
    TypeName(e, QStringLiteral("Betty"));
    EXPECT_EQ(e->prof->name, QStringLiteral("Betty"));
    EXPECT_TRUE(e->PushSave->isEnabled());
    EXPECT_EQ(e->Combo->itemText(2), QStringLiteral("Beta"));
    e->PushSave->setEnabled(false);
}

// The fields write into the record at once, except while the editor fills them.
TEST(ProfDialogRecord, EditingTheFields)
{
    Fixture f;
    Editor* e = EditAirfoil(f.main, f.ids["Beta"]);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TypeField(e, 0, QStringLiteral("2,25"));
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(e->prof->delta_beta, 2.25);
    EXPECT_TRUE(e->PushSave->isEnabled());
    e->PushSave->setEnabled(false);
    e->EditF[1]->TextBox()->selectAll();
    QTest::keyClicks(e->EditF[1]->TextBox(), QStringLiteral("new remark"));
    EXPECT_EQ(e->prof->Rem1, QStringLiteral("new remark"));
    EXPECT_TRUE(e->PushSave->isEnabled());
    TypeField(e, 0, QStringLiteral(""));
    EXPECT_FALSE(e->PushSave->isEnabled()); // no delta beta text: not worth saving
    EXPECT_EQ(e->prof->delta_beta, 1.5);    // nor taken: the airfoil has the one shown

    e->inhibit = true;
    TypeField(e, 0, QStringLiteral("5"));
    QTest::keyClicks(e->EditF[1]->TextBox(), QStringLiteral("!"));
    EXPECT_EQ(e->prof->delta_beta, 1.5);
    EXPECT_EQ(e->prof->Rem1, QStringLiteral("new remark"));
    e->inhibit = false;
    e->PushSave->setEnabled(false);
}

// A request from the main window that arrives while the list's handler runs (the
// answer to one of the editor's own notices) is taken once the handler is done.
TEST(ProfDialogRecord, ASelectionArrivingDuringALoadWaitsForIt)
{
    Fixture f;
    Editor* e = EditAirfoil(f.main, f.ids["Beta"]);
    const int32_t echo = f.ids["Echo"];
    e->onNotice = [e, echo](const Notice& n) {
        if (n.what == QLatin1String("changed") && n.a != echo)
            e->SelectMsg(echo);
    };
    ChangeEvents::SetListIndex(e->Combo, 3);
    EXPECT_EQ(e->prof->name, QStringLiteral("Charlie"));
    EXPECT_EQ(e->Combo->currentIndex(), 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return e->prof->id == echo; }, 2000));
    EXPECT_EQ(e->Combo->currentText(), QStringLiteral("Echo"));
    EXPECT_EQ(e->Combo->currentIndex(), 5);
    EXPECT_EQ(e->ComboIndex, 5);
}

TEST(ProfDialogRecord, NewClearsEverythingAndShiftCopies)
{
    Fixture f;
    const int32_t beta = f.ids["Beta"];
    Editor* e = EditAirfoil(f.main, beta);
    TypeField(e, 3, QStringLiteral("0.4"));

    e->shift = true;
    QTest::mouseClick(e->PushNew, Qt::LeftButton);
    EXPECT_EQ(e->prof->id, 0);
    EXPECT_EQ(e->prof->name, QStringLiteral("Beta copy"));
    EXPECT_EQ(e->Combo->currentText(), QStringLiteral("Beta copy"));
    EXPECT_EQ(e->Combo->currentIndex(), 0);
    EXPECT_EQ(e->prof->n_res, 2);
    EXPECT_EQ(e->prof->Rem2, QStringLiteral("Beta hidden"));
    EXPECT_FALSE(e->prof->pic.isNull());
    EXPECT_EQ(e->box->rowCount(), 6);
    EXPECT_EQ(e->FieldText(0), QStringLiteral("1.5"));
    for (QPushButton* b : {e->PushDelete, e->PushNew, e->PushSave})
        EXPECT_FALSE(b->isEnabled());
    // The first edit that keeps the data sufficient makes it worth saving.
    TypeField(e, 0, QStringLiteral("2"));
    EXPECT_TRUE(e->PushSave->isEnabled());
    TestSupport::Prompts().ClickButton(QStringLiteral("Save"));
    e->shift = false;
    ChangeEvents::SetListIndex(e->Combo, 1); // asks, saves the copy, shows Alpha
    EXPECT_EQ(e->prof->name, QStringLiteral("Alpha"));
    const int32_t copy = f.db->FindName(QStringLiteral("Profile"), QStringLiteral("Beta copy"));
    EXPECT_GT(copy, 0);
    EXPECT_EQ(f.polarRows(copy), 12);
    EXPECT_EQ(f.polarRows(beta), 12);

    // The point typed below the table stayed with the copy and with Alpha; an
    // empty airfoil would empty it, so it is asked about first.
    EXPECT_EQ(e->FieldText(3), QStringLiteral("0.4"));
    TestSupport::Prompts().ClickButton(QStringLiteral("Discard changes"));
    QTest::mouseClick(e->PushNew, Qt::LeftButton);
    // Nothing of the airfoil before is left in the new one, not even what is never shown.
    EXPECT_EQ(e->prof->id, 0);
    EXPECT_TRUE(e->prof->name.isEmpty());
    EXPECT_EQ(e->prof->n_res, 0);
    EXPECT_TRUE(e->prof->pic.isNull());
    EXPECT_TRUE(e->prof->Rem1.isEmpty());
    EXPECT_TRUE(e->prof->Rem2.isEmpty());
    EXPECT_EQ(e->prof->delta_beta, 0);
    for (int i = 0; i < ProfDialog::FieldCount; ++i)
        EXPECT_TRUE(e->FieldText(i).isEmpty()) << i;
    EXPECT_EQ(e->box->rowCount(), 0);
    EXPECT_TRUE(e->Canv->Backdrop().isNull());
    EXPECT_FALSE(e->PushDelete->isEnabled());

    // Shift with an empty name clears.
    e->shift = true;
    EXPECT_TRUE(e->Combo->currentText().isEmpty());
    e->NewItem();
    EXPECT_TRUE(e->prof->name.isEmpty());
}

TEST(ProfDialogRecord, DeletingRemovesTheAirfoilWithAllItsPolarRows)
{
    const QStringList five = {"Echo", "Charlie", "Alpha", "Delta", "Beta"};
    struct Case {
        const char* what;
        QStringList names;
        QString deleted;
        QString shownAfter; // empty: a new airfoil
    };
    const Case cases[] = {
        {"row 3 of five", five, "Charlie", "Beta"},
        {"row 1 of five", five, "Alpha", "Beta"},
        {"the last airfoil", {"Alpha"}, "Alpha", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(c.names);
        auto& p = TestSupport::Prompts();
        p.shown.clear();
        const int32_t d = f.ids[c.deleted];
        Editor* e = EditAirfoil(f.main, d);
        // An orphan row under a Reynolds number the airfoil no longer holds goes too.
        ASSERT_TRUE(f.db->Execute(
            QStringLiteral("insert into Polare (myid,profil_id,Re,ca,cw,alpha) values (999,?,7,0,0,0)"), {DbValue(d)}));
        TypeField(e, 0, QStringLiteral("4")); // unsaved edits are not asked about
        e->notices.clear();

        p.PressEscape();
        e->PushDelete_Action();
        EXPECT_EQ(f.profileRows(), int(c.names.size()));
        p.ClickButton(QStringLiteral("Delete"));
        e->PushDelete_Action();
        EXPECT_EQ(p.Messages(), (QStringList{"Delete this record?", "Delete this record?"}));
        EXPECT_EQ(f.profileRows(), int(c.names.size()) - 1);
        EXPECT_EQ(f.polarRows(d), 0);
        EXPECT_EQ(e->Combo->count(), int(c.names.size()));
        EXPECT_EQ(e->prof->name, c.shownAfter);
        EXPECT_EQ(e->Combo->currentText(), c.shownAfter);
        const int32_t shown = c.shownAfter.isEmpty() ? 0 : f.ids[c.shownAfter];
        EXPECT_EQ(e->prof->id, shown);
        EXPECT_FALSE(e->PushSave->isEnabled());
        EXPECT_EQ(e->PushDelete->isEnabled(), shown != 0);
        ASSERT_FALSE(e->notices.empty());
        EXPECT_EQ(e->notices.back(), (Notice{"db", d, shown}));
    }
}

// The question before deleting an airfoil that stored propellers use names them,
// five at most and the rest by number; "Don't delete" keeps the airfoil and
// every propeller's hold on it.
TEST(ProfDialogRecord, DeletingAnAirfoilThatPropellersUseNamesThem)
{
    const QString undone = QStringLiteral("This action cannot be undone.");
    struct Case {
        const char* what;
        QStringList propellers; // on Charlie
        QString consequence;    // before "This action cannot be undone."
    };
    const Case cases[] = {
        {"none", {}, ""},
        {"one", {"12x8"}, "The propeller \"12x8\" uses this airfoil and will be left without one."},
        {"three, listed by name", {"Kilo", "12x8 copy", "12x8"},
         "The propellers \"12x8\", \"12x8 copy\" and \"Kilo\" use this airfoil and will be left without one."},
        {"seven", {"P7", "P6", "P5", "P4", "P3", "P2", "P1"},
         "The propellers \"P1\", \"P2\", \"P3\", \"P4\", \"P5\" and 2 more use this airfoil and will be "
         "left without one."},
        {"names as they are", {"%1 %2", "A name far too long to stand whole in a question"},
         "The propellers \"%1 %2\" and \"A name far too long to stand whole in a\u2026\" use this "
         "airfoil and will be left without one."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        const int32_t charlie = f.ids["Charlie"];
        for (const QString& name : c.propellers)
            MainWindowTest::AddPropeller(f.db, name, charlie);
        MainWindowTest::AddPropeller(f.db, QStringLiteral("Elsewhere"), f.ids["Delta"]);
        const auto users = [&] {
            return CountRows(f.db, QStringLiteral("select myid from Props where Profil_id=?"), {DbValue(charlie)});
        };
        Editor* e = EditAirfoil(f.main, charlie);
        auto& p = TestSupport::Prompts();
        p.shown.clear();

        p.ClickButton(QStringLiteral("Don't delete"));
        e->PushDelete_Action();
        ASSERT_EQ(p.shown.size(), 1u);
        EXPECT_EQ(p.shown[0].text, QStringLiteral("Delete this record?"));
        EXPECT_EQ(p.shown[0].explanation,
                  c.consequence.isEmpty() ? undone : c.consequence + "\n\n" + undone);
        EXPECT_EQ(p.shown[0].buttons, (QStringList{"Don't delete", "Delete"}));
        EXPECT_EQ(f.profileRows(), 5);
        EXPECT_EQ(f.polarRows(charlie), 12);
        EXPECT_EQ(users(), int(c.propellers.size()));
        EXPECT_EQ(e->prof->id, charlie);

        // Delete: the rest goes as before, and the propellers keep the key of an airfoil that is gone.
        p.ClickButton(QStringLiteral("Delete"));
        e->PushDelete_Action();
        EXPECT_EQ(f.profileRows(), 4);
        EXPECT_EQ(users(), int(c.propellers.size()));
    }
}

// A write that fails part-way leaves the file and the record's keys as they were
// and is not reported as a success.
TEST(ProfDialogRecord, AFailedWriteChangesNothing)
{
    Fixture f;
    auto& p = TestSupport::Prompts();
    Editor* e = EditAirfoil(f.main, 0);
    EnterNewAirfoil(e, QStringLiteral("Bravo"));
    ASSERT_TRUE(f.db->Execute(QStringLiteral(
        "create trigger nopolar before insert on Polare begin select raise(abort, 'disk is full'); end")));
    e->PushSave_Action();
    ASSERT_EQ(p.Messages().size(), 1);
    EXPECT_TRUE(p.Messages().front().contains(QLatin1String("disk is full")));
    EXPECT_EQ(e->prof->id, 0);
    EXPECT_EQ(e->prof->Polare[0]->id[0], 0);
    EXPECT_EQ(f.profileRows(), 5);
    EXPECT_EQ(f.db->FindName(QStringLiteral("Profile"), QStringLiteral("Bravo")), 0);
    EXPECT_TRUE(e->PushSave->isEnabled());
    EXPECT_EQ(e->ComboIndex, 0);

    // A failed delete keeps the airfoil, its rows and the editor as they were.
    ASSERT_TRUE(f.db->Execute(QStringLiteral(
        "create trigger nodelete before delete on Profile begin select raise(abort, 'locked'); end")));
    const int32_t beta = f.ids["Beta"];
    p.ClickButton(QStringLiteral("Don't save"));
    e->SelectMsg(beta);
    p.shown.clear();
    p.ClickButton(QStringLiteral("Delete"));
    e->PushDelete_Action();
    EXPECT_EQ(p.Messages().size(), 2);
    EXPECT_TRUE(p.Messages().back().contains(QLatin1String("locked")));
    EXPECT_EQ(f.polarRows(beta), 12);
    EXPECT_EQ(e->prof->id, beta);
    EXPECT_EQ(e->Combo->currentText(), QStringLiteral("Beta"));
}

// Rows of a polar removed from the airfoil go when it is saved.
TEST(ProfDialogRecord, SavingDropsRowsOfPolarsNoLongerHeld)
{
    Fixture f(QStringList{});
    const int32_t three = AddAirfoil(f.db, QStringLiteral("Three"), 3);
    const int32_t other = AddAirfoil(f.db, QStringLiteral("Other"));
    Editor* e = EditAirfoil(f.main, three);
    while (e->box->rowCount() > 0) {
        e->box->selectRow(0);
        e->PushRemove_Action();
    }
    EXPECT_EQ(e->prof->n_res, 2);
    TestSupport::Prompts().ClickButton(QStringLiteral("Yes"));
    e->PushSave_Action();
    EXPECT_EQ(CountRows(f.db, QStringLiteral("select myid from Polare where profil_id=? and Re=100000"),
                        {DbValue(three)}),
              0);
    EXPECT_EQ(f.polarRows(three), 12);
    EXPECT_EQ(f.polarRows(other), 12);
    EXPECT_EQ(e->FieldText(2), QStringLiteral("200000"));
}

// "Cancel" keeps the airfoil with every edit, also those still only in the point
// table, and a later save stores them.
TEST(ProfDialogRecord, CancelKeepsTheEditsOfThePointTable)
{
    Fixture f;
    auto& p = TestSupport::Prompts();
    const int32_t beta = f.ids["Beta"];
    Editor* e = EditAirfoil(f.main, beta);
    e->LittleArrows1_Down();
    e->box->item(0, 0)->setText(QStringLiteral("0.75"));
    e->box_CellTextChange(0, 0);
    ASSERT_TRUE(e->PushSave->isEnabled());
    p.ClickButton(QStringLiteral("Cancel"));
    ChangeEvents::SetListIndex(e->Combo, 3);
    EXPECT_EQ(e->prof->id, beta);
    EXPECT_EQ(e->box->item(0, 0)->text(), QStringLiteral("0.75"));
    EXPECT_TRUE(e->PushSave->isEnabled());
    p.ClickButton(QStringLiteral("Yes"));
    e->PushSave_Action();
    ClassProfile stored(f.db);
    stored.DB2Profil(beta);
    EXPECT_EQ(stored.Polare[1]->ca[0], 0.75);
}

// A name typed into the box that another airfoil has stays the name of the airfoil
// shown, whether Return is pressed or the box is left: no row is chosen by it, and
// the entry begun is not dropped.
TEST(ProfDialogRecord, TypingAnotherAirfoilsNameChoosesNoRow)
{
    for (const bool byReturn : {true, false}) {
        SCOPED_TRACE(byReturn ? "Return" : "leaving the box");
        Fixture f;
        Editor* e = EditAirfoil(f.main, 0);
        TypeField(e, 0, QStringLiteral("0.5"));
        e->activateWindow();
        e->Combo->lineEdit()->setFocus();
        TypeName(e, QStringLiteral("Charlie"));
        if (byReturn)
            QTest::keyClick(e->Combo->lineEdit(), Qt::Key_Return);
        else
            e->Field(0)->setFocus();
        EXPECT_EQ(e->Combo->currentIndex(), 0);
        EXPECT_EQ(e->Combo->currentText(), QStringLiteral("Charlie"));
        EXPECT_EQ(e->prof->id, 0);
        EXPECT_EQ(e->prof->name, QStringLiteral("Charlie"));
        EXPECT_EQ(e->FieldText(0), QStringLiteral("0.5"));
        EXPECT_TRUE(TestSupport::Prompts().Messages().isEmpty());
    }
}

// The shown row chosen again from the list puts its name back into the box; the
// name to be saved is the one the box shows.
TEST(ProfDialogRecord, ChoosingTheShownRowAgainTakesItsName)
{
    Fixture f;
    Editor* e = EditAirfoil(f.main, f.ids["Beta"]);
    TypeName(e, QStringLiteral("Betty"));
    ASSERT_EQ(e->prof->name, QStringLiteral("Betty"));
    e->Combo->showPopup();
    QAbstractItemView* view = e->Combo->view();
    view->setCurrentIndex(view->model()->index(2, 0));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(e->Combo->currentIndex(), 2);
    EXPECT_EQ(e->Combo->currentText(), QStringLiteral("Beta"));
    EXPECT_EQ(e->prof->name, QStringLiteral("Beta"));
    EXPECT_TRUE(TestSupport::Prompts().Messages().isEmpty());
    e->PushSave->setEnabled(false);
}

// Two polars under one Reynolds number would share their rows in the file, and the
// save would overwrite the one with the other: such a save is refused.
TEST(ProfDialogRecord, SaveRefusesTwoPolarsOfOneReynoldsNumber)
{
    Fixture f(QStringList{});
    auto& p = TestSupport::Prompts();
    const int32_t three = AddAirfoil(f.db, QStringLiteral("Three"), 3);
    Editor* e = EditAirfoil(f.main, three);
    e->LittleArrows1_Down();
    TypeField(e, 2, QStringLiteral("100000"));
    e->PushSave_Action();
    EXPECT_EQ(p.Messages(), QStringList{QStringLiteral("Each polar needs a Re number of its own")});
    EXPECT_EQ(CountRows(f.db, QStringLiteral("select myid from Polare where profil_id=? and Re=200000"),
                        {DbValue(three)}),
              6);
    EXPECT_TRUE(e->PushSave->isEnabled());

    p.shown.clear();
    TypeField(e, 2, QStringLiteral("150000"));
    p.ClickButton(QStringLiteral("Yes"));
    e->PushSave_Action();
    EXPECT_EQ(p.Messages(), QStringList{QStringLiteral("Do you really want to modify this database entry?")});
    EXPECT_EQ(CountRows(f.db, QStringLiteral("select myid from Polare where profil_id=? and Re=150000"),
                        {DbValue(three)}),
              6);
    EXPECT_EQ(f.polarRows(three), 18);
}

// A polar without rows in the file (a damaged or foreign file) ends the record's
// own load; the polars after it are still this airfoil's, never those of the
// airfoil shown before, so a save cannot write another airfoil's points.
TEST(ProfDialogRecord, APolarWithoutRowsLeavesNothingOfTheAirfoilShownBefore)
{
    Fixture f(QStringList{});
    const int32_t before = AddAirfoil(f.db, QStringLiteral("Before"), 3);
    const int32_t damaged = AddAirfoil(f.db, QStringLiteral("Damaged"), 3);
    ASSERT_TRUE(f.db->Execute(QStringLiteral("delete from Polare where profil_id=? and Re=200000"),
                              {DbValue(damaged)}));
    ASSERT_TRUE(f.db->Execute(QStringLiteral("update Polare set ca=ca+5 where profil_id=?"), {DbValue(damaged)}));
    Editor* e = EditAirfoil(f.main, before);
    e->SelectMsg(damaged);
    ASSERT_EQ(e->prof->id, damaged);
    ASSERT_EQ(e->prof->n_res, 3);
    EXPECT_EQ(e->prof->Polare[1]->n_points, 0);
    EXPECT_EQ(e->prof->Polare[2]->n_points, 6);
    EXPECT_DOUBLE_EQ(e->prof->Polare[2]->ca[0], 5.3);
    EXPECT_EQ(f.polarRows(before), 18);
}

// A stored airfoil saved through the question is announced as one saved by the
// button, so the main window and the propeller editor take what was stored.
TEST(ProfDialogRecord, ASaveThroughTheQuestionIsAnnounced)
{
    Fixture f;
    auto& p = TestSupport::Prompts();
    Editor* e = EditAirfoil(f.main, f.ids["Beta"]);
    TypeField(e, 0, QStringLiteral("9"));
    e->notices.clear();
    p.ClickButton(QStringLiteral("Save"));
    p.ClickButton(QStringLiteral("Yes"));
    ChangeEvents::SetListIndex(e->Combo, 3);
    ASSERT_EQ(e->prof->name, QStringLiteral("Charlie"));
    EXPECT_EQ(e->notices, (std::vector<Notice>{{"changed", f.ids["Beta"], 0}, {"changed", f.ids["Charlie"], 0}}));
}

// The calculation cannot use a Reynolds number that is not above 0: Save refuses it,
// naming the polar, whether it is in the field on view or in a polar stepped past,
// and writes nothing.
TEST(ProfDialogRecord, SaveRefusesAReynoldsNumberNotAbove0)
{
    struct Case {
        const char* what;
        const char* firstRe;  // typed into polar 1, then stepped to polar 2
        const char* secondRe; // typed into polar 2, on view at the save
        const char* message;
    };
    const Case cases[] = {
        {"empty field on view", nullptr, "", "Polar 2 of 2 needs a Re number above 0"},
        {"text on view", nullptr, "abc", "Polar 2 of 2 needs a Re number above 0"},
        {"leading digits on view", nullptr, "12abc", "Polar 2 of 2 needs a Re number above 0"},
        {"0 on view", nullptr, "0", "Polar 2 of 2 needs a Re number above 0"},
        {"negative on view", nullptr, "-5", "Polar 2 of 2 needs a Re number above 0"},
        {"0 stepped past", "0", nullptr, "Polar 1 of 2 needs a Re number above 0"},
        // An empty field is not stepped past: it stays on view, and then holds "x".
        {"emptied and stepped past, text on view", "", "x", "Polar 1 of 2 needs a Re number above 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(QStringList{});
        auto& p = TestSupport::Prompts();
        p.shown.clear();
        const int32_t id = AddAirfoil(f.db, QStringLiteral("Two"));
        Editor* e = EditAirfoil(f.main, id);
        if (c.firstRe)
            TypeField(e, 2, QString::fromLatin1(c.firstRe));
        e->LittleArrows1_Down();
        if (c.secondRe)
            TypeField(e, 2, QString::fromLatin1(c.secondRe));
        TypeField(e, 0, QStringLiteral("2"));
        // A field that holds no number keeps Save off; the command from the menu runs all the same.
        const bool taken = NumberText::IsNumeric(e->FieldText(2));
        ASSERT_EQ(e->PushSave->isEnabled(), taken);
        p.ClickButton(QStringLiteral("Yes"));
        e->_FileSave_Action();
        const bool stepRefused = c.firstRe && !NumberText::IsNumeric(QString::fromLatin1(c.firstRe));
        EXPECT_EQ(p.Messages(), QStringList(stepRefused ? 2 : 1, QString::fromLatin1(c.message)));
        EXPECT_EQ(CountRows(f.db, QStringLiteral("select myid from Polare where profil_id=? and Re in (100000, 200000)"),
                            {DbValue(id)}),
                  12);
        EXPECT_EQ(CountRows(f.db, QStringLiteral("select myid from Profile where re0=100000 and re1=200000 and delta_beta=1.5")),
                  1);
        EXPECT_EQ(e->PushSave->isEnabled(), taken);
    }
}

// Polars entered out of order are stored in ascending order of Reynolds number,
// each with its points; the polar on view, its selected row and the diagram's
// highlighted point go with it.
TEST(ProfDialogRecord, SaveStoresThePolarsInAscendingReynoldsOrder)
{
    Fixture f(QStringList{});
    const int32_t id = AddAirfoil(f.db, QStringLiteral("Three"), 3);
    Editor* e = EditAirfoil(f.main, id);
    TypeField(e, 2, QStringLiteral("400000")); // polar 1 becomes the highest
    e->box->selectRow(3);
    e->Canv_DoubleClick(0, 0);
    ASSERT_TRUE(e->poldgm);
    TestSupport::Prompts().ClickButton(QStringLiteral("Yes"));
    ASSERT_TRUE(e->SaveItem());

    EXPECT_EQ(e->prof->re[0], 200000);
    EXPECT_EQ(e->prof->re[1], 300000);
    EXPECT_EQ(e->prof->re[2], 400000);
    EXPECT_EQ(e->res_index, 2);
    EXPECT_EQ(e->StaticT[3]->text(), QStringLiteral("3 of 3"));
    EXPECT_EQ(e->FieldText(2), QStringLiteral("400000"));
    EXPECT_EQ(e->BoxListIndex(), 3);
    EXPECT_EQ(TableRows(e->box).at(3), QStringLiteral("0.4 0.013 2"));
    EXPECT_EQ(e->poldgm->res, 2);
    EXPECT_EQ(e->poldgm->point, 3);

    ClassProfile stored(f.db);
    ASSERT_EQ(stored.DB2Profil(id), id);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(stored.re[std::size_t(k)], 200000.0 + 100000 * k);
        // Polar 1's points, at the angles of every polar, went with its number.
        EXPECT_EQ(stored.Polare[std::size_t(k)]->ca[0], k == 2 ? 0.1 : (k + 2) / 10.0);
    }
    e->PushSave->setEnabled(false);
}

// A save after an edit elsewhere stores every value of the polars as it was, bit
// for bit: the table and the Re field show as many digits as a value needs.
TEST(ProfDialogRecord, ASaveKeepsEveryValueNotEditedBitForBit)
{
    const double awkward[] = {123456789, 0.0123456789, 1e-7, 0.1 + 0.2, 1.0 / 3, -2.0 / 3 * 1e-5, 6.02214076e23};
    const double re[] = {98765.4321 + 0.1, 123456789};
    const double alpha[] = {-4.123456789, -1e-7, 0.1 + 0.2, 20.0 / 3, 12.3456789012, 14.7, 16 + 1e-9};
    constexpr int points = 7;
    Fixture f(QStringList{});
    ClassProfile prof(f.db);
    prof.name = QStringLiteral("Awkward");
    prof.n_res = 2;
    prof.re = {re[0], re[1]};
    prof.Profil2DB();
    for (int k = 0; k < 2; ++k) {
        ClassPolare polar(f.db);
        polar.n_points = points;
        for (int j = 0; j < points; ++j) {
            polar.alpha[std::size_t(j)] = alpha[j];
            polar.ca[std::size_t(j)] = awkward[(j + k) % points];
            polar.cw[std::size_t(j)] = awkward[(j + 3) % points];
        }
        polar.Polare2DB(prof.id, re[k]);
    }

    Editor* e = EditAirfoil(f.main, prof.id);
    e->SetFieldText(1, QStringLiteral("only the comment"));
    e->LittleArrows1_Down(); // the first polar goes back into the record from the table
    TestSupport::Prompts().ClickButton(QStringLiteral("Yes"));
    e->PushSave_Action();
    ASSERT_EQ(TestSupport::Prompts().Messages(), QStringList{"Do you really want to modify this database entry?"});

    auto stored = f.db->Select(QStringLiteral("select re0, re1, Rem1 from Profile where myid=?"), {DbValue(prof.id)});
    ASSERT_TRUE(stored && !stored->Eof());
    EXPECT_EQ(stored->IdxField(1).DoubleValue(), re[0]);
    EXPECT_EQ(stored->IdxField(2).DoubleValue(), re[1]);
    EXPECT_EQ(stored->IdxField(3).StringValue(), QStringLiteral("only the comment"));
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        auto rows = f.db->Select(QStringLiteral("select ca, cw, alpha from Polare where profil_id=? and Re=? order by alpha"),
                                 {DbValue(prof.id), DbValue(re[k])});
        ASSERT_TRUE(rows);
        ASSERT_EQ(rows->RowCount(), points);
        for (int j = 0; !rows->Eof(); rows->MoveNext(), ++j) {
            EXPECT_EQ(rows->IdxField(1).DoubleValue(), awkward[(j + k) % points]) << j;
            EXPECT_EQ(rows->IdxField(2).DoubleValue(), awkward[(j + 3) % points]) << j;
            EXPECT_EQ(rows->IdxField(3).DoubleValue(), alpha[j]) << j;
        }
    }
}

// A new airfoil whose name is taken stays unsaved after the refusal: leaving it
// asks, as for any unsaved airfoil, so it can be renamed and stored.
TEST(ProfDialogRecord, ANewAirfoilWhoseNameIsTakenStaysUnsaved)
{
    Fixture f;
    auto& p = TestSupport::Prompts();
    Editor* e = EditAirfoil(f.main, 0);
    EnterNewAirfoil(e, QStringLiteral("Charlie"));
    QTest::mouseClick(e->PushSave, Qt::LeftButton);
    EXPECT_EQ(p.Messages(), QStringList{"Charlie  is already registered"});
    EXPECT_TRUE(e->PushSave->isEnabled());

    p.ClickButton(QStringLiteral("Cancel"));
    ChangeEvents::SetListIndex(e->Combo, 1);
    EXPECT_EQ(p.Messages().last(), QStringLiteral("Save changes?"));
    EXPECT_EQ(e->prof->id, 0);
    EXPECT_EQ(e->prof->n_res, 2);
    EXPECT_EQ(e->Combo->currentText(), QStringLiteral("Charlie"));

    TypeName(e, QStringLiteral("Charlie 2"));
    QTest::mouseClick(e->PushSave, Qt::LeftButton);
    EXPECT_GT(f.db->FindName(QStringLiteral("Profile"), QStringLiteral("Charlie 2")), 0);
    EXPECT_EQ(f.profileRows(), 6);
}

// Shift counts as it was at the click on New, not as it is once the question about
// unsaved changes has been answered.
TEST(ProfDialogRecord, ShiftOnNewIsTakenAtTheClick)
{
    Fixture f;
    auto& p = TestSupport::Prompts();
    Editor* e = EditAirfoil(f.main, f.ids["Beta"]);
    TypeField(e, 0, QStringLiteral("3"));
    e->shiftNow = [&p] { return p.shown.empty(); }; // released while answering
    p.ClickButton(QStringLiteral("Don't save"));
    QTest::mouseClick(e->PushNew, Qt::LeftButton);
    EXPECT_EQ(p.Messages(), QStringList{"Save changes?"});
    EXPECT_EQ(e->prof->name, QStringLiteral("Beta copy"));
    EXPECT_EQ(e->prof->id, 0);
    EXPECT_EQ(e->prof->n_res, 2);
    EXPECT_EQ(e->box->rowCount(), 6);
}

// A save or delete that the file refuses in the middle of its unit tells why only
// once the unit has ended: another program may write the file while the message
// waits for its answer.
TEST(ProfDialogRecord, NoMessageWaitsInsideAUnitOfWrites)
{
    struct Case {
        const char* what;
        const char* otherProgram;
        bool deleting;
        const char* told;
    };
    const Case cases[] = {
        {"a new airfoil, when the last key of Profile is taken",
         "insert into Profile(myid,Name) values(2147483647,'Last')", false, "no free row key left in table Profile"},
        {"its new polar points, when the last key of Polare is taken",
         "insert into Polare(myid,profil_id,Re,ca,cw,alpha) values(2147483647,0,1,0,0,0)", false,
         "no free row key left in table Polare"},
        {"a delete that the file refuses",
         "create trigger nodelete before delete on Profile begin select raise(abort, 'refused here'); end", true,
         "refused here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.db->FinishFullCheck();
        ASSERT_TRUE(ModelTest::CommitFromAnotherProcess(f.data.path, QString::fromUtf8(c.otherProgram)));
        auto* probe = new ModelTest::LockProbe(f.data.path);
        std::unique_ptr<Prompts> running = Prompts::Install(std::unique_ptr<Prompts>(probe));
        if (c.deleting) {
            Editor* e = EditAirfoil(f.main, f.ids["Beta"]);
            probe->ClickButton(QStringLiteral("Delete"));
            e->PushDelete_Action();
            EXPECT_EQ(f.polarRows(f.ids["Beta"]), 12);
        } else {
            Editor* e = EditAirfoil(f.main, 0);
            EnterNewAirfoil(e, QStringLiteral("Bravo"));
            e->PushSave_Action();
            EXPECT_EQ(e->prof->id, 0);
            EXPECT_EQ(f.db->FindName(QStringLiteral("Profile"), QStringLiteral("Bravo")), 0);
        }
        ASSERT_FALSE(probe->Messages().isEmpty());
        EXPECT_TRUE(probe->Messages().back().contains(QLatin1String(c.told))) << probe->Messages().back().toStdString();
        EXPECT_EQ(probe->whileLocked, QStringList());
        TestSupport::CloseDroppingEdits(f.main);
        Prompts::Install(std::move(running));
    }
}
