// One full result diagram as the main window draws it: placement, scaling of X and four
// Y axes, grid, axes, scales, titles, four curves of 300 points and two legends, into a
// 640 x 364 picture.
#include "charts/ClassDiagram.h"
#include "platform/PainterGraphics.h"

#include <QImage>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <vector>

namespace {

// Three hundred samples of speed from 0 to 31 m/s. At i = 0, v = 0, so thrust is 23.5, power 410,
// eta 0 and etaIdeal 0.02. These are the maxima that BM_ScaleOnly passes as constants.
struct Curves {
    static constexpr int n = 300;
    std::vector<double> v, thrust, power, eta, etaIdeal;
    Curves() : v(n), thrust(n), power(n), eta(n), etaIdeal(n)
    {
        for (int i = 0; i < n; ++i) {
            v[i] = 31.0 * i / (n - 1);
            const double r = v[i] / 32.0;
            thrust[i] = 23.5 * (1 - r * r);
            power[i] = 410 * (1 - 0.45 * r * r * r);
            // Clamping keeps eta within 0 to 1, the range that SetScaleY gives axis 3.
            eta[i] = std::clamp(v[i] * thrust[i] / power[i] * 1.05, 0.0, 1.0);
            etaIdeal[i] = std::min(1.0, eta[i] * 1.12 + 0.02);
        }
    }
};

// The calls run in a fixed order: placement and all four scales first, then Y3Pos, grid, axes,
// titles, curves and legends. Y3Pos is computed from baseX and sizeX after Placement.
void drawDiagram(ClassDiagram& d, Graphics& g, const Curves& c)
{
    // The same picture is reused in every iteration, so the whole of it is cleared first.
    g.ClearRect(0, 0, g.Width(), g.Height());
    d.Placement(184, 36, 380, 300);
    d.scaleX(0, c.v.back(), 0);
    d.scaleY(0, 1.0, 10);
    d.SetScaleY(1, 0, *std::max_element(c.thrust.begin(), c.thrust.end()));
    d.SetScaleY(2, 0, *std::max_element(c.power.begin(), c.power.end()));
    d.SetScaleY(3, 0, 1.0);
    // The third Y axis sits 44 pixels to the right of the plot's right edge.
    d.Y3Pos = d.baseX + d.sizeX + 44;
    d.DrawGrid(g, 0xCCCCCC, 1);
    d.DrawTitle(g, 0, 0, 0, 14, true, false, false, QStringLiteral("Thrust, Power, Efficiency"));
    d.DrawXTitle(g, 0, 12, 0, 0, true, false, false, QStringLiteral("v [m/s]"));
    d.DrawXAxis(g, 0, 0, 2);
    d.DrawXScale(g, 0, 0, 11);
    // Y axes are numbered 1 to 3 in the scale, axis and plot calls, hence k + 1 below.
    const int32_t positions[3] = {d.Y1Pos, d.Y2Pos, d.Y3Pos};
    const uint32_t colors[3] = {0x0000FF, 0xCC0000, 0x009900};
    const char* titles[3] = {"Thrust [N]", "P [W]", "Eta"};
    for (int k = 0; k < 3; ++k) {
        d.DrawYTitle(g, positions[k], 0, colors[k], 12, true, false, false, QString::fromLatin1(titles[k]));
        d.DrawYAxis(g, positions[k], colors[k], k + 1, 2);
        d.DrawYScale(g, positions[k], colors[k], 11, k + 1);
    }
    d.Plot(g, 0x0000FF, 2, 0, c.v, c.thrust, Curves::n, 1);
    d.Plot(g, 0xCC0000, 2, 0, c.v, c.power, Curves::n, 2);
    // Eta and ideal eta share a colour and axis 3. They differ only in the fourth argument, 0 or
    // 1, which the two legends repeat as "real" and "ideal".
    d.Plot(g, 0x009900, 2, 0, c.v, c.eta, Curves::n, 3);
    d.Plot(g, 0x009900, 2, 1, c.v, c.etaIdeal, Curves::n, 3);
    const int right = d.baseX + d.sizeX;
    // Both legends sit 90 pixels left of the right edge, 12 pixels apart.
    d.DrawLegend(g, 0x009900, 10, right - 90, d.baseY - d.sizeY + 20, 0, QStringLiteral("real"));
    d.DrawLegend(g, 0x009900, 10, right - 90, d.baseY - d.sizeY + 32, 1, QStringLiteral("ideal"));
}

// The ClassDiagram lives across iterations, so each pass places and scales it again. Only the
// PainterGraphics is made anew on the same picture.
void BM_FullDiagramInto640x364(benchmark::State& state)
{
    const Curves curves;
    QImage picture(640, 364, QImage::Format_ARGB32_Premultiplied);
    ClassDiagram d;
    for (auto _ : state) {
        PainterGraphics g(&picture);
        drawDiagram(d, g, curves);
        benchmark::DoNotOptimize(d.sizeX);
    }
}
BENCHMARK(BM_FullDiagramInto640x364)->Unit(benchmark::kMicrosecond);

// Only placement and scaling are timed. The maxima are given as numbers rather than searched: 31,
// 23.5 and 410.
void BM_ScaleOnly(benchmark::State& state)
{
    ClassDiagram d;
    for (auto _ : state) {
        d.Placement(184, 36, 380, 300);
        d.scaleX(0, 31, 0);
        d.scaleY(0, 1.0, 10);
        d.SetScaleY(1, 0, 23.5);
        d.SetScaleY(2, 0, 410);
        d.SetScaleY(3, 0, 1.0);
        benchmark::DoNotOptimize(d.factorY2);
    }
}
BENCHMARK(BM_ScaleOnly);

} // namespace
