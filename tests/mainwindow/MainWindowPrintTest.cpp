#include "MainWindowTestSupport.h"
#include "TestSupport.h"
#include "platform/RecordingGraphics.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QProcess>
#include <gtest/gtest.h>

using namespace MainWindowTest;

namespace {

class MainWindowPrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetUpGlobals();
        data.Fill([&](ClassDB* db) { propId = AddPropeller(db, QStringLiteral("P1"), AddAirfoil(db, QStringLiteral("A2"))); });
        w = OpenWindow(data, propId);
        ASSERT_TRUE(w);
    }
    Database data;
    int32_t propId = 0;
    QPointer<MainWindow> w;
};

} // namespace

TEST_F(MainWindowPrint, PageHoldsTitleInformationLineAndTheFittedPicture)
{
    ASSERT_GT(w->results.count, 0);
    struct Case { int width, height, picWidth, picHeight; };
    const Case cases[] = {{640, 364, 512, 291}, {800, 1000, 512, 291}, {400, 600, 320, 182}, {640, 182, 256, 145}};
    for (const Case& c : cases) {
        RecordingGraphics g(c.width, c.height);
        w->DrawPrintout(g);
        const auto pictures = g.OpsOf(RecordingGraphics::Kind::Picture);
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_EQ(pictures[0].v, (std::vector<int>{20, 64, c.picWidth, c.picHeight})) << c.width << "x" << c.height;

        const auto strings = g.OpsOf(RecordingGraphics::Kind::String);
        ASSERT_EQ(strings.size(), 2u);
        EXPECT_EQ(strings[0].text, "P1");
        EXPECT_EQ(strings[0].v[0], 20);
        EXPECT_EQ(strings[0].v[1], 32);
        EXPECT_TRUE(strings[0].bold);
        EXPECT_EQ(strings[0].textSize, 14);
        EXPECT_EQ(strings[1].text, "8000rpm    Profile A2    H/D0.7 " + w->StaticText2->text() + "    " + w->StaticText6->text());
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
    data.Fill([&](ClassDB* db) { id = AddPropeller(db, prop, AddAirfoil(db, foil), 8000, 1.5); });
    MainWindow* w = OpenWindow(data, id);
    ASSERT_GT(w->results.count, 0);
    const QString numbers = "    H/D0.7 " + w->StaticText2->text() + "    Blade angle adjust 1.5°";
    for (int width : {595, 842}) {
        SCOPED_TRACE(width);
        RecordingGraphics g(width, 800);
        w->DrawPrintout(g);
        const auto strings = g.OpsOf(RecordingGraphics::Kind::String);
        ASSERT_EQ(strings.size(), 2u);
        for (const auto& op : strings)
            EXPECT_LE(op.v[0] + op.text.size() * RecordingGraphics::CharWidth(op.textSize), width - 20) << op.text.toStdString();
        EXPECT_TRUE(strings[0].text.startsWith(QStringLiteral("Propeller pp")));
        EXPECT_TRUE(strings[0].text.endsWith(QChar(0x2026)));
        EXPECT_TRUE(strings[1].text.startsWith(QStringLiteral("8000rpm    Profile Airfoil aa")));
        EXPECT_TRUE(strings[1].text.endsWith(QChar(0x2026) + numbers)) << strings[1].text.toStdString();
    }
    w->close();
}

TEST_F(MainWindowPrint, PrintsOnePageIntoAPdfAndCancelPrintsNothing)
{
    auto& p = TestSupport::Prompts();
    const QString pdf = data.dir.filePath(QStringLiteral("main.pdf"));
    Globals::ToPrefs(QStringLiteral("PrinterSetup"), QString());

    p.CancelPrint();
    EXPECT_FALSE(w->_FilePrint_Action());
    EXPECT_FALSE(QFile::exists(pdf));

    p.PrintToPdf(pdf);
    EXPECT_FALSE(w->_FilePrint_Action());
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1);
    EXPECT_EQ(Globals::FromPrefs(QStringLiteral("PrinterSetup")), QString()); // printing never writes it
    EXPECT_TRUE(p.Messages().isEmpty());

    // A look at the page: HARNVELD_PRINT_PNG=<prefix> renders it with pdftoppm.
    const QString png = qEnvironmentVariable("HARNVELD_PRINT_PNG");
    if (!png.isEmpty())
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"), pdf, png});
}
