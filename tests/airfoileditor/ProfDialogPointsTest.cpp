// The polar point table: order by angle, stepping between polars, adding and
// removing points and polars, and what is written back into the record.
#include "AirfoilEditorTestSupport.h"

#include "charts/LittleArrows.h"
#include "platform/NumberText.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QLocale>
#include <QToolButton>
#include <QToolTip>
#include <algorithm>
#include <gtest/gtest.h>

using namespace AirfoilTest;

namespace {

struct Fixture {
    Database data;
    MainWindow* main = nullptr;
    Editor* e = nullptr;
    // An airfoil of the given number of polars, shown in a new editor (0: a new airfoil).
    explicit Fixture(int polars, int points = 6)
    {
        int32_t id = 0;
        if (polars > 0)
            data.Fill([&](ClassDB* db) { id = AddAirfoil(db, QStringLiteral("Foil"), polars, points); });
        main = ShownMain(data);
        e = EditAirfoil(main, id);
    }
    ~Fixture()
    {
        if (e)
            e->PushSave->setEnabled(false);
    }
    QString slot() const { return e->StaticT[3]->text(); }
    QString count() const { return e->StaticT[5]->text(); }
};

} // namespace

TEST(ProfDialogPoints, SortKeyOrdersAngles)
{
    struct Case {
        double alpha;
        const char* key;
    };
    const Case cases[] = {{-4, "00996.000"}, {12.5, "01012.500"}, {0, "01000.000"}, {-1000.25, "-00000.250"}};
    for (const Case& c : cases)
        EXPECT_EQ(ProfDialog::SortKey(c.alpha), QLatin1String(c.key)) << c.alpha;
}

TEST(ProfDialogPoints, AddedPointsStandInOrderOfAngleAndHeadingsNeverSort)
{
    Fixture f(0);
    EXPECT_EQ(f.slot(), QStringLiteral("New"));
    AddPoint(f.e, QStringLiteral("0.9"), QStringLiteral("0.02"), QStringLiteral("12.5"), QStringLiteral("100000"));
    EXPECT_EQ(f.slot(), QStringLiteral("1 of 1"));
    EXPECT_EQ(f.count(), QStringLiteral("1 points"));
    // Add empties the point fields, keeps the Re field and waits for the next point.
    for (int i : {3, 4, 5})
        EXPECT_TRUE(f.e->FieldText(i).isEmpty());
    EXPECT_EQ(f.e->FieldText(2), QStringLiteral("100000"));
    EXPECT_FALSE(f.e->PushAdd->isEnabled());
    // Return in a field presses Add, the default button, and so does the keypad's Enter.
    const auto typePoint = [&](const char* ca, const char* cw, const char* alpha, Qt::Key key) {
        TypeField(f.e, 3, QString::fromLatin1(ca));
        TypeField(f.e, 4, QString::fromLatin1(cw));
        TypeField(f.e, 5, QString::fromLatin1(alpha));
        QTest::keyClick(f.e->Field(5), key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    };
    typePoint("-0.2", "0.01", "-4", Qt::Key_Return);
    typePoint("0.3", "0.008", "0", Qt::Key_Enter);
    EXPECT_EQ(TableRows(f.e->box), (QStringList{"-0.2 0.01 -4", "0.3 0.008 0", "0.9 0.02 12.5"}));
    EXPECT_EQ(f.count(), QStringLiteral("3 points"));

    QTest::mouseClick(f.e->box->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(f.e->box->columnViewportPosition(0) + 5, 5));
    EXPECT_EQ(TableRows(f.e->box).first(), QStringLiteral("-0.2 0.01 -4"));
    EXPECT_TRUE(f.e->box_SortColumn(0));

    const ClassPolare& p = *f.e->prof->Polare[0];
    EXPECT_EQ(p.n_points, 3);
    EXPECT_EQ(p.alpha[0], -4);
    EXPECT_EQ(p.alpha[2], 12.5);
    EXPECT_EQ(f.e->prof->re[0], 100000);
}

// Add wants four numbers, and room: a polar holds 33 points.
TEST(ProfDialogPoints, AddIsEnabledByFourNumbersAndStopsAtThirtyThreePoints)
{
    Fixture f(2, 32);
    struct Case {
        const char* fields[4]; // Re, ca, cw, alpha
        bool enabled;
    };
    const Case cases[] = {
        {{"100000", "0.5", "0.01", "3"}, true},
        {{"", "0.5", "0.01", "3"}, false},
        {{"100000", "x", "0.01", "3"}, false},
        {{"100000", "0.5", "0.01", ""}, false},
        {{"1e5", "-.5", "1E-2", "+3"}, true},
    };
    for (const Case& c : cases) {
        for (int i = 2; i <= 5; ++i)
            TypeField(f.e, i, QString::fromLatin1(c.fields[i - 2]));
        EXPECT_EQ(f.e->PushAdd->isEnabled(), c.enabled) << c.fields[0] << " " << c.fields[1] << " " << c.fields[3];
    }
    TypeField(f.e, 2, QStringLiteral("100000"));
    AddPoint(f.e, QStringLiteral("0.5"), QStringLiteral("0.01"), QStringLiteral("70"));
    EXPECT_EQ(f.e->box->rowCount(), 33);
    EXPECT_EQ(f.e->prof->Polare[0]->n_points, 33);
    AddPoint(f.e, QStringLiteral("0.6"), QStringLiteral("0.01"), QStringLiteral("71"));
    EXPECT_FALSE(f.e->PushAdd->isEnabled());
    EXPECT_EQ(f.e->box->rowCount(), 33);
    EXPECT_EQ(f.count(), QStringLiteral("33 points"));
    // The 33rd point is saved and comes back.
    TestSupport::Prompts().ClickButton(QStringLiteral("Yes"));
    f.e->PushSave_Action();
    EXPECT_EQ(f.e->box->rowCount(), 33);
    EXPECT_EQ(TableRows(f.e->box).last(), QStringLiteral("0.5 0.01 70"));
}

TEST(ProfDialogPoints, TypingInACellKeepsItsKeyAndMovesTheRowWhenLeft)
{
    Fixture f(2);
    QTableWidget* box = f.e->box;
    box->setFocus();
    box->setCurrentCell(0, 2);
    box->editItem(box->item(0, 2));
    auto* editor = box->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("7"));
    EXPECT_EQ(box->item(0, 2)->text(), QStringLiteral("7"));
    EXPECT_EQ(box->item(0, ProfDialog::KeyColumn)->text(), QStringLiteral("01007.000"));
    EXPECT_EQ(box->item(0, 0)->text(), QStringLiteral("0.1")); // not moved while typing
    EXPECT_TRUE(f.e->PushSave->isEnabled());
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return box->item(0, 0)->text() != QLatin1String("0.1"); }, 2000));
    EXPECT_EQ(TableRows(box), (QStringList{"0.2 0.011 -2", "0.3 0.012 0", "0.4 0.013 2", "0.5 0.014 4",
                                           "0.6 0.015 6", "0.1 0.01 7"}));
    // The record follows only at the next write-back.
    EXPECT_EQ(f.e->prof->Polare[0]->alpha[0], -4);
    f.e->LittleArrows1_Down();
    EXPECT_EQ(f.e->prof->Polare[0]->alpha[5], 7);
    EXPECT_EQ(f.e->prof->Polare[0]->ca[5], 0.1);

    // The keypad's Enter ends an edit as Return does.
    f.e->LittleArrows1_Up();
    box->setCurrentCell(5, 2);
    box->editItem(box->item(5, 2));
    editor = box->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("-9"));
    QTest::keyClick(editor, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return box->item(0, 0)->text() == QLatin1String("0.1"); }, 2000));
    EXPECT_EQ(TableRows(box).first(), QStringLiteral("0.1 0.01 -9"));
}

TEST(ProfDialogPoints, SteppingBetweenPolars)
{
    Fixture f(3);
    auto step = [&](bool down) {
        down ? f.e->LittleArrows1_Down() : f.e->LittleArrows1_Up();
        return f.slot() + QLatin1Char('/') + f.e->FieldText(2);
    };
    EXPECT_EQ(f.slot(), QStringLiteral("1 of 3"));
    EXPECT_EQ(step(false), QStringLiteral("1 of 3/100000"));
    QTest::mouseClick(f.e->LittleArrows1->DownButton(), Qt::LeftButton);
    EXPECT_EQ(f.slot(), QStringLiteral("2 of 3"));
    QTest::mouseClick(f.e->LittleArrows1->UpButton(), Qt::LeftButton);
    EXPECT_EQ(f.slot(), QStringLiteral("1 of 3"));
    EXPECT_EQ(step(true), QStringLiteral("2 of 3/200000"));
    EXPECT_EQ(step(true), QStringLiteral("3 of 3/300000"));
    EXPECT_EQ(step(true), QStringLiteral("New/"));
    EXPECT_EQ(f.count(), QStringLiteral("0 points"));
    EXPECT_EQ(step(true), QStringLiteral("New/"));
    EXPECT_EQ(step(false), QStringLiteral("3 of 3/300000"));

    // A fourth, fifth and sixth polar, each begun in the New slot; the sixth is the last.
    const QToolButton* down = f.e->LittleArrows1->DownButton();
    for (int k = 4; k <= 6; ++k) {
        EXPECT_EQ(step(true), QStringLiteral("New/"));
        EXPECT_FALSE(down->isEnabled()); // nothing after the New slot
        AddPoint(f.e, QStringLiteral("0.1"), QStringLiteral("0.01"), QStringLiteral("0"),
                 QString::number(100000 * k));
        EXPECT_EQ(f.slot(), QStringLiteral("%1 of %1").arg(k));
        EXPECT_EQ(down->isEnabled(), k < 6);
    }
    EXPECT_EQ(step(true), QStringLiteral("6 of 6/600000"));
    EXPECT_FALSE(down->isEnabled());
    EXPECT_EQ(f.e->prof->n_res, 6);
    EXPECT_TRUE(f.e->LittleArrows1->UpButton()->isEnabled());
    EXPECT_EQ(step(false), QStringLiteral("5 of 6/500000"));
    EXPECT_TRUE(down->isEnabled());
}

// Emptying a polar removes it: the others move up, the editor stands in the New slot.
TEST(ProfDialogPoints, RemovingTheLastRowRemovesThePolar)
{
    Fixture f(3);
    EXPECT_FALSE(f.e->PushRemove->isEnabled());
    int rows = 6;
    while (f.e->box->rowCount() > 0) {
        f.e->box->selectRow(0);
        EXPECT_TRUE(f.e->PushRemove->isEnabled());
        QTest::mouseClick(f.e->PushRemove, Qt::LeftButton);
        EXPECT_EQ(f.e->box->rowCount(), --rows);
        EXPECT_FALSE(f.e->PushRemove->isEnabled());
        if (rows > 0) {
            EXPECT_EQ(f.count(), QStringLiteral("%1 points").arg(rows));
        }
    }
    EXPECT_EQ(f.e->prof->n_res, 2);
    EXPECT_EQ(f.slot(), QStringLiteral("New"));
    EXPECT_EQ(f.e->res_index, 2);
    EXPECT_FALSE(f.e->prof->Polare[2]);
    f.e->LittleArrows1_Up();
    EXPECT_EQ(f.slot(), QStringLiteral("2 of 2"));
    EXPECT_EQ(f.e->FieldText(2), QStringLiteral("300000"));
    f.e->LittleArrows1_Up();
    EXPECT_EQ(f.slot(), QStringLiteral("1 of 2"));
    EXPECT_EQ(f.e->FieldText(2), QStringLiteral("200000"));
    // Two polars of six points are still enough to save.
    EXPECT_TRUE(f.e->PushSave->isEnabled());
}

// After Remove the keys stay with the points: the focus is in the table, and the
// next Delete key reaches no other field (once it emptied the name).
TEST(ProfDialogPoints, RemoveLeavesTheFocusInTheTable)
{
    Fixture f(2);
    f.e->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.e, 2000));
    f.e->box->setFocus();
    f.e->box->selectRow(2);
    QTest::mouseClick(f.e->PushRemove, Qt::LeftButton);
    ASSERT_EQ(f.e->box->rowCount(), 5);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    EXPECT_TRUE(focus == f.e->box || f.e->box->isAncestorOf(focus)) << focus->objectName().toStdString();
    QTest::keyClick(focus, Qt::Key_Delete);
    EXPECT_EQ(f.e->Combo->currentText(), QStringLiteral("Foil"));
    EXPECT_EQ(f.e->prof->name, QStringLiteral("Foil"));
    EXPECT_EQ(f.e->box->rowCount(), 5);
}

// A Re number typed for a polar not begun is still there when the New slot is
// shown again, not lost to the step; the polar begun takes it.
TEST(ProfDialogPoints, TheNewSlotKeepsTheReNumberTypedWhileSteppingAway)
{
    Fixture f(1);
    f.e->LittleArrows1_Down();
    ASSERT_EQ(f.slot(), QStringLiteral("New"));
    TypeField(f.e, 2, QStringLiteral("250000"));
    f.e->LittleArrows1_Up();
    EXPECT_EQ(f.e->FieldText(2), QStringLiteral("100000"));
    f.e->LittleArrows1_Down();
    EXPECT_EQ(f.e->FieldText(2), QStringLiteral("250000"));
    AddPoint(f.e, QStringLiteral("0.1"), QStringLiteral("0.01"), QStringLiteral("0"));
    EXPECT_EQ(f.e->prof->re[1], 250000);
    f.e->LittleArrows1_Down();
    EXPECT_EQ(f.slot(), QStringLiteral("New"));
    EXPECT_EQ(f.e->FieldText(2), QString());
}

// Every polar of six is reached, the sixth the last: the down arrow is off there.
TEST(ProfDialogPoints, SixPolarsAreAllReached)
{
    Fixture f(6);
    const QToolButton* down = f.e->LittleArrows1->DownButton();
    QStringList seen;
    for (int i = 0; i < 7; ++i) {
        seen << f.slot() + (down->isEnabled() ? QString() : QStringLiteral(" last"));
        f.e->LittleArrows1_Down();
    }
    EXPECT_EQ(seen, (QStringList{"1 of 6", "2 of 6", "3 of 6", "4 of 6", "5 of 6", "6 of 6 last", "6 of 6 last"}));
    EXPECT_EQ(f.e->FieldText(2), QStringLiteral("600000"));
    EXPECT_EQ(TableRows(f.e->box).first(), QStringLiteral("0.6 0.015 -4"));
    // The sixth polar's points are edited and written back like any other's.
    f.e->box->item(0, 0)->setText(QStringLiteral("0.65"));
    f.e->LittleArrows1_Up();
    EXPECT_EQ(f.e->prof->Polare[5]->ca[0], 0.65);

    // Removing one of six leaves the New slot 5, the last one, where a sixth is started again.
    f.e->LittleArrows1_Down();
    while (f.e->box->rowCount() > 0) {
        f.e->box->selectRow(0);
        f.e->PushRemove_Action();
    }
    EXPECT_EQ(f.e->res_index, 5);
    EXPECT_EQ(f.slot(), QStringLiteral("New"));
    EXPECT_FALSE(down->isEnabled());
    AddPoint(f.e, QStringLiteral("0.1"), QStringLiteral("0.01"), QStringLiteral("0"), QStringLiteral("700000"));
    EXPECT_EQ(f.slot(), QStringLiteral("6 of 6"));
    EXPECT_FALSE(down->isEnabled());
    f.e->LittleArrows1_Up();
    EXPECT_EQ(f.slot(), QStringLiteral("5 of 6"));
    EXPECT_TRUE(down->isEnabled());
}

// Cell texts are taken whole at the write-back, or refused with the cell named:
// the polar is not left, and the record keeps what it had. A decimal comma is the
// decimal point, and a comma-decimal system's own texts read as it writes them.
TEST(ProfDialogPoints, CellTextsAreTakenWholeOrRefused)
{
    Fixture f(2);
    auto& p = TestSupport::Prompts();
    f.e->box->item(1, 0)->setText(QStringLiteral("abc"));
    f.e->box->item(1, 1)->setText(QStringLiteral("0,5"));
    f.e->LittleArrows1_Down();
    EXPECT_EQ(p.Messages(), QStringList(QStringLiteral("The ca of point 2 in polar 1 of 2 needs a number")));
    EXPECT_EQ(f.slot(), QStringLiteral("1 of 2"));
    EXPECT_EQ(TableRows(f.e->box).at(1), QStringLiteral("abc 0,5 -2"));
    EXPECT_EQ(f.e->prof->Polare[0]->ca[1], 0.2);
    EXPECT_EQ(f.e->prof->Polare[0]->cw[1], 0.011);
    f.e->box->item(1, 0)->setText(QStringLiteral("0.25"));
    f.e->LittleArrows1_Down();
    EXPECT_EQ(f.slot(), QStringLiteral("2 of 2"));
    EXPECT_EQ(f.e->prof->Polare[0]->ca[1], 0.25);
    EXPECT_EQ(f.e->prof->Polare[0]->cw[1], 0.5);
    f.e->LittleArrows1_Up();
    EXPECT_EQ(TableRows(f.e->box).at(1), QStringLiteral("0.25 0.5 -2"));

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    f.e->box->item(2, 0)->setText(QStringLiteral("0,75"));
    TypeField(f.e, 2, QStringLiteral("150000,5"));
    f.e->LittleArrows1_Down();
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(f.e->prof->Polare[0]->ca[2], 0.75);
    EXPECT_EQ(f.e->prof->re[0], 150000.5);
}

TEST(ProfDialogPoints, AnAirfoilWithoutPolarsShowsTheNewSlot)
{
    Fixture f(0);
    for (bool down : {true, false}) {
        down ? f.e->LittleArrows1_Down() : f.e->LittleArrows1_Up();
        EXPECT_EQ(f.slot(), QStringLiteral("New"));
        EXPECT_EQ(f.count(), QStringLiteral("0 points"));
        EXPECT_TRUE(f.e->FieldText(2).isEmpty());
        EXPECT_EQ(f.e->prof->n_res, 0);
    }
}

// A new Reynolds number for a stored polar is an edit worth saving: Save follows
// it, so it is neither unsavable nor dropped without a question. Stepping, which
// fills the field from the record, and the New slot's field change nothing.
TEST(ProfDialogPoints, ANewReynoldsNumberEnablesSave)
{
    Fixture f(3);
    f.e->LittleArrows1_Down();
    f.e->LittleArrows1_Up();
    EXPECT_FALSE(f.e->PushSave->isEnabled());
    TypeField(f.e, 2, QStringLiteral("150000"));
    EXPECT_TRUE(f.e->PushSave->isEnabled());
    f.e->LittleArrows1_Down();
    EXPECT_EQ(f.e->prof->re[0], 150000);
    EXPECT_TRUE(f.e->PushSave->isEnabled());

    f.e->PushSave->setEnabled(false);
    for (int i = 0; i < 2; ++i)
        f.e->LittleArrows1_Down();
    ASSERT_EQ(f.slot(), QStringLiteral("New"));
    TypeField(f.e, 2, QStringLiteral("400000"));
    EXPECT_FALSE(f.e->PushSave->isEnabled());
}

// A number wider than its cell is never cut at the cell's edge, where cw 0.12859
// would read 0.1285: it leaves the decimal line to the left while the cell holds
// it, and is visibly shortened, whole in its tip, once it does not. The polar keeps
// every digit.
TEST(ProfDialogPoints, ANumberWiderThanItsCellIsNeverCut)
{
    Fixture f(0);
    AddPoint(f.e, QStringLiteral("0.5"), QStringLiteral("0.12859"), QStringLiteral("2"), QStringLiteral("100000"));
    AddPoint(f.e, QStringLiteral("0.123456789"), QStringLiteral("0.0123456789012345"), QStringLiteral("-12.3456789"));
    AddPoint(f.e, QStringLiteral("1234567890"), QStringLiteral("0.01"), QStringLiteral("40"));
    QTableWidget* box = f.e->box;
    ASSERT_EQ(TableRows(box), (QStringList{"0.123456789 0.0123456789012345 -12.3456789", "0.5 0.12859 2",
                                           "1.23456789e+9 0.01 40"}));
    EXPECT_EQ(f.e->prof->Polare[0]->cw[0], 0.0123456789012345);

    const auto painted = TestSupport::PaintedTexts(box->viewport());
    const QFontMetrics metrics(box->font());
    QStringList shown;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QString whole = box->item(row, column)->text();
            const QRect cell = box->visualRect(box->model()->index(row, column));
            const auto at = std::find_if(painted.begin(), painted.end(), [&](const TestSupport::PaintedText& p) {
                return cell.contains(p.at.toPoint() - QPoint(0, 2));
            });
            ASSERT_NE(at, painted.end()) << whole.toStdString();
            const QString text = at->text;
            shown << text;
            EXPECT_LE(at->at.x() + metrics.horizontalAdvance(text), cell.right()) << text.toStdString();
            if (text == whole)
                continue;
            // Else its beginning and an ellipsis, or, too long even for its whole
            // digits, its first digits and its power of ten; and the whole as its tip.
            if (row == 2 && column == 0) {
                EXPECT_TRUE(text.startsWith(QStringLiteral("1")) && text.endsWith(QStringLiteral("\u2026e+9")))
                    << text.toStdString();
            } else {
                EXPECT_TRUE(text.endsWith(QChar(0x2026))) << text.toStdString();
                EXPECT_TRUE(whole.startsWith(text.chopped(1))) << text.toStdString();
            }
            const QPoint inside = cell.center();
            QHelpEvent tip(QEvent::ToolTip, inside, box->viewport()->mapToGlobal(inside));
            QApplication::sendEvent(box->viewport(), &tip);
            EXPECT_EQ(QToolTip::text(), whole);
        }
    }
    EXPECT_NE(shown[1], QStringLiteral("0.0123456789012345")); // no cell holds it
    EXPECT_EQ(shown[4], QStringLiteral("0.12859"));
    QToolTip::hideText();
}

// A typed number smaller than its cell's decimals show shows its power of ten with
// every digit, where the stored text of the same number stands, not "0.00001…".
TEST(ProfDialogPoints, ATypedSmallNumberShowsAsItsStoredTextDoes)
{
    Fixture f(0);
    AddPoint(f.e, QStringLiteral("0.0000123"), QStringLiteral("-0.0000123"), QStringLiteral("2"), QStringLiteral("100000"));
    QTableWidget* box = f.e->box;
    auto paintedIn = [&](int column) {
        const auto painted = TestSupport::PaintedTexts(box->viewport());
        const QRect cell = box->visualRect(box->model()->index(0, column));
        const auto at = std::find_if(painted.begin(), painted.end(), [&](const TestSupport::PaintedText& p) {
            return cell.contains(p.at.toPoint() - QPoint(0, 2));
        });
        return at == painted.end() ? TestSupport::PaintedText{} : *at;
    };
    const TestSupport::PaintedText typed[] = {paintedIn(0), paintedIn(1)};
    EXPECT_EQ(typed[0].text, QStringLiteral("1.23e-5"));
    EXPECT_EQ(typed[1].text, QStringLiteral("-1.23e-5"));
    // The table rebuilt from the record holds the numbers' own texts.
    f.e->ShowPoints();
    for (int column = 0; column < 2; ++column) {
        SCOPED_TRACE(column);
        ASSERT_EQ(box->item(0, column)->text(), typed[column].text);
        const TestSupport::PaintedText stored = paintedIn(column);
        EXPECT_EQ(stored.text, typed[column].text);
        EXPECT_EQ(stored.at.x(), typed[column].at.x());
    }
}

// Blanks typed around a number are no part of it: its cell shows it bare, on the
// decimal line of the numbers below it, and shortened as the bare number is.
TEST(ProfDialogPoints, BlanksTypedAroundANumberLeaveItOnItsDecimalLine)
{
    Fixture f(0);
    AddPoint(f.e, QStringLiteral(" 0.5"), QStringLiteral("0.0123456789012 "), QStringLiteral("2"), QStringLiteral("100000"));
    AddPoint(f.e, QStringLiteral("0.25"), QStringLiteral("0.0123456789012"), QStringLiteral("4"));
    QTableWidget* box = f.e->box;
    ASSERT_EQ(box->item(0, 0)->text(), QStringLiteral("0.5"));
    const auto painted = TestSupport::PaintedTexts(box->viewport());
    auto paintedIn = [&](int row, int column) {
        const QRect cell = box->visualRect(box->model()->index(row, column));
        const auto at = std::find_if(painted.begin(), painted.end(), [&](const TestSupport::PaintedText& p) {
            return cell.contains(p.at.toPoint() - QPoint(0, 2));
        });
        return at == painted.end() ? TestSupport::PaintedText{} : *at;
    };
    for (int column = 0; column < 2; ++column) {
        SCOPED_TRACE(column);
        const TestSupport::PaintedText padded = paintedIn(0, column);
        const TestSupport::PaintedText bare = paintedIn(1, column);
        EXPECT_EQ(padded.text, column == 0 ? QStringLiteral("0.5") : bare.text);
        EXPECT_EQ(padded.at.x(), bare.at.x());
    }
}

// A Reynolds number whose whole digits do not fit its field shows its first digits
// and its power of ten, not a bare ellipsis, also with blanks typed around it.
TEST(ProfDialogPoints, AReynoldsNumberTooLongForItsFieldShowsItsPowerOfTen)
{
    Fixture f(0);
    QLineEdit* field = f.e->Field(2);
    for (const char* typed : {"12345678", "12345678 ", " 12345678", "1404717334.5 "}) {
        SCOPED_TRACE(typed);
        const QString text = QString::fromLatin1(typed);
        const QString power = NumberText::ExponentText(NumberText::SplitNumber(text.trimmed())->Magnitude());
        TypeField(f.e, 2, text);
        ASSERT_FALSE(field->hasFocus());
        const auto painted = TestSupport::PaintedTexts(field);
        ASSERT_EQ(painted.size(), 1u);
        const QString shown = painted[0].text;
        EXPECT_TRUE(shown.startsWith(QStringLiteral("1")) && shown.endsWith(QStringLiteral("\u2026") + power))
            << shown.toStdString();
        const QPoint inside(field->width() / 2, field->height() / 2);
        QHelpEvent tip(QEvent::ToolTip, inside, field->mapToGlobal(inside));
        QApplication::sendEvent(field, &tip);
        EXPECT_EQ(QToolTip::text(), text);
        QToolTip::hideText();
    }
}

// The polar arrows are reached by Tab (see the window's Tab order) and step with
// the keys as with a click; a key steps no further than the arrow it stands for,
// and a click on an arrow leaves the focus where it was.
TEST(ProfDialogPoints, ThePolarArrowsStepWithKeys)
{
    Fixture f(3);
    LittleArrows* arrows = f.e->LittleArrows1;
    EXPECT_EQ(arrows->focusPolicy(), Qt::TabFocus);
    struct Case {
        Qt::Key key;
        const char* slot;
    };
    const Case cases[] = {
        {Qt::Key_Down, "2 of 3"},     {Qt::Key_PageDown, "3 of 3"}, {Qt::Key_Down, "New"},
        {Qt::Key_PageDown, "New"},    {Qt::Key_Up, "3 of 3"},       {Qt::Key_PageUp, "2 of 3"},
        {Qt::Key_Left, "2 of 3"},     {Qt::Key_Up, "1 of 3"},       {Qt::Key_Up, "1 of 3"},
    };
    for (const Case& c : cases) {
        QTest::keyClick(arrows, c.key);
        EXPECT_EQ(f.slot(), QLatin1String(c.slot)) << c.key;
    }
    EXPECT_EQ(f.e->FieldText(2), QStringLiteral("100000"));

    f.e->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.e, 2000));
    f.e->Field(3)->setFocus();
    QTest::mouseClick(arrows->DownButton(), Qt::LeftButton);
    EXPECT_EQ(f.slot(), QStringLiteral("2 of 3"));
    EXPECT_TRUE(f.e->Field(3)->hasFocus());
}

// A full polar greys Add and its tooltip says why; the tooltip goes when Add can
// add again: at another polar, or once a point of the full one is removed.
TEST(ProfDialogPoints, AFullPolarSaysWhyAddIsGrey)
{
    Fixture f(2, 33);
    auto full = [](int k) { return QStringLiteral("Polar %1 of 2 holds 33 points, as many as a polar can hold").arg(k); };
    EXPECT_EQ(f.e->PushAdd->toolTip(), full(1));
    TypeField(f.e, 3, QStringLiteral("0.5"));
    TypeField(f.e, 4, QStringLiteral("0.01"));
    TypeField(f.e, 5, QStringLiteral("70"));
    EXPECT_FALSE(f.e->PushAdd->isEnabled());
    EXPECT_EQ(f.e->PushAdd->toolTip(), full(1));
    f.e->LittleArrows1_Down();
    EXPECT_EQ(f.e->PushAdd->toolTip(), full(2));
    f.e->LittleArrows1_Down(); // the New slot: no Re number yet, nothing full
    EXPECT_FALSE(f.e->PushAdd->isEnabled());
    EXPECT_TRUE(f.e->PushAdd->toolTip().isEmpty());
    f.e->LittleArrows1_Up();
    f.e->box->selectRow(0);
    QTest::mouseClick(f.e->PushRemove, Qt::LeftButton);
    EXPECT_TRUE(f.e->PushAdd->isEnabled());
    EXPECT_TRUE(f.e->PushAdd->toolTip().isEmpty());
    // The point fills the polar again.
    QTest::mouseClick(f.e->PushAdd, Qt::LeftButton);
    EXPECT_EQ(f.e->box->rowCount(), 33);
    EXPECT_EQ(f.e->PushAdd->toolTip(), full(2));
}

// A point typed for a full polar cannot be added: leaving asks whether to discard
// it, and says why it cannot go in.
TEST(ProfDialogPoints, APointAFullPolarCannotTakeIsOfferedForDiscarding)
{
    Fixture f(2, 33);
    TypeField(f.e, 3, QStringLiteral("0.5"));
    auto& p = TestSupport::Prompts();
    for (const char* answer : {"Cancel", "Discard changes"}) {
        SCOPED_TRACE(answer);
        p.shown.clear();
        p.ClickButton(QString::fromLatin1(answer));
        QPointer<Editor> editor = f.e;
        f.e->_FileCloseWindow_Action();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(p.shown.size(), 1u);
        EXPECT_EQ(p.shown[0].text, QStringLiteral("The airfoil \"Foil\" has changes that cannot be saved."));
        EXPECT_EQ(p.shown[0].explanation, QStringLiteral("A point typed below the table cannot be added. Polar 1 of 2 "
                                                         "holds 33 points, as many as a polar can hold."));
        EXPECT_EQ(p.shown[0].buttons, (QStringList{"Cancel", "Discard changes"}));
        EXPECT_EQ(editor.isNull(), QLatin1String(answer) == QLatin1String("Discard changes"));
    }
    f.e = nullptr;
}

// A point is added as the table shows every number: its stored value's own text.
TEST(ProfDialogPoints, AnAddedPointShowsItsNumbersInTheTablesForm)
{
    struct Case {
        const char* typed[3]; // ca, cw, alpha
        const char* row;
    };
    const Case cases[] = {
        {{"0,25", "0,01", "-2,5"}, "0.25 0.01 -2.5"},
        {{" +0.5 ", "1E-2", "3.0"}, "0.5 0.01 3"},
        {{"0.0000123", ".02", "1e1"}, "1.23e-5 0.02 10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Fixture f(0);
        AddPoint(f.e, QString::fromLatin1(c.typed[0]), QString::fromLatin1(c.typed[1]), QString::fromLatin1(c.typed[2]),
                 QStringLiteral("100000"));
        EXPECT_EQ(TableRows(f.e->box), QStringList{QLatin1String(c.row)});
        // As the table rebuilt from the record shows it.
        f.e->ShowPoints();
        EXPECT_EQ(TableRows(f.e->box), QStringList{QLatin1String(c.row)});
    }
}
