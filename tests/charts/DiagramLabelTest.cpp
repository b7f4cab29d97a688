// Scale labels that would run into each other, into other elements of the picture or
// out of it.
#include "DiagramLabels.h"
#include "charts/ClassDiagram.h"
#include "platform/NumberText.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <cmath>

using namespace DiagramLabels;

namespace {

constexpr uint32_t Black = 0x000000, Blue = 0x0000FF, Red = 0xCC0000, Green = 0x009900;

// A diagram laid out as the main window lays out its thrust, power and efficiency
// diagram: three Y axes on one grid, the third some pixels right of the plot, and a
// column at the left (the thumbnails) drawn after it.
struct Case {
    const char* name;
    int left, top, width, height; // requested plot area
    double xMin, xMax, yMax1, yMax2;
    int rows;        // Y grid parts, 0: automatic
    int thirdOffset; // column of axis 3 right of the plot
    int column;      // right end of the column at the left; 0: none
    int least[4];    // labels each of X, axis 1, 2 and 3 keeps at least
};

void draw(ClassDiagram& d, Graphics& g, const Case& c)
{
    d.Placement(c.left, c.top, c.width, c.height);
    d.scaleX(c.xMin, c.xMax, 0);
    d.Placement(c.left, c.top, c.width, c.height);
    d.scaleY(0, 1.0, c.rows);
    d.SetScaleY(1, 0, c.yMax1);
    d.SetScaleY(2, 0, c.yMax2);
    d.SetScaleY(3, 0, 1.0);
    d.Y1Pos = d.LBaseX;
    d.Y3Pos = d.Y2Pos + c.thirdOffset;
    if (c.column > 0)
        ClassDiagram::Reserve(g, QRectF(0, 0, c.column, g.Height()));
    d.ReserveYAxis(g, d.Y3Pos, 3, 2);
    d.DrawGrid(g, 0xCCCCCC, 1);
    d.DrawTitle(g, 0, 0, Black, 14, true, false, false, QStringLiteral("Thrust, Power, Efficiency"));
    d.DrawXTitle(g, Black, 12, 0, 0, true, false, false, QStringLiteral("v [m/s]"));
    d.DrawXAxis(g, 0, Black, 2);
    d.DrawXScale(g, 0, Black, 11);
    const int32_t at[3] = {d.Y1Pos, d.Y2Pos, d.Y3Pos};
    const uint32_t colors[3] = {Blue, Red, Green};
    const char* titles[3] = {"Thrust [N]", "P [W]", "Eta"};
    for (int k = 0; k < 3; ++k) {
        d.DrawYTitle(g, at[k], 0, colors[k], 12, true, false, false, QString::fromLatin1(titles[k]));
        d.DrawYAxis(g, at[k], colors[k], k + 1, 2);
        d.DrawYScale(g, at[k], colors[k], 11, k + 1);
    }
    if (c.column > 0) {
        g.ForeColor = Black;
        g.DrawLine(c.column - 1, 0, c.column - 1, g.Height() - 1);
    }
}

// Each label reads as one value of its axis: bottom + i step for a whole i in 0 ... parts.
void expectValuesOfTheAxis(const std::vector<Text>& labels, double bottom, double step, int parts)
{
    for (const Text& t : labels) {
        const double i = (NumberText::Val(t.text) - bottom) / step;
        EXPECT_NEAR(i, std::round(i), 1e-6) << t.text.toStdString();
        EXPECT_GE(std::lround(i), 0) << t.text.toStdString();
        EXPECT_LE(std::lround(i), parts) << t.text.toStdString();
    }
}

} // namespace

TEST(DiagramLabels, NoLabelTouchesAnotherOrCrossesAnElement)
{
    const Case cases[] = {
        {"huge values beside the thumbnails", 184, 36, 380, 300, 0, 1800, 2e6, 1.4e9, 10, 40, 142, {5, 3, 3, 6}},
        {"power labels of seven digits", 184, 36, 380, 300, 0, 225, 40000, 1e6, 10, 50, 142, {5, 6, 6, 6}},
        {"tiny values", 184, 36, 380, 300, 0, 0.003, 3e-5, 7.5e-6, 10, 40, 142, {3, 3, 3, 6}},
        {"negative exponent labels on a narrow plot", 60, 36, 120, 150, -0.000015, 0.000045, 5, 7, 0, 50, 0,
         {2, 3, 3, 3}},
        {"rows closer than their labels", 184, 36, 380, 60, 0, 31, 23.5, 410, 10, 44, 142, {5, 4, 4, 4}},
        {"an axis beyond the picture's edge", 330, 36, 300, 300, 0, 31, 23.5, 1.2e7, 10, 44, 0, {5, 6, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool font : {false, true}) {
            SCOPED_TRACE(font ? "font metrics" : "wide metrics");
            WideGraphics wide(640, 364);
            FontGraphics real(640, 364);
            RecordingGraphics& g = font ? static_cast<RecordingGraphics&>(real) : wide;
            ClassDiagram d;
            draw(d, g, c);
            EXPECT_EQ(Collisions(g).join(QLatin1Char('\n')).toStdString(), "");

            const double xStep = (d.maxXVal - d.minXVal) / d.partsX;
            const std::vector<Text> axes[4] = {Numbers(g, Black), Numbers(g, Blue), Numbers(g, Red), Numbers(g, Green)};
            expectValuesOfTheAxis(axes[0], d.minXVal, xStep, d.partsX);
            expectValuesOfTheAxis(axes[1], d.minY1Val, d.valY1, d.partsY);
            expectValuesOfTheAxis(axes[2], d.minY2Val, d.valY2, d.partsY);
            expectValuesOfTheAxis(axes[3], d.minY3Val, d.valY3, d.partsY);
            for (int k = 0; k < 4; ++k)
                EXPECT_GE(int(axes[k].size()), c.least[k]) << "axis " << k;
        }
    }
}

// A label with something in its way is left out when no wider step could keep it and
// three others; the rest stay where they were.
TEST(DiagramLabels, OnlyTheLabelInTheWayGoes)
{
    ClassDiagram d;
    d.Placement(60, 20, 200, 150);
    d.scaleX(0, 25, 0);
    d.Placement(60, 20, 200, 150);
    d.scaleY(0, 0.83, 0);
    RecordingGraphics free;
    d.DrawYScale(free, 0, Blue, 11, 1);
    const auto all = free.OpsOf(RecordingGraphics::Kind::String);
    ASSERT_EQ(all.size(), 6u); // 0, 0.2 ... 1

    // Something over the "0" at the bottom: every scale from the first label would have it.
    RecordingGraphics g;
    ClassDiagram::Reserve(g, QRectF(40, 165, 10, 10));
    d.DrawYScale(g, 0, Blue, 11, 1);
    const auto shown = g.OpsOf(RecordingGraphics::Kind::String);
    ASSERT_EQ(shown.size(), 5u);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].text, all[i + 1].text);
        EXPECT_EQ(shown[i].v, all[i + 1].v);
    }
}

// Rows and columns too close for their labels: every second row, every third column.
TEST(DiagramLabels, CrowdedLabelsTakeAWiderStep)
{
    ClassDiagram d;
    d.Placement(100, 20, 200, 40);
    d.scaleY(0, 1, 10); // 4 pixels a row, labels 7.7 high
    RecordingGraphics rows;
    d.DrawYScale(rows, 100, Blue, 11, 1);
    QStringList texts;
    for (const auto& op : rows.OpsOf(RecordingGraphics::Kind::String))
        texts << op.text;
    EXPECT_EQ(texts, (QStringList{"0", "0.2", "0.4", "0.6", "0.8", "1"}));

    // Columns of 20 pixels, labels up to 38.5 wide ("1.25e+7"): two parts leave less
    // than 2 pixels between them.
    d.Placement(100, 20, 120, 40);
    d.scaleX(0, 1.2e7, 6);
    ASSERT_EQ(d.XStep(), 20);
    ASSERT_EQ(d.maxXVal, 1.5e7);
    RecordingGraphics columns;
    d.DrawXScale(columns, 0, Black, 11);
    texts.clear();
    for (const auto& op : columns.OpsOf(RecordingGraphics::Kind::String))
        texts << op.text;
    EXPECT_EQ(texts, (QStringList{"0", "7.5e+6", "1.5e+7"}));
    EXPECT_TRUE(Collisions(columns).isEmpty());
}
