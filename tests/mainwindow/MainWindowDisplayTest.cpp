// Choosing a propeller, the speed of rotation by field and by drag, and what the
// window shows after each.
#include "MainWindowTestSupport.h"
#include "TestSupport.h"
#include "app/Preferences.h"
#include "app/ShippedDatabase.h"
#include "charts/ClassDiaCanvas.h"
#include "charts/NamePopup.h"
#include "mainwindow/ListWindow.h"
#include "mainwindow/PerformanceCalculation.h"
#include "platform/ChangeEvents.h"
#include "platform/NumberText.h"
#include "platform/PainterGraphics.h"
#include "platform/RecordingGraphics.h"
#include "propeditor/PropDialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace MainWindowTest;

namespace {

struct Fixture {
    Database data;
    int32_t airfoil = 0;
    int32_t alpha = 0, bravo = 0, noFoil = 0, noRpm = 0;

    Fixture()
    {
        SetUpGlobals();
        data.Fill([this](ClassDB* db) {
            airfoil = AddAirfoil(db, QStringLiteral("Worked example"));
            bravo = AddPropeller(db, QStringLiteral("Bravo"), airfoil, 8000);
            alpha = AddPropeller(db, QStringLiteral("Alpha"), airfoil, 6000, 1.5);
            noFoil = AddPropeller(db, QStringLiteral("Charlie"), 0, 7000);
            noRpm = AddPropeller(db, QStringLiteral("Delta"), airfoil, 0);
        });
    }

    int32_t StoredRpm(int32_t id) const
    {
        auto db = data.Open();
        return db->GetRecordSet(QStringLiteral("select rpm from Props where myid=?"), {id})->Field(QStringLiteral("rpm")).IntegerValue();
    }
};

QStringList tableRow(const ListWindow* table, int row)
{
    QStringList cells;
    for (int c = 0; c < table->box->columnCount(); ++c)
        cells << table->box->item(row, c)->text();
    return cells;
}

// The result table the button opens.
ListWindow* openTable(MainWindow* w)
{
    QList<QWidget*> before = QApplication::topLevelWidgets();
    w->BevelButton1->click();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* table = qobject_cast<ListWindow*>(top); table && !before.contains(top))
            return table;
    return nullptr;
}

bool AllWhite(const QImage& picture)
{
    return CountColor(picture, qRgb(255, 255, 255), 0) == picture.width() * picture.height();
}

} // namespace

TEST(MainWindowDisplay, OpenShowsTheRememberedPropellerWithItsResults)
{
    Fixture f;
    MainWindow* w = OpenWindow(f.data, f.bravo);
    ASSERT_TRUE(w->IsOpen);
    QStringList rows;
    for (int i = 0; i < w->PopupProp->count(); ++i) {
        const bool line = w->PopupProp->itemData(i, Qt::AccessibleDescriptionRole) == QStringLiteral("separator");
        rows << (line ? QStringLiteral("----") : w->PopupProp->itemText(i)) + QLatin1Char('=')
                    + w->PopupProp->itemData(i).toString();
    }
    EXPECT_EQ(rows.join(QLatin1Char(' ')),
              QStringLiteral("Alpha=%1 Bravo=%2 Charlie=%3 Delta=%4 ----=0 New=0")
                  .arg(f.alpha).arg(f.bravo).arg(f.noFoil).arg(f.noRpm));
    EXPECT_EQ(w->PopupProp->currentText(), QStringLiteral("Bravo"));
    EXPECT_EQ(w->prop->id, f.bravo);
    EXPECT_EQ(w->EditF_n->text(), QStringLiteral("8000"));
    EXPECT_EQ(w->results.count, 43);
    EXPECT_EQ(w->results.rpm, 8000);
    EXPECT_DOUBLE_EQ(w->results.J[0], 0.05);
    EXPECT_EQ(w->StaticText1->text(), QStringLiteral("Worked example"));
    EXPECT_EQ(w->StaticText2->text(), QStringLiteral("0.76")); // HD(7) 0.75716
    EXPECT_EQ(w->StaticText6->text(), QStringLiteral("Blade angle adjust 0°"));
    EXPECT_FALSE(w->canv_pic->Backdrop().isNull());
    EXPECT_FALSE(AllWhite(w->canv_pict.Plain()));
    EXPECT_EQ(Globals::FromPrefs(QStringLiteral("n")), QStringLiteral("8000"));
    EXPECT_EQ(f.StoredRpm(f.bravo), 8000);
    EXPECT_TRUE(TestSupport::Prompts().shown.empty());
}

// A remembered id that is no propeller: the middle row. Without propellers that
// is "New", which leaves the list on the separator row ("-"); otherwise the row in
// the middle is loaded.
TEST(MainWindowDisplay, RememberedPropellerNotFound)
{
    struct Case {
        const char* pref;
        bool withPropellers;
        const char* row;
    };
    const Case cases[] = {
        {"5", false, "-"}, {"", false, "-"},
        {"0", true, "-"}, {"", true, "-"}, {"x", true, "-"}, {"999", true, "P5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pref) + (c.withPropellers ? " with" : " without"));
        Database data;
        SetUpGlobals();
        if (c.withPropellers)
            data.Fill([](ClassDB* db) {
                const int32_t foil = AddAirfoil(db, QStringLiteral("A"));
                for (const char* name : {"P1", "P2", "P3", "P4", "P5", "P6", "P7"})
                    AddPropeller(db, QString::fromLatin1(name), foil);
            });
        Globals::ToPrefs(QStringLiteral("prop"), QString::fromLatin1(c.pref));
        MainWindow* w = WindowBase::Create<MainWindow>(data.Open());
        const QString row = QString::fromLatin1(c.row);
        if (row == QLatin1String("-")) {
            EXPECT_EQ(w->PopupProp->currentIndex(), w->PopupProp->count() - 2);
            EXPECT_EQ(w->PopupProp->currentText(), QString());
            EXPECT_EQ(w->prop->id, 0);
            EXPECT_EQ(w->results.count, 0);
            EXPECT_TRUE(AllWhite(w->canv_pict.Plain()));
        } else {
            EXPECT_EQ(w->PopupProp->currentText(), row);
            EXPECT_EQ(w->results.count, 43);
        }
        w->close();
    }
}

TEST(MainWindowDisplay, APropellerStoredWithoutRpmComesUpAt4000)
{
    Fixture f;
    MainWindow* w = OpenWindow(f.data, f.noRpm);
    EXPECT_EQ(w->EditF_n->text(), QStringLiteral("4000"));
    EXPECT_EQ(w->prop->lastrpm, 4000);
    EXPECT_EQ(w->results.rpm, 4000);
    EXPECT_EQ(f.StoredRpm(f.noRpm), 4000);
}

// Every vertical step of a drag changes the rpm by 50 a pixel within 1000 ... 80000
// and recomputes; a horizontal one does nothing.
TEST(MainWindowDisplay, DragTable)
{
    struct Case {
        const char* before;
        int dx, dy;
        const char* after; // nullptr: unchanged and not recomputed
    };
    const Case cases[] = {
        {"8000", 5, 0, nullptr}, {"8000", 0, 3, "8150"}, {"8000", 2, -3, "7850"},
        {"1020", 0, -1, "1000"}, {"1000", 0, -40, "1000"}, {"79990", 0, 1, "80000"},
        {"80000", 0, 700, "80000"}, {"abc", 0, 1, "1000"}, {"abc", 0, -1, "1000"},
        {"8000", 0, 2000000, "80000"},
    };
    Fixture f;
    MainWindow* w = OpenWindow(f.data, f.bravo);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " dy " + std::to_string(c.dy));
        ChangeEvents::SetText(w->EditF_n, QString::fromLatin1(c.before));
        w->results.count = -1; // marks "not recomputed"
        w->canv->ValueDragged(c.dx, c.dy);
        if (!c.after) {
            EXPECT_EQ(w->EditF_n->text(), QString::fromLatin1(c.before));
            EXPECT_EQ(w->results.count, -1);
            continue;
        }
        const QString after = QString::fromLatin1(c.after);
        EXPECT_EQ(w->EditF_n->text(), after);
        EXPECT_EQ(Globals::FromPrefs(QStringLiteral("n")), after);
        EXPECT_EQ(w->prop->lastrpm, after.toInt());
        EXPECT_EQ(w->results.rpm, after.toInt());
        EXPECT_GT(w->results.count, 0);
    }
    // Through the canvas's own mouse handling: three pixels up.
    ChangeEvents::SetText(w->EditF_n, QStringLiteral("8000"));
    QTest::mousePress(w->canv, Qt::LeftButton, {}, QPoint(400, 200));
    QMouseEvent move(QEvent::MouseMove, QPointF(400, 197), w->canv->mapToGlobal(QPointF(400, 197)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w->canv, &move);
    QTest::mouseRelease(w->canv, Qt::LeftButton, {}, QPoint(400, 197));
    EXPECT_EQ(w->EditF_n->text(), QStringLiteral("8150"));
    EXPECT_EQ(w->results.rpm, 8150);
}

// A drag's steps compute and draw and store nothing: another reader finds the
// speed shown within a second once the drag pauses or ends, and at once when
// another propeller is chosen or the window closes before that.
TEST(MainWindowDisplay, ADragStoresItsSpeedOnceItPausesOrEnds)
{
    Fixture f;
    MainWindow* w = OpenWindow(f.data, f.bravo);
    auto storedSoon = [&f](int32_t id, int rpm) {
        return QTest::qWaitFor([&] { return ReadRpm(f.data.path, id) == rpm; }, 1000);
    };
    int y = 200;
    auto step = [&](int pixelsUp) {
        y -= pixelsUp;
        QMouseEvent move(QEvent::MouseMove, QPointF(400, y), w->canv->mapToGlobal(QPointF(400, y)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w->canv, &move);
    };
    ASSERT_EQ(ReadRpm(f.data.path, f.bravo), 8000);
    QTest::mousePress(w->canv, Qt::LeftButton, {}, QPoint(400, y));
    for (int i = 0; i < 3; ++i) {
        step(1);
        EXPECT_EQ(ReadRpm(f.data.path, f.bravo), 8000);
    }
    EXPECT_EQ(w->results.rpm, 8150);
    // Held still, the button down: a pause.
    EXPECT_TRUE(storedSoon(f.bravo, 8150));
    step(1);
    EXPECT_EQ(w->results.rpm, 8200);
    EXPECT_EQ(ReadRpm(f.data.path, f.bravo), 8150);
    QTest::mouseRelease(w->canv, Qt::LeftButton, {}, QPoint(400, y));
    EXPECT_TRUE(storedSoon(f.bravo, 8200));

    // Another propeller chosen at once after a drag.
    QTest::mousePress(w->canv, Qt::LeftButton, {}, QPoint(400, y));
    step(2);
    QTest::mouseRelease(w->canv, Qt::LeftButton, {}, QPoint(400, y));
    ChangeEvents::SetListIndex(w->PopupProp, w->PopupProp->findText(QStringLiteral("Alpha")));
    EXPECT_EQ(ReadRpm(f.data.path, f.bravo), 8300);
    EXPECT_EQ(w->results.rpm, 6000);

    // The window closed at once after a drag.
    QTest::mousePress(w->canv, Qt::LeftButton, {}, QPoint(400, y));
    step(1);
    w->close();
    EXPECT_EQ(ReadRpm(f.data.path, f.alpha), 6050);
    EXPECT_TRUE(TestSupport::Prompts().Messages().isEmpty());
}

// Return (the keypad's Enter too, and the line end) confirms the speed typed: a
// whole number above 0 is computed and stored. An empty field, or a text that is
// no such number (said, naming the entry), shows the speed in use again and
// nothing is computed or stored. Every other key goes into the field.
TEST(MainWindowDisplay, KeyTable)
{
    struct Case {
        QString key;
        const char* text;
        bool consumed;
        int computedAt; // 0: nothing computed
        bool told;
    };
    const QString cr = QStringLiteral("\r"), lf = QStringLiteral("\n");
    const Case cases[] = {
        {lf, "7000", true, 7000, false},   {cr, "7000", true, 7000, false},   {cr, " 7000 ", true, 7000, false},
        {cr, "7000.0", true, 7000, false}, {cr, "abc", true, 0, true},        {lf, "abc", true, 0, true},
        {cr, "", true, 0, false},          {cr, "7000,5", true, 0, true},     {cr, "12abc", true, 0, true},
        {cr, "0", true, 0, true},          {QString(QChar(3)), "7000", false, 0, false},
        {QStringLiteral("5"), "7000", false, 0, false},
    };
    Fixture f;
    MainWindow* w = OpenWindow(f.data, f.bravo);
    auto& p = TestSupport::Prompts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString() + " on " + c.text);
        ChangeEvents::SetText(w->EditF_n, QStringLiteral("8000"));
        ASSERT_TRUE(w->EditF_n_KeyDown(cr));
        ChangeEvents::SetText(w->EditF_n, QString::fromLatin1(c.text));
        w->results.count = -1;
        p.shown.clear();
        EXPECT_EQ(w->EditF_n_KeyDown(c.key), c.consumed);
        EXPECT_EQ(w->results.count != -1, c.computedAt != 0);
        EXPECT_EQ(p.Messages(), c.told ? QStringList(QStringLiteral("The speed of rotation needs a whole number above 0."))
                                       : QStringList());
        if (c.computedAt != 0) {
            EXPECT_EQ(w->results.rpm, c.computedAt);
            EXPECT_EQ(f.StoredRpm(f.bravo), c.computedAt);
        } else if (c.consumed) {
            EXPECT_EQ(w->EditF_n->text(), QStringLiteral("8000"));
            EXPECT_EQ(w->prop->lastrpm, 8000);
            EXPECT_EQ(Globals::FromPrefs(QStringLiteral("n")), QStringLiteral("8000"));
            EXPECT_EQ(f.StoredRpm(f.bravo), 8000);
        }
    }

    // The field emptied and left in each way a user leaves it: the speed of the
    // results shows again, and nothing is computed or stored.
    for (const TestSupport::Confirm confirm :
         {TestSupport::Confirm::Return, TestSupport::Confirm::Enter, TestSupport::Confirm::LeaveField}) {
        SCOPED_TRACE(int(confirm));
        ChangeEvents::SetText(w->EditF_n, QStringLiteral("11000"));
        ASSERT_TRUE(w->EditF_n_KeyDown(cr));
        w->EditF_n->selectAll();
        QTest::keyClick(w->EditF_n, Qt::Key_Backspace);
        ASSERT_EQ(w->EditF_n->text(), QString());
        w->results.count = -1;
        p.shown.clear();
        TestSupport::ConfirmField(w->EditF_n, confirm, w);
        EXPECT_EQ(w->EditF_n->text(), QStringLiteral("11000"));
        EXPECT_EQ(w->results.count, -1);
        EXPECT_EQ(w->prop->lastrpm, 11000);
        EXPECT_EQ(f.StoredRpm(f.bravo), 11000);
        EXPECT_TRUE(p.Messages().isEmpty());
    }
    // Leaving the field with a speed typed computes it; leaving it unchanged does not.
    w->EditF_n->selectAll();
    QTest::keyClicks(w->EditF_n, QStringLiteral("9500"));
    TestSupport::ConfirmField(w->EditF_n, TestSupport::Confirm::LeaveField, w);
    EXPECT_EQ(w->results.rpm, 9500);
    w->results.count = -1;
    TestSupport::ConfirmField(w->EditF_n, TestSupport::Confirm::LeaveField, w);
    EXPECT_EQ(w->results.count, -1);

    // Real key presses reach the same handler; typing recomputes nothing.
    ChangeEvents::SetText(w->EditF_n, QString());
    w->results.count = -1;
    QTest::keyClicks(w->EditF_n, QStringLiteral("6500"));
    EXPECT_EQ(w->EditF_n->text(), QStringLiteral("6500"));
    EXPECT_EQ(Globals::FromPrefs(QStringLiteral("n")), QStringLiteral("6500"));
    EXPECT_EQ(w->prop->lastrpm, 6500);
    EXPECT_EQ(w->results.count, -1);
    QTest::keyClick(w->EditF_n, Qt::Key_Return);
    EXPECT_GT(w->results.count, 0);
    EXPECT_EQ(w->results.rpm, 6500);
    EXPECT_EQ(f.StoredRpm(f.bravo), 6500);
    // The keypad's Enter is Return: it recomputes, and is not typed into the field.
    QTest::keyClicks(w->EditF_n, QStringLiteral("0"));
    w->results.count = -1;
    QTest::keyClick(w->EditF_n, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_GT(w->results.count, 0);
    EXPECT_EQ(w->results.rpm, 65000);
    EXPECT_EQ(w->EditF_n->text(), QStringLiteral("65000"));
}

// Only a speed typed becomes the text of "n": no separator typed reaches another
// preference, at once or after the save at quit.
TEST(MainWindowDisplay, TypedSeparatorsChangeNoOtherPreference)
{
    Fixture f;
    Globals::SetDefaultPrefs();
    Globals::ToPrefs(QStringLiteral("rho"), QStringLiteral("1.3"));
    MainWindow* w = OpenWindow(f.data, f.bravo);
    const QString rho = Globals::FromPrefs(QStringLiteral("rho"));
    const qsizetype entries = Globals::ThePrefs.count(QLatin1Char(';'));
    ChangeEvents::SetText(w->EditF_n, QString());
    QTest::keyClicks(w->EditF_n, QStringLiteral("8000;rho=0"));
    EXPECT_EQ(Globals::FromPrefs(QStringLiteral("n")), QStringLiteral("8000")); // the rest is no speed
    EXPECT_EQ(Globals::FromPrefs(QStringLiteral("rho")), rho);
    EXPECT_EQ(Globals::ThePrefs.count(QLatin1Char(';')), entries);
    Globals::SaveThePrefs();
    Globals::GetThePrefs();
    EXPECT_EQ(Globals::FromPrefs(QStringLiteral("rho")), rho);
    EXPECT_EQ(Globals::ThePrefs.count(QLatin1Char(';')), entries);
    EXPECT_EQ(Globals::FromPrefs(QStringLiteral("n")), QStringLiteral("8000"));
    EXPECT_EQ(w->prop->lastrpm, 8000);
}

TEST(MainWindowDisplay, ChoosingPropellersAndTheRowsWithoutOne)
{
    Fixture f;
    MainWindow* w = OpenWindow(f.data, f.bravo);
    // "-" stands for the separator row before "New".
    auto choose = [w](const QString& text) {
        const int row = text == QLatin1String("-") ? w->PopupProp->count() - 2 : w->PopupProp->findText(text);
        ASSERT_GE(row, 0);
        ChangeEvents::SetListIndex(w->PopupProp, row);
    };

    choose(QStringLiteral("Alpha"));
    EXPECT_EQ(w->prop->id, f.alpha);
    EXPECT_EQ(w->EditF_n->text(), QStringLiteral("6000"));
    EXPECT_EQ(Globals::FromPrefs(QStringLiteral("prop")), QString::number(f.alpha));
    EXPECT_EQ(w->results.rpm, 6000);
    EXPECT_EQ(w->StaticText6->text(), QStringLiteral("Blade angle adjust 1.5°"));

    // "New" opens the propeller editor on a new entry of this window's propeller.
    choose(QStringLiteral("New"));
    ASSERT_TRUE(Globals::WindowExists(w->PropDia));
    EXPECT_EQ(w->prop->id, 0);
    w->PropDia->close(); // nothing entered yet: it closes without a question
    EXPECT_FALSE(Globals::WindowExists(w->PropDia));
    choose(QStringLiteral("Alpha"));
    EXPECT_EQ(w->prop->id, f.alpha);

    // No propeller: nothing of one shown, picture cleared, no hint.
    const QImage before = w->canv_pict.Plain().copy();
    choose(QStringLiteral("-"));
    EXPECT_EQ(w->prop->id, 0);
    EXPECT_EQ(w->results.count, 0);
    EXPECT_EQ(w->StaticText1->text(), QString());
    EXPECT_EQ(w->StaticText2->text(), QString());
    EXPECT_EQ(w->StaticText6->text(), QString());
    EXPECT_EQ(w->EditF_n->text(), QString());
    EXPECT_FALSE(w->BevelButton1->isEnabled());
    EXPECT_FALSE(AllWhite(before));
    EXPECT_TRUE(AllWhite(w->canv_pict.Plain()));
    const QImage shown = w->canv->grab().toImage();
    EXPECT_EQ(CountColor(shown, qRgb(255, 0, 0)), 0);
    EXPECT_TRUE(AllWhite(w->canv_pic->grab().toImage()));

    // Stored, without an airfoil: the same, and the red hint over the canvas.
    choose(QStringLiteral("Charlie"));
    EXPECT_EQ(w->prop->prof.id, 0);
    EXPECT_EQ(w->results.count, 0);
    EXPECT_EQ(w->StaticText1->text(), QString());
    EXPECT_TRUE(AllWhite(w->canv_pict.Plain()));
    const QImage hinted = w->canv->grab().toImage();
    EXPECT_GT(CountColor(hinted, qRgb(255, 0, 0)), 50);
    EXPECT_EQ(CountColor(hinted.copy(0, 0, 640, 150), qRgb(255, 0, 0)), 0); // centred, not at the top
    EXPECT_EQ(f.StoredRpm(f.noFoil), 7000);
    EXPECT_EQ(w->EditF_n->text(), QStringLiteral("7000"));
    EXPECT_EQ(w->StaticText6->text(), QStringLiteral("Blade angle adjust 0°"));
    EXPECT_FALSE(w->BevelButton1->isEnabled());

    // Back to a computed propeller: the hint is gone and the diagrams are back.
    choose(QStringLiteral("Bravo"));
    EXPECT_EQ(w->results.count, 43);
    EXPECT_EQ(CountColor(w->canv->grab().toImage(), qRgb(255, 0, 0), 0), 0);
    EXPECT_FALSE(AllWhite(w->canv_pict.Plain()));
}

TEST(MainWindowDisplay, HintIsCentredRedBoldTwelve)
{
    RecordingGraphics g(640, 364);
    MainWindow::DrawProfileHint(g, 640, 364);
    const auto ops = g.Strings(QStringLiteral("Select a profile for this propeller"));
    ASSERT_EQ(ops.size(), 1u);
    const auto& op = ops[0];
    EXPECT_EQ(op.color, 0xFF0000u);
    EXPECT_TRUE(op.bold);
    EXPECT_EQ(op.textSize, 12);
    // 35 characters of 6 pixels: (640 - 210) / 2.
    EXPECT_EQ(op.v, (std::vector<int>{215, 182, 0}));
}

TEST(MainWindowDisplay, PaintCopiesThePictureOnlyOnceOpen)
{
    Fixture f;
    MainWindow* w = OpenWindow(f.data, f.bravo);
    RecordingGraphics g(640, 364);
    w->canv_Paint(g);
    ASSERT_EQ(g.OpsOf(RecordingGraphics::Kind::Picture).size(), 1u);
    EXPECT_EQ(g.ops.size(), 1u); // painting only copies: no diagram is drawn
    w->IsOpen = false;
    RecordingGraphics closed(640, 364);
    w->canv_Paint(closed);
    EXPECT_TRUE(closed.ops.empty());
}

// The window as the user sees it after a calculation. With HARNVELD_SCREENSHOT set
// (a PNG path) the window is also shown and captured from the screen.
TEST(MainWindowLook, GrabAfterACalculation)
{
    Fixture f;
    MainWindow* w = OpenWindow(f.data, f.bravo);
    const QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(640, 440));
    const QImage diagrams = image.copy(0, 0, 640, 364);
    EXPECT_GT(CountColor(diagrams, qRgb(0, 0, 255), 30), 300);  // thrust
    EXPECT_GT(CountColor(diagrams, qRgb(204, 0, 0), 30), 300);  // power
    EXPECT_GT(CountColor(diagrams, qRgb(0, 153, 0), 30), 300);  // efficiency
    EXPECT_GT(CountColor(diagrams, qRgb(204, 204, 204), 0), 1000); // grids
    // The airfoil picture below the canvas.
    EXPECT_GT(CountColor(image.copy(18, 364, 180, 40), qRgb(0x33, 0x66, 0x99), 30), 500);

    const QString shot = qEnvironmentVariable("HARNVELD_SCREENSHOT");
    if (shot.isEmpty())
        return;
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QTest::qWait(300);
    const QPixmap screen = w->screen()->grabWindow(w->winId());
    EXPECT_TRUE(screen.save(shot));
}

namespace {
std::vector<ListWindow*> ResultTables()
{
    std::vector<ListWindow*> tables;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<ListWindow*>(w); t && t->isVisible())
            tables.push_back(t);
    return tables;
}
} // namespace

// Each click opens one more table, titled with the rpm the shown results have.
TEST(MainWindowDisplay, ResultTableButton)
{
    Fixture f;
    MainWindow* w = OpenWindow(f.data, f.bravo);
    QTest::keyClicks(w->EditF_n, QStringLiteral("5")); // typed, not yet computed
    QTest::mouseClick(w->BevelButton1, Qt::LeftButton);
    auto tables = ResultTables();
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0]->rpm, 8000);
    EXPECT_EQ(tables[0]->prpname, QStringLiteral("Bravo"));
    EXPECT_EQ(tables[0]->prfname, QStringLiteral("Worked example"));
    EXPECT_EQ(tables[0]->box->rowCount(), 43);

    // Without results (the "-" row) the button is grey: a table would have no rows.
    ChangeEvents::SetListIndex(w->PopupProp, w->PopupProp->count() - 2);
    EXPECT_FALSE(w->BevelButton1->isEnabled());
    w->BevelButton1_Action();
    EXPECT_EQ(ResultTables().size(), 1u);
    ChangeEvents::SetListIndex(w->PopupProp, w->PopupProp->findText(QStringLiteral("Alpha")));
    EXPECT_TRUE(w->BevelButton1->isEnabled());
}

namespace {

// Grid pixels of each of the four diagrams in the canvas picture: the large one,
// then the thumbnails from the top.
std::vector<int> GridPixels(const QImage& picture)
{
    const QRgb grid = qRgb(0xCC, 0xCC, 0xCC);
    std::vector<int> n = {CountColor(picture.copy(184, 36, 420, 300), grid, 0)};
    for (int top : {36, 146, 256})
        n.push_back(CountColor(picture.copy(20, top, 121, 81), grid, 0));
    return n;
}

} // namespace

// A calculation without result points still shows the four diagrams' frames, and
// says where the curves would be why there are none; the result table is grey.
TEST(MainWindowDisplay, AResultWithoutPointsShowsItsFramesAndSaysWhy)
{
    Database data;
    SetUpGlobals();
    int32_t flat = 0, bare = 0;
    data.Fill([&](ClassDB* db) {
        // A symmetrical section: no lift at no angle, as a flat blade has none.
        ClassProfile symmetric(db);
        symmetric.name = QStringLiteral("Symmetric");
        symmetric.n_res = 1;
        symmetric.re[0] = 100000;
        symmetric.Profil2DB();
        ClassPolare polar(db);
        for (const Point& pt : {Point{-8, -0.8, 0.02}, Point{0, 0, 0.01}, Point{8, 0.8, 0.02}}) {
            const auto j = std::size_t(polar.n_points++);
            polar.alpha[j] = pt.alpha;
            polar.ca[j] = pt.ca;
            polar.cw[j] = pt.cw;
        }
        polar.Polare2DB(symmetric.id, symmetric.re[0]);
        flat = AddPropeller(db, QStringLiteral("Flat"), symmetric.id);
        ClassProp prop(db);
        prop.DB2Prop(flat);
        prop.beta_u.fill(0); // every blade angle 0: pitch 0
        prop.Prop2DB();
        ClassProfile none(db);
        none.name = QStringLiteral("No polars");
        none.Profil2DB();
        bare = AddPropeller(db, QStringLiteral("Bare"), none.id);
    });
    struct Case {
        int32_t* id;
        const char* why;
    };
    const Case cases[] = {
        {&flat, "The propeller gives no positive thrust at 8000 rpm."},
        {&bare, "No result: the airfoil has no polar points."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        MainWindow* w = OpenWindow(data, *c.id);
        EXPECT_EQ(w->results.count, 0);
        EXPECT_EQ(w->NoResultText(), QString::fromUtf8(c.why));
        for (int n : GridPixels(w->canv_pict.Plain()))
            EXPECT_GT(n, 100);
        // The words, red, in the large diagram.
        EXPECT_GT(CountColor(w->canv_pict.Plain().copy(184, 150, 420, 60), qRgb(255, 0, 0), 60), 100);
        // The window draws them: its picture is the frames with the words over them,
        // not the frames alone, whose own red could pass for them.
        QImage frames(w->canv_pict.Plain().size(), w->canv_pict.Plain().format());
        {
            PainterGraphics g(&frames);
            w->DiaShow(g);
        }
        QImage said = frames.copy();
        {
            PainterGraphics g(&said);
            w->DrawNoResult(g, QString::fromUtf8(c.why));
        }
        EXPECT_NE(said, frames);
        EXPECT_EQ(w->canv_pict.Plain(), said);
        EXPECT_FALSE(w->BevelButton1->isEnabled());
        EXPECT_FALSE(w->StaticText1->text().isEmpty()); // the airfoil is there
        // In the middle of the large diagram's plot, whichever is large, on white.
        for (int32_t large : {0, 2}) {
            w->diagramselect = large;
            RecordingGraphics g(640, 364);
            w->DrawNoResult(g, w->NoResultText());
            const auto text = g.Strings(w->NoResultText());
            ASSERT_EQ(text.size(), 1u);
            EXPECT_EQ(text[0].v[1], 186);
            EXPECT_EQ(text[0].v[0], 184 + NumberText::ToInt32(((large == 0 ? 380 : 420) - g.StringWidth(text[0].text)) / 2));
            EXPECT_EQ(g.ops[0].kind, RecordingGraphics::Kind::ClearRect);
        }
        w->close();
    }
}

// One to three result points draw no curve: the large diagram says why where its
// curves would be, on screen and on paper, as for a result without points; from
// four points on, the curves stand alone. The result table lists the points.
TEST(MainWindowDisplay, AResultTooShortForACurveSaysWhyOnScreenAndInItsPrintout)
{
    SetUpGlobals();
    Database data;
    struct Case {
        int32_t rpm, points;
        const char* why;
        int32_t id = 0;
    };
    Case cases[] = {
        {1, 1, "Only 1 point at 1 rpm: too few to draw a curve."},
        {30, 2, "Only 2 points at 30 rpm: too few to draw a curve."},
        {50, 3, "Only 3 points at 50 rpm: too few to draw a curve."},
        {60, 4, ""},
    };
    data.Fill([&](ClassDB* db) {
        const int32_t foil = AddAirfoil(db, QStringLiteral("A"));
        for (Case& c : cases)
            c.id = AddPropeller(db, QStringLiteral("P%1").arg(c.rpm), foil, c.rpm);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rpm);
        MainWindow* w = OpenWindow(data, c.id);
        ASSERT_EQ(w->results.count, c.points);
        EXPECT_TRUE(w->BevelButton1->isEnabled());
        const QString why = QString::fromUtf8(c.why);
        EXPECT_EQ(w->NoResultText(), why);
        const QImage shown = w->canv_pict.Plain();
        QImage frames(shown.size(), shown.format());
        {
            PainterGraphics g(&frames);
            w->DiaShow(g);
        }
        QImage said = frames.copy();
        if (!why.isEmpty()) {
            PainterGraphics g(&said);
            w->DrawNoResult(g, why);
            EXPECT_FALSE(said == frames);
        }
        EXPECT_TRUE(shown == said) << "the window's diagrams";
        if (!qEnvironmentVariableIsEmpty("HARNVELD_SCREENSHOT_DIR"))
            shown.save(QDir(qEnvironmentVariable("HARNVELD_SCREENSHOT_DIR")).filePath(QStringLiteral("few %1.png").arg(c.points)));

        // The page holds the picture as the window shows it, words and all.
        QImage page(640, 800, QImage::Format_ARGB32_Premultiplied);
        page.fill(Qt::white);
        {
            PainterGraphics g(&page);
            w->DrawPrintout(g);
        }
        const QRect picture(20, 64, NumberText::ToInt32(0.8 * shown.width()), NumberText::ToInt32(0.8 * shown.height()));
        auto onPaper = [&](const QImage& drawn) {
            QImage expected(page.size(), page.format());
            expected.fill(Qt::white);
            PainterGraphics g(&expected);
            g.DrawPicture(drawn, picture.x(), picture.y(), picture.width(), picture.height());
            return expected.copy(picture);
        };
        EXPECT_TRUE(page.copy(picture) == onPaper(said)) << "the printout";
        if (!why.isEmpty())
            EXPECT_FALSE(page.copy(picture) == onPaper(frames)) << "the printout";
        w->close();
    }
}

// Without a propeller (a new database, the last one deleted in the editor, the file
// reopened after that) the window shows nothing of one: no results, no airfoil hint,
// no placeholders, and a grey result table.
TEST(MainWindowDisplay, WithoutAPropellerNothingOfOneIsShown)
{
    auto expectNothing = [](MainWindow* w) {
        EXPECT_EQ(w->results.count, 0);
        EXPECT_TRUE(AllWhite(w->canv_pict.Plain()));
        EXPECT_TRUE(AllWhite(w->canv->grab().toImage())); // no hint either
        EXPECT_TRUE(AllWhite(w->canv_pic->grab().toImage()));
        for (const QLabel* label : {w->StaticText1, w->StaticText2, w->StaticText6})
            EXPECT_EQ(label->text(), QString()) << label->objectName().toStdString();
        EXPECT_EQ(w->EditF_n->text(), QString());
        EXPECT_FALSE(w->BevelButton1->isEnabled());
    };
    SetUpGlobals();
    Database data;
    {
        SCOPED_TRACE("a new database");
        MainWindow* w = OpenWindow(data, 5);
        ASSERT_TRUE(Globals::WindowExists(w->PropDia)); // "New": the editor on a new propeller
        expectNothing(w);
        w->close();
    }
    int32_t only = 0;
    data.Fill([&](ClassDB* db) { only = AddPropeller(db, QStringLiteral("Only"), AddAirfoil(db, QStringLiteral("A"))); });
    {
        SCOPED_TRACE("the last one deleted");
        MainWindow* w = OpenWindow(data, only);
        w->show(); // as the application shows it: the editor tells only an open window
        ASSERT_GT(w->results.count, 0);
        w->ItemEditWindow(QStringLiteral("Props"), only);
        auto* editor = qobject_cast<PropDialog*>(w->PropDia.data());
        ASSERT_NE(editor, nullptr);
        TestSupport::Prompts().ClickButton(QStringLiteral("Delete"));
        editor->DeleteItem();
        ASSERT_EQ(w->PopupProp->count(), 2); // "-" and "New" are left
        expectNothing(w);
        editor->close();
        expectNothing(w);
        w->close();
    }
    {
        SCOPED_TRACE("reopened after that");
        MainWindow* w = OpenWindow(data, only);
        expectNothing(w);
        // A propeller stored again is shown whole, its speed of rotation in the field.
        const int32_t next = AddPropeller(w->db.get(), QStringLiteral("Next"), AddAirfoil(w->db.get(), QStringLiteral("B")));
        w->DBchanged();
        ChangeEvents::SetListIndex(w->PopupProp, w->PopupProp->findData(next));
        EXPECT_GT(w->results.count, 0);
        EXPECT_EQ(w->EditF_n->text(), QStringLiteral("8000"));
        EXPECT_TRUE(w->EditF_n->isEnabled());
        EXPECT_TRUE(w->BevelButton1->isEnabled());
        EXPECT_EQ(w->StaticText1->text(), QStringLiteral("B"));
        w->close();
    }
}

// A pitch ratio, a blade-angle adjustment or an rpm wider than its place is shown
// shortened, never cut to a number of another size, with the whole as its tip; the
// words around a number stay.
TEST(MainWindowDisplay, NumbersWiderThanTheirPlaceKeepTheirSize)
{
    Fixture f;
    int32_t steep = 0, fine = 0;
    f.data.Fill([&](ClassDB* db) {
        // At 0.7 R the blade stands all but square to the plane: a pitch ratio of millions.
        steep = AddPropeller(db, QStringLiteral("Steep"), f.airfoil, 8000, 71.0066);
        fine = AddPropeller(db, QStringLiteral("Fine"), f.airfoil, 8000, -0.00001234567);
    });
    MainWindow* w = OpenWindow(f.data, steep);
    ChangeEvents::SetText(w->EditF_n, QStringLiteral("123456789"));

    auto shown = [](QWidget* widget) {
        const auto painted = TestSupport::PaintedTexts(widget);
        return painted.size() == 1 ? painted[0].text : QStringLiteral("<%1 texts>").arg(painted.size());
    };
    auto tip = [](QWidget* widget) {
        const QPoint inside(widget->width() / 2, widget->height() / 2);
        QHelpEvent event(QEvent::ToolTip, inside, widget->mapToGlobal(inside));
        QApplication::sendEvent(widget, &event);
        const QString text = event.isAccepted() ? QToolTip::text() : QString();
        QToolTip::hideText();
        return text;
    };
    // First digits cut short, or the first digit rounded: never a first digit alone
    // cut short ("4…e+6").
    const QRegularExpression power(QStringLiteral("^[0-9](\\.[0-9]+\u2026)?e\\+[0-9]+$"));

    const QString ratio = w->StaticText2->text();
    ASSERT_GE(NumberText::SplitNumber(ratio)->Magnitude(), 5) << ratio.toStdString();
    const QString ratioShown = shown(w->StaticText2);
    EXPECT_TRUE(power.match(ratioShown).hasMatch()) << ratioShown.toStdString();
    EXPECT_TRUE(ratioShown.endsWith(NumberText::ExponentText(NumberText::SplitNumber(ratio)->Magnitude())));
    EXPECT_EQ(tip(w->StaticText2), ratio);

    const QString rpmShown = shown(w->EditF_n);
    EXPECT_TRUE(power.match(rpmShown).hasMatch()) << rpmShown.toStdString();
    EXPECT_TRUE(rpmShown.startsWith(QStringLiteral("1")) && rpmShown.endsWith(QStringLiteral("e+8")));
    EXPECT_EQ(tip(w->EditF_n), QStringLiteral("123456789"));

    ChangeEvents::SetListIndex(w->PopupProp, w->PopupProp->findText(QStringLiteral("Fine")));
    const QString adjust = w->StaticText6->text();
    EXPECT_EQ(adjust, QStringLiteral("Blade angle adjust -1.234567e-5°"));
    ASSERT_GT(w->StaticText6->fontMetrics().horizontalAdvance(adjust), w->StaticText6->width());
    const QString adjustShown = shown(w->StaticText6);
    EXPECT_TRUE(adjustShown.startsWith(QStringLiteral("Blade angle adjust -1.")) && adjustShown.endsWith(QStringLiteral("\u2026e-5°")))
        << adjustShown.toStdString();
    EXPECT_EQ(tip(w->StaticText6), adjust);
    // What fits is drawn as it is, without a tip.
    EXPECT_EQ(shown(w->StaticText2), w->StaticText2->text());
    EXPECT_EQ(tip(w->StaticText2), QString());
}

// A pitch ratio that its two decimals would round to 0 shows its significant
// digits, on screen and on paper; one that shows keeps its two decimals.
TEST(MainWindowDisplay, ASmallPitchRatioIsNotShownAs0)
{
    Fixture f;
    MainWindow* w = OpenWindow(f.data, f.bravo);
    for (const double angle : {0.05, -0.05, 0.0001, 10.0}) {
        SCOPED_TRACE(angle);
        // The blade angle at 0.7 R becomes angle.
        w->prop->tau += angle - w->prop->beta[7];
        w->prop->calc_beta();
        w->Result2Display();
        const double ratio = w->prop->HD[7];
        const QString shown = w->StaticText2->text();
        if (std::abs(ratio) < 0.005)
            EXPECT_NEAR(NumberText::Val(shown), ratio, 0.005 * std::abs(ratio)) << shown.toStdString();
        else
            EXPECT_EQ(shown, NumberText::Format(ratio, QStringLiteral("##.00"))) << shown.toStdString();
        RecordingGraphics g(600, 800);
        w->DrawPrintout(g);
        bool printed = false;
        for (const RecordingGraphics::Op& op : g.OpsOf(RecordingGraphics::Kind::String))
            printed = printed || op.text.contains(QStringLiteral("H/D0.7 ") + shown + QStringLiteral(" "));
        EXPECT_TRUE(printed);
    }
}

// A density is stored and the main windows compute again only once it is
// confirmed, whichever way; a result table already open keeps the numbers it was
// opened with, and one opened after shows the new ones.
TEST(MainWindowDisplay, AConfirmedDensityReachesEveryMainWindow)
{
    using TestSupport::Confirm;
    for (const Confirm confirm : TestSupport::EveryConfirm) {
        SCOPED_TRACE(int(confirm));
        Fixture f;
        MainWindow* w = OpenWindow(f.data, f.bravo);
        MainWindow* second = OpenWindow(f.data, f.bravo);
        ASSERT_GT(w->results.count, 10);
        const PerformanceResults before = w->results;
        ListWindow* table = openTable(w);
        ASSERT_NE(table, nullptr);
        const QStringList shown = tableRow(table, 10);

        auto setDensity = [&](const QString& text) {
            Preferences* p = Preferences::Instance();
            p->show();
            QLineEdit* rho = p->EditF_rho;
            const double computed = w->results.S[10];
            rho->setFocus();
            rho->selectAll();
            QTest::keyClicks(rho, text);
            EXPECT_EQ(w->results.S[10], computed) << "typing alone computes nothing";
            TestSupport::ConfirmField(rho, confirm, p);
        };
        setDensity(QStringLiteral("1.1"));
        const PerformanceResults expected = CalculatePerformance(*w->prop, 1.1);
        for (MainWindow* m : {w, second}) {
            EXPECT_EQ(m->results.rpm, before.rpm);
            EXPECT_EQ(m->results.count, expected.count);
            EXPECT_DOUBLE_EQ(m->results.S[10], expected.S[10]);
            EXPECT_DOUBLE_EQ(m->results.P[10], expected.P[10]);
        }
        EXPECT_NE(w->results.S[10], before.S[10]);
        EXPECT_EQ(tableRow(table, 10), shown);
        table->close();
        ListWindow* after = openTable(w);
        ASSERT_NE(after, nullptr);
        EXPECT_NE(tableRow(after, 10), shown);

        // Back to the density the results were first computed with.
        setDensity(QStringLiteral("1.225"));
        EXPECT_DOUBLE_EQ(w->results.S[10], before.S[10]);
        EXPECT_DOUBLE_EQ(second->results.P[10], before.P[10]);
        for (QWidget* top : QApplication::topLevelWidgets())
            top->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Where a user met it: the shipped 10x6 model at 11000 rpm, its first thrust
// 14.592 N, and the density field emptied with BackSpace and left with Tab. The
// density in use stays the one the field shows again, nothing is computed, and
// the Preferences window opened anew shows it too.
TEST(MainWindowDisplay, AnEmptiedDensityFieldShowsAndKeepsTheDensityInUse)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("HarnveldData.rpd"));
    QString error;
    ASSERT_EQ(ShippedDatabase::Build(QStringLiteral(HARNVELD_SHIPPED_DATA), path, &error), ShippedDatabase::Result::Built)
        << error.toStdString();
    SetUpGlobals();
    auto db = std::make_unique<ClassDB>();
    ASSERT_EQ(db->OpenDB(path), ClassDB::Opened);
    MainWindow* w = WindowBase::Create<MainWindow>(std::move(db));
    w->show();
    const int model = w->PopupProp->findText(QStringLiteral("10x6"), Qt::MatchStartsWith);
    ASSERT_GE(model, 0);
    ChangeEvents::SetListIndex(w->PopupProp, model);
    ChangeEvents::SetText(w->EditF_n, QStringLiteral("11000"));
    w->EditF_n_KeyDown(QStringLiteral("\r"));
    ASSERT_GT(w->results.count, 0);
    ASSERT_EQ(ListWindow::CellText(4, w->results.S[0]), QStringLiteral("14.592"));
    const PerformanceResults before = w->results;

    Preferences* p = Preferences::Instance();
    p->show();
    p->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(p, 2000));
    QLineEdit* rho = p->EditF_rho;
    QTest::mouseClick(rho, Qt::LeftButton);
    ASSERT_TRUE(rho->hasFocus());
    QTest::keyClick(rho, Qt::Key_End);
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(rho, Qt::Key_Backspace);
    ASSERT_EQ(rho->text(), QString());
    QTest::keyClick(rho, Qt::Key_Tab);
    EXPECT_FALSE(rho->hasFocus());
    EXPECT_EQ(rho->text(), QStringLiteral("1.225"));
    EXPECT_EQ(Globals::FromPrefs(QStringLiteral("rho")), QStringLiteral("1.225"));
    EXPECT_EQ(w->results.S[0], before.S[0]);
    p->close();
    EXPECT_EQ(Preferences::Instance()->EditF_rho->text(), QStringLiteral("1.225"));
    // A later calculation computes with it.
    w->EditF_n_KeyDown(QStringLiteral("\r"));
    EXPECT_EQ(w->results.S[0], before.S[0]);
    for (QWidget* top : QApplication::topLevelWidgets())
        top->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A stored name that holds format characters (pasted into Name by an older version,
// or written by another program) is shown with blanks for them: the list, the
// window's label and the result table's title read in the order typed. A very long
// name leaves the list's popup narrow.
TEST(MainWindowDisplay, NamesAreShownWithoutReorderingOrHiddenCharacters)
{
    SetUpGlobals();
    Database data;
    const QString longName = QStringLiteral("Long ") + QString(300, QLatin1Char('x'));
    int32_t id = 0;
    data.Fill([&](ClassDB* db) {
        const int32_t foil = AddAirfoil(db, QStringLiteral("Foil\u200B"));
        id = AddPropeller(db, QStringLiteral("12x8"), foil, 8200);
        AddPropeller(db, longName, foil);
        ASSERT_TRUE(db->Execute(QStringLiteral("update Props set Name=? where myid=?"),
                                {DbValue(QStringLiteral("Fast\u202E 12x8\u2066")), DbValue(id)}));
    });
    MainWindow* w = OpenWindow(data, id);
    w->show();
    EXPECT_EQ(w->PopupProp->currentText(), QStringLiteral("Fast  12x8 "));
    EXPECT_EQ(w->StaticText1->text(), QStringLiteral("Foil "));
    ListWindow* table = openTable(w);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->windowTitle(), QStringLiteral("Fast  12x8  - Foil  - 8200rpm"));
    table->close();

    w->PopupProp->showPopup();
    QWidget* popup = w->PopupProp->view()->window();
    ASSERT_TRUE(QTest::qWaitFor([popup] { return popup->isVisible(); }, 1000));
    EXPECT_LE(popup->width(), NamePopup::MaxWidth(w->PopupProp));
    EXPECT_LT(NamePopup::MaxWidth(w->PopupProp), w->PopupProp->fontMetrics().horizontalAdvance(longName) / 2);
    w->PopupProp->hidePopup();
    w->close();
}
