#include "charts/ClassDiagram.h"
#include "platform/RecordingGraphics.h"

#include <gtest/gtest.h>
#include <vector>

using Kind = RecordingGraphics::Kind;

namespace {

// The scale of the worked example: X from -5 to 25 in 6 parts of 33 pixels from column 50,
// zero at column 83; Y from 0 to 1 in 5 parts of 30 pixels from row 170 up to row 20.
ClassDiagram workedExample()
{
    ClassDiagram d;
    d.Placement(50, 20, 200, 150);
    d.scaleX(-1, 23, 0);
    d.scaleY(0, 0.83, 0);
    return d;
}

std::vector<std::vector<int>> coords(const std::vector<RecordingGraphics::Op>& ops)
{
    std::vector<std::vector<int>> out;
    for (const auto& op : ops)
        out.push_back(op.v);
    return out;
}

QStringList texts(const RecordingGraphics& g)
{
    QStringList out;
    for (const auto& op : g.OpsOf(Kind::String))
        out << op.text;
    return out;
}

// A Graphics whose every text measures the same width, to probe the label-width rule.
class FixedWidthGraphics : public RecordingGraphics {
public:
    explicit FixedWidthGraphics(double width) : width_(width) {}
    double StringWidth(const QString&) override { return width_; }

private:
    double width_;
};

} // namespace

TEST(DiagramFrame, WorkedExampleScaleMatches)
{
    const ClassDiagram d = workedExample();
    ASSERT_EQ(d.LBaseX, 50);
    ASSERT_EQ(d.sizeX, 198);
    ASSERT_EQ(d.XStep(), 33);
    ASSERT_EQ(d.baseX, 83);
    ASSERT_EQ(d.LBaseY, 170);
    ASSERT_EQ(d.sizeY, 150);
    ASSERT_EQ(d.YStep(), 30);
}

TEST(DiagramFrame, GridLines)
{
    ClassDiagram d = workedExample();
    RecordingGraphics g;
    d.DrawGrid(g, 0xCCCCCC, 1);
    std::vector<std::vector<int>> expected;
    for (int x : {50, 83, 116, 149, 182, 215, 248})
        expected.push_back({x, 170, x, 20});
    for (int y : {170, 140, 110, 80, 50, 20})
        expected.push_back({50, y, 248, y});
    EXPECT_EQ(coords(g.ops), expected);
    for (const auto& op : g.ops) {
        EXPECT_EQ(op.kind, Kind::Line);
        EXPECT_EQ(op.color, 0xCCCCCCu);
        EXPECT_EQ(op.penWidth, 1);
        EXPECT_EQ(op.penHeight, 1);
    }
    // The pen is the one asked for.
    RecordingGraphics thick;
    d.DrawGrid(thick, 0x123456, 3);
    EXPECT_EQ(thick.ops.front().penWidth, 3);
    EXPECT_EQ(thick.ops.front().penHeight, 3);
    EXPECT_EQ(thick.PenWidth, 3);
}

TEST(DiagramFrame, XAxisWithTicksAndTopLine)
{
    ClassDiagram d = workedExample();
    struct Case { int y; int tick; std::vector<std::vector<int>> lines; };
    std::vector<std::vector<int>> withTicks;
    for (int x : {50, 83, 116, 149, 182, 215, 248})
        withTicks.push_back({x, 170, x, 172});
    withTicks.push_back({50, 170, 248, 170});
    withTicks.push_back({50, 20, 248, 20});
    const Case cases[] = {
        {0, 2, withTicks},
        {0, 0, {{50, 170, 248, 170}, {50, 20, 248, 20}}},            // tick 0: the top line still comes
        {100, -3, {{50, 100, 248, 100}, {50, 20, 248, 20}}},         // a row of its own
    };
    for (const Case& c : cases) {
        RecordingGraphics g;
        g.PenWidth = 4;
        d.DrawXAxis(g, c.y, 0x0000FF, c.tick);
        EXPECT_EQ(coords(g.ops), c.lines) << c.y << " " << c.tick;
        for (const auto& op : g.ops) {
            EXPECT_EQ(op.color, 0x0000FFu);
            EXPECT_EQ(op.penWidth, 1);
        }
    }
}

TEST(DiagramFrame, YAxisTicksBySide)
{
    ClassDiagram d = workedExample();
    struct Case { int x; int axis; int tick; int from; int to; };
    const Case cases[] = {
        {0, 1, 2, 81, 83},      // left axis at Y1Pos: ticks outward to the left
        {248, 2, 3, 248, 251},  // right axis: to the right
        {20, 0, 2, 18, 22},     // outer axes: across
        {292, 3, 4, 288, 296},
        {100, 5, 2, 0, 0},      // unknown axis: the line alone
        {100, 1, 0, 0, 0},      // tick 0: the line alone (thumbnails)
    };
    for (const Case& c : cases) {
        RecordingGraphics g;
        d.DrawYAxis(g, c.x, 0x00AA00, c.axis, c.tick);
        const int x = c.x == 0 ? 83 : c.x;
        std::vector<std::vector<int>> expected{{x, 170, x, 20}};
        if (c.from != c.to)
            for (int r : {170, 140, 110, 80, 50, 20})
                expected.push_back({c.from, r, c.to, r});
        EXPECT_EQ(coords(g.ops), expected) << "axis " << c.axis;
        for (const auto& op : g.ops)
            EXPECT_EQ(op.color, 0x00AA00u);
    }
}

TEST(DiagramFrame, XScaleLabelsCentredUnderTheGridColumns)
{
    ClassDiagram d = workedExample();
    RecordingGraphics g; // size 11: 5.5 pixels a character
    g.Italic = true;
    g.Bold = true;
    d.DrawXScale(g, 0, 0x112233, 11);
    EXPECT_EQ(texts(g), (QStringList{"-5", "0", "5", "10", "15", "20", "25"}));
    std::vector<std::vector<int>> expected{{44, 183, 0}, {80, 183, 0}, {113, 183, 0}, {143, 183, 0},
                                           {176, 183, 0}, {209, 183, 0}, {242, 183, 0}};
    EXPECT_EQ(coords(g.ops), expected);
    for (const auto& op : g.ops) {
        EXPECT_EQ(op.color, 0x112233u);
        EXPECT_EQ(op.textSize, 11);
        EXPECT_FALSE(op.bold);
        EXPECT_TRUE(op.italic); // left as it was
    }
    // A row of its own.
    RecordingGraphics below;
    d.DrawXScale(below, 190, 0, 11);
    EXPECT_EQ(below.ops.front().v[1], 203);
}

TEST(DiagramFrame, EverySecondXLabelWhenTheWidestTakesNineTenthsOfAPart)
{
    // Parts of 33 pixels: the limit is 29.7, compared with the width truncated to whole pixels.
    struct Case { double width; QStringList labels; };
    const QStringList all{"-5", "0", "5", "10", "15", "20", "25"};
    const QStringList even{"-5", "5", "15", "25"};
    const Case cases[] = {{29.9, all}, {29.69, all}, {30.0, even}, {33.0, even}};
    for (const Case& c : cases) {
        ClassDiagram d = workedExample();
        FixedWidthGraphics g(c.width);
        d.DrawXScale(g, 0, 0, 11);
        EXPECT_EQ(texts(g), c.labels) << c.width;
    }
    // With an odd number of parts the right end stays without a label.
    ClassDiagram odd;
    odd.Placement(50, 20, 200, 150);
    odd.scaleX(0, 25, 0);
    ASSERT_EQ(odd.partsX, 5);
    FixedWidthGraphics g(39);
    odd.DrawXScale(g, 0, 0, 11);
    EXPECT_EQ(texts(g), (QStringList{"0", "10", "20"}));
}

TEST(DiagramFrame, ScaleLabelsShowTheRoundedSteps)
{
    // Each axis writes all its labels in the notation of its largest one.
    struct Case { double bottom, step; int parts; QStringList labels; };
    const Case cases[] = {
        {0, 0.1, 3, {"0", "0.1", "0.2", "0.3"}},
        // 0.1 x 3 - 0.3 and its mirror are a few ulps off 0.
        {-0.3, 0.1, 3, {"-0.3", "-0.2", "-0.1", "0"}},
        {0.3, -0.1, 3, {"0.3", "0.2", "0.1", "0"}},
        {0, 0.2, 5, {"0", "0.2", "0.4", "0.6", "0.8", "1"}},
        {0, 1e-7, 3, {"0", "1e-7", "2e-7", "3e-7"}},
        {0, 5000000, 5, {"0", "5e+6", "1e+7", "1.5e+7", "2e+7", "2.5e+7"}},
        {-2e7, 5000000, 2, {"-2e+7", "-1.5e+7", "-1e+7"}},
        {0, 0.0001, 5, {"0", "0.0001", "0.0002", "0.0003", "0.0004", "0.0005"}},
        {0, 0.00005, 2, {"0", "0.00005", "0.0001"}},
        {-0.00004, 0.00002, 2, {"-4e-5", "-2e-5", "0"}},
        {1234560, 10, 1, {"1234560", "1234570"}},
    };
    for (const Case& c : cases) {
        const std::vector<QString> labels = ClassDiagram::ScaleTexts(c.bottom, c.step, c.parts);
        EXPECT_EQ(QStringList(labels.begin(), labels.end()).join(' ').toStdString(), c.labels.join(' ').toStdString());
    }

    // An axis from a negative minimum in steps of 0.1: no representation noise anywhere.
    ClassDiagram d;
    d.Placement(20, 0, 300, 200);
    d.scaleX(-0.3, 0.9, 0);
    RecordingGraphics g;
    d.DrawXScale(g, 0, 0, 1);
    const QStringList labels = texts(g);
    ASSERT_EQ(labels.size(), d.partsX + 1);
    EXPECT_TRUE(labels.contains("0"));
    for (const QString& label : labels)
        EXPECT_LE(label.size(), 4) << label.toStdString();

    // Up to 1.1e+7 in steps of 1e+6: no axis switches from "9000000" to "1e+7".
    ClassDiagram big;
    big.Placement(100, 20, 1236, 600);
    big.scaleX(0, 1e7, 0);
    big.Placement(100, 20, 1236, 600);
    big.scaleY(0, 1e7, 0);
    RecordingGraphics xs(1400, 700);
    big.DrawXScale(xs, 0, 0, 1);
    RecordingGraphics ys(1400, 700);
    big.DrawYScale(ys, 0, 0, 11, 1);
    for (const QStringList& axis : {texts(xs), texts(ys)}) {
        ASSERT_GE(axis.size(), 3);
        EXPECT_EQ(axis.front(), "0");
        for (const QString& label : axis.mid(1))
            EXPECT_TRUE(label.contains("e+")) << label.toStdString();
    }
}

TEST(DiagramFrame, YScaleLabelsBesideTheAxis)
{
    ClassDiagram d = workedExample();
    d.SetScaleY(2, 0, 1234);
    struct Case { int x; int axis; QStringList labels; std::vector<int> lefts; };
    const Case cases[] = {
        // Right-aligned 3 pixels left of column 83: "0" is 5.5 wide, "0.2" 16.5.
        {0, 1, {"0", "0.2", "0.4", "0.6", "0.8", "1"}, {74, 63, 63, 63, 63, 74}},
        {248, 2, {"0", "400", "800", "1200", "1600", "2000"}, {252, 252, 252, 252, 252, 252}},
        {248, 7, {}, {}},
    };
    for (const Case& c : cases) {
        RecordingGraphics g;
        d.DrawYScale(g, c.x, 0x445566, 11, c.axis);
        EXPECT_EQ(texts(g), c.labels) << c.axis;
        const auto ops = g.OpsOf(Kind::String);
        for (std::size_t i = 0; i < ops.size(); ++i) {
            EXPECT_EQ(ops[i].v[0], c.lefts[i]) << c.axis << " " << i;
            // Line height 14 at size 11: the baseline 7 - 3 below the grid row.
            EXPECT_EQ(ops[i].v[1], 170 - 30 * int(i) + 4) << c.axis << " " << i;
            EXPECT_EQ(ops[i].color, 0x445566u);
        }
        EXPECT_EQ(g.ForeColor, 0x445566u);
        EXPECT_FALSE(g.Bold);
    }
}

TEST(DiagramFrame, TitlesAtTheirDefaultPlaces)
{
    ClassDiagram d = workedExample();
    RecordingGraphics g;
    // "Thrust": 6 x 6 = 36 wide at size 12, 15 high; Round(7.5) = 8 above the top edge.
    d.DrawTitle(g, 0, 0, 0xAA0000, 12, true, false, true, QStringLiteral("Thrust"));
    // "v [m/s]": 38.5 wide at size 11, 14 high: 1.5 heights + 4 below row 170.
    d.DrawXTitle(g, 0x00AA00, 11, 0, 0, false, true, false, QStringLiteral("v [m/s]"));
    // "eta": centred on Y1Pos 83, baseline 7 + 2 above the top edge.
    d.DrawYTitle(g, 0, 0, 0x0000AA, 11, false, false, false, QStringLiteral("eta"));
    // Positions other than 0 are taken as they are; a Y title is still centred on x.
    d.DrawTitle(g, 7, 9, 0, 12, false, false, false, QStringLiteral("A"));
    d.DrawXTitle(g, 0, 11, 7, 9, false, false, false, QStringLiteral("B"));
    d.DrawYTitle(g, 300, 60, 0, 10, false, false, false, QStringLiteral("CC"));

    const auto ops = g.OpsOf(Kind::String);
    ASSERT_EQ(ops.size(), 6u);
    EXPECT_EQ(ops[0].v, (std::vector<int>{131, 12, 0}));
    EXPECT_TRUE(ops[0].bold);
    EXPECT_TRUE(ops[0].underline);
    EXPECT_EQ(ops[0].color, 0xAA0000u);
    EXPECT_EQ(ops[1].v, (std::vector<int>{129, 195, 0}));
    EXPECT_TRUE(ops[1].italic);
    EXPECT_FALSE(ops[1].bold);
    EXPECT_EQ(ops[2].v, (std::vector<int>{74, 11, 0}));
    EXPECT_EQ(ops[3].v, (std::vector<int>{7, 9, 0}));
    EXPECT_EQ(ops[4].v, (std::vector<int>{7, 9, 0}));
    // "CC" at size 10: 10 wide, 13 high.
    EXPECT_EQ(ops[5].v, (std::vector<int>{295, 51, 0}));
}
