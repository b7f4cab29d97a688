// Field editing: typing, committing, stepping, the airfoil list and its two
// notifications, the save check and the blade outline.
#include "PropEditorTestSupport.h"

#include "charts/ClassDiaCanvas.h"
#include "platform/NumberText.h"
#include "platform/RecordingGraphics.h"

#include <QHelpEvent>
#include <QToolButton>
#include <QToolTip>
#include <cmath>
#include <gtest/gtest.h>

using namespace PropEditorTest;

namespace {

// A main window on Alpha with its editor open and loaded; the main window's
// results carry a mark, so a recalculation shows.
struct Editing {
    Fixture f;
    MainWindow* w = nullptr;
    PropDialog* e = nullptr;
    explicit Editing(bool stored = true)
    {
        w = OpenShownWindow(f.data, f.alpha);
        e = OpenEditor(w, stored ? f.alpha : 0);
        EXPECT_TRUE(Loaded(e));
        editor = e;
        Mark();
    }
    // Nothing left to ask about when the windows close after the test.
    ~Editing()
    {
        if (editor)
            editor->PushB[2]->setEnabled(false);
    }
    QPointer<PropDialog> editor;
    void Mark() { w->results.count = -7; }
    bool MainTold() const { return w->results.count != -7; }
};

} // namespace

TEST(PropDialogEdit, TypingStoresAtOnceAndOnlyACommitTellsTheOthers)
{
    Editing t;
    PropDialog* e = t.e;
    e->EditF[0]->selectAll();
    QTest::keyClick(e->EditF[0], Qt::Key_Delete);
    const double seen[3] = {3, 30, 300};
    for (int k = 0; k < 3; ++k) {
        QTest::keyClick(e->EditF[0], "300"[k]);
        EXPECT_EQ(e->prop->Dia, seen[k]);
        EXPECT_EQ(e->prop->Radius, seen[k] / 2);
    }
    EXPECT_TRUE(e->textchanged);
    EXPECT_FALSE(t.MainTold());
    EXPECT_EQ(e->EditF[2]->text(), QStringLiteral("17.78")); // not yet shown anew

    // Return commits: the chords are shown for the new diameter, their relative
    // values stay, and the main window recomputes.
    QTest::keyClick(e->EditF[0], Qt::Key_Return);
    EXPECT_FALSE(e->textchanged);
    EXPECT_TRUE(t.MainTold());
    EXPECT_GT(t.w->results.count, 0);
    EXPECT_EQ(e->EditF[2]->text(), QStringLiteral("21")); // 0.14 * 150
    EXPECT_EQ(e->EditF[10]->text(), QStringLiteral("9"));   // 0.06 * 150
    EXPECT_EQ(e->prop->otr[2], 0.14);
    EXPECT_DOUBLE_EQ(e->prop->t[2], 21.0);
    EXPECT_FALSE(e->PushB[2]->isEnabled() && e->prop->name.isEmpty());

    // Committing again without a change recomputes and tells again.
    t.Mark();
    QTest::keyClick(e->EditF[0], Qt::Key_Return);
    EXPECT_TRUE(t.MainTold());
}

// The chord fields show the chords in use: a commit of the diameter or of the
// chord factor (typed or by its arrows) shows them anew, the relative chords kept.
TEST(PropDialogEdit, ADiameterOrChordFactorCommitShowsTheChordsInUse)
{
    Editing t;
    PropDialog* e = t.e;
    Enter(e->EditF[0], QStringLiteral("200"));
    for (int i = 2; i <= 10; ++i)
        Enter(e->EditF[std::size_t(i)], QStringLiteral("20"));
    EXPECT_DOUBLE_EQ(e->prop->otr[5], 0.2);
    Enter(e->EditF[0], QStringLiteral("400"));
    EXPECT_EQ(e->EditF[5]->text(), QStringLiteral("40"));
    EXPECT_DOUBLE_EQ(e->prop->otr[5], 0.2);

    Enter(e->EditF[20], QStringLiteral("1.5"));
    EXPECT_EQ(e->EditF[5]->text(), QStringLiteral("60"));
    EXPECT_DOUBLE_EQ(e->prop->t[5], 60);
    EXPECT_DOUBLE_EQ(e->prop->tr[5], 0.3);
    EXPECT_DOUBLE_EQ(e->prop->otr[5], 0.2);
    e->UpDown_Up(0);
    EXPECT_EQ(e->EditF[20]->text(), QStringLiteral("1.51"));
    EXPECT_EQ(e->EditF[5]->text(), QStringLiteral("60.4"));
    EXPECT_DOUBLE_EQ(e->prop->otr[5], 0.2);
    Enter(e->EditF[20], QStringLiteral("1.5"));

    // A chord typed while the chord factor is 0 leaves the relative chord finite.
    Enter(e->EditF[20], QStringLiteral("0"));
    Enter(e->EditF[5], QStringLiteral("33"));
    EXPECT_TRUE(std::isfinite(e->prop->otr[5]));
    EXPECT_DOUBLE_EQ(e->prop->otr[5], 60.0 / 1.5 / 200);
    EXPECT_FALSE(e->PushB[2]->isEnabled());
}

// A new diameter scales the blade: every relative chord stays to the last bit,
// stored or typed, the fields show the chords in mm with all their digits (not to
// 0.1 mm, which changed chords nobody touched), and a save stores them unchanged.
TEST(PropDialogEdit, ADiameterChangeKeepsEveryRelativeChordExactly)
{
    Fixture f;
    int32_t twelve = 0;
    f.data.Fill([&](ClassDB* db) {
        ClassProp p(db);
        p.DB2Prop(AddPropeller(db, QStringLiteral("12x8"), f.foil, 304.8));
        p.otr[2] = 0.1475;
        p.Prop2DB();
        twelve = p.id;
    });
    MainWindow* w = OpenShownWindow(f.data, twelve);
    PropDialog* e = OpenEditor(w, twelve);
    ASSERT_TRUE(Loaded(e));
    Enter(e->EditF[5], QStringLiteral("12.3456789"));
    const ClassProp::Stations relative = e->prop->otr;
    EXPECT_EQ(relative[5], 12.3456789 / 1.0 / 152.4);

    Enter(e->EditF[0], QStringLiteral("305"));
    EXPECT_EQ(e->prop->otr, relative);
    EXPECT_EQ(e->EditF[2]->text(), QStringLiteral("22.49375")); // 0.1475 * 152.5, not 22.5
    EXPECT_EQ(e->EditF[10]->text(), QStringLiteral("9.15"));    // 0.06 * 152.5, not 9.2
    // Fifteen digits, all a double holds for certain.
    EXPECT_EQ(e->EditF[5]->text(), QStringLiteral("12.3537797391732"));
    // Back to the first diameter, the chord typed shows as typed.
    Enter(e->EditF[0], QStringLiteral("304.8"));
    EXPECT_EQ(e->prop->otr, relative);
    EXPECT_EQ(e->EditF[5]->text(), QStringLiteral("12.3456789"));
    Enter(e->EditF[0], QStringLiteral("305"));

    TestSupport::Prompts().ClickButton(QStringLiteral("Yes"));
    e->PushB[2]->click();
    ClassProp stored(w->db.get());
    stored.DB2Prop(twelve);
    EXPECT_EQ(stored.Dia, 305);
    EXPECT_EQ(stored.otr, relative);
}

// A number longer than its field is drawn visibly shortened, never cut at the
// edge where it would read as another number; it shows whole while it is edited
// and as the field's tip, and the propeller takes it whole.
TEST(PropDialogEdit, ANumberLongerThanItsFieldIsShortenedVisibly)
{
    Editing t;
    PropDialog* e = t.e;
    PropControls::EditF* adjust = e->EditF[21];
    Enter(adjust, QStringLiteral("2.3456789"));
    EXPECT_EQ(e->prop->tau, 2.3456789);

    const auto painted = TestSupport::PaintedTexts(adjust);
    ASSERT_EQ(painted.size(), 1u);
    const QString shown = painted[0].text;
    EXPECT_TRUE(shown.startsWith(QStringLiteral("2.3")) && shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(painted[0].at.x() + adjust->fontMetrics().horizontalAdvance(shown), adjust->width());

    const QPoint inside(adjust->width() / 2, adjust->height() / 2);
    QHelpEvent tip(QEvent::ToolTip, inside, adjust->mapToGlobal(inside));
    QApplication::sendEvent(adjust, &tip);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("2.3456789"));
    QToolTip::hideText();

    e->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(e));
    adjust->setFocus();
    ASSERT_TRUE(adjust->hasFocus());
    const auto editing = TestSupport::PaintedTexts(adjust);
    ASSERT_EQ(editing.size(), 1u);
    EXPECT_EQ(editing[0].text, QStringLiteral("2.3456789"));

    // A number that fits is drawn as it is, and has no tip of its own.
    e->EditF[20]->setFocus();
    const auto factor = TestSupport::PaintedTexts(e->EditF[20]);
    ASSERT_EQ(factor.size(), 1u);
    EXPECT_EQ(factor[0].text, QStringLiteral("1"));
    const auto fits = TestSupport::PaintedTexts(e->EditF[0]);
    ASSERT_EQ(fits.size(), 1u);
    EXPECT_EQ(fits[0].text, QStringLiteral("254"));

    // The chord computed for a huge diameter has more whole digits than its field
    // holds: its first digits and its power of ten, never a bare ellipsis.
    Enter(e->EditF[0], QStringLiteral("1234567890"));
    const QString chord = e->EditF[2]->text();
    ASSERT_TRUE(chord.startsWith(QStringLiteral("86419752"))) << chord.toStdString();
    const auto huge = TestSupport::PaintedTexts(e->EditF[2]);
    ASSERT_EQ(huge.size(), 1u);
    EXPECT_TRUE(huge[0].text.startsWith(QStringLiteral("8")) && huge[0].text.endsWith(QStringLiteral("\u2026e+7")))
        << huge[0].text.toStdString();
}

// What a chord field shows is what the propeller gets: a chord typed while the
// chord factor or the radius is 0 is kept and taken once both allow.
TEST(PropDialogEdit, AChordTypedWithoutAFactorOrARadiusIsTakenOnceTheyAllow)
{
    for (const bool committed : {true, false}) {
        SCOPED_TRACE(committed ? "chord factor 0, then 1" : "chord factor typed back to 1, saved from the menu");
        Editing t;
        PropDialog* e = t.e;
        Enter(e->EditF[20], QStringLiteral("0"));
        Enter(e->EditF[5], QStringLiteral("30"));
        if (committed) {
            Enter(e->EditF[20], QStringLiteral("1"));
            EXPECT_EQ(e->EditF[5]->text(), QStringLiteral("30"));
            EXPECT_DOUBLE_EQ(e->prop->t[5], 30);
            EXPECT_DOUBLE_EQ(e->prop->otr[5], 30.0 / 127);
            EXPECT_DOUBLE_EQ(e->prop->otr[6], 0.13); // untouched stations keep theirs
        } else {
            Type(e->EditF[20], QStringLiteral("1"));
            TestSupport::Prompts().ClickButton(QStringLiteral("Yes"));
            e->_FileSave_Action();
            ClassProp stored(t.w->db.get());
            stored.DB2Prop(t.f.alpha);
            EXPECT_DOUBLE_EQ(stored.otr[5], 30.0 / 127);
        }
    }
    {
        SCOPED_TRACE("diameter 0");
        Editing t;
        PropDialog* e = t.e;
        Enter(e->EditF[0], QStringLiteral("0"));
        EXPECT_EQ(e->EditF[6]->text(), QStringLiteral("0"));
        Enter(e->EditF[5], QStringLiteral("30"));
        Enter(e->EditF[0], QStringLiteral("200"));
        EXPECT_EQ(e->EditF[5]->text(), QStringLiteral("30"));
        EXPECT_DOUBLE_EQ(e->prop->t[5], 30);
        EXPECT_DOUBLE_EQ(e->prop->otr[5], 0.3);
        // The chords shown for no radius were never typed: the relative chords stay.
        EXPECT_EQ(e->EditF[6]->text(), QStringLiteral("13"));
        EXPECT_DOUBLE_EQ(e->prop->otr[6], 0.13);
        // Loading a propeller forgets what was waiting.
        Enter(e->EditF[0], QStringLiteral("0"));
        Enter(e->EditF[7], QStringLiteral("44"));
        TestSupport::Prompts().ClickButton(QStringLiteral("Discard changes"));
        e->SelectMsg(t.f.bravo);
        ASSERT_TRUE(Loaded(e));
        Enter(e->EditF[0], QStringLiteral("200"));
        EXPECT_EQ(e->EditF[7]->text(), QStringLiteral("12"));
    }
}

TEST(PropDialogEdit, ArrowsStepWithinTheirBoundsAndCommit)
{
    struct Case {
        int arrows;
        bool up;
        const char* start;
        const char* shown;
    };
    const Case cases[] = {
        {0, true, "1", "1.01"}, {0, true, "2", "2"}, {0, false, "0.5", "0.5"}, {0, true, "", "0.5"},
        {0, false, "", "0.5"},  {0, false, "abc", "0.5"}, {1, true, "", "0.5"}, {1, false, "", "-0.5"},
        {1, true, "9.8", "10"}, {1, false, "-10", "-10"}, {1, true, "1.5", "2"},
    };
    Editing t;
    PropDialog* e = t.e;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + (c.up ? " up" : " down"));
        const std::size_t field = c.arrows == 0 ? 20 : 21;
        ChangeEvents::SetText(e->EditF[field], QString::fromLatin1(c.start));
        t.Mark();
        QToolButton* arrow = c.up ? e->UpDown[std::size_t(c.arrows)]->UpButton() : e->UpDown[std::size_t(c.arrows)]->DownButton();
        arrow->click();
        EXPECT_EQ(e->EditF[field]->text(), QString::fromLatin1(c.shown));
        const double value = NumberText::Val(QString::fromLatin1(c.shown));
        EXPECT_EQ(c.arrows == 0 ? e->prop->tf : e->prop->tau, value);
        EXPECT_TRUE(t.MainTold());
        EXPECT_FALSE(e->textchanged);
    }
    // Steps of 0.01 add up as shown.
    ChangeEvents::SetText(e->EditF[20], QStringLiteral("1"));
    for (int k = 0; k < 30; ++k)
        e->UpDown_Up(0);
    EXPECT_EQ(e->EditF[20]->text(), QStringLiteral("1.3"));
}

TEST(PropDialogEdit, KeysThatCommit)
{
    struct Case {
        const char* key;
        const char* text;
        bool commits;
    };
    // The line end here is a line feed: it commits anything; a carriage return only a
    // number. A text that is no number is never taken: the angle stays as it was.
    const Case cases[] = {
        {"\n", "abc", true}, {"\n", "", true},  {"\r", "12", true},  {"\r", "abc", false},
        {"\r", "", false},   {"a", "12", false}, {"\x03", "12", false}, {"\t", "12", false},
    };
    ASSERT_EQ(PropDialog::LineEnd, QStringLiteral("\n"));
    Editing t;
    PropDialog* e = t.e;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("key ") + std::to_string(int(c.key[0])) + " on " + c.text);
        Enter(e->EditF[12], QStringLiteral("7"));
        Type(e->EditF[12], QString::fromLatin1(c.text));
        const bool number = NumberText::IsNumeric(QString::fromLatin1(c.text));
        ASSERT_EQ(e->textchanged, number);
        EXPECT_EQ(e->prop->beta_u[3], number ? 12 : 7);
        t.Mark();
        EXPECT_FALSE(e->EditF_KeyDown(e->EditF[12], QString::fromLatin1(c.key)));
        EXPECT_FALSE(e->textchanged && c.commits);
        EXPECT_EQ(t.MainTold(), c.commits);
        e->textchanged = false;
    }
    // The real keys: Return and the keypad's Enter commit a number alike.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key == Qt::Key_Enter ? "Enter" : "Return");
        Type(e->EditF[12], QStringLiteral("31"));
        t.Mark();
        QTest::keyClick(e->EditF[12], key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_FALSE(e->textchanged);
        EXPECT_TRUE(t.MainTold());
        EXPECT_EQ(e->prop->beta_u[3], 31);
        Type(e->EditF[12], QStringLiteral("abc"));
        t.Mark();
        QTest::keyClick(e->EditF[12], key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_FALSE(t.MainTold()); // no number: neither commits
        EXPECT_EQ(e->prop->beta_u[3], 31);
    }
}

TEST(PropDialogEdit, LeavingAFieldCommitsANumberAndEveryChangeBeforeIt)
{
    Editing t;
    PropDialog* e = t.e;
    e->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(e, 2000));
    e->EditF[11]->setFocus(Qt::TabFocusReason);
    Type(e->EditF[11], QStringLiteral("2"));
    EXPECT_EQ(e->prop->beta_u[2], 2);
    Type(e->EditF[11], QStringLiteral("abc")); // no number: kept as typed, never taken
    EXPECT_EQ(e->prop->beta_u[2], 38);          // the angle from before the typing
    e->EditF[12]->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(e->textchanged); // not committed
    EXPECT_FALSE(t.MainTold());
    EXPECT_EQ(e->EditF[11]->text(), QStringLiteral("abc"));
    Type(e->EditF[12], QStringLiteral("30"));
    e->EditF[13]->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(e->textchanged);
    EXPECT_TRUE(t.MainTold());
    EXPECT_EQ(e->prop->beta[2], 38); // computed with the angle that stands
    EXPECT_EQ(e->prop->beta[3], 30);

    // Leaving without a change commits nothing; nor does the window going to the back.
    t.Mark();
    e->EditF[14]->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(t.MainTold());
    Type(e->EditF[14], QStringLiteral("25"));
    t.w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(t.w, 2000));
    EXPECT_TRUE(e->textchanged);
}

TEST(PropDialogEdit, ChoosingAnAirfoil)
{
    Editing t;
    PropDialog* e = t.e;
    EXPECT_EQ(Rows(e->PopupProfile),
              QStringList({QStringLiteral("not registered=0"), QStringLiteral("Foil=%1").arg(t.f.foil),
                           QStringLiteral("Other=%1").arg(t.f.other), QStringLiteral("=0"), QStringLiteral("New=0")}));
    // The row before "New" is a line that no key steps onto.
    {
        const QSignalBlocker block(e->PopupProfile);
        e->PopupProfile->setCurrentIndex(2);
        QTest::keyClick(e->PopupProfile, Qt::Key_Down);
        EXPECT_EQ(e->PopupProfile->currentIndex(), 4);
        QTest::keyClick(e->PopupProfile, Qt::Key_Up);
        EXPECT_EQ(e->PopupProfile->currentIndex(), 2);
        e->PopupProfile->setCurrentIndex(1);
    }

    // Another airfoil: its blade-angle offset reaches the geometry and the main window.
    e->PopupProfile->setCurrentIndex(2);
    EXPECT_EQ(e->prop->profil_id, t.f.other);
    EXPECT_EQ(e->prop->prof.id, t.f.other);
    EXPECT_EQ(e->prop->beta[2], 38 + 2.0);
    EXPECT_EQ(e->Canv_pic->Backdrop().pixel(5, 5), qRgb(0xCC, 0x22, 0x22));
    EXPECT_TRUE(t.MainTold());
    EXPECT_FALSE(e->NewProfile);

    // "not registered": no airfoil, no picture, nothing to save or compute.
    Enter(e->EditF[11], QStringLiteral("38"));
    ASSERT_TRUE(e->PushB[2]->isEnabled());
    t.Mark();
    e->PopupProfile->setCurrentIndex(0);
    EXPECT_EQ(e->prop->profil_id, 0);
    EXPECT_EQ(e->prop->prof.id, 0);
    EXPECT_TRUE(e->prop->prof.pic.isNull());
    EXPECT_TRUE(e->Canv_pic->Backdrop().isNull());
    EXPECT_FALSE(e->PushB[2]->isEnabled());
    EXPECT_EQ(t.w->results.count, 0); // told, and without an airfoil it has no results

    // "New": the list stays on the propeller's airfoil until the new one is stored.
    e->PopupProfile->setCurrentIndex(2);
    e->PopupProfile->setCurrentIndex(e->PopupProfile->count() - 1);
    EXPECT_EQ(e->PopupProfile->currentText(), QStringLiteral("Other"));
    EXPECT_TRUE(e->NewProfile);
    EXPECT_EQ(e->prop->prof.id, t.f.other);
    const int32_t zeta = AddAirfoil(t.w->db.get(), QStringLiteral("Zeta"), 5);
    e->ProfileDBChanged(zeta, 0);
    EXPECT_EQ(e->PopupProfile->currentText(), QStringLiteral("Zeta"));
    EXPECT_EQ(e->prop->profil_id, zeta);
    EXPECT_EQ(e->prop->beta[2], 38 + 5.0);
    EXPECT_FALSE(e->NewProfile);
    EXPECT_FALSE(e->inhibit);
}

// What the airfoil editor reports after a deletion; the propeller never takes an
// airfoil that just went, nor the one the airfoil editor shows next, nor one that
// merely stands in the list's middle. Left without one, it has no unsaved change.
TEST(PropDialogEdit, AirfoilListFollowsTheAirfoilEditor)
{
    struct Case {
        const char* what;
        bool newProfile;
        bool deleteOwn;   // the propeller's airfoil (Foil) is deleted
        bool deleteOther; // the airfoil Other is deleted
        bool nextIsOther; // the airfoil editor shows Other next (else Extra)
        bool noneLeft;
        const char* expected;
    };
    const Case cases[] = {
        {"another airfoil deleted", false, false, true, false, false, "Foil"},
        {"its airfoil deleted", false, true, false, true, false, "not registered"},
        {"its airfoil deleted, none left", false, true, false, false, true, "not registered"},
        {"deleted while New was chosen", true, false, true, false, false, "Foil"},
        {"its airfoil deleted while New was chosen", true, true, false, true, false, "not registered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Editing t;
        PropDialog* e = t.e;
        ClassDB* db = t.w->db.get();
        const int32_t extra = AddAirfoil(db, QStringLiteral("Extra"));
        e->NewProfile = c.newProfile;
        int32_t deleted = 0;
        int32_t next = c.nextIsOther ? t.f.other : extra;
        if (c.deleteOwn)
            deleted = t.f.foil;
        if (c.deleteOther)
            deleted = t.f.other;
        db->DeleteEntry(QStringLiteral("Profile"), deleted);
        if (c.noneLeft) {
            for (int32_t id : {t.f.other, extra})
                db->DeleteEntry(QStringLiteral("Profile"), id);
            next = 0;
        }
        e->ProfileDBChanged(deleted, next);
        EXPECT_EQ(e->PopupProfile->currentText(), QString::fromLatin1(c.expected));
        EXPECT_EQ(e->prop->prof.id, e->PopupProfile->currentData().toInt());
        EXPECT_EQ(e->prop->profil_id, e->prop->prof.id);
        EXPECT_FALSE(e->PushB[2]->isEnabled());
        EXPECT_FALSE(e->HasEdits());
        EXPECT_FALSE(e->inhibit);
        for (int row = 0; row < e->PopupProfile->count(); ++row)
            EXPECT_NE(e->PopupProfile->itemData(row).toInt(), deleted) << row;
        TestSupport::CloseDroppingEdits(t.w);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(PropDialogEdit, ProfileChangedReloadsTheAirfoilButKeepsTheRows)
{
    Editing t;
    PropDialog* e = t.e;
    ClassProfile foil(t.w->db.get());
    foil.DB2Profil(t.f.foil);
    foil.name = QStringLiteral("Foil renamed");
    foil.delta_beta = 3;
    foil.Profil2DB();
    e->ProfileChanged();
    EXPECT_EQ(e->prop->prof.delta_beta, 3);
    EXPECT_EQ(e->prop->beta[2], 38 + 3.0);
    EXPECT_TRUE(t.MainTold());
    EXPECT_EQ(e->PopupProfile->currentText(), QStringLiteral("Foil"));
    // The propeller itself did not change: nothing to save or to ask about on closing.
    EXPECT_FALSE(e->PushB[2]->isEnabled());
}

TEST(PropDialogEdit, SufficientDataWantsEveryStationANameADiameterBladesAFactorAndAnAirfoil)
{
    struct Case {
        const char* what;
        int field;        // -1: none
        const char* text; // typed into field
        bool noName;
        bool noAirfoil;
        bool expected;
    };
    const Case cases[] = {
        {"complete", -1, "", false, false, true},
        {"an empty chord", 6, "", false, false, false},
        {"a chord that is no number", 2, "abc", false, false, false},
        {"an empty blade angle", 19, "", false, false, false},
        {"a blade angle that is no number", 15, "1,2,3", false, false, false},
        {"no name", -1, "", true, false, false},
        {"diameter 0", 0, "0", false, false, false},
        {"negative diameter", 0, "-254", false, false, false},
        {"no blades", 1, "0", false, false, false},
        {"chord factor 0", 20, "0", false, false, false},
        {"negative chord factor", 20, "-1", false, false, false},
        {"no airfoil", -1, "", false, true, false},
        {"any adjustment", 21, "-99", false, false, true},
        {"a negative chord", 4, "-5", false, false, true},
        {"a negative blade angle", 13, "-5", false, false, true},
    };
    Editing t;
    PropDialog* e = t.e;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClassProp& p = *e->prop;
        const QString name = p.name;
        if (c.field >= 0)
            Type(e->EditF[std::size_t(c.field)], QString::fromLatin1(c.text));
        if (c.noName)
            p.name.clear();
        if (c.noAirfoil)
            p.prof.id = 0;
        EXPECT_EQ(e->SufficientData(), c.expected);
        // Back to Alpha as stored (the chord factor is not stored).
        p.name = name;
        p.tf = 1;
        p.prof.id = t.f.foil;
        p.DB2Prop(t.f.alpha);
        e->Item2Dialog();
        ASSERT_TRUE(Loaded(e));
    }
}

TEST(PropDialogEdit, APropellerNeverStoredIsNotReportedToTheMainWindow)
{
    Editing t(false);
    PropDialog* e = t.e;
    ASSERT_EQ(e->prop->id, 0);
    e->Canv_DoubleClick(0, 0);
    ASSERT_TRUE(e->propdgm);
    Enter(e->EditF[0], QStringLiteral("180"));
    Enter(e->EditF[2], QStringLiteral("25"));
    EXPECT_FALSE(t.MainTold());
    EXPECT_DOUBLE_EQ(e->propdgm->shown.tr[2], 25.0 / 90);
}

// While the editor fills its fields a commit takes nothing and tells nobody.
TEST(PropDialogEdit, NothingIsTakenWhileTheEditorFillsItsFields)
{
    Editing t;
    PropDialog* e = t.e;
    e->Canv_DoubleClick(0, 0);
    e->inhibit = true;
    Type(e->EditF[0], QStringLiteral("999"));
    EXPECT_EQ(e->prop->Dia, 254);
    e->textchanged = true;
    e->propdgm->shown.valid = false;
    e->EditF_read(0);
    EXPECT_FALSE(e->textchanged);
    EXPECT_FALSE(t.MainTold());
    EXPECT_FALSE(e->propdgm->shown.valid);
    EXPECT_EQ(e->EditF[2]->text(), QStringLiteral("17.78"));
}

// --- Blade outline -------------------------------------------------------------------------

namespace {

void setBlade(ClassProp& p, double radius, double chord, double angle)
{
    p.Radius = radius;
    p.Dia = 2 * radius;
    for (int i = 2; i <= 10; ++i) {
        p.t[std::size_t(i)] = chord;
        p.beta[std::size_t(i)] = angle;
    }
}

std::vector<int> lineOf(const RecordingGraphics::Op& op)
{
    return op.v;
}

} // namespace

TEST(PropDialogOutline, BladeHubAndStationLines)
{
    Editing t;
    PropDialog* e = t.e;
    ClassProp& p = *e->prop;
    using K = RecordingGraphics::Kind;

    // No radius: nothing but the pen size.
    setBlade(p, 0, 20, 0);
    RecordingGraphics none(140, 256);
    none.PenWidth = 3;
    e->PlotProp(none);
    EXPECT_TRUE(none.ops.empty());
    EXPECT_EQ(none.PenWidth, 1);

    // Radius 110, chord 20, angle 0: a strip from x 50 to 90, stations every 22 px.
    setBlade(p, 110, 20, 0);
    RecordingGraphics g(140, 256);
    e->PlotProp(g);
    const auto polygons = g.OpsOf(K::FillPolygon);
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].color, 0xCCCCCCu);
    std::vector<int> expected = {70, 21};
    for (int i = 2; i <= 10; ++i)
        expected.insert(expected.end(), {50, 21 + 22 * i});
    for (int i = 10; i >= 2; --i)
        expected.insert(expected.end(), {90, 21 + 22 * i});
    expected.insert(expected.end(), {70, 21});
    EXPECT_EQ(polygons[0].v, expected);

    ASSERT_EQ(g.OpsOf(K::FillOval).size(), 2u);
    EXPECT_EQ(g.OpsOf(K::FillOval)[0].v, (std::vector<int>{55, 6, 30, 30}));
    EXPECT_EQ(g.OpsOf(K::FillOval)[0].color, 0xCCCCCCu);
    EXPECT_EQ(g.OpsOf(K::FillOval)[1].v, (std::vector<int>{65, 16, 10, 10}));
    EXPECT_EQ(g.OpsOf(K::FillOval)[1].color, 0x333333u);
    ASSERT_EQ(g.OpsOf(K::DrawOval).size(), 1u);
    EXPECT_EQ(g.OpsOf(K::DrawOval)[0].v, (std::vector<int>{55, 6, 30, 30}));
    EXPECT_EQ(g.OpsOf(K::DrawOval)[0].color, 0xFFFFFFu);
    const auto lines = g.OpsOf(K::Line);
    ASSERT_EQ(lines.size(), 18u);
    for (int i = 2; i <= 10; ++i) {
        const int y = 21 + 22 * i;
        EXPECT_EQ(lineOf(lines[std::size_t(2 * (i - 2))]), (std::vector<int>{50, y, 90, y}));
        EXPECT_EQ(lineOf(lines[std::size_t(2 * (i - 2) + 1)]), (std::vector<int>{50, y, 90, y}));
        EXPECT_EQ(lines[std::size_t(2 * (i - 2))].color, 0x333333u);
        EXPECT_EQ(lines[std::size_t(2 * (i - 2))].penWidth, 1);
    }
    // Drawn in this order: blade, hub disc, bore, rim, lines.
    ASSERT_GE(g.ops.size(), 4u);
    EXPECT_EQ(g.ops[0].kind, K::FillPolygon);
    EXPECT_EQ(g.ops[1].kind, K::FillOval);
    EXPECT_EQ(g.ops[2].kind, K::FillOval);
    EXPECT_EQ(g.ops[3].kind, K::DrawOval);

    // 30 degrees: the angle line rises by half the scaled chord; -30 falls by it.
    for (const double angle : {30.0, -30.0}) {
        setBlade(p, 110, 20, angle);
        RecordingGraphics a(140, 256);
        e->PlotProp(a);
        const auto l = a.OpsOf(K::Line);
        const int rise = angle > 0 ? -20 : 20;
        EXPECT_EQ(lineOf(l[1]), (std::vector<int>{50, 65, 90, 65 + rise}));
        EXPECT_EQ(lineOf(l[17]), (std::vector<int>{50, 241, 90, 241 + rise}));
    }

    // Twice the diameter with the same chords: half as wide, as long.
    setBlade(p, 220, 20, 0);
    RecordingGraphics d(140, 256);
    e->PlotProp(d);
    EXPECT_EQ(lineOf(d.OpsOf(K::Line)[0]), (std::vector<int>{60, 65, 80, 65}));
    EXPECT_EQ(lineOf(d.OpsOf(K::Line)[16]), (std::vector<int>{60, 241, 80, 241}));

    // Far too wide a chord runs off the canvas; nothing fails on it.
    setBlade(p, 1e-9, 1e9, 0);
    RecordingGraphics far(140, 256);
    e->PlotProp(far);
    EXPECT_EQ(far.OpsOf(K::FillPolygon).size(), 1u);
}

TEST(PropDialogOutline, TheCanvasPaintsTheOutline)
{
    Editing t;
    PropDialog* e = t.e;
    const QImage shot = e->Canv->grab().toImage();
    // The blade face and hub in light grey, the lines and bore in dark grey.
    EXPECT_GT(CountColor(shot, qRgb(0xCC, 0xCC, 0xCC), 8), 1500);
    EXPECT_GT(CountColor(shot, qRgb(0x33, 0x33, 0x33), 8), 100);
    // Rows below the tip stay white.
    for (int x = 0; x < shot.width(); ++x)
        EXPECT_EQ(QColor(shot.pixel(x, 250)).rgb() & 0xFFFFFF, 0xFFFFFFu) << x;

    // A double-click opens a diagram window each time.
    QTest::mouseClick(e->Canv, Qt::LeftButton, {}, QPoint(70, 100));
    QTest::mouseClick(e->Canv, Qt::LeftButton, {}, QPoint(70, 100));
    ASSERT_TRUE(e->propdgm);
    QPointer<PropDiagram> first = e->propdgm;
    e->Canv_DoubleClick(0, 0);
    EXPECT_NE(e->propdgm, first);
    EXPECT_TRUE(first && first->isVisible());
}

// On a comma-decimal system the fields show the local separator and read back
// what they show; the arrows' plain numbers read back too.
TEST(PropDialogEdit, FieldsReadBackWhatTheyShowInTheUsersNumberFormat)
{
    struct RestoreLocale {
        ~RestoreLocale() { QLocale::setDefault(QLocale::c()); }
    } restore;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Editing t;
    PropDialog* e = t.e;
    EXPECT_EQ(e->EditF[2]->text(), QStringLiteral("17,78"));
    Enter(e->EditF[0], QStringLiteral("300"));
    EXPECT_EQ(e->EditF[2]->text(), QStringLiteral("21"));
    EXPECT_DOUBLE_EQ(e->prop->t[2], 21.0);
    Enter(e->EditF[3], QStringLiteral("22,5"));
    EXPECT_DOUBLE_EQ(e->prop->t[3], 22.5);
    EXPECT_TRUE(e->PushB[2]->isEnabled());
    e->UpDown_Up(0);
    EXPECT_EQ(e->EditF[20]->text(), QStringLiteral("1.01"));
    e->UpDown_Up(0);
    EXPECT_EQ(e->prop->tf, 1.02);
    e->PushB[2]->setEnabled(false);
}
