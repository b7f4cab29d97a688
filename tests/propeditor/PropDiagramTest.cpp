// The propeller diagram window: its layouts, its charts, following the editor,
// its lifetime beside the editor, and printing.
#include "DiagramLabels.h"
#include "PropEditorTestSupport.h"

#include "app/App.h"
#include "charts/ClassDiaCanvas.h"
#include "charts/ClassDiagram.h"
#include "platform/MenuBar.h"
#include "platform/NumberText.h"
#include "platform/RecordingGraphics.h"

#include <QCheckBox>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace PropEditorTest;
using K = RecordingGraphics::Kind;

namespace {

// Opens a shown main window on the fixture data and an editor on alpha. editor becomes null once
// that editor is deleted during a test.
struct Diagrams {
    Fixture f;
    MainWindow* w = nullptr;
    PropDialog* e = nullptr;
    Diagrams()
    {
        w = OpenShownWindow(f.data, f.alpha);
        e = OpenEditor(w, f.alpha);
        EXPECT_TRUE(Loaded(e));
        editor = e;
    }
    // Nothing left to ask about when the windows close after the test.
    ~Diagrams()
    {
        // Only a live editor is touched; the QPointer skips one that was already deleted.
        if (editor)
            editor->PushB[2]->setEnabled(false);
    }
    QPointer<PropDialog> editor;
    PropDiagram* Open()
    {
        // A double-click at (70,100) on the editor's canvas opens a diagram window. propdgm is the
        // newest window the editor follows, so each call returns the window it just opened.
        e->Canv_DoubleClick(70, 100);
        return e->propdgm;
    }
};

// Keeps only the recorded lines with exactly this colour and pen width; curves and axes are told
// apart this way.
std::vector<RecordingGraphics::Op> linesIn(const RecordingGraphics& g, uint32_t color, int penWidth)
{
    std::vector<RecordingGraphics::Op> out;
    for (const auto& op : g.OpsOf(K::Line))
        if (op.color == color && op.penWidth == penWidth)
            out.push_back(op);
    return out;
}

// Compares the text size exactly, which holds because the sizes checked here are whole numbers
// such as 11 and 12.
bool hasString(const RecordingGraphics& g, const QString& text, uint32_t color, double size, bool bold)
{
    for (const auto& op : g.Strings(text))
        if (op.color == color && op.textSize == size && op.bold == bold)
            return true;
    return false;
}

} // namespace

TEST(PropDiagram, OpensBesideTheEditorInTheLayoutThePreferenceNames)
{
    struct Case {
        const char* combined; // nullptr: no such preference
        bool checked;
        const char* entry;
    };
    // The preference is read without regard to case, so "tRUE" checks the box. An empty value, or
    // no preference at all, gives the four-chart layout.
    const Case cases[] = {
        {"False", false, "Alpha"},
        {"True", true, "Propeller Diagram"},
        {"tRUE", true, "Propeller Diagram"},
        {"", false, "Alpha"},
        {nullptr, false, "Alpha"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combined ? c.combined : "none");
        // A fresh App for each case provides the menu bar model that the diagram window must
        // share.
        App app;
        app.Event_Open();
        Diagrams d;
        // Set after the editor opens but before the diagram does, because the diagram reads the
        // preference when it opens.
        if (c.combined)
            Globals::ToPrefs(QStringLiteral("Combined"), QString::fromLatin1(c.combined));
        else
            Globals::ThePrefs.clear();
        PropDiagram* g = d.Open();
        ASSERT_NE(g, nullptr);
        EXPECT_TRUE(g->isVisible());
        EXPECT_EQ(g->Content()->size(), QSize(540, 420));
        EXPECT_EQ(g->CombinedDia->isChecked(), c.checked);
        EXPECT_EQ(g->CombinedDia->geometry(), QRect(196, 389, 180, 20));
        EXPECT_EQ(g->CombinedDia->text(), QStringLiteral("Combined diagram"));
        EXPECT_EQ(g->windowTitle(), QStringLiteral("Alpha"));
        ASSERT_TRUE(g->mItem);
        EXPECT_EQ(g->mItem->Text(), QString::fromLatin1(c.entry));
        EXPECT_EQ(MenuBar::ModelOf(g), app.MenuBar());
        // Turning the box off on opening stored the choice.
        if (!c.checked) {
            // The lookup with a lower-case key finds the value stored on opening.
            EXPECT_EQ(Globals::FromPrefs(QStringLiteral("combined")), QStringLiteral("False"));
        }
        RecordingGraphics r(540, 420);
        g->DrawCharts(r);
        // The combined layout draws one joint title. The four-chart layout instead draws a
        // separate "Relative Pitch" chart.
        EXPECT_EQ(r.Strings(QStringLiteral("Blade Angle, Chord, Pitch")).size(), c.checked ? 1u : 0u);
        EXPECT_EQ(r.Strings(QStringLiteral("Relative Pitch")).size(), c.checked ? 0u : 1u);
        // Closes the main window and deletes it now, so the next case starts without windows left
        // over from this one.
        d.w->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(PropDiagram, OpensAtItsOffsetFromTheEditorInsideTheScreen)
{
    struct Case {
        const char* what;
        QPoint editor; // from the top left corner of the available area
        bool offsetKept;
        bool bottom; // else at the top edge
    };
    // Positions are measured from the available area's top left. Only the first case leaves room
    // for the diagram's offset from the editor.
    const Case cases[] = {
        {"room for the offset", {-300, 100}, true, false},
        {"editor in the top left corner", {0, 0}, false, false},
        {"editor past the bottom right corner", {2000, 2000}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Diagrams d;
        const QRect available = d.e->screen()->availableGeometry();
        d.e->move(available.topLeft() + c.editor);
        PropDiagram* g = d.Open();
        ASSERT_NE(g, nullptr);
        const QRect frame = g->frameGeometry();
        EXPECT_TRUE(available.contains(frame)) << frame.x() << "," << frame.y();
        if (c.offsetKept) {
            // The diagram opens 392 px right of the editor and 4 px above it.
            EXPECT_EQ(g->pos(), d.e->pos() + QPoint(392, -4));
        } else {
            EXPECT_EQ(frame.right(), available.right());
            // QRect::bottom() is top + height - 1, so adding 1 gives the top that puts the frame
            // flush with the bottom edge.
            EXPECT_EQ(frame.top(), c.bottom ? available.bottom() + 1 - frame.height() : available.top());
        }
        d.w->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(PropDiagram, TheCheckboxSwitchesEveryWindowToCome)
{
    Diagrams d;
    Globals::ToPrefs(QStringLiteral("Combined"), QStringLiteral("False"));
    PropDiagram* g = d.Open();
    // copy() makes a separate image, so later redraws of the canvas cannot change the saved
    // four-chart picture.
    const QImage four = g->canv_pict.Plain().copy();
    // The click stores "True" and redraws this window at once.
    g->CombinedDia->click();
    EXPECT_EQ(Globals::FromPrefs(QStringLiteral("Combined")), QStringLiteral("True"));
    EXPECT_NE(g->canv_pict.Plain(), four);
    // The new window starts checked from the stored preference. Switching it back gives the
    // four-chart picture pixel for pixel.
    PropDiagram* next = d.Open();
    EXPECT_TRUE(next->CombinedDia->isChecked());
    next->CombinedDia->click();
    EXPECT_EQ(Globals::FromPrefs(QStringLiteral("combined")), QStringLiteral("False"));
    EXPECT_EQ(next->canv_pict.Plain(), four);

    // The canvas shows the picture as drawn.
    const QImage shown = g->Canv->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Counts pixels close to pure blue in what the canvas widget actually shows, which proves the
    // picture reached the screen.
    EXPECT_GT(CountColor(shown, qRgb(0, 0, 0xFF), 30), 50);
}

TEST(PropDiagram, FourChartsOverTheRadius)
{
    Diagrams d;
    Globals::ToPrefs(QStringLiteral("Combined"), QStringLiteral("False"));
    PropDiagram* g = d.Open();
    RecordingGraphics r(540, 420);
    g->DrawCharts(r);
    ASSERT_FALSE(r.OpsOf(K::ClearRect).empty());
    // The first clear covers the whole 540x420 picture.
    EXPECT_EQ(r.OpsOf(K::ClearRect)[0].v, (std::vector<int>{0, 0, 540, 420}));
    EXPECT_EQ(g->Canv->dia->minDiaParts, 6);
    EXPECT_EQ(g->Canv->dia->maxDiaParts, 10);

    struct Chart {
        const char* title;
        const char* yTitle;
        uint32_t chart;
        uint32_t scale;
    };
    // Titles are drawn in the chart's colour at size 12, and the Y axis titles at size 11. Only
    // the blade angle scale is black rather than the curve's colour.
    const Chart charts[] = {
        {"Blade Angle", "beta [°]", 0x0000FF, 0x000000},
        {"Relative Chord", "Ch/R", 0xCC0000, 0xCC0000},
        {"Pitch", "P [mm]", 0x009900, 0x009900},
        {"Relative Pitch", "P/D", 0x7F007F, 0x7F007F},
    };
    for (const Chart& c : charts) {
        SCOPED_TRACE(c.title);
        EXPECT_TRUE(hasString(r, QString::fromUtf8(c.title), c.chart, 12, true));
        EXPECT_TRUE(hasString(r, QString::fromUtf8(c.yTitle), c.scale, 11, true));
        // The curve, solid at pen 1, in the chart's colour.
        EXPECT_FALSE(linesIn(r, c.chart, 1).empty());
    }
    // "Radius x" 28 px below each chart's bottom edge.
    const auto xTitles = r.Strings(QStringLiteral("Radius x"));
    ASSERT_EQ(xTitles.size(), 4u);
    std::vector<int> baselines;
    for (const auto& op : xTitles) {
        baselines.push_back(op.v[1]);
        EXPECT_TRUE(op.bold);
        EXPECT_EQ(op.color, 0x000000u);
    }
    // Chart bottoms are at 162 and 354, so the baselines are 190 and 382. The alternating order
    // shows the charts are drawn column by column.
    EXPECT_EQ(baselines, (std::vector<int>{162 + 28, 354 + 28, 162 + 28, 354 + 28}));

    // Each chart scales X over 0.2 ... 1.0 and Y from 0 to at least its largest value.
    ClassDiagram& dia = *g->Canv->dia;
    const ClassProp& p = *d.e->prop;
    struct Member {
        // Each plot function takes a graphics object and an x, y, width and height. For (50, 36,
        // 200, 126) the bottom edge is 36+126=162.
        void (PropDiagram::*plot)(Graphics&, int32_t, int32_t, int32_t, int32_t);
        const ClassProp::Stations* values;
    };
    const Member members[] = {{&PropDiagram::Plot_BladeAngle, &p.beta},
                              {&PropDiagram::Plot_Chord, &p.tr},
                              {&PropDiagram::Plot_Pitch, &p.H},
                              {&PropDiagram::Plot_relPitch, &p.HD}};
    for (const Member& m : members) {
        RecordingGraphics one(540, 420);
        (g->*m.plot)(one, 50, 36, 200, 126);
        EXPECT_LE(dia.minXVal, 0.2);
        EXPECT_GE(dia.maxXVal, 1.0);
        EXPECT_EQ(dia.minY1Val, 0);
        EXPECT_GE(dia.maxY1Val, Globals::GetMax(*m.values, 11));
        EXPECT_EQ(dia.LBaseX, 50);
        EXPECT_EQ(dia.LBaseY, 162);
        // Nine points at r/R 0.2 ... 1.0 make the curve.
        std::vector<double> x, y;
        // Stations 2 to 10 stand for r/R 0.2 to 1.0.
        for (int i = 2; i <= 10; ++i) {
            x.push_back(i / 10.0);
            y.push_back((*m.values)[std::size_t(i)]);
        }
        const auto points = dia.CurvePoints(x, y, 9, 1);
        ASSERT_FALSE(points.empty());
        // The first curve point lies at the screen x of r/R 0.2, that is baseX plus 0.2 times the
        // X factor, rounded.
        EXPECT_EQ(points.front().x(), NumberText::Round32(dia.baseX + 0.2 * dia.factorX));
    }
}

TEST(PropDiagram, OneChartWithFourAxes)
{
    Diagrams d;
    Globals::ToPrefs(QStringLiteral("Combined"), QStringLiteral("True"));
    PropDiagram* g = d.Open();
    RecordingGraphics r(540, 420);
    g->DrawCharts(r);
    ClassDiagram& dia = *g->Canv->dia;
    // Worked layout: the Y1 axis is at the left edge, 90. Y0 is 50 px further left at 40. Y2 is at
    // the right edge, 90+sizeX, and Y3 is 50 px beyond it.
    EXPECT_EQ(dia.LBaseX, 90);
    EXPECT_EQ(dia.Y1Pos, 90);
    EXPECT_EQ(dia.Y0Pos, 40);
    EXPECT_EQ(dia.Y2Pos, 90 + dia.sizeX);
    EXPECT_EQ(dia.Y3Pos, 90 + dia.sizeX + 50);
    EXPECT_GE(dia.maxY0Val, Globals::GetMax(d.e->prop->beta, 11));
    EXPECT_GE(dia.maxY1Val, Globals::GetMax(d.e->prop->tr, 11));
    EXPECT_GE(dia.maxY2Val, Globals::GetMax(d.e->prop->H, 11));
    EXPECT_GE(dia.maxY3Val, Globals::GetMax(d.e->prop->HD, 11));
    EXPECT_TRUE(hasString(r, QStringLiteral("Blade Angle, Chord, Pitch"), 0x000000, 12, true));

    struct Axis {
        const char* title;
        uint32_t color;
        int x;
    };
    const Axis axes[] = {{"beta [°]", 0x0000FF, dia.Y0Pos},
                         {"Ch/R", 0xCC0000, dia.Y1Pos},
                         {"P [mm]", 0x009900, dia.Y2Pos},
                         {"P/D", 0x7F007F, dia.Y3Pos}};
    for (const Axis& a : axes) {
        SCOPED_TRACE(a.title);
        EXPECT_TRUE(hasString(r, QString::fromUtf8(a.title), a.color, 11, true));
        // The axis line, top to bottom at its column, and the curve, in the axis colour.
        bool axisLine = false;
        for (const auto& op : linesIn(r, a.color, 1))
            axisLine = axisLine || (op.v[0] == a.x && op.v[2] == a.x && op.v[1] == dia.LBaseY);
        EXPECT_TRUE(axisLine);
        EXPECT_GT(linesIn(r, a.color, 1).size(), 12u);
    }
}

// Values a chart cannot scale (all 0, not finite) give the frame without a curve,
// and never hang or fail.
TEST(PropDiagram, ChartsWithoutAUsableRange)
{
    Diagrams d;
    PropDiagram* g = d.Open();
    for (const bool combined : {false, true}) {
        SCOPED_TRACE(combined ? "combined" : "four");
        Globals::ToPrefs(QStringLiteral("Combined"), combined ? QStringLiteral("True") : QStringLiteral("False"));
        PropDiagram::Values v;
        v.valid = true;
        v.name = QStringLiteral("odd");
        for (int i = 2; i <= 10; ++i) {
            // Each series fails in a different way: blade angles all below 0, chord fine, pitch
            // with one infinite value, and pitch ratio all NaN.
            v.beta[std::size_t(i)] = -5;                                     // below 0 only
            v.tr[std::size_t(i)] = i == 6 ? 0.1 : 0.05;                      // fine
            v.H[std::size_t(i)] = i == 4 ? std::numeric_limits<double>::infinity() : 100;
            v.HD[std::size_t(i)] = std::numeric_limits<double>::quiet_NaN(); // diameter 0
        }
        // Assigning shown makes the window draw these values without touching the editor.
        g->shown = v;
        RecordingGraphics r(540, 420);
        g->DrawCharts(r);
        // In the combined layout the blue Y0 axis is itself drawn in blue, so blue lines there do
        // not mean a curve.
        EXPECT_TRUE(linesIn(r, 0x0000FF, 1).empty() || combined);
        EXPECT_FALSE(linesIn(r, 0xCC0000, 1).empty());
        for (const auto& op : r.OpsOf(K::Line)) {
            const bool curve = op.penWidth == 1 && (op.color == 0x009900 || op.color == 0x7F007F);
            if (!curve)
                continue;
            // Only axis lines and their ticks in those colours: no curve.
            const bool vertical = op.v[0] == op.v[2];
            // A tick is horizontal and at most 4 px long. Anything longer in these colours would
            // be a curve segment.
            const bool tick = op.v[1] == op.v[3] && std::abs(op.v[0] - op.v[2]) <= 4;
            EXPECT_TRUE(vertical || tick) << op.v[0] << "," << op.v[1] << " " << op.v[2] << "," << op.v[3];
        }
        EXPECT_EQ(r.Strings(QStringLiteral("Radius x")).size(), combined ? 1u : 4u);
        // Bad values must not reach the user as error messages.
        EXPECT_TRUE(TestSupport::Prompts().Messages().isEmpty());
    }
    // No propeller yet: frames only.
    g->shown = PropDiagram::Values();
    Globals::ToPrefs(QStringLiteral("Combined"), QStringLiteral("False"));
    RecordingGraphics r(540, 420);
    g->DrawCharts(r);
    EXPECT_EQ(r.Strings(QStringLiteral("Radius x")).size(), 4u);
    EXPECT_TRUE(linesIn(r, 0x0000FF, 1).empty());
}

// A diameter of 0 gives pitch ratios that are no numbers: neither the editor nor
// its diagram, in either layout, shows "NaN" or "inf" anywhere.
TEST(PropDiagram, ADiameterOf0ShowsNoNaNOrInfinity)
{
    Diagrams d;
    PropDiagram* g = d.Open();
    // A 0 in EditF[0] makes the pitch ratios non-finite; HD[5] confirms this before anything is
    // drawn.
    Enter(d.e->EditF[0], QStringLiteral("0"));
    ASSERT_FALSE(std::isfinite(d.e->prop->HD[5]));
    const QRegularExpression noNumber(QStringLiteral("nan|inf"), QRegularExpression::CaseInsensitiveOption);
    for (const bool combined : {false, true}) {
        SCOPED_TRACE(combined ? "combined" : "four");
        Globals::ToPrefs(QStringLiteral("Combined"), combined ? QStringLiteral("True") : QStringLiteral("False"));
        RecordingGraphics r(540, 420);
        g->DrawCharts(r);
        ASSERT_FALSE(r.OpsOf(K::String).empty());
        for (const auto& op : r.OpsOf(K::String))
            EXPECT_FALSE(op.text.contains(noNumber)) << op.text.toStdString();
    }
    // Checks what is painted on screen in both the editor and the diagram, not only the recorded
    // drawing calls.
    for (QWidget* window : {static_cast<QWidget*>(d.e), static_cast<QWidget*>(g)}) {
        for (const auto& painted : TestSupport::PaintedTexts(window))
            EXPECT_FALSE(painted.text.contains(noNumber)) << painted.text.toStdString();
    }
}

// Blades of awkward sizes: no label touches another text, crosses a line or leaves
// the picture, in either layout, and every axis keeps labels.
TEST(PropDiagram, AwkwardBladesKeepTheirLabelsApart)
{
    struct Case {
        const char* name;
        double beta, tr, H, HD; // at the root; the tip has a tenth
    };
    const Case cases[] = {
        {"ordinary", 38, 0.16, 180, 0.8},
        {"huge pitch", 60, 0.2, 1.25e6, 2.5},
        {"huge everything", 88, 1.9e7, 3.3e8, 4.4e6},
        {"tiny everything", 0.00031, 2.2e-6, 4.8e-5, 7.7e-7},
    };
    Diagrams d;
    PropDiagram* g = d.Open();
    for (const Case& c : cases) {
        PropDiagram::Values v;
        v.valid = true;
        v.name = QString::fromLatin1(c.name);
        for (int i = 2; i <= 10; ++i) {
            // Station i gets the root value times 1 - 0.1*(i-2): i=2 gets the full value and i=10
            // gets 0.2 of it.
            const double f = 1 - 0.1 * (i - 2);
            v.beta[std::size_t(i)] = c.beta * f;
            v.tr[std::size_t(i)] = c.tr * f;
            v.H[std::size_t(i)] = c.H * f;
            v.HD[std::size_t(i)] = c.HD * f;
        }
        g->shown = v;
        for (const bool combined : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (combined ? ", combined" : ", four"));
            Globals::ToPrefs(QStringLiteral("Combined"), combined ? QStringLiteral("True") : QStringLiteral("False"));
            DiagramLabels::WideGraphics r(540, 420);
            g->DrawCharts(r);
            // Joining the collisions gives an empty string when there are none. When there are
            // some, the failure prints each one on its own line.
            EXPECT_EQ(DiagramLabels::Collisions(r).join(QLatin1Char('\n')).toStdString(), "");
            // Each of the four axis colours must keep at least three numbers.
            for (const uint32_t color : {0x000000u, 0xCC0000u, 0x009900u, 0x7F007Fu})
                EXPECT_GE(DiagramLabels::Numbers(r, color).size(), 3u) << std::hex << color;
        }
    }
}

// Only the newest window follows the editor; closing an older one leaves that
// link alone. Windows the editor no longer follows outlive the editor and the
// propeller, showing and printing what they showed last.
TEST(PropDiagram, TheNewestWindowFollowsAndOlderOnesOutliveTheEditor)
{
    Diagrams d;
    Globals::ToPrefs(QStringLiteral("Combined"), QStringLiteral("False"));
    QPointer<PropDiagram> older = d.Open();
    QPointer<PropDiagram> newer = d.Open();
    ASSERT_TRUE(older && newer);
    EXPECT_EQ(d.e->propdgm, newer);

    // Only the window the editor follows gets the new blade angle; the older window keeps the 38
    // it showed.
    Enter(d.e->EditF[11], QStringLiteral("45"));
    EXPECT_EQ(newer->shown.beta[2], 45);
    EXPECT_EQ(older->shown.beta[2], 38);

    // A rename reaches the title at the next redraw.
    Type(d.e->Combo->lineEdit(), QStringLiteral("Alpine"));
    Enter(d.e->EditF[12], QStringLiteral("33"));
    EXPECT_EQ(newer->windowTitle(), QStringLiteral("Alpine"));
    EXPECT_EQ(older->windowTitle(), QStringLiteral("Alpha"));

    // Closing an older window leaves propdgm on the newer one, and edits keep reaching that
    // window.
    older->close();
    EXPECT_EQ(d.e->propdgm, newer);
    Enter(d.e->EditF[11], QStringLiteral("46"));
    EXPECT_EQ(newer->shown.beta[2], 46);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(older);

    // Closing the newest clears the link; the next edit tells nobody.
    newer->_FileCloseWindow_Action();
    EXPECT_EQ(d.e->propdgm, nullptr);

    // A window the editor does not follow stays when the editor and the main window go.
    QPointer<PropDiagram> kept = d.Open();
    QPointer<PropDiagram> last = d.Open();
    // Closes the main window without being asked about the edits.
    TestSupport::CloseDroppingEdits(d.w); // the edits are not asked about
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!last || !last->isVisible()); // the editor closed the one it follows
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->isVisible());
    // The kept window no longer has a propeller; it draws from its own copy in shown.
    EXPECT_FALSE(kept->propdia);
    // It redraws from its copy: switching the layout needs no propeller.
    kept->CombinedDia->click();
    EXPECT_EQ(kept->windowTitle(), QStringLiteral("Alpine"));
    EXPECT_EQ(kept->shown.beta[2], 46);
    RecordingGraphics r(540, 420);
    kept->DrawCharts(r);
    EXPECT_FALSE(linesIn(r, 0x0000FF, 1).empty());
}

TEST(PropDiagram, PrintsTitleAndPictureOnOnePage)
{
    Diagrams d;
    PropDiagram* g = d.Open();
    struct Case {
        int width, height, picWidth, picHeight;
    };
    // Worked sizes: 540x420 prints at three quarters, 405x315, and a taller page keeps that size.
    // 432 wide gives 324x252. At 540x210 the height limits it: 210*0.75=157.5 gives 157, and
    // 157.5*540/420=202.5 gives 202.
    const Case cases[] = {{540, 420, 405, 315}, {800, 1000, 405, 315}, {432, 420, 324, 252}, {540, 210, 202, 157}};
    for (const Case& c : cases) {
        RecordingGraphics r(c.width, c.height);
        g->DrawPrintout(r);
        const auto strings = r.OpsOf(K::String);
        ASSERT_EQ(strings.size(), 1u);
        EXPECT_EQ(strings[0].text, QStringLiteral("Alpha"));
        // The title is drawn at (20,32) and the picture below it at (20,56).
        EXPECT_EQ(strings[0].v[0], 20);
        EXPECT_EQ(strings[0].v[1], 32);
        EXPECT_TRUE(strings[0].bold);
        EXPECT_EQ(strings[0].textSize, 14);
        const auto pictures = r.OpsOf(K::Picture);
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_EQ(pictures[0].v, (std::vector<int>{20, 56, c.picWidth, c.picHeight})) << c.width << "x" << c.height;
    }
    // A name too long for the page is shortened at its end.
    g->setWindowTitle(QString(230, QLatin1Char('N')));
    RecordingGraphics narrow(540, 420);
    g->DrawPrintout(narrow);
    const auto title = narrow.OpsOf(K::String).at(0).text;
    // As many characters as fit between 20 px margins at size 14, less one for the ellipsis that
    // ends the title.
    EXPECT_EQ(title, QString(int((540 - 40) / RecordingGraphics::CharWidth(14)) - 1, QLatin1Char('N')) + QChar(0x2026));

    auto& p = TestSupport::Prompts();
    const QString pdf = d.f.data.dir.filePath(QStringLiteral("diagram.pdf"));
    // When the print is cancelled no file appears. When printing to PDF the file is written,
    // although the call returns false in both cases.
    p.CancelPrint();
    EXPECT_FALSE(g->_FilePrint_Action());
    EXPECT_FALSE(QFile::exists(pdf));
    p.PrintToPdf(pdf);
    EXPECT_FALSE(g->_FilePrint_Action());
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // Matching "/Type /Page" followed by a newline, carriage return or space leaves out "/Type
    // /Pages", so the count is of pages only.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1);
    EXPECT_TRUE(p.Messages().isEmpty());
    // Printing leaves the PrinterSetup preference empty.
    EXPECT_EQ(Globals::FromPrefs(QStringLiteral("PrinterSetup")), QString());

    // A look at the page: HARNVELD_PRINT_PNG=<prefix> renders it with pdftoppm.
    const QString png = qEnvironmentVariable("HARNVELD_PRINT_PNG");
    if (!png.isEmpty())
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"), pdf, png});
}

TEST(PropDiagram, ClosingRemovesItsWindowMenuEntry)
{
    App app;
    app.Event_Open();
    Diagrams d;
    PropDiagram* g = d.Open();
    MenuItem* windows = app.MenuBar()->Child(QStringLiteral("WindowMenu"));
    const int before = windows->Count();
    // Closing through the menu action takes one entry off the window menu and clears the editor's
    // link to this window.
    EXPECT_FALSE(g->_FileCloseWindow_Action());
    EXPECT_EQ(windows->Count(), before - 1);
    EXPECT_EQ(d.e->propdgm, nullptr);
}
