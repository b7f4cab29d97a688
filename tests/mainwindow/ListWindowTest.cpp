#include "TestSupport.h"
#include "app/App.h"
#include "app/PrinterSetup.h"
#include "mainwindow/ListWindow.h"
#include "mainwindow/PerformanceResults.h"
#include "model/Globals.h"
#include "platform/MenuBar.h"
#include "platform/MenuCommands.h"
#include "platform/RecordingGraphics.h"

#include <QFile>
#include <QHeaderView>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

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
    EXPECT_EQ(rowTexts(w->box, 2), (QStringList{"0.16", "0.0000", "0.0500", "1.00", "0.000", "229.9", "3.8", "100000"}));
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

TEST(ListWindow, TheTableFollowsTheWindowSizeAndTheButtonItsCorner)
{
    ListWindow* w = ListWindow::Open(QStringLiteral("P"), QStringLiteral("A"), 8000);
    const QSize extra = w->size() - w->Content()->size();
    w->resize(QSize(800, 500) + extra);
    QTRY_COMPARE(w->Content()->size(), QSize(800, 500));
    EXPECT_EQ(w->box->geometry(), QRect(20, 20, 760, 420));
    EXPECT_EQ(w->PushButton1->geometry(), QRect(581, 460, 180, 20));
    w->resize(QSize(300, 200) + extra);
    QTRY_COMPARE(w->Content()->size(), QSize(300, 200));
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
