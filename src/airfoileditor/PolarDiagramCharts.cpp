// The two charts of the polar diagram window: lift and drag over the angle of
// attack, and lift over drag with a legend of Reynolds numbers. Polar i has line
// style i in both, so the legend names the curves of either chart.
#include "PolarDiagram.h"

#include "charts/ClassDiaCanvas.h"
#include "charts/ClassDiagram.h"
#include "model/ClassProfile.h"
#include "model/Globals.h"
#include "platform/Graphics.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace {

constexpr uint32_t Black = 0x000000;
constexpr uint32_t Blue = 0x0000FF;
constexpr uint32_t Green = 0x009900;
constexpr uint32_t Red = 0xFF0000;
constexpr uint32_t Grid = 0xCCCCCC;
constexpr uint32_t LegendLine = 0x333333;

int32_t polarCount(const ClassProfile& prof)
{
    return std::clamp(prof.n_res, 0, int32_t(ClassProfile::MaxPolars));
}

// The polar of slot i with its number of points, or nullptr when it has none.
const ClassPolare* polarWithPoints(const ClassProfile& prof, int32_t i, int32_t& n)
{
    const ClassPolare* polar = prof.Polare[std::size_t(i)].get();
    n = polar ? std::clamp(polar->n_points, 0, ClassPolare::MaxPoints) : 0;
    return n > 0 ? polar : nullptr;
}

// Runs f(i, P, n) for every polar i of the airfoil that has points, n of them.
template <class F>
void forPolarsWithPoints(const ClassProfile& prof, F f)
{
    for (int32_t i = 0; i < polarCount(prof); ++i) {
        int32_t n = 0;
        if (const ClassPolare* P = polarWithPoints(prof, i, n))
            f(i, *P, n);
    }
}

std::span<const double> values(const std::array<double, ClassPolare::MaxPoints>& a)
{
    return std::span<const double>(a.data(), a.size());
}

// A Reynolds number that is no finite number (stored so by another program) is a dash.
QString legendText(const ClassProfile& prof, int32_t i)
{
    const double re = prof.re[std::size_t(i)];
    return QStringLiteral("Re ") + (std::isfinite(re) ? NumberText::Str(re) : QStringLiteral("\u2013"));
}

// Where the legend entry of each polar slot goes: 90 pixels apart in one row while
// every entry ends inside the picture, else in as few rows of equal length as that
// takes. A place follows the slot, so a polar without points leaves a gap.
struct LegendLayout {
    static constexpr int32_t Size = 10;  // text size
    static constexpr int32_t Pitch = 90; // least distance between entries
    static constexpr int32_t Sample = 24; // line sample and space before the text
    static constexpr int32_t RowStep = 14;
    int32_t left = 0;
    int32_t top = 0;
    int32_t pitch = Pitch;
    int32_t perRow = 1;

    LegendLayout(Graphics& g, const ClassProfile& prof, int32_t left, int32_t top)
        : left(left)
        , top(top)
    {
        g.TextSize = Size;
        g.Bold = false;
        g.Italic = false;
        g.Underline = false;
        int32_t widest = 0;
        forPolarsWithPoints(prof, [&](int32_t i, const ClassPolare&, int32_t) {
            widest = std::max(widest, Sample + NumberText::ToInt32(std::ceil(g.StringWidth(legendText(prof, i)))));
        });
        pitch = std::max(Pitch, widest + 6);
        const int32_t room = g.Width() - 4 - left - widest;
        perRow = room > 0 ? 1 + room / pitch : 1;
        const int32_t polars = polarCount(prof);
        if (polars > perRow) {
            const int32_t rows = (polars + perRow - 1) / perRow;
            perRow = (polars + rows - 1) / rows;
        }
    }
    int32_t X(int32_t i) const { return left + pitch * (i % perRow); }
    int32_t Y(int32_t i) const { return top + RowStep * (i / perRow); }
};

} // namespace

// The highlight comes from the editor's table, which may list rows the record does
// not hold yet; such a pair marks nothing.
const ClassPolare* PolarDiagram::highlightedPolar() const
{
    if (!ShowPoints || point < 0 || res < 0 || res >= polarCount(*prof))
        return nullptr;
    int32_t n = 0;
    const ClassPolare* polar = polarWithPoints(*prof, res, n);
    return polar && point < n ? polar : nullptr;
}

void PolarDiagram::Plot_alpha(Graphics& g, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (!Canv || !Canv->dia)
        return;
    ClassDiagram& dia = *Canv->dia;
    dia.Placement(x, y, w, h);

    double minAlpha = 0, maxAlpha = 0, minCoeff = 0, maxCoeff = 0, maxDrag = 0;
    forPolarsWithPoints(*prof, [&](int32_t, const ClassPolare& P, int32_t n) {
        minAlpha = std::min(minAlpha, Globals::GetMin(values(P.alpha), n));
        maxAlpha = std::max(maxAlpha, Globals::GetMax(values(P.alpha), n));
        minCoeff = std::min({minCoeff, Globals::GetMin(values(P.ca), n), Globals::GetMin(values(P.cw), n)});
        maxCoeff = std::max({maxCoeff, Globals::GetMax(values(P.ca), n), Globals::GetMax(values(P.cw), n)});
        maxDrag = std::max(maxDrag, Globals::GetMax(values(P.cw), n));
    });
    dia.scaleX(minAlpha, maxAlpha, 0);
    dia.scaleY(minCoeff, maxCoeff, 0);
    dia.SetScaleY(2, 0, maxDrag);

    dia.DrawGrid(g, Grid, 1);
    if (dia.LBaseY != dia.baseY)
        dia.DrawXAxis(g, dia.baseY, Black, 0);
    if (dia.LBaseX != dia.baseX)
        dia.DrawYAxis(g, dia.baseX, Black, 1, 0);
    dia.DrawXAxis(g, dia.LBaseY, Blue, 2);
    dia.DrawXScale(g, dia.LBaseY, Black, 11);
    dia.DrawXTitle(g, Black, 12, 0, dia.LBaseY + 28, true, false, false, QStringLiteral("alpha"));
    dia.DrawYAxis(g, dia.Y0Pos, Green, 1, 2);
    dia.DrawYAxis(g, dia.Y2Pos, Green, 2, 2);
    dia.DrawYScale(g, dia.Y0Pos, Green, 11, 1);
    dia.DrawYTitle(g, dia.Y0Pos, 0, Green, 12, true, false, false, QStringLiteral("cl"));
    dia.DrawYTitle(g, dia.Y2Pos, 0, Blue, 12, true, false, false, QStringLiteral("cd"));
    dia.DrawYScale(g, dia.Y2Pos, Blue, 11, 2);

    forPolarsWithPoints(*prof, [&](int32_t i, const ClassPolare& P, int32_t n) {
        dia.Plot(g, Green, 1, i, values(P.alpha), values(P.ca), n, 1);
        if (ShowPoints)
            dia.PlotPoints(g, values(P.alpha), values(P.ca), n, Green, 0, 1);
        dia.Plot(g, Blue, 1, i, values(P.alpha), values(P.cw), n, 2);
        if (ShowPoints)
            dia.PlotPoints(g, values(P.alpha), values(P.cw), n, Blue, 0, 2);
    });

    if (const ClassPolare* Q = highlightedPolar()) {
        const std::size_t k = std::size_t(point);
        dia.PlotPoint(g, Q->alpha[k], Q->ca[k], Red, 1, 1);
        dia.PlotPoint(g, Q->alpha[k], Q->cw[k], Red, 1, 2);
    }
}

void PolarDiagram::Plot_cw(Graphics& g, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (!Canv || !Canv->dia)
        return;
    ClassDiagram& dia = *Canv->dia;
    dia.Placement(x, y, w, h);

    double maxDrag = 0, minLift = 0, maxLift = 0;
    forPolarsWithPoints(*prof, [&](int32_t, const ClassPolare& P, int32_t n) {
        maxDrag = std::max(maxDrag, Globals::GetMax(values(P.cw), n));
        minLift = std::min(minLift, Globals::GetMin(values(P.ca), n));
        maxLift = std::max(maxLift, Globals::GetMax(values(P.ca), n));
    });
    // Drag is read from 0: the lift axis stands at the left edge.
    dia.scaleX(0, maxDrag, 0);
    dia.scaleY(minLift, maxLift, 0);

    dia.DrawGrid(g, Grid, 1);
    if (dia.LBaseY != dia.baseY)
        dia.DrawXAxis(g, dia.baseY, Black, 0);
    dia.DrawXAxis(g, dia.LBaseY, Blue, 2);
    dia.DrawXScale(g, dia.LBaseY, Blue, 11);
    dia.DrawXTitle(g, Blue, 12, 0, dia.LBaseY + 28, true, false, false, QStringLiteral("cd"));
    dia.DrawYAxis(g, dia.Y1Pos, Green, 1, 2);
    dia.DrawYAxis(g, dia.Y2Pos, Green, 2, 2);
    dia.DrawYScale(g, 0, Green, 11, 1);
    dia.DrawYTitle(g, 0, 0, Green, 12, true, false, false, QStringLiteral("cl"));

    const LegendLayout legend(g, *prof, dia.LBaseX, dia.LBaseY + 40);
    forPolarsWithPoints(*prof, [&](int32_t i, const ClassPolare& P, int32_t n) {
        dia.Plot(g, Black, 1, i, values(P.cw), values(P.ca), n, 1);
        if (ShowPoints)
            dia.PlotPoints(g, values(P.cw), values(P.ca), n, Black, 0, 1);
        dia.DrawLegend(g, LegendLine, LegendLayout::Size, legend.X(i), legend.Y(i), i, legendText(*prof, i));
    });

    if (const ClassPolare* Q = highlightedPolar()) {
        const std::size_t k = std::size_t(point);
        dia.PlotPoint(g, Q->cw[k], Q->ca[k], Red, 1, 1);
    }
}
