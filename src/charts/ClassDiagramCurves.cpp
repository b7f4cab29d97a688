// Curves, point markers and legends of ClassDiagram.
#include "ClassDiagram.h"
#include "ClassDiagramPixels.h"

#include "model/Globals.h"
#include "platform/Graphics.h"
#include "platform/NumberText.h"
#include "platform/RuntimeException.h"

using ChartPixels::Clamp;
using ChartPixels::ClampData;
using NumberText::Round32;
using NumberText::ToInt32;

namespace {
void requireCount(std::span<const double> x, std::span<const double> y, int32_t n)
{
    if (n > 0 && (x.size() < std::size_t(n) || y.size() < std::size_t(n)))
        throw RuntimeException(QStringLiteral("OutOfBoundsException"));
}
} // namespace

std::vector<QPoint> ClassDiagram::CurvePoints(std::span<const double> x, std::span<const double> y, int32_t n,
                                              int32_t axis) const
{
    if (n <= 0)
        return {};
    requireCount(x, y, n);
    const double yFactor = YFactor(axis);
    std::vector<double> px(static_cast<std::size_t>(n));
    std::vector<double> py(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < std::size_t(n); ++i) {
        px[i] = x[i] * factorX;
        py[i] = y[i] * yFactor;
    }

    std::size_t count = std::size_t(n);
    if (sizeY > 100) {
        // Points about one pixel apart along the curve, then every sixth: dashes and
        // dots come out at even lengths however unevenly the data lie.
        const int32_t resampled = Globals::Bezier1(px, py, n);
        std::size_t k = 0;
        for (std::size_t i = 0; i < std::size_t(resampled); ++i) {
            if (i % 6 == 0) {
                px[k] = px[i];
                py[k] = py[i];
                ++k;
            }
        }
        // The last point is added only when it lies three or more steps past the last kept one.
        if (resampled > 0 && (resampled - 1) % 6 > 2) {
            px[k] = px[std::size_t(resampled - 1)];
            py[k] = py[std::size_t(resampled - 1)];
            ++k;
        }
        count = k;
    }

    std::vector<QPoint> points;
    points.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        points.emplace_back(ClampData(Round32(baseX + px[i])), ClampData(Round32(baseY - py[i])));
    return points;
}

ClassDiagram::Stroke ClassDiagram::SegmentStroke(int32_t style, int32_t i)
{
    // The remainder keeps the sign of style: a negative style other than a multiple of
    // LineStyles matches no pattern.
    switch (style % LineStyles) {
    case 0:
        return Stroke::Line;
    case 1:
        return i % 2 == 1 ? Stroke::Line : Stroke::None;
    case 2:
        return Stroke::Dot;
    case 3:
        return i % 3 == 0 ? Stroke::Line : (i % 3 == 2 ? Stroke::Dot : Stroke::None);
    case 4:
        return i % 4 == 0 ? Stroke::Line : (i % 4 >= 2 ? Stroke::Dot : Stroke::None);
    case 5:
        // Dashes twice as long as the gaps, unlike the even dashes of style 1.
        return i % 3 == 0 ? Stroke::None : Stroke::Line;
    default:
        return Stroke::None;
    }
}

void ClassDiagram::Plot(Graphics& g, uint32_t color, int32_t pen, int32_t style, std::span<const double> x,
                        std::span<const double> y, int32_t n, int32_t axis)
{
    if (sizeX <= 0 || n < FewestCurvePoints)
        return;
    requireCount(x, y, n);
    g.PenHeight = pen;
    g.PenWidth = pen;
    g.ForeColor = color;

    const std::vector<QPoint> points = CurvePoints(x, y, n, axis);
    if (points.empty())
        return;
    const int32_t left = LBaseX;
    const int32_t right = Clamp(int64_t(LBaseX) + sizeX);
    const int32_t top = Clamp(int64_t(LBaseY) - sizeY);
    const int32_t bottom = LBaseY;
    QPoint from = points[0];
    for (std::size_t i = 1; i < points.size(); ++i) {
        const QPoint to = points[i];
        // Only the new point is tested: a segment that enters the plot is drawn whole,
        // one that leaves it is dropped whole.
        const bool inside = to.x() >= left && to.x() <= right && to.y() >= top && to.y() <= bottom;
        if (inside) {
            switch (SegmentStroke(style, int32_t(i))) {
            case Stroke::Line:
                g.DrawLine(from.x(), from.y(), to.x(), to.y());
                break;
            case Stroke::Dot:
                g.PenWidth = pen + 1;
                g.DrawLine(from.x() - 1, from.y(), from.x() - 1, from.y());
                g.PenWidth = pen;
                break;
            case Stroke::None:
                break;
            }
        }
        from = to;
    }
}

void ClassDiagram::PlotPoint(Graphics& g, double x, double y, uint32_t color, int32_t marker, int32_t axis)
{
    if (sizeX <= 0)
        return;
    g.ForeColor = color;
    // The product is rounded before the base is added, unlike Plot, which rounds the sum.
    const int32_t px = ClampData(int64_t(baseX) + Round32(x * factorX));
    const int32_t py = ClampData(int64_t(baseY) - Round32(y * YFactor(axis)));
    switch (marker) {
    case 0:
        g.FillOval(px - 1, py - 1, 3, 3);
        break;
    case 1:
        g.FillOval(px - 2, py - 2, 5, 5);
        break;
    case 2:
        g.DrawPolygon({QPoint(px - 2, py), QPoint(px, py - 2), QPoint(px + 2, py), QPoint(px, py + 2),
                       QPoint(px - 2, py)});
        break;
    default:
        break;
    }
}

void ClassDiagram::PlotPoints(Graphics& g, std::span<const double> x, std::span<const double> y, int32_t n,
                              uint32_t color, int32_t marker, int32_t axis)
{
    if (n <= 0)
        return;
    requireCount(x, y, n);
    for (std::size_t i = 0; i < std::size_t(n); ++i)
        PlotPoint(g, x[i], y[i], color, marker, axis);
}

void ClassDiagram::DrawLegend(Graphics& g, uint32_t color, int32_t size, int32_t x, int32_t y, int32_t style,
                              const QString& text)
{
    if (partsX <= 0)
        return;
    g.ForeColor = color;
    g.PenHeight = 2;
    g.PenWidth = 2;
    g.TextSize = size;
    g.Bold = false;
    g.Italic = false;
    g.Underline = false;

    auto line = [&](int32_t a, int32_t b) {
        g.DrawLine(Clamp(int64_t(x) + a), y, Clamp(int64_t(x) + b), y);
    };
    auto dot = [&](int32_t a) {
        g.PenWidth = 3;
        const int32_t at = Clamp(int64_t(x) + a);
        g.DrawLine(at, y, at, y);
        g.PenWidth = 2;
    };
    switch (style % LineStyles) {
    case 0:
        line(0, 18);
        break;
    case 1:
        line(0, 6);
        line(12, 18);
        break;
    case 2:
        dot(-1);
        dot(5);
        dot(11);
        dot(17);
        break;
    case 3:
        line(0, 4);
        dot(9);
        line(15, 18);
        break;
    case 4:
        line(0, 6);
        dot(11);
        dot(17);
        break;
    case 5:
        line(0, 11);
        line(15, 18);
        break;
    default:
        return; // a negative style draws neither sample nor text
    }

    g.ForeColor = 0x000000;
    const double h = g.StringHeight(text, 9999);
    const int32_t left = Clamp(int64_t(x) + 24);
    const int32_t baseline = ToInt32(y + h / 2 - 2);
    g.DrawString(text, left, baseline);
    // Sample and text, for the labels drawn later to keep clear of.
    const double above = g.CapHeight();
    const QRectF sample(double(x) - 2, double(y) - 1, 22, 4);
    const QRectF caption(left, baseline - above, g.StringWidth(text), above + g.Descent());
    Reserve(g, sample.united(caption));
}
