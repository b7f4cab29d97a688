// The four result diagrams, their thumbnails and the switching by a click, drawn
// through the recording Graphics.
#include "DiagramLabels.h"
#include "MainWindowTestSupport.h"
#include "TestSupport.h"
#include "app/ShippedDatabase.h"
#include "charts/ClassDiaCanvas.h"
#include "charts/ClassDiagram.h"
#include "charts/FocusPlace.h"
#include "platform/ChangeEvents.h"
#include "platform/NumberText.h"
#include "platform/RecordingGraphics.h"

#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>
#include <algorithm>

using namespace MainWindowTest;
using Kind = RecordingGraphics::Kind;
using Op = RecordingGraphics::Op;

namespace {

const QString Titles[4] = {QStringLiteral("Thrust, Power, Efficiency"), QStringLiteral("Real, ideal efficiency"),
                           QStringLiteral("Coefficient CT, CT parts"), QStringLiteral("Coefficient CP, CP parts")};

// A window on an empty database, its results made up: n points of a plausible sweep.
struct Window {
    Database data;
    MainWindow* w;

    explicit Window(int n = 40)
    {
        SetUpGlobals();
        w = OpenWindow(data, 0);
        Fill(n);
    }

    void Fill(int n, double etaScale = 1.0)
    {
        PerformanceResults& r = w->results;
        r.count = n;
        for (int i = 0; i < n; ++i) {
            const double s = double(i) / 40;
            r.vl[i] = 1.7 + 40 * s;
            r.J[i] = 0.05 + 1.2 * s;
            r.ks1[i] = 0.08 * (1 - s * s) + 0.002;
            r.ks2[i] = 0.002 + 0.001 * s;
            r.ks[i] = r.ks1[i] - r.ks2[i];
            r.kp1[i] = 0.02 + 0.03 * s;
            r.kp2[i] = 0.014 + 0.01 * s;
            r.kp[i] = r.kp1[i] + r.kp2[i];
            r.eta[i] = std::min(0.85, 0.1 + 0.8 * s) * etaScale;
            r.etaid[i] = std::min(0.98, 0.18 + 0.8 * s) * etaScale;
            r.S[i] = 7 * (1 - s * s);
            r.P[i] = 108 + 100 * s;
        }
    }

    ClassDiagram& dia() { return *w->canv->dia; }
};

int IndexOf(const RecordingGraphics& g, const QString& text)
{
    for (std::size_t i = 0; i < g.ops.size(); ++i)
        if (g.ops[i].kind == Kind::String && g.ops[i].text == text)
            return int(i);
    return -1;
}

std::vector<Op> StringsOfSize(const RecordingGraphics& g, double size)
{
    std::vector<Op> out;
    for (const Op& op : g.OpsOf(Kind::String))
        if (op.textSize == size)
            out.push_back(op);
    return out;
}

} // namespace

// From each large diagram, each thumbnail makes its own diagram large; both corners
// of a band count, and a press beside the bands changes nothing.
TEST(MainWindowDiagrams, ClickTable)
{
    const int32_t centres[3] = {76, 186, 296};
    const int32_t expected[4][3] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}};
    for (int32_t from = 0; from < 4; ++from)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(MainWindow::DiagramAfterClick(from, 80, centres[k]), expected[from][k]) << from << " " << k;

    struct Press {
        int32_t x, y, result;
    };
    const Press presses[] = {
        {20, 36, 1}, {140, 116, 1}, {20, 146, 2}, {140, 226, 2}, {20, 256, 3}, {140, 336, 3},
        {19, 76, -1}, {141, 76, -1}, {80, 20, -1}, {80, 35, -1}, {80, 117, -1}, {80, 130, -1},
        {80, 240, -1}, {80, 337, -1}, {80, 340, -1}, {400, 200, -1},
    };
    for (const Press& p : presses)
        EXPECT_EQ(MainWindow::DiagramAfterClick(0, p.x, p.y), p.result) << p.x << "," << p.y;
}

TEST(MainWindowDiagrams, AClickSwitchesStoresAndRecomputes)
{
    Database data;
    SetUpGlobals();
    data.Fill([](ClassDB* db) { AddPropeller(db, QStringLiteral("P"), AddAirfoil(db, QStringLiteral("A"))); });
    MainWindow* w = OpenWindow(data, 1);
    ASSERT_EQ(w->results.count, 43);
    const QImage large0 = w->canv_pict.Plain().copy();

    w->results.count = -1;
    w->canv->Event_MouseDown(80, 76, false);
    EXPECT_EQ(w->diagramselect, 1);
    EXPECT_EQ(Globals::FromPrefs(QStringLiteral("diagram")), QStringLiteral("1"));
    EXPECT_EQ(w->results.count, 43); // computed again
    EXPECT_NE(w->canv_pict.Plain(), large0);

    // A miss, and a contextual press on a thumbnail, change nothing.
    Globals::ToPrefs(QStringLiteral("diagram"), QStringLiteral("x"));
    w->results.count = -1;
    w->canv->Event_MouseDown(80, 130, false);
    w->canv->Event_MouseDown(80, 186, true);
    EXPECT_EQ(w->diagramselect, 1);
    EXPECT_EQ(Globals::FromPrefs(QStringLiteral("diagram")), QStringLiteral("x"));
    EXPECT_EQ(w->results.count, -1);

    // Before the window is open a click only switches.
    w->IsOpen = false;
    w->canv->Event_MouseDown(80, 296, false);
    EXPECT_EQ(w->diagramselect, 3);
    EXPECT_EQ(Globals::FromPrefs(QStringLiteral("diagram")), QStringLiteral("3"));
    EXPECT_EQ(w->results.count, -1);
}

// The thumbnails are in the Tab order, before the propeller list; Return, Enter or
// Space on the one with the focus makes it large, as a click on it does, and the
// focus shows as a frame around it.
TEST(MainWindowDiagrams, TheKeyboardReachesAndChoosesTheThumbnails)
{
    Database data;
    SetUpGlobals();
    data.Fill([](ClassDB* db) { AddPropeller(db, QStringLiteral("P"), AddAirfoil(db, QStringLiteral("A"))); });
    MainWindow* w = OpenWindow(data, 1);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->diagramselect = 0;
    w->PopupProp->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w->PopupProp, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(w->Thumbnail[2]->hasFocus());
    QTest::keyClick(w->Thumbnail[2], Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(w->Thumbnail[1]->hasFocus());
    QTest::keyClick(w->Thumbnail[1], Qt::Key_Tab);
    ASSERT_TRUE(w->Thumbnail[2]->hasFocus());

    struct Press {
        int slot;
        Qt::Key key;
        int32_t large;
    };
    const Press presses[] = {
        {2, Qt::Key_Return, 3}, {0, Qt::Key_Space, 0}, {1, Qt::Key_Enter, 2}, {1, Qt::Key_Space, 1},
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(p.slot);
        FocusPlace* thumb = w->Thumbnail[std::size_t(p.slot)];
        thumb->setFocus(Qt::TabFocusReason);
        const QImage before = w->canv_pict.Plain().copy();
        w->results.count = -1;
        QTest::keyClick(thumb, p.key);
        EXPECT_EQ(w->diagramselect, p.large);
        EXPECT_EQ(w->results.count, 43);
        EXPECT_NE(w->canv_pict.Plain(), before);
    }
    // The frame of the focus, around the thumbnail that has it only.
    const QImage framed = w->grab(w->Thumbnail[1]->geometry().translated(w->canv->mapTo(w, QPoint(0, 0)))).toImage();
    w->PopupProp->setFocus(Qt::TabFocusReason);
    const QImage plain = w->grab(w->Thumbnail[1]->geometry().translated(w->canv->mapTo(w, QPoint(0, 0)))).toImage();
    EXPECT_NE(framed, plain);
    w->close();
}

// A window with nothing to choose (a new database, a remembered propeller that is
// gone) has no thumbnail for the keyboard: Tab goes round without one and no
// focus frame is drawn on the empty canvas. A propeller chosen brings them back.
TEST(MainWindowDiagrams, AnEmptyWindowOffersNoThumbnailsUntilAPropellerComes)
{
    for (const bool gone : {false, true}) {
        SCOPED_TRACE(gone ? "remembered propeller gone" : "new database");
        Database data;
        SetUpGlobals();
        int32_t prop = 0;
        if (gone)
            data.Fill([&](ClassDB* db) { prop = AddPropeller(db, QStringLiteral("P"), AddAirfoil(db, QStringLiteral("A"))); });
        MainWindow* w = OpenWindow(data, prop + 7);
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        ASSERT_LT(w->prop->id, 1);
        const QImage canvas = w->canv->grab().toImage();
        EXPECT_EQ(CountColor(canvas, qRgb(255, 255, 255), 0), canvas.width() * canvas.height());
        const QStringList visited = TestSupport::TabOrder(w->PopupProp);
        EXPECT_FALSE(visited.isEmpty());
        for (const QString& name : visited)
            EXPECT_FALSE(name.startsWith(QLatin1String("Thumbnail"))) << name.toStdString();
        if (gone) {
            w->PopupProp->setFocus(Qt::TabFocusReason);
            QTest::keyClick(w->PopupProp, Qt::Key_Home);
            ASSERT_EQ(w->prop->id, prop);
            QTest::keyClick(w->PopupProp, Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_TRUE(w->Thumbnail[2]->hasFocus());
        }
        w->close();
    }
}

// The canvas is cleared, then the large diagram is drawn, then the other three as
// thumbnails from top to bottom in their fixed order.
TEST(MainWindowDiagrams, DiaShowLayout)
{
    Window win;
    for (int32_t selected = 0; selected < 4; ++selected) {
        SCOPED_TRACE(selected);
        win.w->diagramselect = selected;
        RecordingGraphics g(640, 364);
        win.w->DiaShow(g);
        ASSERT_FALSE(g.ops.empty());
        EXPECT_EQ(g.ops[0].kind, Kind::ClearRect);
        EXPECT_EQ(g.ops[0].v, (std::vector<int>{0, 0, 640, 364}));

        const auto large = StringsOfSize(g, 14);
        ASSERT_EQ(large.size(), 1u);
        EXPECT_EQ(large[0].text, Titles[selected]);
        EXPECT_TRUE(large[0].bold);
        EXPECT_EQ(large[0].color, selected == 2 ? 0x0000FFu : 0x000000u);
        EXPECT_GT(large[0].v[0], 184);

        std::vector<Op> icons;
        for (const Op& op : StringsOfSize(g, 10))
            if (std::find(std::begin(Titles), std::end(Titles), op.text) != std::end(Titles))
                icons.push_back(op);
        ASSERT_EQ(icons.size(), 3u);
        int slot = 0;
        const int tops[3] = {36, 146, 256};
        for (int32_t d = 0; d < 4; ++d) {
            if (d == selected)
                continue;
            const Op& title = icons[std::size_t(slot)];
            EXPECT_EQ(title.text, Titles[d]);
            EXPECT_FALSE(title.bold);
            EXPECT_EQ(title.color, d == 2 ? 0x0000FFu : 0x000000u);
            // Just above its plot area, inside the thumbnail column.
            EXPECT_LE(title.v[1], tops[slot]);
            EXPECT_GT(title.v[1], tops[slot] - 20);
            EXPECT_GE(title.v[0], 0);
            EXPECT_LT(title.v[0], 140);
            ++slot;
        }
        // Thumbnails carry nothing but their titles: no scales, axis titles or legends.
        const int firstIcon = IndexOf(g, icons[0].text);
        for (std::size_t i = std::size_t(firstIcon); i < g.ops.size(); ++i) {
            if (g.ops[i].kind == Kind::String) {
                EXPECT_TRUE(std::find(std::begin(Titles), std::end(Titles), g.ops[i].text) != std::end(Titles))
                    << g.ops[i].text.toStdString();
            }
        }
    }
}

// Titles, axis titles and legends of each large diagram, with their colours and order.
TEST(MainWindowDiagrams, LargeDiagramFrames)
{
    struct Text {
        const char* text;
        uint32_t color;
        double size;
    };
    struct Case {
        void (MainWindow::*draw)(Graphics&, int32_t, int32_t, int32_t, int32_t);
        std::vector<Text> inOrder; // title, X title, Y titles, legends
    };
    const Case cases[] = {
        {&MainWindow::Plot_S,
         {{"Thrust, Power, Efficiency", 0x000000, 14}, {"v [m/s]", 0x000000, 12}, {"Thrust [N]", 0x0000FF, 12},
          {"P [W]", 0xCC0000, 12}, {"Eta", 0x009900, 12}}},
        {&MainWindow::Plot_Eta,
         {{"Real, ideal efficiency", 0x000000, 14}, {"J", 0x000000, 12}, {"Eta", 0x009900, 12},
          {"real", 0x000000, 10}, {"ideal", 0x000000, 10}}},
        {&MainWindow::Plot_ks,
         {{"Coefficient CT, CT parts", 0x0000FF, 14}, {"J", 0x000000, 12}, {"CT", 0x0000FF, 12},
          {"CT total", 0x000000, 10}, {"cf part", 0x000000, 10}, {"cd part", 0x000000, 10}}},
        {&MainWindow::Plot_kp,
         {{"Coefficient CP, CP parts", 0x000000, 14}, {"J", 0x000000, 12}, {"CP", 0xCC0000, 12},
          {"CP total", 0x000000, 10}, {"cf part", 0x000000, 10}, {"cd part", 0x000000, 10}}},
    };
    Window win;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inOrder[0].text);
        RecordingGraphics g(640, 364);
        (win.w->*c.draw)(g, 184, 36, 420, 300);
        int last = -1;
        for (const Text& t : c.inOrder) {
            const int at = IndexOf(g, QString::fromLatin1(t.text));
            ASSERT_GT(at, last) << t.text;
            EXPECT_EQ(g.ops[std::size_t(at)].color, t.color) << t.text;
            EXPECT_EQ(g.ops[std::size_t(at)].textSize, t.size) << t.text;
            last = at;
        }
        // The curves are drawn with pen 2.
        int thick = 0;
        for (const Op& op : g.OpsOf(Kind::Line))
            thick += op.penWidth == 2 && op.color != 0xCCCCCC;
        EXPECT_GT(thick, 30);
    }
    // The X title of the efficiency diagram comes after its scale labels; in the
    // thrust diagram the efficiency title ends the frame, after its scale.
    RecordingGraphics eta(640, 364);
    win.w->Plot_Eta(eta, 184, 36, 420, 300);
    const int jAt = IndexOf(eta, QStringLiteral("J"));
    int xLabels = 0, xLabelsBefore = 0;
    for (int i = 0; i < int(eta.ops.size()); ++i) {
        const Op& op = eta.ops[std::size_t(i)];
        if (op.kind == Kind::String && op.textSize == 11 && op.color == 0x000000) {
            ++xLabels;
            xLabelsBefore += i < jAt;
        }
    }
    EXPECT_GT(xLabels, 2);
    EXPECT_EQ(xLabelsBefore, xLabels);
    RecordingGraphics s(640, 364);
    win.w->Plot_S(s, 184, 36, 420, 300);
    const auto strings = s.OpsOf(Kind::String);
    EXPECT_EQ(strings.back().text, QStringLiteral("Eta"));
    EXPECT_EQ(strings[strings.size() - 2].color, 0x009900u); // the efficiency scale just before
}

TEST(MainWindowDiagrams, ThirdAxisStandsClearOfThePowerLabels)
{
    const std::pair<int32_t, int32_t> table[] = {{0, 40}, {20, 40}, {30, 40}, {35, 45}, {39, 49}, {40, 50}, {48, 50}, {200, 50}};
    for (const auto& [width, offset] : table)
        EXPECT_EQ(MainWindow::ThirdAxisOffset(width), offset) << width;

    Window win;
    RecordingGraphics g(640, 364);
    win.w->Plot_S(g, 184, 36, 420, 300);
    ClassDiagram& d = win.dia();
    EXPECT_LE(d.sizeX, 380); // the plot gives 40 pixels to the third axis
    const int32_t labelWidth = win.w->Stringwidth(NumberText::Str(d.maxY2Val), 11);
    EXPECT_GT(labelWidth, 0);
    EXPECT_EQ(d.Y3Pos, d.baseX + d.sizeX + MainWindow::ThirdAxisOffset(labelWidth));
    // The efficiency labels begin 4 pixels right of that axis.
    int greenLabels = 0;
    for (const Op& op : g.OpsOf(Kind::String))
        if (op.color == 0x009900 && op.textSize == 11) {
            EXPECT_EQ(op.v[0], d.Y3Pos + 4);
            ++greenLabels;
        }
    EXPECT_GT(greenLabels, 0);
}

TEST(MainWindowDiagrams, Thumbnails)
{
    Window win;
    ClassDiagram& d = win.dia();
    auto curveLines = [](const RecordingGraphics& g, uint32_t color) {
        int n = 0;
        for (const Op& op : g.OpsOf(Kind::Line))
            n += op.color == color && !(op.v[0] == op.v[2] || op.v[1] == op.v[3]); // not an axis or grid line
        return n;
    };

    // Three Y axes for thrust, power and 0 ... 1; two axis lines, no ticks, no labels.
    RecordingGraphics s(640, 364);
    win.w->Plot_S_Icon(s, 20, 36, 120, 80);
    EXPECT_GE(d.maxY1Val, 7.0);
    EXPECT_GE(d.maxY2Val, 207.0);
    EXPECT_EQ(d.maxY3Val, 1.0);
    std::vector<Op> axes;
    for (const Op& op : s.OpsOf(Kind::Line))
        if (op.color != 0xCCCCCC && op.v[0] == op.v[2] && std::abs(op.v[1] - op.v[3]) == d.sizeY)
            axes.push_back(op);
    ASSERT_EQ(axes.size(), 2u);
    EXPECT_EQ(axes[0].color, 0x0000FFu);
    EXPECT_EQ(axes[0].v[0], d.baseX);
    EXPECT_EQ(axes[1].color, 0xCC0000u);
    EXPECT_EQ(axes[1].v[0], d.Y2Pos);
    const auto strings = s.OpsOf(Kind::String);
    ASSERT_EQ(strings.size(), 1u);
    EXPECT_EQ(strings[0].textSize, 10);
    EXPECT_GT(curveLines(s, 0x009900), 0);
    for (const Op& op : s.OpsOf(Kind::Line))
        EXPECT_EQ(op.penWidth, 1);

    // The efficiency thumbnail's scale does not follow the efficiencies.
    RecordingGraphics eta1(640, 364);
    win.w->Plot_Eta_Icon(eta1, 20, 146, 120, 80);
    const auto scale1 = std::make_tuple(d.sizeY, d.partsY, d.maxY1Val);
    win.Fill(40, 0.3);
    RecordingGraphics eta2(640, 364);
    win.w->Plot_Eta_Icon(eta2, 20, 146, 120, 80);
    EXPECT_EQ(std::make_tuple(d.sizeY, d.partsY, d.maxY1Val), scale1);

    // The CT thumbnail scales to the total coefficient (the large one to the lift part).
    win.Fill(40);
    for (int i = 0; i < 40; ++i)
        win.w->results.ks[i] = 0.01 * (1 - i / 40.0);
    RecordingGraphics ks(640, 364);
    win.w->Plot_ks_icon(ks, 20, 256, 120, 80);
    const double top = d.maxY1Val;
    EXPECT_GE(top, 0.01);
    EXPECT_LT(top, 0.05);
    RecordingGraphics ksLarge(640, 364);
    win.w->Plot_ks(ksLarge, 184, 36, 420, 300);
    EXPECT_GE(d.maxY1Val, 0.082);

    // With one point: grid, title and axes, but no curve.
    for (auto draw : {&MainWindow::Plot_S_Icon, &MainWindow::Plot_Eta_Icon, &MainWindow::Plot_ks_icon,
                      &MainWindow::Plot_kp_icon}) {
        win.Fill(1);
        RecordingGraphics one(640, 364);
        (win.w->*draw)(one, 20, 36, 120, 80);
        EXPECT_EQ(one.OpsOf(Kind::String).size(), 1u);
        int slanted = 0;
        for (const Op& op : one.OpsOf(Kind::Line))
            slanted += !(op.v[0] == op.v[2] || op.v[1] == op.v[3]);
        EXPECT_EQ(slanted, 0);
        EXPECT_GT(one.OpsOf(Kind::Line).size(), 6u);
    }
}

namespace {

// Every diagram large in turn with the three others as thumbnails: no label touches
// another text or crosses a line, and each of the large diagram's scales keeps some.
void expectClearLabels(MainWindow* w, const char* what)
{
    using namespace DiagramLabels;
    for (int32_t selected = 0; selected < 4; ++selected) {
        w->diagramselect = selected;
        for (const bool font : {false, true}) {
            SCOPED_TRACE(testing::Message() << what << ", diagram " << selected << (font ? ", font" : ", wide"));
            WideGraphics wide(640, 364);
            FontGraphics real(640, 364);
            RecordingGraphics& g = font ? static_cast<RecordingGraphics&>(real) : wide;
            w->DiaShow(g);
            EXPECT_EQ(Collisions(g).join(QLatin1Char('\n')).toStdString(), "");
            EXPECT_GE(Numbers(g, 0x000000).size(), 3u); // the X scale
            const uint32_t scales[4][3] = {{0x0000FF, 0xCC0000, 0x009900}, {0x009900}, {0x0000FF}, {0xCC0000}};
            for (const uint32_t color : scales[selected])
                if (color != 0)
                    EXPECT_GE(Numbers(g, color).size(), 3u) << std::hex << color;
        }
    }
}

} // namespace

// The shipped propellers up to the highest rpm: the power labels ran into the
// efficiency axis ("10000001", "1.8e+90.9") and the thrust labels into the thumbnails.
TEST(MainWindowDiagrams, ShippedPropellersKeepTheirLabelsApart)
{
    SetUpGlobals();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("HarnveldData.rpd"));
    QString error;
    ASSERT_EQ(ShippedDatabase::Build(QStringLiteral(HARNVELD_SHIPPED_DATA), path, &error),
              ShippedDatabase::Result::Built)
        << error.toStdString();
    struct Case {
        const char* name;
        std::vector<int> rpms;
    };
    const Case cases[] = {
        {"1.75 m light aircraft", {80000, 40000, 20000, 10000, 3000}},
        {"14x10 model, 2 blades", {80000, 1000}},
    };
    for (const Case& c : cases) {
        int32_t id = 0;
        {
            ClassDB db;
            ASSERT_EQ(db.OpenDB(path), ClassDB::Opened);
            auto rows = db.Select(QStringLiteral("select myid from Props where name = ?"),
                                  {DbValue(QString::fromLatin1(c.name))});
            ASSERT_TRUE(rows && !rows->Eof()) << c.name;
            id = rows->IdxField(1).IntegerValue();
            db.CloseDB();
        }
        Globals::ToPrefs(QStringLiteral("prop"), QString::number(id));
        auto db = std::make_unique<ClassDB>();
        ASSERT_EQ(db->OpenDB(path), ClassDB::Opened);
        MainWindow* w = WindowBase::Create<MainWindow>(std::move(db));
        for (const int rpm : c.rpms) {
            ChangeEvents::SetText(w->EditF_n, QString::number(rpm));
            ASSERT_TRUE(w->EditF_n_KeyDown(QStringLiteral("\r")));
            ASSERT_GT(w->results.count, 3) << c.name << " " << rpm;
            expectClearLabels(w, (std::string(c.name) + " at " + std::to_string(rpm)).c_str());
        }
        w->close();
    }
}

// Made-up results of awkward sizes: huge and tiny thrust, power and coefficients.
TEST(MainWindowDiagrams, AwkwardResultsKeepTheirLabelsApart)
{
    struct Case {
        const char* name;
        double thrust, power, coefficients;
    };
    const Case cases[] = {
        {"huge", 3.1e6, 9.7e9, 1},
        {"seven-digit power", 4e4, 9.9e5, 1},
        {"tiny", 2.3e-5, 7.1e-6, 1e-4},
        {"huge coefficients", 1, 1, 2.2e6},
    };
    Window win;
    for (const Case& c : cases) {
        win.Fill(40);
        PerformanceResults& r = win.w->results;
        for (int i = 0; i < 40; ++i) {
            r.S[i] *= c.thrust / 7;
            r.P[i] *= c.power / 208;
            for (auto* a : {&r.ks, &r.ks1, &r.ks2, &r.kp, &r.kp1, &r.kp2})
                (*a)[i] *= c.coefficients;
        }
        expectClearLabels(win.w, c.name);
    }
}

// The efficiency axis stands 10 pixels beyond the widest power label where that one is
// wider than the top one, which sets it otherwise.
TEST(MainWindowDiagrams, ThirdAxisStandsClearOfTheWidestPowerLabel)
{
    Window win;
    for (int i = 0; i < 40; ++i)
        win.w->results.P[i] *= 1.8e9 / 208;
    RecordingGraphics g(640, 364);
    win.w->Plot_S(g, 184, 36, 420, 300);
    ClassDiagram& d = win.dia();
    ASSERT_DOUBLE_EQ(d.maxY2Val, 2e9); // labels "2e+9" at the top, "1.8e+9" below it
    // "1.8e+9": 33 pixels at size 11, from 4 pixels right of the power axis.
    EXPECT_EQ(d.Y3Pos, d.baseX + d.sizeX + 43);
    EXPECT_EQ(DiagramLabels::Numbers(g, 0xCC0000).size(), 11u);
    EXPECT_TRUE(DiagramLabels::Collisions(g).isEmpty());
}
