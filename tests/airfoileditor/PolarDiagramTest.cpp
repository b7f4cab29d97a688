// The polar diagram window and its two charts.
#include "AirfoilEditorTestSupport.h"
#include "DiagramLabels.h"

#include "app/App.h"
#include "charts/ClassDiagram.h"
#include "platform/MenuBar.h"
#include "platform/NumberText.h"
#include "platform/RecordingGraphics.h"

#include <QCheckBox>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>
#include <set>

using namespace AirfoilTest;
using Kind = RecordingGraphics::Kind;

namespace {

struct Fixture {
    Database data;
    int32_t foil = 0;
    MainWindow* main = nullptr;
    Editor* e = nullptr;
    explicit Fixture(int polars = 2)
    {
        data.Fill([&](ClassDB* db) { foil = AddAirfoil(db, QStringLiteral("Foil"), polars); });
        main = ShownMain(data);
        e = EditAirfoil(main, foil);
    }
    PolarDiagram* Open()
    {
        e->Canv_DoubleClick(0, 0);
        return e->poldgm;
    }
};

// A diagram window on a record made by the test, not shown.
struct Charts {
    std::shared_ptr<ClassProfile> prof = std::make_shared<ClassProfile>(nullptr);
    PolarDiagram* w = nullptr;
    Charts()
    {
        w = WindowBase::Create<PolarDiagram>(nullptr);
        w->prof = prof;
        w->ShowPoints = true;
    }
    ~Charts() { w->close(); }
    // Polar k: points (alpha, ca, cw).
    void Polar(int k, std::initializer_list<std::array<double, 3>> points, double re)
    {
        auto polar = std::make_unique<ClassPolare>(nullptr);
        for (const auto& p : points) {
            const auto i = std::size_t(polar->n_points++);
            polar->alpha[i] = p[0];
            polar->ca[i] = p[1];
            polar->cw[i] = p[2];
        }
        prof->Polare[std::size_t(k)] = std::move(polar);
        prof->re[std::size_t(k)] = re;
        prof->n_res = std::max(prof->n_res, k + 1);
    }
    void Standard()
    {
        Polar(0, {{-4, 0.0, 0.012}, {0, 0.3, 0.010}, {4, 0.7, 0.012}, {8, 1.0, 0.018}}, 100000);
        Polar(1, {{-4, 0.1, 0.010}, {0, 0.4, 0.008}, {4, 0.8, 0.010}, {8, 1.1, 0.015}}, 200000);
    }
    RecordingGraphics Alpha()
    {
        RecordingGraphics g(540, 420);
        w->Plot_alpha(g, 268, 28, 220, 300);
        return g;
    }
    RecordingGraphics Cw()
    {
        RecordingGraphics g(540, 420);
        w->Plot_cw(g, 48, 28, 180, 300);
        return g;
    }
    ClassDiagram& dia() { return *w->Canv->dia; }
};

std::vector<RecordingGraphics::Op> Markers(const RecordingGraphics& g, uint32_t color, int size)
{
    std::vector<RecordingGraphics::Op> out;
    for (const auto& op : g.OpsOf(Kind::FillOval))
        if (op.color == color && op.v[2] == size)
            out.push_back(op);
    return out;
}

bool HasLine(const RecordingGraphics& g, uint32_t color, std::function<bool(const std::vector<int>&)> where)
{
    for (const auto& op : g.OpsOf(Kind::Line))
        if (op.color == color && where(op.v))
            return true;
    return false;
}

} // namespace

TEST(PolarCharts, AnAirfoilWithoutPointsDrawsNothing)
{
    Charts c;
    EXPECT_TRUE(c.Alpha().ops.empty());
    EXPECT_TRUE(c.Cw().ops.empty());
    c.Polar(0, {}, 100000);
    c.Polar(1, {}, 200000);
    c.w->point = 0;
    EXPECT_TRUE(c.Alpha().ops.empty());
    EXPECT_TRUE(c.Cw().ops.empty());
}

TEST(PolarCharts, AxesTitlesCurvesAndMarkers)
{
    Charts c;
    c.Standard();
    RecordingGraphics a = c.Alpha();
    ClassDiagram& dia = c.dia();
    EXPECT_EQ(dia.LBaseX, 268);
    EXPECT_NE(dia.baseX, dia.LBaseX); // angles below 0: a black line at angle 0
    EXPECT_TRUE(HasLine(a, 0x000000, [&](const std::vector<int>& v) { return v[0] == dia.baseX && v[2] == dia.baseX; }));
    EXPECT_EQ(dia.LBaseY, dia.baseY); // no coefficient below 0: no line at 0
    for (const auto& [text, color] : std::vector<std::pair<QString, uint32_t>>{
             {"alpha", 0x000000}, {"cl", 0x009900}, {"cd", 0x0000FF}}) {
        const auto s = a.Strings(text);
        ASSERT_EQ(s.size(), 1u) << text.toStdString();
        EXPECT_EQ(s[0].color, color) << text.toStdString();
        EXPECT_TRUE(s[0].bold);
        EXPECT_EQ(s[0].textSize, 12);
    }
    EXPECT_EQ(Markers(a, 0x009900, 3).size(), 8u); // lift points of both polars
    EXPECT_EQ(Markers(a, 0x0000FF, 3).size(), 8u); // drag points, on the right axis
    EXPECT_TRUE(Markers(a, 0xFF0000, 5).empty());

    RecordingGraphics w = c.Cw();
    EXPECT_EQ(c.dia().LBaseX, c.dia().baseX); // drag from 0: the lift axis is the left edge
    EXPECT_EQ(Markers(w, 0x000000, 3).size(), 8u);
    EXPECT_EQ(w.Strings(QStringLiteral("cd"))[0].color, 0x0000FFu);
    // The legend: line style i, 90 pixels per polar slot, 40 below the plot.
    const auto re1 = w.Strings(QStringLiteral("Re 100000"));
    const auto re2 = w.Strings(QStringLiteral("Re 200000"));
    ASSERT_EQ(re1.size(), 1u);
    ASSERT_EQ(re2.size(), 1u);
    EXPECT_EQ(re1[0].v[0], c.dia().LBaseX + 24);
    EXPECT_EQ(re2[0].v[0], c.dia().LBaseX + 90 + 24);
    EXPECT_EQ(re1[0].textSize, 10);
    EXPECT_TRUE(HasLine(w, 0x333333, [&](const std::vector<int>& v) {
        return v[0] == c.dia().LBaseX && v[2] == c.dia().LBaseX + 18 && v[1] == c.dia().LBaseY + 40;
    }));
}

TEST(PolarCharts, ZeroLinesOnlyWhereARangeReachesBelowZero)
{
    Charts c;
    c.Polar(0, {{0, -0.2, 0.012}, {4, 0.3, 0.010}, {8, 0.7, 0.012}, {12, 1.0, 0.018}}, 100000);
    RecordingGraphics a = c.Alpha();
    EXPECT_EQ(c.dia().LBaseX, c.dia().baseX); // all angles 0 or more
    EXPECT_NE(c.dia().LBaseY, c.dia().baseY);
    const int zeroY = c.dia().baseY;
    EXPECT_TRUE(HasLine(a, 0x000000, [&](const std::vector<int>& v) { return v[1] == zeroY && v[3] == zeroY; }));
    RecordingGraphics w = c.Cw();
    EXPECT_NE(c.dia().LBaseY, c.dia().baseY);
}

// The highlight needs the switch on and a point the record holds.
TEST(PolarCharts, HighlightedPoint)
{
    struct Case {
        bool showPoints;
        int res, point;
        bool marked;
    };
    const Case cases[] = {
        {true, 1, 2, true}, {true, 0, -1, false}, {false, 1, 2, false}, {true, 1, 4, false},
        {true, 2, 0, false}, {true, -1, 0, false}, {true, 5, 40, false},
    };
    Charts c;
    c.Standard();
    for (const Case& k : cases) {
        c.w->ShowPoints = k.showPoints;
        c.w->res = k.res;
        c.w->point = k.point;
        RecordingGraphics a = c.Alpha();
        const auto red = Markers(a, 0xFF0000, 5);
        ASSERT_EQ(red.size(), k.marked ? 2u : 0u) << k.res << "/" << k.point;
        EXPECT_EQ(Markers(a, 0x009900, 3).size(), k.showPoints ? 8u : 0u);
        if (k.marked) {
            // Polar 1, point 2: alpha 4, ca 0.8 on the lift axis.
            ClassDiagram& dia = c.dia();
            EXPECT_EQ(red[0].v[0] + 2, dia.baseX + NumberText::Round32(4 * dia.factorX));
            EXPECT_EQ(red[0].v[1] + 2, dia.baseY - NumberText::Round32(0.8 * dia.YFactor(1)));
        }
        EXPECT_EQ(Markers(c.Cw(), 0xFF0000, 5).size(), k.marked ? 1u : 0u);
    }
}

// A polar of fewer than four points counts and is marked, but has no curve; an empty
// one between others leaves its place in the legend empty.
TEST(PolarCharts, ShortAndEmptyPolars)
{
    Charts c;
    c.Polar(0, {{0, 0.2, 0.01}, {4, 0.6, 0.012}, {8, 1.0, 0.02}}, 100000);
    c.Polar(1, {}, 200000);
    c.Polar(2, {{-2, 0.1, 0.01}, {2, 0.5, 0.01}, {6, 0.9, 0.015}, {10, 1.2, 0.03}}, 300000);
    RecordingGraphics w = c.Cw();
    EXPECT_EQ(Markers(w, 0x000000, 3).size(), 7u);
    EXPECT_EQ(w.Strings(QStringLiteral("Re 200000")).size(), 0u);
    const auto third = w.Strings(QStringLiteral("Re 300000"));
    ASSERT_EQ(third.size(), 1u);
    EXPECT_EQ(third[0].v[0], c.dia().LBaseX + 180 + 24);
    EXPECT_EQ(w.Strings(QStringLiteral("Re 100000")).size(), 1u);

    Charts one;
    one.Polar(0, {{0, 0.2, 0.01}, {4, 0.6, 0.012}, {8, 1.0, 0.02}}, 100000);
    RecordingGraphics a = one.Alpha();
    EXPECT_EQ(Markers(a, 0x009900, 3).size(), 3u);
    // Green lines are the two axes with their ticks only: no curve of three points.
    for (const auto& op : a.OpsOf(Kind::Line))
        if (op.color == 0x009900) {
            EXPECT_TRUE(op.v[0] == op.v[2] || std::abs(op.v[0] - op.v[2]) <= 2) << op.v[0] << "," << op.v[2];
        }
}

// Every polar of an airfoil, six at most, gets a legend entry that ends inside the
// picture, clear of the others, with a line sample of its own.
TEST(PolarCharts, EveryPolarHasAWholeLegendEntryWithALineOfItsOwn)
{
    const double re[] = {30000, 60000, 120000, 250000, 500000, 1000000};
    struct Case {
        int polars;
        int perRow;
    };
    // Five stay in one row, 90 pixels apart; six take two rows of three.
    for (const Case& k : {Case{5, 5}, Case{6, 3}}) {
        SCOPED_TRACE(k.polars);
        Charts c;
        for (int i = 0; i < k.polars; ++i)
            c.Polar(i, {{0, 0.2, 0.01}, {4, 0.6, 0.012}, {8, 1.0, 0.02}, {12, 1.2, 0.04}}, re[i]);
        RecordingGraphics w = c.Cw();
        const int left = c.dia().LBaseX;
        const int top = c.dia().LBaseY + 40;
        std::set<std::vector<std::array<int, 3>>> samples;
        for (int i = 0; i < k.polars; ++i) {
            const QString text = QStringLiteral("Re ") + NumberText::Str(re[i]);
            const auto s = w.Strings(text);
            ASSERT_EQ(s.size(), 1u) << text.toStdString();
            const int x = s[0].v[0] - 24;
            const int y = top + 14 * (i / k.perRow);
            EXPECT_EQ(x, left + 90 * (i % k.perRow)) << text.toStdString();
            EXPECT_LE(s[0].v[0] + NumberText::ToInt32(RecordingGraphics::CharWidth(10) * text.size()), w.Width());
            // The next entry of the row starts after this text.
            if ((i + 1) % k.perRow != 0 && i + 1 < k.polars) {
                EXPECT_LT(s[0].v[0] + RecordingGraphics::CharWidth(10) * text.size(), x + 90);
            }
            std::vector<std::array<int, 3>> sample;
            for (const auto& op : w.OpsOf(Kind::Line))
                if (op.color == 0x333333 && op.v[1] == y && op.v[0] >= x - 1 && op.v[2] <= x + 18)
                    sample.push_back({op.v[0] - x, op.v[2] - x, op.penWidth});
            EXPECT_FALSE(sample.empty()) << text.toStdString();
            samples.insert(sample);
        }
        EXPECT_EQ(samples.size(), std::size_t(k.polars));
    }
}

// Polars of awkward sizes: in both charts no label touches another text, crosses a
// line (the angle chart's lift labels run toward the other chart) or leaves the picture.
TEST(PolarCharts, AwkwardPolarsKeepTheirLabelsApart)
{
    struct Case {
        const char* name;
        double alpha, ca, cw; // the largest; the smallest are -alpha / 2, -ca / 4 and cw / 10
    };
    const Case cases[] = {
        {"ordinary", 12, 1.2, 0.04},
        {"tiny drag", 10, 0.9, 0.00125},
        {"huge values", 1.8e6, 2.5e7, 7.5e5},
        {"tiny values", 0.00035, 1.25e-5, 3e-7},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Charts c;
        for (int p = 0; p < 3; ++p) {
            const double f = 1 - 0.1 * p;
            c.Polar(p,
                    {{-k.alpha / 2, -k.ca / 4 * f, k.cw * f},
                     {0, k.ca / 3 * f, k.cw / 10},
                     {k.alpha / 2, k.ca * 0.7 * f, k.cw / 3 * f},
                     {k.alpha * f, k.ca * f, k.cw * f}},
                    100000.0 * (p + 1));
        }
        DiagramLabels::WideGraphics g(PolarDiagram::CanvasWidth, PolarDiagram::CanvasHeight);
        c.w->DrawCharts(g);
        EXPECT_EQ(DiagramLabels::Collisions(g).join(QLatin1Char('\n')).toStdString(), "");
        EXPECT_GE(DiagramLabels::Numbers(g, 0x000000).size(), 3u); // the angles
        EXPECT_GE(DiagramLabels::Numbers(g, 0x009900).size(), 6u); // the lift, twice
        EXPECT_GE(DiagramLabels::Numbers(g, 0x0000FF).size(), 6u); // the drag, twice
    }
}

TEST(PolarDiagram, OpensOnTheEditorsSelectionAndFollowsIt)
{
    Fixture f(3);
    Globals::ToPrefs(QStringLiteral("ShowPoints"), QStringLiteral("True"));
    f.e->LittleArrows1_Down();
    f.e->box->selectRow(3);
    PolarDiagram* d = f.Open();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->res, 1);
    EXPECT_EQ(d->point, 3);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Foil Polar Diagram"));
    EXPECT_EQ(d->Content()->size(), QSize(540, 420));
    EXPECT_TRUE(d->CheckPoints->isChecked());
    EXPECT_EQ(d->CheckPoints->text(), QStringLiteral("Show wind tunnel data points"));
    EXPECT_EQ(d->CheckPoints->geometry(), QRect(198, 392, 200, 20));

    // The highlighted point is drawn in red into the picture.
    EXPECT_GT(MainWindowTest::CountColor(d->canv_pict.Plain(), qRgb(255, 0, 0), 10), 0);
    f.e->box->clearSelection();
    EXPECT_EQ(d->point, -1);
    EXPECT_EQ(MainWindowTest::CountColor(d->canv_pict.Plain(), qRgb(255, 0, 0), 10), 0);

    f.e->LittleArrows1_Down();
    f.e->box->selectRow(0);
    EXPECT_EQ(d->res, 2);
    EXPECT_EQ(d->point, 0);

    // Renamed and redrawn when the editor shows another airfoil.
    f.e->prof->name = QStringLiteral("Other");
    f.e->Item2Dialog();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Other Polar Diagram"));
    f.e->prof->name.clear();
    f.e->ShowPoints();
    EXPECT_EQ(d->windowTitle(), QStringLiteral(" Polar Diagram"));
}

TEST(PolarDiagram, OpensAtItsOffsetFromTheEditorInsideTheScreen)
{
    struct Case {
        const char* what;
        QPoint editor; // from the top left corner of the available area
        bool offsetKept;
    };
    const Case cases[] = {
        {"room for the offset", {-250, 100}, true},
        {"editor in the top left corner", {0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        const QRect available = f.e->screen()->availableGeometry();
        f.e->move(available.topLeft() + c.editor);
        PolarDiagram* d = f.Open();
        ASSERT_TRUE(d);
        const QRect frame = d->frameGeometry();
        EXPECT_TRUE(available.contains(frame)) << frame.x() << "," << frame.y();
        if (c.offsetKept) {
            EXPECT_EQ(d->pos(), f.e->pos() + QPoint(332, -4));
        } else {
            EXPECT_EQ(frame.right(), available.right());
            EXPECT_EQ(frame.top(), available.top());
        }
        f.main->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The switch is shared by every diagram window through the preference.
TEST(PolarDiagram, ThePointsSwitchAndTheWindowMenuEntry)
{
    FileTypes::_Initialize();
    ImageTypes::_Initialize();
    QFile::remove(Globals::PrefsFilePath());
    App app;
    app.Event_Open();
    Fixture f;
    MenuItem* windows = app.MenuBar()->Child(QStringLiteral("WindowMenu"));
    ASSERT_TRUE(windows);

    Globals::ToPrefs(QStringLiteral("ShowPoints"), QStringLiteral("True"));
    PolarDiagram* on = f.Open();
    EXPECT_EQ(on->mItem->Text(), QStringLiteral("Polar Diagram"));
    EXPECT_TRUE(on->ShowPoints);

    Globals::ToPrefs(QStringLiteral("ShowPoints"), QStringLiteral("False"));
    PolarDiagram* off = f.Open();
    EXPECT_EQ(off->mItem->Text(), QStringLiteral("Foil Polar Diagram"));
    EXPECT_FALSE(off->CheckPoints->isChecked());
    EXPECT_FALSE(off->ShowPoints);
    EXPECT_EQ(MainWindowTest::CountColor(off->canv_pict.Plain(), qRgb(0, 0x99, 0), 10) > 0, true); // curves, no points

    const int plain = MainWindowTest::CountColor(off->canv_pict.Plain(), qRgb(0, 0, 0xFF), 10);
    QTest::mouseClick(off->CheckPoints, Qt::LeftButton);
    EXPECT_EQ(Globals::FromPrefs(QStringLiteral("ShowPoints")), QStringLiteral("True"));
    EXPECT_GT(MainWindowTest::CountColor(off->canv_pict.Plain(), qRgb(0, 0, 0xFF), 10), plain);
    QTest::mouseClick(off->CheckPoints, Qt::LeftButton);
    EXPECT_EQ(Globals::FromPrefs(QStringLiteral("ShowPoints")), QStringLiteral("False"));

    const int entries = windows->Count();
    off->close();
    EXPECT_EQ(windows->Count(), entries - 1);
}

// A closing older window leaves the editor on the newer one; the editor closes only
// the one it follows, and an older one left open still draws safely.
TEST(PolarDiagram, OlderAndNewerWindows)
{
    Fixture f;
    QPointer<PolarDiagram> older = f.Open();
    QPointer<PolarDiagram> newer = f.Open();
    older->close();
    EXPECT_EQ(f.e->poldgm, newer);
    older = f.Open();
    EXPECT_EQ(f.e->poldgm, older);
    newer->close();
    EXPECT_EQ(f.e->poldgm, older);
    older->close();
    EXPECT_TRUE(f.e->poldgm.isNull());

    QPointer<PolarDiagram> left = f.Open();
    QPointer<PolarDiagram> followed = f.Open();
    f.e->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(followed && followed->isVisible());
    ASSERT_TRUE(left);
    EXPECT_TRUE(left->isVisible());
    EXPECT_TRUE(left->profdia.isNull());
    QTest::mouseClick(left->CheckPoints, Qt::LeftButton); // redraws the airfoil it kept
    EXPECT_EQ(left->windowTitle(), QStringLiteral("Foil Polar Diagram"));
    f.main->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    left->ShowDia();
    left->close();
}

TEST(PolarDiagram, PrintsTitleAndPictureOnOnePage)
{
    Fixture f;
    PolarDiagram* d = f.Open();
    struct Case {
        int width, height, picWidth, picHeight;
    };
    const Case cases[] = {{540, 420, 432, 336}, {800, 1000, 432, 336}, {270, 420, 216, 168}};
    for (const Case& c : cases) {
        RecordingGraphics g(c.width, c.height);
        d->DrawPrintout(g);
        const auto strings = g.OpsOf(Kind::String);
        ASSERT_EQ(strings.size(), 1u);
        EXPECT_EQ(strings[0].text, QStringLiteral("Foil Polar Diagram"));
        EXPECT_EQ(strings[0].v[0], 20);
        EXPECT_EQ(strings[0].v[1], 32);
        EXPECT_TRUE(strings[0].bold);
        EXPECT_EQ(strings[0].textSize, 14);
        const auto pictures = g.OpsOf(Kind::Picture);
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_EQ(pictures[0].v, (std::vector<int>{20, 56, c.picWidth, c.picHeight})) << c.width << "x" << c.height;
    }
    // An airfoil name too long for the page is shortened at its end.
    d->setWindowTitle(QString(220, QLatin1Char('N')) + QStringLiteral(" Polar Diagram"));
    RecordingGraphics narrow(540, 420);
    d->DrawPrintout(narrow);
    const auto title = narrow.OpsOf(Kind::String).at(0).text;
    EXPECT_EQ(title, QString(int((540 - 40) / RecordingGraphics::CharWidth(14)) - 1, QLatin1Char('N')) + QChar(0x2026));

    auto& p = TestSupport::Prompts();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("polar.pdf"));
    p.CancelPrint();
    EXPECT_FALSE(d->_FilePrint_Action());
    EXPECT_FALSE(QFile::exists(pdf));
    p.PrintToPdf(pdf);
    EXPECT_FALSE(d->_FilePrint_Action());
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("%PDF"));
    EXPECT_TRUE(p.Messages().isEmpty());
}

// A point added in front of the selected row moves that row down; the diagram marks
// the point of the row that is selected, not the one that now has its old number.
TEST(PolarDiagram, TheHighlightFollowsTheSelectedRowWhenTheRowsAreSorted)
{
    Fixture f;
    f.e->box->selectRow(2);
    PolarDiagram* d = f.Open();
    ASSERT_EQ(d->point, 2);
    AddPoint(f.e, QStringLiteral("0.05"), QStringLiteral("0.02"), QStringLiteral("-10"));
    EXPECT_EQ(f.e->BoxListIndex(), 3);
    EXPECT_EQ(d->point, 3);
    f.e->PushSave->setEnabled(false);
}

// Another program may store infinities: the editor and the diagram show nothing
// (a dash in the legend) where such a number stands, never "INF", and Save then asks
// for a number there.
TEST(PolarDiagram, StoredInfinitiesShowNoINF)
{
    Database data;
    int32_t foil = 0;
    const double inf = std::numeric_limits<double>::infinity();
    data.Fill([&](ClassDB* db) {
        foil = AddAirfoil(db, QStringLiteral("Foil"));
        ASSERT_TRUE(db->Execute(QStringLiteral("update Profile set delta_beta=?, re1=?"), {DbValue(inf), DbValue(-inf)}));
        ASSERT_TRUE(db->Execute(QStringLiteral("update Polare set Re=? where Re=200000"), {DbValue(-inf)}));
        ASSERT_TRUE(db->Execute(QStringLiteral("update Polare set ca=? where Re<0 and alpha=0"), {DbValue(inf)}));
    });
    MainWindow* main = ShownMain(data);
    Editor* e = EditAirfoil(main, foil);
    EXPECT_EQ(e->FieldText(0), QString());
    e->LittleArrows1_Down();
    ASSERT_EQ(e->StaticT[3]->text(), QStringLiteral("2 of 2"));
    EXPECT_EQ(e->FieldText(2), QString());
    EXPECT_EQ(TableRows(e->box)[2], QStringLiteral(" 0.013 0"));

    e->Canv_DoubleClick(0, 0);
    ASSERT_TRUE(e->poldgm);
    RecordingGraphics g(540, 420);
    e->poldgm->DrawCharts(g);
    QStringList texts;
    for (const auto& op : g.OpsOf(Kind::String))
        texts << op.text;
    EXPECT_TRUE(texts.contains(QStringLiteral("Re \u2013")));
    for (const QString& text : texts)
        EXPECT_FALSE(text.contains(QStringLiteral("INF"), Qt::CaseInsensitive) || text.contains(QStringLiteral("NaN")))
            << text.toStdString();

    auto& p = TestSupport::Prompts();
    p.shown.clear();
    e->_FileSave_Action();
    EXPECT_EQ(p.Messages(), QStringList{"Please enter the delta beta value"});
    e->PushSave->setEnabled(false);
}
