#include "TestSupport.h"
#include "app/App.h"
#include "app/PrinterSetup.h"
#include "app/ShippedDatabase.h"
#include "mainwindow/ListWindow.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/PerformanceResults.h"
#include "model/ClassDB.h"
#include "model/ClassProp.h"
#include "model/Globals.h"
#include "platform/ChangeEvents.h"
#include "platform/MenuBar.h"
#include "platform/MenuCommands.h"
#include "platform/NumberText.h"
#include "platform/RecordingGraphics.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QWidgetList>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>
#include <optional>
#include <utility>

namespace {

// Three points with values that show each mask's rounding and the leading 0.
PerformanceResults sampleResults()
{
    PerformanceResults r;
    const double J[] = {0.05, 0.1, 0.156};
    const double ks[] = {0.12346, 0.1, 0.00004};
    const double kp[] = {0.06, 0.055555, 0.05};
    const double eta[] = {0.1, 0.456, 0.999};
    const double S[] = {12.3456, 10.0, 0.0004};
    const double P[] = {234.56, 230.0, 229.94};
    const double vl[] = {1.6666, 2.6666, 3.75};
    const double Re07[] = {123456.5, 130000.2, 99999.9};
    for (std::size_t i = 0; i < 3; ++i) {
        r.J[i] = J[i];
        r.ks[i] = ks[i];
        r.kp[i] = kp[i];
        r.eta[i] = eta[i];
        r.S[i] = S[i];
        r.P[i] = P[i];
        r.vl[i] = vl[i];
        r.Re07[i] = Re07[i];
    }
    // The point that ended the sweep is no result.
    r.J[3] = 9.99;
    r.count = 3;
    r.rpm = 8000;
    return r;
}

PerformanceResults manyResults(int count)
{
    PerformanceResults r;
    for (int i = 0; i < PerformanceResults::Size; ++i) {
        const std::size_t k = std::size_t(i);
        r.J[k] = 0.05 + 0.01 * i;
        r.ks[k] = 0.1;
        r.kp[k] = 0.05;
        r.eta[k] = 0.5;
        r.S[k] = 10;
        r.P[k] = 200;
        r.vl[k] = 1 + i;
        r.Re07[k] = 100000;
    }
    r.count = count;
    return r;
}

QStringList rowTexts(const QTableWidget* box, int row)
{
    QStringList texts;
    for (int c = 0; c < box->columnCount(); ++c)
        texts << (box->item(row, c) ? box->item(row, c)->text() : QStringLiteral("<none>"));
    return texts;
}

QStringList headings(const QTableWidget* box)
{
    QStringList texts;
    for (int c = 0; c < box->columnCount(); ++c)
        texts << box->horizontalHeaderItem(c)->text();
    return texts;
}

// Where a string op starts: x and baseline y.
std::vector<int> xy(const RecordingGraphics::Op& op)
{
    return {op.v.at(0), op.v.at(1)};
}

// The first row of the 1.75 m propeller at 80000 rpm: thrust, power and Reynolds
// number far wider than their columns.
PerformanceResults hugeResults()
{
    PerformanceResults r;
    r.J[0] = 0.05;
    r.ks[0] = 0.0959;
    r.kp[0] = 0.0295;
    r.eta[0] = 0.16;
    r.S[0] = 1959039.513;
    r.P[0] = 1404717334.5;
    r.vl[0] = 116.7;
    r.Re07[0] = 33808096;
    r.count = 1;
    r.rpm = 80000;
    return r;
}

const QChar Ellipsis(0x2026);

// A shown number that leaves none of its whole digits out and says how large it
// is: the whole text; its whole digits, some of its decimals and an ellipsis; or
// one whole digit, more of its first digits, maybe an ellipsis, and its power of
// ten; or, narrower still, its first digit rounded and its power of ten. Or no
// digit at all: the ellipsis alone.
::testing::AssertionResult keepsItsSize(const QString& shown, const QString& whole)
{
    if (shown == whole || shown == Ellipsis)
        return ::testing::AssertionSuccess();
    const std::optional<NumberText::NumberParts> n = NumberText::SplitNumber(whole);
    if (!n)
        return ::testing::AssertionFailure() << whole.toStdString() << " is no number";
    const QString lead = n->sign + n->whole;
    if (shown.endsWith(Ellipsis) && shown.startsWith(lead) && whole.startsWith(shown.chopped(1)))
        return ::testing::AssertionSuccess();
    static const QRegularExpression power(QStringLiteral("^([-+]?)([0-9])(?:[.,]([0-9]+))?(\u2026)?(e[-+][0-9]+)$"));
    const QRegularExpressionMatch m = power.match(shown);
    if (m.hasMatch() && m.captured(1) == n->sign && n->SignificantDigits().startsWith(m.captured(2) + m.captured(3))
        && m.captured(5) == NumberText::ExponentText(n->Magnitude()))
        return ::testing::AssertionSuccess();
    const QString digits = n->SignificantDigits();
    const bool up = digits.size() > 1 && digits.at(1) >= QLatin1Char('5');
    const int first = digits.at(0).digitValue() + (up ? 1 : 0);
    const QString rounded = first == 10 ? n->sign + QStringLiteral("1") + NumberText::ExponentText(n->Magnitude() + 1)
                                        : n->sign + QString::number(first) + NumberText::ExponentText(n->Magnitude());
    if (shown == rounded || shown == QString(rounded).remove(QLatin1Char('+')))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << shown.toStdString() << "\" for " << whole.toStdString();
}

// What the user reads in a cell of the table and in its tip, and the room the
// cell's text has between its margins.
struct ShownCell {
    QString whole;
    QString painted;
    QString tip;
    int room;
};

// Every cell of the rows on view, as painted, each within its cell.
std::vector<ShownCell> shownCells(QTableWidget* box)
{
    // The view lays out what it put off, as it does before it paints on screen.
    box->doItemsLayout();
    QApplication::sendPostedEvents();
    std::vector<std::pair<QModelIndex, QRect>> onView;
    for (int row = 0; row < box->rowCount(); ++row) {
        for (int column = 0; column < box->columnCount(); ++column) {
            const QModelIndex index = box->model()->index(row, column);
            const QRect cell = box->visualRect(index);
            if (box->viewport()->rect().contains(cell))
                onView.emplace_back(index, cell);
        }
    }
    const auto painted = TestSupport::PaintedTexts(box->viewport());
    const QFontMetrics metrics(box->font());
    const int margin = box->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, box) + 1;
    std::vector<ShownCell> cells;
    for (const auto& [index, cell] : onView) {
        EXPECT_EQ(box->visualRect(index), cell);
        const auto at = std::find_if(painted.begin(), painted.end(), [&](const TestSupport::PaintedText& p) {
            return cell.contains(p.at.toPoint() - QPoint(0, 2));
        });
        EXPECT_NE(at, painted.end()) << index.row() << ", " << index.column();
        if (at == painted.end())
            continue;
        EXPECT_GE(at->at.x(), cell.left());
        EXPECT_LE(at->at.x() + metrics.horizontalAdvance(at->text), cell.right() + 1) << at->text.toStdString();
        const QPoint inside = cell.center();
        QHelpEvent tip(QEvent::ToolTip, inside, box->viewport()->mapToGlobal(inside));
        QApplication::sendEvent(box->viewport(), &tip);
        cells.push_back({index.data().toString(), at->text, tip.isAccepted() ? QToolTip::text() : QString(),
                         cell.width() - 2 * margin});
        QToolTip::hideText();
    }
    return cells;
}

// No cell drops a whole digit, and none shows the ellipsis alone where one digit
// and its power of ten fit; a shortened one holds its whole text as its tip.
void expectEveryCellKeepsItsSize(QTableWidget* box)
{
    const QFontMetrics metrics(box->font());
    for (const ShownCell& cell : shownCells(box)) {
        SCOPED_TRACE(cell.whole.toStdString());
        EXPECT_TRUE(keepsItsSize(cell.painted, cell.whole));
        if (cell.painted == Ellipsis) {
            const std::optional<NumberText::NumberParts> n = NumberText::SplitNumber(cell.whole);
            ASSERT_TRUE(n);
            const QString oneDigit = n->sign + n->SignificantDigits().left(1) + Ellipsis + NumberText::ExponentText(n->Magnitude());
            EXPECT_GT(metrics.horizontalAdvance(oneDigit), cell.room);
        }
        EXPECT_EQ(cell.tip, cell.painted == cell.whole ? QString() : cell.whole);
    }
}

int pdfPageCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = file.readAll();
    // Each page object is "/Type /Page" not followed by "s".
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    return int(QString::fromLatin1(pdf).count(page));
}

} // namespace

TEST(ListWindow, OpenShowsTitledWindowWithTheBarAndAWindowMenuEntry)
{
    App app;
    app.Event_Open();
    ListWindow* w = ListWindow::Open(QStringLiteral("P1 & Co"), QStringLiteral("A2"), 8000);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("P1 & Co - A2 - 8000rpm"));
    EXPECT_EQ(MenuBar::ModelOf(w), app.MenuBar());
    EXPECT_EQ(w->Content()->size(), QSize(640, 400));
    EXPECT_EQ(w->box->geometry(), QRect(20, 20, 600, 320));
    EXPECT_EQ(w->PushButton1->geometry(), QRect(421, 360, 180, 20));
    EXPECT_EQ(w->PushButton1->text(), QStringLiteral("Save as csv file"));
    EXPECT_EQ(w->box->rowCount(), 0);
    EXPECT_EQ(headings(w->box), (QStringList{"J", "CT", "CP", "eta", "Thr [N]", "P [W]", "v [m/s]", "Re 0.7"}));
    ASSERT_TRUE(w->mItem);
    EXPECT_EQ(w->mItem->Text(), QStringLiteral("P1 && Co - A2 - 8000rpm"));

    // An empty airfoil name keeps both dashes.
    EXPECT_EQ(ListWindow::TitleFor(QStringLiteral("P1"), QString(), -5), QStringLiteral("P1 -  - -5rpm"));
}

TEST(ListWindow, TwoTablesAreIndependentAndEachRemovesOnlyItsOwnEntry)
{
    App app;
    app.Event_Open();
    MenuItem* windows = app.MenuBar()->Child(QStringLiteral("WindowMenu"));
    ASSERT_TRUE(windows);
    ListWindow* a = ListWindow::Open(QStringLiteral("P1"), QStringLiteral("A2"), 8000);
    ListWindow* b = ListWindow::Open(QStringLiteral("P1"), QStringLiteral("A2"), 8000);
    a->PopulateBox(sampleResults());
    b->PopulateBox(manyResults(5));
    EXPECT_EQ(a->box->rowCount(), 3);
    EXPECT_EQ(b->box->rowCount(), 5);
    ASSERT_EQ(windows->Count(), 2);
    QPointer<ListWindow> gone(a);
    a->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(gone);
    ASSERT_EQ(windows->Count(), 1);
    EXPECT_EQ(windows->Item(0)->Text(), b->windowTitle());
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(b->box->rowCount(), 5);
}

TEST(ListWindow, WithoutAnApplicationTheWindowOpensWithoutEntry)
{
    ListWindow* w = ListWindow::Open(QStringLiteral("P"), QStringLiteral("A"), 4000);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->mItem);
    w->close(); // the close step skips the missing entry
}

TEST(ListWindow, PopulateBoxFormatsEveryColumnWithItsMask)
{
    ListWindow* w = ListWindow::Open(QStringLiteral("P"), QStringLiteral("A"), 8000);
    w->PopulateBox(sampleResults());
    ASSERT_EQ(w->box->rowCount(), 3);
    EXPECT_EQ(rowTexts(w->box, 0), (QStringList{"0.05", "0.1235", "0.0600", "0.10", "12.346", "234.6", "1.7", "123457"}));
    EXPECT_EQ(rowTexts(w->box, 1), (QStringList{"0.10", "0.1000", "0.0556", "0.46", "10.000", "230.0", "2.7", "130000"}));
    // A value the mask would round to 0 shows its significant digits.
    EXPECT_EQ(rowTexts(w->box, 2), (QStringList{"0.16", "4e-5", "0.0500", "1.00", "0.0004", "229.9", "3.8", "100000"}));
    for (int c = 0; c < ListWindow::Columns; ++c)
        EXPECT_EQ(w->box->item(0, c)->textAlignment(), int(Qt::AlignCenter)) << c;

    // A second fill replaces the rows; no count, or a negative one, leaves none.
    w->PopulateBox(manyResults(2));
    EXPECT_EQ(w->box->rowCount(), 2);
    w->PopulateBox(manyResults(0));
    EXPECT_EQ(w->box->rowCount(), 0);
    w->PopulateBox(manyResults(-7));
    EXPECT_EQ(w->box->rowCount(), 0);
    // 300 points give 300 rows; a count past the arrays' valid points is cut there.
    w->PopulateBox(manyResults(300));
    EXPECT_EQ(w->box->rowCount(), 300);
    EXPECT_EQ(w->box->item(299, 6)->text(), QStringLiteral("300.0"));
    w->PopulateBox(manyResults(100000));
    EXPECT_EQ(w->box->rowCount(), ListWindow::MaxRows);
}

// "," gives a decimal comma and "." a point whatever the user's locale; without a
// choice the locale's own. The masks never group digits, so only the separator differs.
TEST(ListWindow, TheDecimalChoiceHoldsUnderEveryLocale)
{
    PerformanceResults r;
    const double values[] = {0.05, 0.12346, 0.06, 0.456, 1234.5678, 1234567.89, 12.34, 123456.5};
    r.J[0] = values[0];
    r.ks[0] = values[1];
    r.kp[0] = values[2];
    r.eta[0] = values[3];
    r.S[0] = values[4];
    r.P[0] = values[5];
    r.vl[0] = values[6];
    r.Re07[0] = values[7];
    r.count = 1;
    const QStringList pointTexts = {"0.05", "0.1235", "0.0600", "0.46", "1234.568", "1234567.9", "12.3", "123457"};

    struct Case {
        QLocale locale;
        const char* dec;
        char separator;
    };
    const QLocale c = QLocale::c();
    const QLocale de(QLocale::German, QLocale::Germany);
    const Case cases[] = {
        {c, "0", ','}, {c, "1", '.'}, {c, "", '.'}, {de, "0", ','}, {de, "1", '.'}, {de, "", ','},
        // A code from elsewhere that names no separator is no choice.
        {c, "2", '.'}, {de, "2", ','}, {de, "-1", ','}, {de, "0,5", ','},
        // A whole code however written, as the Preferences window reads it.
        {c, "0.0", ','}, {de, "1,0", '.'},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.locale.name().toStdString() + " \"" + k.dec + "\"");
        QLocale::setDefault(k.locale);
        Globals::ThePrefs.clear();
        if (*k.dec)
            Globals::ToPrefs(QStringLiteral("DecDelimiter"), QString::fromLatin1(k.dec));
        ListWindow* w = ListWindow::Open(QStringLiteral("P"), QStringLiteral("A"), 8000);
        w->PopulateBox(r);
        QStringList shown;
        for (int col = 0; col < ListWindow::Columns; ++col)
            shown << w->box->item(0, col)->text();
        QStringList expected = pointTexts;
        expected.replaceInStrings(QStringLiteral("."), QString(QLatin1Char(k.separator)));
        EXPECT_EQ(shown, expected);
        w->close();
    }
    QLocale::setDefault(QLocale::c());
}

// A number wider than its cell is shortened only in its decimals, or shown with a
// power of ten when even its whole digits do not fit, never cut to a number of
// another size ("14047173…" for 1404717334.5); its tip and the CSV file hold it whole.
TEST(ListWindow, ANumberWiderThanItsCellKeepsItsWholeDigits)
{
    for (const char* dec : {"", "0"}) {
        SCOPED_TRACE(dec);
        Globals::ThePrefs.clear();
        if (*dec)
            Globals::ToPrefs(QStringLiteral("DecDelimiter"), QString::fromLatin1(dec));
        const QString point = *dec ? QStringLiteral(",") : QStringLiteral(".");
        ListWindow* w = ListWindow::Open(QStringLiteral("P"), QStringLiteral("A"), 80000);
        w->PopulateBox(hugeResults());
        const QSize extra = w->size() - w->Content()->size();
        for (const int width : {640, 520, 400}) {
            SCOPED_TRACE(width);
            w->resize(QSize(width, 400) + extra);
            EXPECT_EQ_SOON(w->Content()->width(), width);
            expectEveryCellKeepsItsSize(w->box);
            const std::vector<ShownCell> cells = shownCells(w->box);
            ASSERT_EQ(cells.size(), 8u);
            if (width == 640) {
                // The thrust keeps its whole digits, the power has too many of them.
                EXPECT_TRUE(cells[4].painted.startsWith(QStringLiteral("1959039")) && cells[4].painted.endsWith(Ellipsis));
                EXPECT_TRUE(cells[5].painted.startsWith(QStringLiteral("1") + point + QStringLiteral("4"))
                            && cells[5].painted.endsWith(QStringLiteral("e+9")));
                EXPECT_EQ(cells[7].painted, QStringLiteral("33808096"));
            } else if (width == 520) {
                // A power of ten added to a whole number takes the table's separator.
                EXPECT_TRUE(cells[7].painted.startsWith(QStringLiteral("3") + point + QStringLiteral("3"))
                            && cells[7].painted.endsWith(QStringLiteral("e+7")));
            }
        }
        const QString csv = QString::fromUtf8(w->CsvText());
        EXPECT_TRUE(csv.contains(QStringLiteral("1959039") + point + QStringLiteral("513")));
        EXPECT_TRUE(csv.contains(QStringLiteral("1404717334") + point + QStringLiteral("5")));
        EXPECT_TRUE(csv.contains(QStringLiteral("33808096")));
        w->close();
    }
    Globals::ThePrefs.clear();
}

namespace {

// A main window on the shipped database, built in dir.
MainWindow* openShipped(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("HarnveldData.rpd"));
    QString error;
    EXPECT_EQ(ShippedDatabase::Build(QStringLiteral(HARNVELD_SHIPPED_DATA), path, &error), ShippedDatabase::Result::Built)
        << error.toStdString();
    for (int i = 0; i <= 10; ++i)
        Globals::rR[std::size_t(i)] = i / 10.0;
    Globals::ToPrefs(QStringLiteral("rho"), QStringLiteral("1.225"));
    auto db = std::make_unique<ClassDB>();
    EXPECT_EQ(db->OpenDB(path), ClassDB::Opened);
    MainWindow* main = WindowBase::Create<MainWindow>(std::move(db));
    main->show();
    return main;
}

// The main window's propeller computed at rpm, as Return in its rpm field does.
void computeAt(MainWindow* main, const char* rpm)
{
    ChangeEvents::SetText(main->EditF_n, QString::fromLatin1(rpm));
    main->EditF_n_KeyDown(QStringLiteral("\r"));
}

// The result table the main window's button opens.
ListWindow* openTable(MainWindow* main)
{
    const QWidgetList before = QApplication::topLevelWidgets();
    main->BevelButton1->click();
    ListWindow* table = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* candidate = qobject_cast<ListWindow*>(top); candidate && !before.contains(top))
            table = candidate;
    return table;
}

} // namespace

// Where a user meets it: the shipped light-aircraft propeller at 80000 rpm.
TEST(ListWindow, TheShippedLightAircraftPropellerAt80000RpmShowsEveryNumberAtItsSize)
{
    QTemporaryDir dir;
    MainWindow* main = openShipped(dir);
    const int row = main->PopupProp->findText(QStringLiteral("1.75 m light aircraft"));
    ASSERT_GE(row, 0);
    ChangeEvents::SetListIndex(main->PopupProp, row);
    computeAt(main, "80000");
    ListWindow* table = openTable(main);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->windowTitle(), QStringLiteral("1.75 m light aircraft - ") + main->prop->prof.name
                                        + QStringLiteral(" - 80000rpm"));
    ASSERT_GE(table->box->rowCount(), 10);
    EXPECT_GE(table->box->item(0, 5)->text().indexOf(QLatin1Char('.')), 10); // a power of 1e9 W and more

    // As it opens, the powers are shortened; narrowed, more columns are.
    const std::vector<ShownCell> opened = shownCells(table->box);
    EXPECT_TRUE(std::any_of(opened.begin(), opened.end(), [](const ShownCell& c) { return c.painted != c.whole; }));
    const QSize extra = table->size() - table->Content()->size();
    for (const int width : {640, 400}) {
        SCOPED_TRACE(width);
        table->resize(QSize(width, 400) + extra);
        EXPECT_EQ_SOON(table->Content()->width(), width);
        expectEveryCellKeepsItsSize(table->box);
    }
    table->close();
    main->close();
}

// A result the column's decimals would round to 0 shows its significant digits, in
// the table, its printout and its CSV file, with the chosen decimal separator; one
// the mask keeps a digit of reads as the mask gives it. At each column's edges:
// below, at and past the last decimal its mask shows, negative, and 0 itself.
TEST(ListWindow, ANonzeroResultNeverShowsAs0)
{
    struct Case {
        int column;
        double value;
        const char* shown; // with a decimal point
    };
    const Case cases[] = {
        // J and eta, "###.00"
        {0, 0.0049, "0.0049"}, {0, 0.005, "0.01"}, {0, 0.01, "0.01"}, {0, -0.0049, "-0.0049"},
        {0, 0.0000123, "1.23e-5"}, {0, 0, "0.00"}, {3, 0.001, "0.001"}, {3, 0.00449, "0.00449"}, {3, -0.004, "-0.004"},
        {3, 0.999, "1.00"},
        // CT and CP, "#####.0000"
        {1, 0.00004, "4e-5"}, {1, 0.000049, "4.9e-5"}, {1, 0.00005, "0.0001"}, {1, 0.0001, "0.0001"},
        {1, -0.00004, "-4e-5"}, {2, 0.00012345, "0.0001"}, {2, 0.0000123456, "1.23e-5"}, {2, 0, "0.0000"},
        // thrust, "#######.000"
        {4, 0.0004, "0.0004"}, {4, 0.000123456, "0.000123"}, {4, 0.0005, "0.001"}, {4, -0.0004, "-0.0004"},
        {4, 14.592, "14.592"},
        // power and flight speed, "#######.0" and "#####.0"
        {5, 0.04, "0.04"}, {5, 0.0449, "0.0449"}, {5, 0.05, "0.1"}, {5, -0.04, "-0.04"}, {5, -1.5, "-1.5"},
        {6, 0.0123456, "0.0123"}, {6, 0.05, "0.1"},
        // Reynolds number, "######"
        {7, 0.4, "0.4"}, {7, 0.49, "0.49"}, {7, 0.5, "1"}, {7, -0.4, "-0.4"}, {7, 123456.5, "123457"},
    };
    const int rows = int(std::size(cases));
    PerformanceResults r;
    for (int i = 0; i < rows; ++i) {
        const std::size_t k = std::size_t(i);
        for (PerformanceResults::Array* column : {&r.J, &r.ks, &r.kp, &r.eta, &r.S, &r.P, &r.vl, &r.Re07})
            (*column)[k] = 1;
        const std::array<PerformanceResults::Array*, 8> columns{&r.J, &r.ks, &r.kp, &r.eta, &r.S, &r.P, &r.vl, &r.Re07};
        (*columns[std::size_t(cases[i].column)])[k] = cases[i].value;
    }
    r.count = rows;
    Globals::ToPrefs(QStringLiteral("Delimiter"), QStringLiteral("0"));
    Globals::SetDelimiter();
    for (const char* dec : {"1", "0"}) {
        SCOPED_TRACE(std::string("DecDelimiter ") + dec);
        Globals::ToPrefs(QStringLiteral("DecDelimiter"), QString::fromLatin1(dec));
        ListWindow* table = ListWindow::Open(QStringLiteral("P"), QStringLiteral("A"), 1000);
        table->PopulateBox(r);
        ASSERT_EQ(table->box->rowCount(), rows);
        RecordingGraphics g(600, 20000);
        table->DrawPrintout(g, [] { return false; });
        const QStringList csv = QString::fromUtf8(table->CsvText()).split(QLatin1Char('\n'));
        for (int i = 0; i < rows; ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(std::to_string(c.column) + ": " + std::to_string(c.value));
            QString shown = QString::fromLatin1(c.shown);
            if (*dec == '0')
                shown.replace(QLatin1Char('.'), QLatin1Char(','));
            EXPECT_EQ(table->box->item(i, c.column)->text(), shown);
            // On paper in its row and column, and in its field of the file.
            std::vector<RecordingGraphics::Op> printed;
            for (const RecordingGraphics::Op& op : g.OpsOf(RecordingGraphics::Kind::String))
                if (op.v[1] == 124 + 12 * i)
                    printed.push_back(op);
            ASSERT_EQ(printed.size(), std::size_t(ListWindow::Columns));
            EXPECT_EQ(printed[std::size_t(c.column)].text, shown);
            const QStringList fields = csv.value(i + 1).split(Globals::Delimiter);
            ASSERT_EQ(fields.size(), ListWindow::Columns);
            EXPECT_EQ(fields[c.column], shown);
        }
        table->close();
    }
    Globals::ThePrefs.clear();
}

TEST(ListWindow, TheTableFollowsTheWindowSizeAndTheButtonItsCorner)
{
    ListWindow* w = ListWindow::Open(QStringLiteral("P"), QStringLiteral("A"), 8000);
    const QSize extra = w->size() - w->Content()->size();
    w->resize(QSize(800, 500) + extra);
    EXPECT_EQ_SOON(w->Content()->size(), QSize(800, 500));
    EXPECT_EQ(w->box->geometry(), QRect(20, 20, 760, 420));
    EXPECT_EQ(w->PushButton1->geometry(), QRect(581, 460, 180, 20));
    w->resize(QSize(300, 200) + extra);
    EXPECT_EQ_SOON(w->Content()->size(), QSize(300, 200));
    EXPECT_EQ(w->box->geometry(), QRect(20, 20, 260, 120));
    EXPECT_EQ(w->PushButton1->geometry(), QRect(81, 160, 180, 20));
}

TEST(ListWindow, PrintoutLayout)
{
    ListWindow* w = ListWindow::Open(QStringLiteral("P1"), QString(), 8000);
    w->PopulateBox(sampleResults());
    RecordingGraphics g(600, 800);
    int pages = 1;
    w->DrawPrintout(g, [&] { return ++pages, true; });
    EXPECT_EQ(pages, 1);

    auto at = [&](const QString& text) { return g.Strings(text); };
    ASSERT_EQ(at(QStringLiteral("P1")).size(), 1u);
    const auto name = at(QStringLiteral("P1"))[0];
    EXPECT_EQ(xy(name), (std::vector<int>{20, 32}));
    EXPECT_TRUE(name.bold);
    EXPECT_EQ(name.textSize, 14);
    ASSERT_EQ(at(QStringLiteral("Profile ")).size(), 1u); // an empty airfoil name
    EXPECT_EQ(xy(at(QStringLiteral("Profile "))[0]), (std::vector<int>{20, 56}));
    EXPECT_FALSE(at(QStringLiteral("Profile "))[0].bold);
    EXPECT_EQ(at(QStringLiteral("Profile "))[0].textSize, 10);
    ASSERT_EQ(at(QStringLiteral("8000rpm")).size(), 1u);
    EXPECT_EQ(xy(at(QStringLiteral("8000rpm"))[0]), (std::vector<int>{20, 80}));

    // The printout keeps "S [N]"; headings and cells end at the tab of their column.
    EXPECT_TRUE(at(QStringLiteral("Thr [N]")).empty());
    const QStringList printed{"J", "CT", "CP", "eta", "S [N]", "P [W]", "v [m/s]", "Re 0.7"};
    for (int c = 0; c < 8; ++c) {
        const auto ops = at(printed[c]);
        ASSERT_EQ(ops.size(), 1u) << c;
        const int width = int(printed[c].size() * RecordingGraphics::CharWidth(9));
        EXPECT_EQ(xy(ops[0]), (std::vector<int>{50 * (c + 1) - width, 112})) << c;
        EXPECT_TRUE(ops[0].bold);
        EXPECT_EQ(ops[0].textSize, 9);
    }
    const auto cell = at(QStringLiteral("123457"));
    ASSERT_EQ(cell.size(), 1u);
    EXPECT_EQ(xy(cell[0]), (std::vector<int>{400 - 27, 124}));
    EXPECT_FALSE(cell[0].bold);
    EXPECT_EQ(at(QStringLiteral("229.9"))[0].v[1], 124 + 2 * 12);
    EXPECT_EQ(g.OpsOf(RecordingGraphics::Kind::String).size(), 3u + 8u + 3u * 8u);
}

// Names too long for the page are shortened at their end, so that the heading stays
// on the paper; the rpm under them stays whole.
TEST(ListWindow, LongNamesAreShortenedToThePage)
{
    const QString prop = QStringLiteral("Propeller ") + QString(220, QLatin1Char('p'));
    const QString foil = QStringLiteral("Airfoil ") + QString(212, QLatin1Char('a'));
    ListWindow* w = ListWindow::Open(prop, foil, 8000);
    w->PopulateBox(sampleResults());
    for (int width : {600, 450}) {
        SCOPED_TRACE(width);
        RecordingGraphics g(width, 800);
        w->DrawPrintout(g, [] { return false; });
        const auto strings = g.OpsOf(RecordingGraphics::Kind::String);
        ASSERT_GE(strings.size(), 3u);
        for (const auto& op : strings)
            EXPECT_LE(op.v[0] + op.text.size() * RecordingGraphics::CharWidth(op.textSize), width - 20) << op.text.toStdString();
        EXPECT_TRUE(strings[0].text.startsWith(QStringLiteral("Propeller pp")));
        EXPECT_TRUE(strings[0].text.endsWith(QChar(0x2026)));
        EXPECT_TRUE(strings[1].text.startsWith(QStringLiteral("Profile Airfoil aa")));
        EXPECT_TRUE(strings[1].text.endsWith(QChar(0x2026)));
        EXPECT_EQ(strings[2].text, QStringLiteral("8000rpm"));
    }
}

// On paper too a number too wide for its column keeps its whole digits, and keeps
// a blank's room to the column before it, so that two numbers never read as one.
TEST(ListWindow, PrintedNumbersFitTheirColumns)
{
    ListWindow* w = ListWindow::Open(QStringLiteral("P"), QStringLiteral("A"), 80000);
    w->PopulateBox(hugeResults());
    RecordingGraphics g(600, 800);
    w->DrawPrintout(g, [] { return true; });
    std::vector<RecordingGraphics::Op> cells;
    for (const RecordingGraphics::Op& op : g.OpsOf(RecordingGraphics::Kind::String))
        if (op.v[1] == 124)
            cells.push_back(op);
    ASSERT_EQ(cells.size(), 8u);
    const double blank = RecordingGraphics::CharWidth(9);
    for (int c = 0; c < 8; ++c) {
        const RecordingGraphics::Op& op = cells[std::size_t(c)];
        SCOPED_TRACE(op.text.toStdString());
        const int width = int(op.text.size() * blank);
        EXPECT_EQ(op.v[0] + width, 50 * (c + 1));
        EXPECT_GE(op.v[0], 50 * c + blank);
        EXPECT_TRUE(keepsItsSize(op.text, w->box->item(0, c)->text()));
    }
    EXPECT_EQ(cells[4].text, QStringLiteral("1959039.5\u2026"));
    EXPECT_EQ(cells[5].text, QStringLiteral("1.4047\u2026e+9"));
    EXPECT_EQ(cells[7].text, QStringLiteral("33808096"));
}

TEST(ListWindow, RowsBeyondThePageGoOnToFurtherPages)
{
    ListWindow* w = ListWindow::Open(QStringLiteral("P"), QStringLiteral("A"), 8000);
    w->PopulateBox(manyResults(300));
    RecordingGraphics g(500, 700);
    std::vector<std::size_t> breaks; // string ops drawn before each new page
    w->DrawPrintout(g, [&] { return breaks.push_back(g.ops.size()), true; });
    // Page 1: rows at 124 ... 688 (48 rows); further pages: rows at 44 ... 692 (55 rows).
    ASSERT_EQ(breaks.size(), 5u);
    EXPECT_EQ(breaks[0], 3u + 8u + 48u * 8u);
    EXPECT_EQ(breaks[1] - breaks[0], 8u + 55u * 8u);
    EXPECT_EQ(g.ops[breaks[0]].text, QStringLiteral("J"));
    EXPECT_EQ(g.ops[breaks[0]].v[1], 32);
    EXPECT_EQ(g.ops[breaks[0] + 8].v[1], 44);
    // Every row is printed once: 300 rows of eight cells, a heading row per page.
    EXPECT_EQ(g.OpsOf(RecordingGraphics::Kind::String).size(), 3u + 6u * 8u + 300u * 8u);
    for (const auto& op : g.ops)
        EXPECT_LE(op.v[1] + 3, 700);

    // A surface without a further page ends the printout there.
    RecordingGraphics one(500, 700);
    w->DrawPrintout(one, [] { return false; });
    EXPECT_EQ(one.ops.size(), 3u + 8u + 48u * 8u);
}

TEST(ListWindow, PrintGoesToTheChosenPdfWithTheStoredPageSetup)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("table.pdf"));
    PrinterSetup::Store(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                    QPageLayout::Millimeter));
    ListWindow* w = ListWindow::Open(QStringLiteral("P1"), QStringLiteral("A2"), 8000);
    w->PopulateBox(manyResults(30));
    TestSupport::Prompts().PrintToPdf(pdf);
    EXPECT_FALSE(w->_FilePrint_Action());
    EXPECT_TRUE(TestSupport::Prompts().Messages().isEmpty());
    // A5 landscape leaves 128 mm of height: the 30 rows need a second page.
    EXPECT_EQ(pdfPageCount(pdf), 2);
    if (!QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) {
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        ASSERT_TRUE(info.waitForFinished(20000));
        const QString output = QString::fromLatin1(info.readAllStandardOutput());
        EXPECT_TRUE(output.contains(QStringLiteral("595 x 420 pts (A5)"))) << output.toStdString();
    }
    // The print command is not stored back.
    EXPECT_EQ(PrinterSetup::Stored()->pageSize().id(), QPageSize::A5);

    // A look at the pages: HARNVELD_PRINT_PNG=<prefix> renders them with pdftoppm.
    const QString png = qEnvironmentVariable("HARNVELD_PRINT_PNG");
    if (!png.isEmpty())
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"), pdf, png + QStringLiteral("-table")});
}

TEST(ListWindow, PrintCommandFromTheMenuAndCancelledOrFailedPrinting)
{
    QTemporaryDir dir;
    App app;
    app.Event_Open();
    ListWindow* w = ListWindow::Open(QStringLiteral("P1"), QStringLiteral("A2"), 8000);
    w->PopulateBox(sampleResults());
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));

    const QString pdf = dir.filePath(QStringLiteral("menu.pdf"));
    TestSupport::Prompts().PrintToPdf(pdf);
    MenuCommands::Invoke(QStringLiteral("FilePrint"));
    EXPECT_EQ(pdfPageCount(pdf), 1);

    // Cancelled: no output, no message.
    const QString none = dir.filePath(QStringLiteral("none.pdf"));
    TestSupport::Prompts().CancelPrint();
    EXPECT_FALSE(w->_FilePrint_Action());
    EXPECT_FALSE(QFile::exists(none));
    EXPECT_TRUE(TestSupport::Prompts().Messages().isEmpty());

    // An output that cannot be written is reported, not passed over.
    TestSupport::Prompts().PrintToPdf(dir.filePath(QStringLiteral("no/such/folder/x.pdf")));
    EXPECT_FALSE(w->_FilePrint_Action());
    EXPECT_EQ(TestSupport::Prompts().Messages(), QStringList{QStringLiteral("The result table could not be printed.")});
}

// Tab leaves the table for "Save as csv file" and Shift+Tab comes back: the arrow
// keys walk the rows, Tab walks the controls.
TEST(ListWindow, TabLeavesTheTableAndShiftTabComesBack)
{
    ListWindow* w = ListWindow::Open(QStringLiteral("P1"), QStringLiteral("A2"), 8000);
    w->PopulateBox(sampleResults());
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->box->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(w->box->hasFocus());
    QTest::keyClick(w->box, Qt::Key_Down);
    EXPECT_TRUE(w->box->hasFocus());
    QTest::keyClick(w->box, Qt::Key_Tab);
    EXPECT_TRUE(w->PushButton1->hasFocus());
    QTest::keyClick(w->PushButton1, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(w->box->hasFocus());
    QTest::keyClick(w->box, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_FALSE(w->box->hasFocus());
    w->close();
}

// The table opens with the focus in it and its first row marked as the current
// one before any key is pressed; Down goes on to the second row.
TEST(ListWindow, OpensWithTheFocusInTheTableAndItsFirstRowMarked)
{
    ListWindow* w = ListWindow::Open(QStringLiteral("P1"), QStringLiteral("A2"), 8000);
    w->PopulateBox(sampleResults());
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    EXPECT_TRUE(w->box->hasFocus());
    EXPECT_EQ(w->box->currentRow(), 0);
    EXPECT_TRUE(w->box->selectionModel()->isRowSelected(0, QModelIndex()));

    const QImage shown = w->box->viewport()->grab().toImage();
    const QColor mark = w->box->palette().color(QPalette::Active, QPalette::Highlight);
    // The pixels of the row in the colour that marks a selection.
    auto marked = [&](int row) {
        const QRect cell = w->box->visualRect(w->box->model()->index(row, 0));
        int n = 0;
        for (int y = std::max(0, cell.top()); y <= cell.bottom() && y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                n += shown.pixelColor(x, y).rgb() == mark.rgb() ? 1 : 0;
        return n;
    };
    EXPECT_GT(marked(0), shown.width() * 4);
    EXPECT_EQ(marked(1), 0);

    QTest::keyClick(w->box, Qt::Key_Down);
    EXPECT_EQ(w->box->currentRow(), 1);
    w->close();
}
