#include "charts/ClassDiagram.h"
#include "platform/RecordingGraphics.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace {

const QString TooSmall = QStringLiteral("Diagram too small");

int tooSmallCount()
{
    return int(TestSupport::Prompts().Messages().count(TooSmall));
}

// A value per part of 5, 10, 20, 25, 40 or 50 times a power of ten.
bool isNiceStep(double step)
{
    if (!(step > 0))
        return false;
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)) - 1); // 10 ... 99.9
    for (double nice : {10.0, 20.0, 25.0, 40.0, 50.0})
        if (std::fabs(mantissa - nice) < 1e-6)
            return true;
    return false;
}

// Draws every frame and data operation; a diagram that must draw nothing records nothing.
RecordingGraphics drawEverything(ClassDiagram& d)
{
    RecordingGraphics g;
    const double xs[] = {0, 1, 2, 3, 4};
    d.DrawGrid(g, 0xCCCCCC, 1);
    d.DrawXAxis(g, 0, 0, 2);
    d.DrawYAxis(g, 0, 0, 1, 2);
    d.DrawXScale(g, 0, 0, 11);
    d.DrawYScale(g, 0, 0, 11, 1);
    d.DrawYScale(g, 0, 0, 11, 2);
    d.DrawTitle(g, 0, 0, 0, 12, true, false, false, QStringLiteral("T"));
    d.DrawXTitle(g, 0, 11, 0, 0, false, false, false, QStringLiteral("X"));
    d.DrawYTitle(g, 0, 0, 0, 11, false, false, false, QStringLiteral("Y"));
    d.Plot(g, 0xFF0000, 1, 0, xs, xs, 5, 1);
    d.PlotPoints(g, xs, xs, 5, 0xFF0000, 0, 1);
    d.DrawLegend(g, 0xFF0000, 11, 10, 10, 0, QStringLiteral("L"));
    return g;
}

} // namespace

TEST(DiagramScale, NewDiagramIsUnscaledAndDrawsNothing)
{
    ClassDiagram d;
    EXPECT_EQ(d.sizeX, 0);
    EXPECT_EQ(d.partsX, 0);
    EXPECT_EQ(d.minDiaParts, 0);
    EXPECT_EQ(d.maxDiaParts, 0);
    EXPECT_TRUE(drawEverything(d).ops.empty());
}

TEST(DiagramScale, WorkedExampleOfPlacementScaleXScaleYAndSetScaleY)
{
    ClassDiagram d;
    d.Placement(50, 20, 200, 150);
    EXPECT_EQ(d.baseX, 50);
    EXPECT_EQ(d.baseY, 170);
    EXPECT_EQ(d.reqwidth, 200);
    EXPECT_EQ(d.reqheight, 150);

    // Two passes: 24 gives 5 parts of 5 from -5, whose top 20 misses 23; 25.2 gives 6 parts.
    d.scaleX(-1, 23, 0);
    EXPECT_EQ(d.partsX, 6);
    EXPECT_EQ(d.sizeX, 198);
    EXPECT_DOUBLE_EQ(d.factorX, 6.6);
    EXPECT_EQ(d.ZeroPointX, 1);
    EXPECT_DOUBLE_EQ(d.minXVal, -5);
    EXPECT_DOUBLE_EQ(d.maxXVal, 25);
    EXPECT_EQ(d.LBaseX, 50);
    EXPECT_EQ(d.baseX, 83);
    EXPECT_EQ(d.Y0Pos, 50);
    EXPECT_EQ(d.Y1Pos, 83);
    EXPECT_EQ(d.Y2Pos, 248);
    EXPECT_EQ(d.Y3Pos, 292);
    EXPECT_DOUBLE_EQ(d.valX, 0); // never written

    d.Placement(50, 20, 200, 150);
    d.scaleY(0, 0.83, 0);
    EXPECT_EQ(d.partsY, 5);
    EXPECT_DOUBLE_EQ(d.partval, 0.2);
    EXPECT_EQ(d.sizeY, 150);
    EXPECT_DOUBLE_EQ(d.factorY1, 150);
    EXPECT_EQ(d.ZeroPointY, 0);
    EXPECT_DOUBLE_EQ(d.valY1, 0.2);
    EXPECT_DOUBLE_EQ(d.minY1Val, 0);
    EXPECT_DOUBLE_EQ(d.maxY1Val, 1.0);
    EXPECT_EQ(d.LBaseY, 170);
    EXPECT_EQ(d.baseY, 170);

    // A multiple of 10 as target: 130 takes steps of 40 where 125 would take 250.
    d.SetScaleY(2, 0, 1234);
    EXPECT_DOUBLE_EQ(d.partval, 400);
    EXPECT_DOUBLE_EQ(d.minY2Val, 0);
    EXPECT_DOUBLE_EQ(d.factorY2, 0.075);
    EXPECT_DOUBLE_EQ(d.maxY2Val, 2000);
    EXPECT_DOUBLE_EQ(d.valY2, 400);
    // The X scale and the other axes are untouched.
    EXPECT_EQ(d.sizeX, 198);
    EXPECT_DOUBLE_EQ(d.factorY1, 150);
    EXPECT_TRUE(TestSupport::Prompts().shown.empty());
}

TEST(DiagramScale, ScaleCases)
{
    struct Case {
        const char* what;
        int left, top, width, height;
        bool onX;
        double min, max;
        int parts;
        int expParts, expSize, expZero, expBase;
        double expMin, expMax, expFactor;
    };
    const Case cases[] = {
        {"fixed ten parts", 184, 36, 420, 300, false, 0, 1, 10, 10, 300, 0, 336, 0, 1, 300},
        {"minimum above 0", 0, 0, 300, 200, true, 95, 200, 0, 11, 297, -9, -243, 90, 200, 2.7},
        // Target 100: 10 x 10, 5 x 20 and 4 x 25 fit exactly; the first found (most parts) wins.
        {"tie keeps most parts", 0, 0, 200, 100, true, 0, 100, 0, 10, 200, 0, 0, 0, 100, 2},
        // 209 mod 5 = 4 is no fit (limit 2.6); 6 and 7 parts are no better; 8 parts leave 1.
        {"pick by pixel fit", 0, 0, 209, 100, true, 0, 24, 0, 8, 208, 0, 0, 0, 40, 5.2},
        {"negative range on Y", 10, 10, 300, 200, false, -37, -3, 0, 8, 200, 8, 10, -40, 0, 5},
        {"fixed parts and room to spare", 0, 0, 205, 100, true, 0, 1, 10, 10, 200, 0, 0, 0, 1, 200},
    };
    for (const Case& c : cases) {
        ClassDiagram d;
        d.Placement(c.left, c.top, c.width, c.height);
        if (c.onX) {
            d.scaleX(c.min, c.max, c.parts);
            EXPECT_EQ(d.partsX, c.expParts) << c.what;
            EXPECT_EQ(d.sizeX, c.expSize) << c.what;
            EXPECT_EQ(d.ZeroPointX, c.expZero) << c.what;
            EXPECT_EQ(d.baseX, c.expBase) << c.what;
            EXPECT_EQ(d.Y1Pos, c.expBase) << c.what;
            EXPECT_NEAR(d.minXVal, c.expMin, 1e-9) << c.what;
            EXPECT_NEAR(d.maxXVal, c.expMax, 1e-9) << c.what;
            EXPECT_NEAR(d.factorX, c.expFactor, 1e-9) << c.what;
        } else {
            d.scaleY(c.min, c.max, c.parts);
            EXPECT_EQ(d.partsY, c.expParts) << c.what;
            EXPECT_EQ(d.sizeY, c.expSize) << c.what;
            EXPECT_EQ(d.ZeroPointY, c.expZero) << c.what;
            EXPECT_EQ(d.baseY, c.expBase) << c.what;
            EXPECT_EQ(d.LBaseY, c.top + c.height) << c.what;
            EXPECT_NEAR(d.minY1Val, c.expMin, 1e-9) << c.what;
            EXPECT_NEAR(d.maxY1Val, c.expMax, 1e-9) << c.what;
            EXPECT_NEAR(d.factorY1, c.expFactor, 1e-9) << c.what;
        }
    }
    EXPECT_EQ(tooSmallCount(), 0);
}

// Whatever the range and size, the scale keeps its promises: nice steps, whole pixels per
// part, the parts within their bounds, and [min, max] on the axis with 0 on a grid line.
TEST(DiagramScale, AutomaticScalesKeepTheirInvariants)
{
    const double ranges[][2] = {{0, 1}, {0, 0.83}, {-1, 23}, {95, 200}, {0, 1234}, {-0.004, 0.0171},
                                {-250, -3}, {0, 79999}, {1e-6, 3e-6}, {2.5, 2.50001}, {-1e9, 7e9}, {0.2, 1.0}};
    const int sizes[] = {60, 126, 150, 200, 300, 420, 557, 1100, 1599};
    const int bounds[][2] = {{0, 0}, {6, 10}};
    for (const auto& b : bounds) {
        for (const int size : sizes) {
            for (const auto& r : ranges) {
                ClassDiagram d;
                d.minDiaParts = b[0];
                d.maxDiaParts = b[1];
                d.Placement(0, 0, size, size);
                d.scaleX(r[0], r[1], 0);
                if (d.sizeX == 0)
                    continue; // too small for these bounds
                const QString what = QStringLiteral("size %1 range %2..%3 bounds %4/%5")
                                         .arg(size).arg(r[0]).arg(r[1]).arg(b[0]).arg(b[1]);
                SCOPED_TRACE(what.toStdString());
                const int lo = b[0] > 0 ? b[0] : 3;
                const int hi = b[1] > 0 ? b[1] : 15;
                EXPECT_GE(d.partsX, lo);
                EXPECT_LE(d.partsX, hi);
                EXPECT_GE(d.partsX, size / 100);
                EXPECT_EQ(d.sizeX % d.partsX, 0);
                EXPECT_LE(d.sizeX, size);
                EXPECT_GE(d.sizeX / d.partsX, 20);
                const double step = d.partval; // the X step, kept by scaleX
                EXPECT_TRUE(isNiceStep(step)) << step;
                EXPECT_LE(d.minXVal, r[0] + 1e-9 * step);
                EXPECT_GE(d.maxXVal, r[1] - 1e-9 * step);
                EXPECT_GT(d.minXVal, r[0] - step - 1e-9 * step);
                EXPECT_NEAR(d.minXVal, -d.ZeroPointX * step, 1e-9 * step * (1 + std::abs(d.ZeroPointX)));
                EXPECT_NEAR(d.factorX * step, double(d.sizeX) / d.partsX, 1e-9 * d.sizeX);
                EXPECT_NEAR(d.maxXVal - d.minXVal, d.partsX * step, 1e-9 * std::abs(d.maxXVal) + 1e-12);
            }
        }
    }
}

TEST(DiagramScale, TooSmallAtTheBoundsOfTheNumberOfParts)
{
    struct Case { int minParts, maxParts, size; bool tooSmall; };
    const Case cases[] = {
        {0, 0, 59, true}, {0, 0, 60, false}, {0, 0, 1599, false}, {0, 0, 1600, true},
        {6, 10, 119, true}, {6, 10, 120, false}, {6, 10, 1099, false}, {6, 10, 1100, true},
        {0, 0, 0, true}, {0, 0, -40, true},
    };
    for (const Case& c : cases) {
        for (const bool onX : {true, false}) {
            TestSupport::Prompts().shown.clear();
            ClassDiagram d;
            d.minDiaParts = c.minParts;
            d.maxDiaParts = c.maxParts;
            d.Placement(0, 0, c.size, c.size);
            if (onX)
                d.scaleX(-1, 23, 0);
            else
                d.scaleY(-1, 23, 0);
            const int size = onX ? d.sizeX : d.sizeY;
            const double factor = onX ? d.factorX : d.factorY1;
            const int parts = onX ? d.partsX : d.partsY;
            const QString what = QStringLiteral("size %1 %2").arg(c.size).arg(onX ? "X" : "Y");
            EXPECT_EQ(tooSmallCount(), c.tooSmall ? 1 : 0) << what.toStdString();
            EXPECT_EQ(size == 0, c.tooSmall) << what.toStdString();
            if (c.tooSmall) {
                EXPECT_EQ(factor, 0) << what.toStdString();
                EXPECT_EQ(parts, 0) << what.toStdString();
            }
        }
    }
}

TEST(DiagramScale, TooSmallOnXDrawsNoFrameButYStillScales)
{
    ClassDiagram d;
    d.Placement(10, 10, 50, 150);
    d.scaleX(0, 10, -1);
    EXPECT_EQ(tooSmallCount(), 1);
    EXPECT_EQ(d.partsX, -1); // keeps what was passed
    d.Placement(10, 10, 50, 150);
    d.scaleY(0, 1, 0);
    EXPECT_GT(d.sizeY, 0);
    RecordingGraphics g;
    d.DrawGrid(g, 0xCCCCCC, 1);
    d.DrawXAxis(g, 0, 0, 2);
    d.DrawYAxis(g, 0, 0, 1, 2);
    d.DrawXScale(g, 0, 0, 11);
    d.DrawTitle(g, 0, 0, 0, 12, false, false, false, QStringLiteral("T"));
    d.DrawXTitle(g, 0, 11, 0, 0, false, false, false, QStringLiteral("X"));
    EXPECT_TRUE(g.ops.empty());
    // The Y scale and title depend on the Y axis alone.
    d.DrawYScale(g, 40, 0, 11, 1);
    d.DrawYTitle(g, 40, 0, 0, 11, false, false, false, QStringLiteral("Y"));
    EXPECT_EQ(g.OpsOf(RecordingGraphics::Kind::String).size(), std::size_t(d.partsY) + 2);
}

// Empty, negative and non-finite ranges would send the power-of-ten search into an endless
// loop; they leave the axis without size and parts, quietly, and nothing is drawn for it.
TEST(DiagramScale, DegenerateRangesLeaveTheAxisEmptyWithoutAMessage)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Near-constant data far from 0 put the zero point, or the pixel of value 0, beyond
    // 32 bits: the axis could not hold the data, or every point would be clamped off it.
    const double ranges[][2] = {{0, 0}, {3, 3}, {5, 1}, {nan, 1}, {0, nan}, {0, inf}, {-inf, 0},
                                {0, 1e-320}, {-1.7e308, 1.7e308}, {-5000000.00015, -5000000}, {1e6, 1e6 + 0.01}};
    for (const auto& r : ranges) {
        for (const int parts : {0, 10}) {
            for (const int width : {200, 1236}) {
                ClassDiagram d;
                d.Placement(50, 20, width, 150);
                d.scaleX(r[0], r[1], parts);
                d.Placement(50, 20, width, 150);
                d.scaleY(r[0], r[1], parts);
                SCOPED_TRACE(QStringLiteral("%1..%2 parts %3 width %4")
                                 .arg(r[0], 0, 'g', 17).arg(r[1], 0, 'g', 17).arg(parts).arg(width).toStdString());
                EXPECT_EQ(d.sizeX, 0);
                EXPECT_EQ(d.partsX, 0);
                EXPECT_EQ(d.factorX, 0);
                EXPECT_EQ(d.sizeY, 0);
                EXPECT_EQ(d.partsY, 0);
                EXPECT_EQ(d.baseX, 50);
                EXPECT_EQ(d.baseY, 170);
                EXPECT_TRUE(drawEverything(d).ops.empty());
            }
        }
    }
    EXPECT_EQ(tooSmallCount(), 0);
    // One fixed part with the zero inside can never reach max; the widening ends at the
    // largest double instead of looping on.
    ClassDiagram d;
    d.Placement(0, 0, 200, 200);
    d.scaleX(-1, 1, 1);
    EXPECT_EQ(d.sizeX, 0);
    EXPECT_EQ(tooSmallCount(), 0);
}

TEST(DiagramScale, SetScaleYWithoutAUsableGridStoresZeros)
{
    // No grid at all.
    ClassDiagram fresh;
    fresh.SetScaleY(2, 0, 10);
    EXPECT_EQ(fresh.factorY2, 0);
    EXPECT_EQ(fresh.maxY2Val, 0);

    ClassDiagram d;
    d.Placement(0, 0, 300, 200);
    d.scaleX(0, 10, 0);
    d.Placement(0, 0, 300, 200);
    d.scaleY(-40, -5, 0); // zero row at the top edge
    ASSERT_GE(d.ZeroPointY, d.partsY);
    d.SetScaleY(2, 0, 5);
    EXPECT_EQ(d.factorY2, 0);
    EXPECT_EQ(d.valY2, 0);
    EXPECT_EQ(d.maxY2Val, 0);

    d.Placement(60, 20, 300, 200);
    d.scaleY(0, 1, 0);
    d.SetScaleY(3, 7, 7); // empty
    d.SetScaleY(0, 9, 1); // negative
    EXPECT_EQ(d.factorY3, 0);
    EXPECT_EQ(d.factorY0, 0);
    // Nothing is labelled on such an axis; axis 1 still is.
    RecordingGraphics g;
    d.DrawYScale(g, 0, 0, 11, 3);
    d.DrawYScale(g, 0, 0, 11, 0);
    EXPECT_TRUE(g.ops.empty());
    d.DrawYScale(g, 60, 0, 11, 1);
    EXPECT_FALSE(g.ops.empty());
    EXPECT_EQ(tooSmallCount(), 0);
}

// A grid whose zero row is at the top edge still scales axes that stay at or below 0;
// only a maximum above 0 can never be reached there.
TEST(DiagramScale, SetScaleYAtOrBelowZeroOnAGridWhoseZeroRowIsAtTheTop)
{
    ClassDiagram d;
    d.Placement(0, 0, 300, 58);
    d.scaleX(0, 10, 0);
    d.Placement(0, 0, 300, 58);
    d.scaleY(-30, -7.6e-5, 2);
    ASSERT_EQ(d.partsY, 2);
    ASSERT_EQ(d.ZeroPointY, 2);
    d.SetScaleY(1, -36, -15);
    EXPECT_DOUBLE_EQ(d.minY1Val, -40);
    EXPECT_DOUBLE_EQ(d.valY1, 20);
    EXPECT_DOUBLE_EQ(d.factorY1, 1.45);
    EXPECT_DOUBLE_EQ(d.maxY1Val, 0);

    d.SetScaleY(2, -36, 0);
    EXPECT_DOUBLE_EQ(d.maxY2Val, 0);
    EXPECT_LE(d.minY2Val, -36);
    EXPECT_GT(d.factorY2, 0);

    // A maximum above 0 can never be reached there: the search ends, with nothing on the axis.
    d.SetScaleY(3, -36, 1e-9);
    EXPECT_EQ(d.factorY3, 0);
    EXPECT_EQ(d.valY3, 0);

    // Zero row far above the top edge: the top falls as the range widens.
    d.Placement(0, 0, 300, 200);
    d.scaleY(-40, -30, 0);
    ASSERT_GT(d.ZeroPointY, d.partsY);
    d.SetScaleY(2, -40, -30);
    EXPECT_DOUBLE_EQ(d.minY2Val, d.minY1Val);
    EXPECT_DOUBLE_EQ(d.maxY2Val, d.maxY1Val);
    d.SetScaleY(2, -41, -30);
    EXPECT_EQ(d.factorY2, 0);
    EXPECT_EQ(d.maxY2Val, 0);
    EXPECT_EQ(tooSmallCount(), 0);
}

TEST(DiagramScale, SetScaleYSharesTheZeroRowAndTheParts)
{
    ClassDiagram d;
    d.Placement(40, 20, 300, 200);
    d.scaleX(-10, 20, 0);
    d.Placement(40, 20, 300, 200);
    d.scaleY(-0.5, 1.3, 0);
    ASSERT_GT(d.ZeroPointY, 0);
    const double partval1 = d.valY1;
    d.SetScaleY(3, 0, 0.037);
    EXPECT_TRUE(isNiceStep(d.valY3));
    EXPECT_NEAR(d.minY3Val, -d.ZeroPointY * d.valY3, 1e-12);
    EXPECT_NEAR(d.maxY3Val, d.partsY * d.valY3 + d.minY3Val, 1e-12);
    EXPECT_GE(d.maxY3Val, 0.037);
    EXPECT_NEAR(d.factorY3 * d.valY3, double(d.sizeY) / d.partsY, 1e-9);
    // Both axes put their bottom value on the bottom edge, counted from the shared zero row.
    EXPECT_NEAR(d.baseY - d.minY3Val * d.factorY3, d.LBaseY, 1e-9);
    EXPECT_NEAR(d.baseY - d.minY1Val * d.factorY1, d.LBaseY, 1e-9);
    // An axis number outside 0 ... 3 changes nothing but partval.
    ClassDiagram before = d;
    d.SetScaleY(4, 0, 50);
    EXPECT_EQ(d.factorY0, before.factorY0);
    EXPECT_EQ(d.factorY1, before.factorY1);
    EXPECT_EQ(d.factorY2, before.factorY2);
    EXPECT_EQ(d.factorY3, before.factorY3);
    EXPECT_EQ(d.valY1, partval1);
}
