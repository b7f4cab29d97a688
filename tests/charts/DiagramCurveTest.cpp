#include "charts/ClassDiagram.h"
#include "platform/RecordingGraphics.h"
#include "platform/RuntimeException.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using Kind = RecordingGraphics::Kind;

namespace {

// One pixel per unit on both axes: value (x, y) lies at column 10 + x, row 10 + height - y.
// The plot spans columns 10 ... 210; a height of 100 keeps the data points as they are,
// a taller plot resamples them.
ClassDiagram unitDiagram(int height = 100)
{
    ClassDiagram d;
    d.Placement(10, 10, 200, height);
    d.scaleX(0, 200, 0);
    d.scaleY(0, height, height == 100 ? 0 : 1);
    return d;
}

// One character per segment drawn: 'L' a line, 'D' a dot, '-' nothing; checks each op.
std::string strokes(const RecordingGraphics& g, const std::vector<QPoint>& pts, int pen)
{
    std::string out(pts.size() - 1, '-');
    for (const auto& op : g.OpsOf(Kind::Line)) {
        bool matched = false;
        for (std::size_t i = 1; i < pts.size() && !matched; ++i) {
            const QPoint a = pts[i - 1];
            const QPoint b = pts[i];
            if (op.v == std::vector<int>{a.x(), a.y(), b.x(), b.y()} && out[i - 1] == '-') {
                EXPECT_EQ(op.penWidth, pen);
                out[i - 1] = 'L';
                matched = true;
            } else if (op.v == std::vector<int>{a.x() - 1, a.y(), a.x() - 1, a.y()} && out[i - 1] == '-') {
                EXPECT_EQ(op.penWidth, pen + 1);
                out[i - 1] = 'D';
                matched = true;
            }
        }
        EXPECT_TRUE(matched) << op.v[0] << "," << op.v[1] << " " << op.v[2] << "," << op.v[3];
        EXPECT_EQ(op.penHeight, pen);
    }
    return out;
}

} // namespace

TEST(DiagramCurves, LinePatternsPerDataSegment)
{
    ClassDiagram d = unitDiagram();
    ASSERT_EQ(d.sizeY, 100);
    ASSERT_DOUBLE_EQ(d.factorX, 1);
    ASSERT_DOUBLE_EQ(d.factorY1, 1);
    const std::vector<double> x{0, 10, 20, 30, 40, 50, 60, 70, 80};
    const std::vector<double> y(9, 50);
    std::vector<QPoint> pts;
    for (double v : x)
        pts.emplace_back(10 + int(v), 60);

    // Six patterns, one for each polar of an airfoil, then the cycle starts again.
    struct Case { int style; const char* pattern; };
    const Case cases[] = {
        {0, "LLLLLLLL"}, {1, "L-L-L-L-"}, {2, "DDDDDDDD"}, {3, "-DL-DL-D"}, {4, "-DDL-DDL"}, {5, "LL-LL-LL"},
        {6, "LLLLLLLL"}, {7, "L-L-L-L-"}, {-6, "LLLLLLLL"}, {-12, "LLLLLLLL"}, {-1, "--------"}, {-5, "--------"},
    };
    for (const Case& c : cases) {
        RecordingGraphics g;
        d.Plot(g, 0xCC0000, 2, c.style, x, y, 9, 1);
        EXPECT_EQ(strokes(g, pts, 2), c.pattern) << "style " << c.style;
        for (const auto& op : g.ops)
            EXPECT_EQ(op.color, 0xCC0000u);
        EXPECT_EQ(g.PenWidth, 2); // back to the pen after the dots
        EXPECT_EQ(g.PenHeight, 2);
        EXPECT_EQ(g.ForeColor, 0xCC0000u);
    }
}

TEST(DiagramCurves, FewPointsAndUnscaledDiagramsDrawNothing)
{
    const std::vector<double> x{0, 10, 20, 30};
    const std::vector<double> y{5, 5, 5, 5};
    ClassDiagram d = unitDiagram();
    RecordingGraphics g;
    g.PenWidth = 7;
    d.Plot(g, 0xCC0000, 2, 0, x, y, 3, 1);
    EXPECT_TRUE(g.ops.empty());
    EXPECT_EQ(g.PenWidth, 7); // state untouched
    d.Plot(g, 0xCC0000, 2, 0, x, y, 4, 1);
    EXPECT_EQ(g.OpsOf(Kind::Line).size(), 3u);

    ClassDiagram unscaled;
    RecordingGraphics none;
    unscaled.Plot(none, 0, 1, 0, x, y, 4, 1);
    unscaled.PlotPoints(none, x, y, 4, 0, 0, 1);
    unscaled.DrawLegend(none, 0, 11, 10, 10, 0, QStringLiteral("L"));
    EXPECT_TRUE(none.ops.empty());

    // Too few values for the count: the caller's error, raised before anything is drawn.
    RecordingGraphics g2;
    EXPECT_THROW(d.Plot(g2, 0, 1, 0, x, y, 5, 1), RuntimeException);
    EXPECT_THROW(d.PlotPoints(g2, x, y, 5, 0, 0, 1), RuntimeException);
    EXPECT_TRUE(g2.ops.empty());
}

TEST(DiagramCurves, SegmentsAreClippedByTheirEndPoint)
{
    ClassDiagram d = unitDiagram();
    // Rows: value 0 is row 110 (bottom), 100 is row 10 (top); columns 10 ... 210.
    const std::vector<double> x{0, 10, 20, 30, 40, 200, 201, 190};
    const std::vector<double> y{0, 50, 150, 50, 100, 50, 50, 0};
    RecordingGraphics g;
    d.Plot(g, 0, 1, 0, x, y, 8, 1);
    const std::vector<std::vector<int>> expected{
        {10, 110, 20, 60},   // from the bottom edge
        // to (30, -40) above the plot: dropped
        {30, -40, 40, 60},   // back inside: drawn whole from outside
        {40, 60, 50, 10},    // onto the top edge
        {50, 10, 210, 60},   // onto the right edge
        // to column 211: dropped
        {211, 60, 200, 110}, // back onto the bottom edge
    };
    std::vector<std::vector<int>> got;
    for (const auto& op : g.OpsOf(Kind::Line))
        got.push_back(op.v);
    EXPECT_EQ(got, expected);
}

TEST(DiagramCurves, TallPlotsResampleAndKeepEverySixthPoint)
{
    ClassDiagram d = unitDiagram(200);
    ASSERT_EQ(d.sizeY, 200);
    ASSERT_DOUBLE_EQ(d.factorY1, 1);
    // Four points on the zero line, 10 pixels apart: 30 resampled points at columns
    // 10 ... 39; kept 0, 6, 12, 18, 24 and, as 29 mod 6 = 5, the last one.
    const std::vector<double> x{0, 10, 20, 30};
    const std::vector<double> y{0, 0, 0, 0};
    std::vector<QPoint> expected;
    for (int c : {10, 16, 22, 28, 34, 39})
        expected.emplace_back(c, 210);
    EXPECT_EQ(d.CurvePoints(x, y, 4, 1), expected);
    RecordingGraphics g;
    d.Plot(g, 0, 1, 1, x, y, 4, 1);
    std::vector<std::vector<int>> got;
    for (const auto& op : g.OpsOf(Kind::Line))
        got.push_back(op.v);
    EXPECT_EQ(got, (std::vector<std::vector<int>>{{10, 210, 16, 210}, {22, 210, 28, 210}, {34, 210, 39, 210}}));
}

TEST(DiagramCurves, WhereAResampledCurveEnds)
{
    // A line of L pixels resamples to L points (0 ... L - 1).
    struct Case { int length; int end; };
    const Case cases[] = {{30, 29}, {31, 30}, {32, 30}, {33, 30}, {34, 33}, {35, 34}, {36, 35}};
    ClassDiagram d = unitDiagram(200);
    for (const Case& c : cases) {
        const std::vector<double> x{0, 10, 20, double(c.length)};
        const std::vector<double> y{0, 0, 0, 0};
        const auto pts = d.CurvePoints(x, y, 4, 1);
        ASSERT_FALSE(pts.empty());
        EXPECT_EQ(pts.back().x() - 10, c.end) << c.length;
    }
}

TEST(DiagramCurves, ResamplingStartsAbove100Pixels)
{
    const std::vector<double> x{0, 10, 20, 30};
    const std::vector<double> y{0, 0, 0, 0};
    struct Case { int height; std::size_t lines; };
    for (const Case c : {Case{100, 3}, Case{101, 5}}) {
        ClassDiagram d;
        d.Placement(10, 10, 200, c.height);
        d.scaleX(0, 200, 0);
        d.scaleY(0, 1, 1); // one part: the whole height
        ASSERT_EQ(d.sizeY, c.height);
        RecordingGraphics g;
        d.Plot(g, 0, 1, 0, x, y, 4, 1);
        EXPECT_EQ(g.OpsOf(Kind::Line).size(), c.lines) << c.height;
    }
}

TEST(DiagramCurves, EachAxisConvertsWithItsOwnFactor)
{
    ClassDiagram d = unitDiagram();
    d.SetScaleY(2, 0, 1000); // 5 parts of 200: 0.1 pixels per unit
    d.SetScaleY(0, 0, 10);   // 5 parts of 2: 10 pixels per unit
    const std::vector<double> x{0, 10, 20, 30};
    const std::vector<double> y{0, 1, 2, 3};
    struct Case { int axis; std::vector<int> rows; };
    const Case cases[] = {
        {1, {110, 109, 108, 107}}, {2, {110, 110, 110, 110}}, {0, {110, 100, 90, 80}},
        {4, {110, 110, 110, 110}}, {-1, {110, 110, 110, 110}},
    };
    for (const Case& c : cases) {
        std::vector<int> rows;
        for (const QPoint& p : d.CurvePoints(x, y, 4, c.axis))
            rows.push_back(p.y());
        EXPECT_EQ(rows, c.rows) << "axis " << c.axis;
        RecordingGraphics g;
        d.PlotPoint(g, 10, 3, 0, 0, c.axis);
        EXPECT_EQ(g.ops.at(0).v[1], c.rows[3] - 1) << "axis " << c.axis;
    }
}

TEST(DiagramCurves, PointMarkers)
{
    ClassDiagram d = unitDiagram();
    struct Case { int marker; Kind kind; std::vector<int> v; };
    // The point (20, 30) lies at column 30, row 80.
    const Case cases[] = {
        {0, Kind::FillOval, {29, 79, 3, 3}},
        {1, Kind::FillOval, {28, 78, 5, 5}},
        {2, Kind::DrawPolygon, {28, 80, 30, 78, 32, 80, 30, 82, 28, 80}},
    };
    for (const Case& c : cases) {
        RecordingGraphics g;
        g.PenWidth = 3;
        d.PlotPoint(g, 20, 30, 0x00CC00, c.marker, 1);
        ASSERT_EQ(g.ops.size(), 1u);
        EXPECT_EQ(g.ops[0].kind, c.kind);
        EXPECT_EQ(g.ops[0].v, c.v);
        EXPECT_EQ(g.ops[0].color, 0x00CC00u);
        EXPECT_EQ(g.PenWidth, 3); // the pen stays as it was
    }
    // An unknown marker draws nothing but sets the colour; far outside is not clipped.
    RecordingGraphics g;
    d.PlotPoint(g, 20, 30, 0xABCDEF, 3, 1);
    EXPECT_TRUE(g.ops.empty());
    EXPECT_EQ(g.ForeColor, 0xABCDEFu);
    d.PlotPoint(g, 5000, -700, 0, 1, 1);
    EXPECT_EQ(g.ops.at(0).v, (std::vector<int>{5008, 808, 5, 5}));
    // Values beyond any surface stay at a bounded distance instead of wrapping around.
    RecordingGraphics far;
    d.PlotPoint(far, 1e300, -1e300, 0, 0, 1);
    EXPECT_GT(far.ops.at(0).v[0], 1000000);
    EXPECT_GT(far.ops.at(0).v[1], 1000000);
}

TEST(DiagramCurves, PlotPointsMarksEveryPointInOrder)
{
    ClassDiagram d = unitDiagram();
    const std::vector<double> x{0, 10, 20};
    const std::vector<double> y{0, 50, 100};
    RecordingGraphics g;
    d.PlotPoints(g, x, y, 3, 0xFF0000, 0, 1); // fewer than four points: markers still come
    ASSERT_EQ(g.ops.size(), 3u);
    EXPECT_EQ(g.ops[0].v, (std::vector<int>{9, 109, 3, 3}));
    EXPECT_EQ(g.ops[1].v, (std::vector<int>{19, 59, 3, 3}));
    EXPECT_EQ(g.ops[2].v, (std::vector<int>{29, 9, 3, 3}));
    RecordingGraphics none;
    d.PlotPoints(none, x, y, 0, 0, 0, 1);
    d.PlotPoints(none, x, y, -2, 0, 0, 1);
    EXPECT_TRUE(none.ops.empty());
}

TEST(DiagramCurves, LegendSamplesMatchTheCurvePatterns)
{
    ClassDiagram d = unitDiagram();
    struct Seg { int a; int b; int penWidth; };
    struct Case { int style; std::vector<Seg> segs; };
    const Case cases[] = {
        {0, {{0, 18, 2}}},
        {1, {{0, 6, 2}, {12, 18, 2}}},
        {2, {{-1, -1, 3}, {5, 5, 3}, {11, 11, 3}, {17, 17, 3}}},
        {3, {{0, 4, 2}, {9, 9, 3}, {15, 18, 2}}},
        {4, {{0, 6, 2}, {11, 11, 3}, {17, 17, 3}}},
        {5, {{0, 11, 2}, {15, 18, 2}}},
        {6, {{0, 18, 2}}},
        {-6, {{0, 18, 2}}},
        {10, {{0, 6, 2}, {11, 11, 3}, {17, 17, 3}}},
    };
    for (const Case& c : cases) {
        RecordingGraphics g;
        g.Bold = true;
        g.Italic = true;
        d.DrawLegend(g, 0x0000CC, 11, 300, 40, c.style, QStringLiteral("Thrust"));
        const auto lines = g.OpsOf(Kind::Line);
        ASSERT_EQ(lines.size(), c.segs.size()) << c.style;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].v, (std::vector<int>{300 + c.segs[i].a, 40, 300 + c.segs[i].b, 40})) << c.style;
            EXPECT_EQ(lines[i].penWidth, c.segs[i].penWidth) << c.style;
            EXPECT_EQ(lines[i].penHeight, 2);
            EXPECT_EQ(lines[i].color, 0x0000CCu);
        }
        // The caption in black, plain, 24 pixels right; line height 14: baseline y + 7 - 2.
        const auto text = g.Strings(QStringLiteral("Thrust"));
        ASSERT_EQ(text.size(), 1u);
        EXPECT_EQ(text[0].v, (std::vector<int>{324, 45, 0}));
        EXPECT_EQ(text[0].color, 0u);
        EXPECT_EQ(text[0].textSize, 11);
        EXPECT_FALSE(text[0].bold || text[0].italic || text[0].underline);
        EXPECT_EQ(g.PenWidth, 2);
        EXPECT_EQ(g.PenHeight, 2);
    }
    // A negative style that is no multiple of 6: neither sample nor caption, the settings made.
    RecordingGraphics g;
    d.DrawLegend(g, 0x0000CC, 11, 300, 40, -5, QStringLiteral("Thrust"));
    EXPECT_TRUE(g.ops.empty());
    EXPECT_EQ(g.ForeColor, 0x0000CCu);
    EXPECT_EQ(g.TextSize, 11);
}
