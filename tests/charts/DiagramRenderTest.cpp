#include "charts/ClassDiagram.h"
#include "platform/NumberText.h"
#include "platform/PainterGraphics.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

uint32_t rgb(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFFu;
}

QImage whiteImage(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

} // namespace

// A diagram as the main window draws its large one: thrust, power and efficiency over the
// flight speed on three Y axes sharing ten rows, plus an ideal efficiency and a few
// measured points. Saved as charts-sample.png in the build folder for a look.
TEST(DiagramRender, SampleDiagramPng)
{
    const int n = 300;
    std::vector<double> v(n), thrust(n), power(n), eta(n), etaIdeal(n);
    for (int i = 0; i < n; ++i) {
        v[i] = 31.0 * i / (n - 1);
        const double r = v[i] / 32.0;
        thrust[i] = 23.5 * (1 - r * r);
        power[i] = 410 * (1 - 0.45 * r * r * r);
        eta[i] = std::clamp(v[i] * thrust[i] / power[i] * 1.05, 0.0, 1.0);
        etaIdeal[i] = std::min(1.0, eta[i] * 1.12 + 0.02);
    }
    const double maxV = *std::max_element(v.begin(), v.end());

    QImage image = whiteImage(640, 364);
    ClassDiagram d;
    {
        PainterGraphics g(&image);
        d.Placement(184, 36, 380, 300);
        d.scaleX(0, maxV, 0);
        d.scaleY(0, 1.0, 10);
        d.SetScaleY(1, 0, *std::max_element(thrust.begin(), thrust.end()));
        d.SetScaleY(2, 0, *std::max_element(power.begin(), power.end()));
        d.SetScaleY(3, 0, 1.0);
        d.Y3Pos = d.baseX + d.sizeX + 44;
        const int right = d.baseX + d.sizeX;

        d.DrawGrid(g, 0xCCCCCC, 1);
        d.DrawTitle(g, 0, 0, 0x000000, 14, true, false, false, QStringLiteral("Thrust, Power, Efficiency"));
        d.DrawXTitle(g, 0x000000, 12, 0, 0, true, false, false, QStringLiteral("v [m/s]"));
        d.DrawXAxis(g, 0, 0x000000, 2);
        d.DrawXScale(g, 0, 0x000000, 11);
        d.DrawYTitle(g, d.Y1Pos, 0, 0x0000FF, 12, true, false, false, QStringLiteral("Thrust [N]"));
        d.DrawYAxis(g, d.Y1Pos, 0x0000FF, 1, 2);
        d.DrawYScale(g, d.Y1Pos, 0x0000FF, 11, 1);
        d.DrawYTitle(g, d.Y2Pos, 0, 0xCC0000, 12, true, false, false, QStringLiteral("P [W]"));
        d.DrawYAxis(g, d.Y2Pos, 0xCC0000, 2, 2);
        d.DrawYScale(g, d.Y2Pos, 0xCC0000, 11, 2);
        d.DrawYAxis(g, d.Y3Pos, 0x009900, 3, 2);
        d.DrawYScale(g, d.Y3Pos, 0x009900, 11, 3);
        d.DrawYTitle(g, d.Y3Pos, 0, 0x009900, 12, true, false, false, QStringLiteral("Eta"));

        d.Plot(g, 0x0000FF, 2, 0, v, thrust, n, 1);
        d.Plot(g, 0xCC0000, 2, 0, v, power, n, 2);
        d.Plot(g, 0x009900, 2, 0, v, eta, n, 3);
        d.Plot(g, 0x009900, 2, 1, v, etaIdeal, n, 3);
        const std::vector<double> mv{5, 10, 15, 20, 25};
        const std::vector<double> ms{22, 20.5, 18, 14.5, 9.5};
        d.PlotPoints(g, mv, ms, 5, 0x0000FF, 2, 1);
        d.PlotPoint(g, 15, 18, 0xFF0000, 1, 1);
        d.DrawLegend(g, 0x009900, 10, right - 90, d.baseY - d.sizeY + 20, 0, QStringLiteral("real"));
        d.DrawLegend(g, 0x009900, 10, right - 90, d.baseY - d.sizeY + 32, 1, QStringLiteral("ideal"));
    }

    const QString path = QDir(QStringLiteral(HARNVELD_BUILD_DIR)).filePath(QStringLiteral("charts-sample.png"));
    ASSERT_TRUE(image.save(path, "PNG"));
    const QImage back(path);
    ASSERT_EQ(back.size(), QSize(640, 364));

    // Every colour of the diagram is there in quantity.
    std::map<uint32_t, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[rgb(image, x, y)];
    EXPECT_GT(counts[0xCCCCCC], 1000);
    EXPECT_GT(counts[0x0000FF], 500);
    EXPECT_GT(counts[0xCC0000], 500);
    EXPECT_GT(counts[0x009900], 500);
    EXPECT_GT(counts[0x000000], 500);

    // The frame: black X axis and top line, coloured Y axes, white outside.
    const int top = d.LBaseY - d.sizeY;
    EXPECT_EQ(rgb(image, d.LBaseX + 5, d.LBaseY), 0x000000u);
    EXPECT_EQ(rgb(image, d.LBaseX + 5, top), 0x000000u);
    EXPECT_EQ(rgb(image, d.Y3Pos, top + 5), 0x009900u);
    EXPECT_EQ(rgb(image, 150, 200), 0xFFFFFFu);
    // The selected point's disc lies on top of everything.
    const int px = d.baseX + NumberText::Round32(15 * d.factorX);
    const int py = d.baseY - NumberText::Round32(18 * d.factorY1);
    EXPECT_EQ(rgb(image, px, py), 0xFF0000u);
}

TEST(DiagramRender, GridAndDashesOnRealPixels)
{
    QImage image = whiteImage(240, 140);
    ClassDiagram d;
    {
        PainterGraphics g(&image);
        d.Placement(20, 20, 200, 100);
        d.scaleX(0, 200, 0); // 10 parts of 20 pixels, 1 pixel per unit
        d.scaleY(0, 100, 0); // 5 parts of 20 pixels
        d.DrawGrid(g, 0xCCCCCC, 1);
        const std::vector<double> x{0, 20, 40, 60, 80, 100};
        const std::vector<double> y(6, 50);
        d.Plot(g, 0xCC0000, 1, 1, x, y, 6, 1); // dashed: segments 1, 3 and 5
    }
    // Grid lines on their columns and rows, white between them.
    for (int gx = 20; gx <= 220; gx += 20)
        EXPECT_EQ(rgb(image, gx, 30), 0xCCCCCCu) << gx;
    for (int gy = 20; gy <= 120; gy += 20)
        EXPECT_EQ(rgb(image, 30, gy), 0xCCCCCCu) << gy;
    EXPECT_EQ(rgb(image, 30, 30), 0xFFFFFFu);
    // The dashed curve on row 70: drawn from 20 to 40, 60 to 80, 100 to 120 only.
    for (int cx : {25, 35, 65, 75, 105, 115})
        EXPECT_EQ(rgb(image, cx, 70), 0xCC0000u) << cx;
    for (int cx : {45, 55, 85, 95, 130})
        EXPECT_EQ(rgb(image, cx, 70), 0xFFFFFFu) << cx;
}
