/*
 * Draws the main window's printout on a recording graphics surface and reads back the recorded
 * picture and string operations. This checks page layout, heading text, shortening of long names
 * and the dash for uncomputable values without a printer. Most tests open a window on a fresh
 * database that holds propeller P1 on airfoil A2 at 8000 rpm, and the others build their own data.
 * One test goes through File > Print, with the test prompts answering Cancel or printing to a PDF.
 * Another deletes the last propeller and checks that printing is disabled and draws nothing.
 */
#include "MainWindowTestSupport.h"
#include "TestSupport.h"
#include "app/App.h"
#include "mainwindow/ListWindow.h"
#include "mainwindow/PerformanceResults.h"
#include "platform/MenuBar.h"
#include "platform/MenuCommands.h"
#include "platform/MenuItem.h"
#include "platform/NumberText.h"
#include "platform/RecordingGraphics.h"
#include "propeditor/PropDialog.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <cmath>
#include <limits>
#include <gtest/gtest.h>

using namespace MainWindowTest;

namespace {

class MainWindowPrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Globals come first, so the window's calculation finds the radius table and the air
        // density.
        SetUpGlobals();
        // Fill runs on a connection of its own, which is closed before OpenWindow; propId is
        // captured from inside the lambda.
        data.Fill([&](ClassDB* db) { propId = AddPropeller(db, QStringLiteral("P1"), AddAirfoil(db, QStringLiteral("A2"))); });
        // OpenWindow stores propId under the "prop" preference, so the window opens on P1.
        w = OpenWindow(data, propId);
        ASSERT_TRUE(w);
    }
    Database data;
    int32_t propId = 0;
    // A QPointer turns null if the window is deleted, so the ASSERT_TRUE in SetUp also fails for a
    // window that destroyed itself while opening.
    QPointer<MainWindow> w;
};

} // namespace

TEST_F(MainWindowPrint, PageHoldsTitleInformationLineAndTheFittedPicture)
{
    // The window must have computed at least one result row before its printout is examined.
    ASSERT_GT(w->results.count, 0);
    struct Case { int width, height, picWidth, picHeight; };
    // Each case gives a page width and height and the picture size expected at (20, 64). A 640 x
    // 364 page gives 512 x 291, and so does 800 x 1000, so a larger page does not grow the picture
    // past 512 wide. 400 x 600 gives 320 x 182, and the short 640 x 182 page gives 256 x 145, each
    // near the same proportion.
    const Case cases[] = {{640, 364, 512, 291}, {800, 1000, 512, 291}, {400, 600, 320, 182}, {640, 182, 256, 145}};
    for (const Case& c : cases) {
        RecordingGraphics g(c.width, c.height);
        w->DrawPrintout(g);
        const auto pictures = g.OpsOf(RecordingGraphics::Kind::Picture);
        ASSERT_EQ(pictures.size(), 1u);
        // The picture op records x, y, width and height, and the streamed page size names the
        // failing case.
        EXPECT_EQ(pictures[0].v, (std::vector<int>{20, 64, c.picWidth, c.picHeight})) << c.width << "x" << c.height;

        const auto strings = g.OpsOf(RecordingGraphics::Kind::String);
        // There are exactly two strings, the title and the information line.
        ASSERT_EQ(strings.size(), 2u);
        EXPECT_EQ(strings[0].text, "P1");
        // The title sits at (20, 32), bold at size 14, above the picture's top at 64.
        EXPECT_EQ(strings[0].v[0], 20);
        EXPECT_EQ(strings[0].v[1], 32);
        EXPECT_TRUE(strings[0].bold);
        EXPECT_EQ(strings[0].textSize, 14);
        // The line joins rpm, airfoil and pitch ratio with four-space gaps, and takes the two
        // label texts from the window, so their formatting is not fixed here.
        EXPECT_EQ(strings[1].text, "8000rpm    Profile A2    H/D0.7 " + w->StaticText2->text() + "    " + w->StaticText6->text());
        // Only the y of 56 is checked, which lies between the title at 32 and the picture at 64.
        EXPECT_EQ(strings[1].v[1], 56);
        EXPECT_FALSE(strings[1].bold);
        EXPECT_EQ(strings[1].textSize, 10);
    }
}

// A propeller name of 230 characters and an airfoil name of 220: both are shortened
// at their end so that every number of the heading is on the paper.
TEST(MainWindowPrintNames, LongNamesAreShortenedSoTheHeadingKeepsItsNumbers)
{
    SetUpGlobals();
    Database data;
    const QString prop = QStringLiteral("Propeller ") + QString(220, QLatin1Char('p'));
    const QString foil = QStringLiteral("Airfoil ") + QString(212, QLatin1Char('a'));
    int32_t id = 0;
    // Passing tau 1.5 makes the line end with a nonzero blade angle adjust, "1.5°".
    data.Fill([&](ClassDB* db) { id = AddPropeller(db, prop, AddAirfoil(db, foil), 8000, 1.5); });
    MainWindow* w = OpenWindow(data, id);
    ASSERT_GT(w->results.count, 0);
    // This is the tail that every shortened information line must keep whole after the ellipsis.
    const QString numbers = "    H/D0.7 " + w->StaticText2->text() + "    Blade angle adjust 1.5°";
    // 595 and 842 are the A4 widths in points, in portrait and landscape.
    for (int width : {595, 842}) {
        SCOPED_TRACE(width);
        RecordingGraphics g(width, 800);
        w->DrawPrintout(g);
        const auto strings = g.OpsOf(RecordingGraphics::Kind::String);
        ASSERT_EQ(strings.size(), 2u);
        for (const auto& op : strings)
            EXPECT_LE(op.v[0] + op.text.size() * RecordingGraphics::CharWidth(op.textSize), width - 20) << op.text.toStdString();
        EXPECT_TRUE(strings[0].text.startsWith(QStringLiteral("Propeller pp")));
        // U+2026 is the horizontal ellipsis, and the title is cut at its end.
        EXPECT_TRUE(strings[0].text.endsWith(QChar(0x2026)));
        EXPECT_TRUE(strings[1].text.startsWith(QStringLiteral("8000rpm    Profile Airfoil aa")));
        // Only the airfoil name is cut; the numbers follow the ellipsis unbroken.
        EXPECT_TRUE(strings[1].text.endsWith(QChar(0x2026) + numbers)) << strings[1].text.toStdString();
    }
    w->close();
}

TEST_F(MainWindowPrint, PrintsOnePageIntoAPdfAndCancelPrintsNothing)
{
    auto& p = TestSupport::Prompts();
    const QString pdf = data.dir.filePath(QStringLiteral("main.pdf"));
    // The preference is emptied first, so the check after printing shows whether anything wrote
    // it.
    Globals::ToPrefs(QStringLiteral("PrinterSetup"), QString());

    // Answers are queued before the action that asks for them.
    p.CancelPrint();
    EXPECT_FALSE(w->_FilePrint_Action());
    EXPECT_FALSE(QFile::exists(pdf));

    p.PrintToPdf(pdf);
    EXPECT_FALSE(w->_FilePrint_Action());
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // A PDF page object is "/Type /Page" followed by a newline, carriage return or space.
    // Requiring one of these keeps the "/Type /Pages" of the page tree out of the count, so the
    // sum is the number of pages.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1);
    EXPECT_EQ(Globals::FromPrefs(QStringLiteral("PrinterSetup")), QString()); // printing never writes it
    // No message was shown on either path.
    EXPECT_TRUE(p.Messages().isEmpty());

    // A look at the page: HARNVELD_PRINT_PNG=<prefix> renders it with pdftoppm.
    const QString png = qEnvironmentVariable("HARNVELD_PRINT_PNG");
    // pdftoppm runs only when the variable is set, at 100 dpi, writing PNGs under the given
    // prefix. Its exit code is ignored, so the test does not depend on the tool.
    if (!png.isEmpty())
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"), pdf, png});
}

namespace {

// Returns the strings the window's printout draws on a 640 x 800 page, in recording order; the
// list is empty when nothing is drawn.
QStringList printedStrings(MainWindow* w)
{
    RecordingGraphics g(640, 800);
    w->DrawPrintout(g);
    QStringList texts;
    for (const auto& op : g.OpsOf(RecordingGraphics::Kind::String))
        texts << op.text;
    return texts;
}

// Returns true when the text holds "nan" or "inf" in any letter case, the words that non-finite
// doubles become when formatted, such as "nan", "-inf" or "NaN".
bool holdsNoNumberWord(const QString& text)
{
    return text.contains(QStringLiteral("nan"), Qt::CaseInsensitive)
           || text.contains(QStringLiteral("inf"), Qt::CaseInsensitive);
}

} // namespace

// A diameter of 0, stored by an older version, gives a pitch ratio that cannot be
// computed; a result table may hold such a value too. The window, its printout,
// the table, the table's printout and its CSV show a dash there, never "NaN" or
// "inf".
TEST(MainWindowNoNumber, AValueThatCannotBeComputedShowsAsADashEverywhere)
{
    SetUpGlobals();
    Database data;
    int32_t id = 0;
    data.Fill([&](ClassDB* db) {
        id = AddPropeller(db, QStringLiteral("Old file"), AddAirfoil(db, QStringLiteral("A2")));
        // The propeller is stored whole first, then its diameter is set to 0 by plain SQL. An
        // ASSERT inside the lambda returns only from the lambda.
        ASSERT_TRUE(db->Execute(QStringLiteral("update Props set Dia=0 where myid=?"), {DbValue(id)}));
    });
    // NumberText::NoValue() supplies the dash that every place below is compared with.
    const QString dash = NumberText::NoValue();
    MainWindow* w = OpenWindow(data, id);
    ASSERT_TRUE(w);
    ASSERT_EQ(w->prop->Dia, 0);
    EXPECT_EQ(w->StaticText2->text(), dash);
    const QStringList heading = printedStrings(w);
    ASSERT_EQ(heading.size(), 2);
    EXPECT_TRUE(heading[1].contains(QStringLiteral("H/D0.7 ") + dash)) << heading[1].toStdString();
    // The window's own labels must also hold no nan or inf word.
    for (QLabel* label : {w->StaticText1, w->StaticText2, w->StaticText6, w->StaticText7})
        EXPECT_FALSE(holdsNoNumberWord(label->text())) << label->text().toStdString();
    for (const QString& text : heading)
        EXPECT_FALSE(holdsNoNumberWord(text)) << text.toStdString();
    w->close();

    // A table whose results hold values that are no numbers.
    PerformanceResults r;
    // The table has two rows, and four fields are set to NaN, +inf and -inf, so each rendering
    // below must show exactly four dashes.
    r.count = 2;
    r.rpm = 8000;
    r.J[0] = std::nan("");
    r.ks[0] = std::numeric_limits<double>::infinity();
    r.kp[1] = -std::numeric_limits<double>::infinity();
    r.Re07[1] = std::nan("");
    ListWindow* table = ListWindow::Open(QStringLiteral("P"), QStringLiteral("A"), 8000);
    table->PopulateBox(r);
    struct Where {
        const char* what;
        QString text;
    };
    QStringList cells;
    // Collects every cell's text row by row, ListWindow::Columns cells to a row.
    for (int row = 0; row < table->box->rowCount(); ++row)
        for (int c = 0; c < ListWindow::Columns; ++c)
            cells << table->box->item(row, c)->text();
    RecordingGraphics g(595, 842);
    table->DrawPrintout(g, [] { return false; });
    QStringList printed;
    for (const auto& op : g.OpsOf(RecordingGraphics::Kind::String))
        printed << op.text;
    // The same four values appear in three renderings, each joined into one text so that one count
    // checks it.
    const Where places[] = {
        {"table", cells.join(QLatin1Char('|'))},
        {"table printout", printed.join(QLatin1Char('|'))},
        {"CSV", QString::fromUtf8(table->CsvText())},
    };
    for (const Where& place : places) {
        SCOPED_TRACE(place.what);
        EXPECT_FALSE(holdsNoNumberWord(place.text)) << place.text.toStdString();
        // Exactly four dashes means one per non-finite value and no other cell shown as a dash.
        EXPECT_EQ(place.text.count(dash), 4) << place.text.toStdString();
    }
    table->close();
}

// Once the last propeller is deleted, nothing of it is printed: File > Print is
// grey, as the result table button is, and printing draws nothing.
TEST(MainWindowPrintDeleted, WithoutAPropellerPrintIsGreyAndPrintsNothing)
{
    SetUpGlobals();
    Database data;
    int32_t id = 0;
    data.Fill([&](ClassDB* db) { id = AddPropeller(db, QStringLiteral("Last"), AddAirfoil(db, QStringLiteral("First foil"))); });
    // With the App opened, the window joins the application's menu bar, where FilePrint is looked
    // up.
    App app;
    app.Event_Open();
    MainWindow* w = OpenWindow(data, id);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    MenuItem* print = app.MenuBar()->FindItem(QStringLiteral("FilePrint"));
    ASSERT_TRUE(print);
    // The enable pass runs with the window active, once here and again after the delete.
    MenuCommands::RunEnableMenuItems(app.MenuBar());
    EXPECT_TRUE(print->Enabled());

    w->ItemEditWindow(QStringLiteral("Props"), id);
    auto* e = dynamic_cast<PropDialog*>(w->PropDia.data());
    ASSERT_TRUE(e && QTest::qWaitFor([e] { return !e->inhibit; }, 2000));
    auto& p = TestSupport::Prompts();
    // The answer is queued before the editor's button 0 is pressed, so its confirmation is
    // answered with Delete.
    p.ClickButton(QStringLiteral("Delete"));
    e->PushB_Action(0);
    ASSERT_EQ(w->PopupProp->count(), 2); // the separator and "New"
    e->close();
    // The editor held the focus, so the window is made active again before the next enable pass.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    MenuCommands::RunEnableMenuItems(app.MenuBar());
    EXPECT_FALSE(print->Enabled());
    EXPECT_FALSE(w->BevelButton1->isEnabled());
    EXPECT_TRUE(printedStrings(w).isEmpty());
    // This counts the prompts shown so far; an unchanged count after _FilePrint_Action means no
    // print dialog was opened.
    const std::size_t asked = p.shown.size();
    w->_FilePrint_Action();
    EXPECT_EQ(p.shown.size(), asked); // no print dialog
    w->close();
}

// While the chord factor is not 1 the results are not those of the stored chords:
// the window says so beside the blade angle adjust, and so does its printout.
TEST_F(MainWindowPrint, AChordFactorOtherThanOneIsShownAndPrinted)
{
    struct Case {
        double factor;
        const char* shown;
    };
    // A factor of 1 gives an empty label and adds nothing to the printed line.
    const Case cases[] = {{1.2, "Chord factor 1.2"}, {0.85, "Chord factor 0.85"}, {1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        // The factor is set straight on the model, and then calc_beta and PropChanged run in that
        // order, so the labels and the heading reflect it.
        w->prop->tf = c.factor;
        w->prop->calc_beta();
        w->PropChanged();
        EXPECT_EQ(w->StaticText7->text(), QString::fromLatin1(c.shown));
        // The blade angle label stays at 0° for every factor, because the fixture's propeller
        // keeps the default tau of 0.
        EXPECT_EQ(w->StaticText6->text(), QStringLiteral("Blade angle adjust 0°"));
        const QStringList printed = printedStrings(w);
        ASSERT_EQ(printed.size(), 2);
        // The expected tail is the blade angle text, plus four spaces and the chord text only when
        // that text is not empty.
        const QString heading = w->StaticText6->text() + (*c.shown ? QStringLiteral("    ") + c.shown : QString());
        EXPECT_TRUE(printed[1].endsWith(heading)) << printed[1].toStdString();
    }
}
