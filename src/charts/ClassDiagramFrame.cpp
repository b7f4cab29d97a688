// Grid, axes, scale labels and titles of ClassDiagram.
#include "ClassDiagram.h"
#include "ClassDiagramPixels.h"

#include "platform/Graphics.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>

using ChartPixels::Clamp;
using NumberText::Notation;
using NumberText::Round32;
using NumberText::ToInt32;

namespace {

constexpr int32_t NoColumn = std::numeric_limits<int32_t>::min();

// The values bottom + i step of an axis, and the notation of the largest.
std::vector<double> scaleValues(double bottom, double step, int32_t parts, Notation& notation)
{
    std::vector<double> values;
    values.reserve(std::size_t(std::max(parts, 0)) + 1);
    double largest = 0;
    for (int64_t i = 0; i <= parts; ++i) {
        double value = step * double(i) + bottom;
        // A sum of steps that should be 0 may come out a few ulps off; "5.551115e-17" is no label.
        if (step != 0 && std::fabs(value) < std::fabs(step) * 1e-9)
            value = 0;
        values.push_back(value);
        if (std::fabs(value) > std::fabs(largest))
            largest = value;
    }
    // One notation for the whole axis: "9000000" next to "1e+7" reads like a jump.
    notation = NumberText::NotationOf(largest);
    return values;
}

std::vector<QString> textsOf(const std::vector<double>& values, Notation notation)
{
    std::vector<QString> texts;
    texts.reserve(values.size());
    for (const double value : values)
        texts.push_back(NumberText::Str(value, notation));
    return texts;
}

Notation other(Notation notation)
{
    return notation == Notation::Fixed ? Notation::Exponent : Notation::Fixed;
}

// The labels of one axis in one notation: where each is drawn (the left end of its
// baseline), what it covers, whether something placed before is in its way, and the
// least stride at which neighbours do not touch each other (usualStride: the one the
// axis takes on a free picture).
struct LabelPlan {
    std::vector<QString> texts;
    std::vector<QPoint> at;
    std::vector<QRectF> areas;
    std::vector<char> blocked;
    int64_t stride = 1;
    int64_t usualStride = 1;
    bool anyBlocked = false;
};

// True when area leaves the picture or touches something placed there that owner
// may not draw over.
bool inTheWay(const Graphics& g, const QRectF& area, int64_t owner, int32_t column)
{
    if (g.Width() > 0 && g.Height() > 0
        && (area.left() < 0 || area.top() < 0 || area.right() > g.Width() || area.bottom() > g.Height()))
        return true;
    for (const Graphics::Placed& p : g.placed) {
        if (p.owner == owner && (p.column == NoColumn || p.column == column))
            continue;
        if (ClassDiagram::Touch(area, p.area))
            return true;
    }
    return false;
}

void findBlocked(const Graphics& g, LabelPlan& plan, int64_t owner, int32_t column)
{
    plan.blocked.assign(plan.areas.size(), 0);
    for (std::size_t i = 0; i < plan.areas.size(); ++i) {
        plan.blocked[i] = inTheWay(g, plan.areas[i], owner, column);
        plan.anyBlocked = plan.anyBlocked || plan.blocked[i];
    }
}

// What is drawn: every stride-th label of a plan from the first, and with gaps only
// those of them that nothing is in the way of.
struct LabelChoice {
    const LabelPlan* plan = nullptr;
    int64_t stride = 1;
    bool gaps = false;
    int64_t count = -1;
};

// How many labels every k-th label makes; -1 when something is in the way of one.
int64_t regularCount(const LabelPlan& plan, int64_t k)
{
    int64_t count = 0;
    for (std::size_t i = 0; i < plan.texts.size(); i += std::size_t(k)) {
        if (plan.blocked[i])
            return -1;
        ++count;
    }
    return count;
}

// A regular scale (every k-th label, k as small as it can be) where it keeps at least
// three labels, or as many as the axis shows without collisions; else the most labels
// with gaps where something is in the way. Ties go to the first plan: the axis's own
// notation.
LabelChoice chooseLabels(std::initializer_list<const LabelPlan*> plans, int64_t usualCount)
{
    LabelChoice regular;
    for (const LabelPlan* plan : plans) {
        const int64_t n = int64_t(plan->texts.size());
        for (int64_t k = plan->stride; k < std::max<int64_t>(n, 2); ++k) {
            const int64_t count = regularCount(*plan, k);
            if (count < 0)
                continue;
            if (count > regular.count)
                regular = {plan, k, false, count};
            break;
        }
    }
    if (regular.count >= std::min<int64_t>(3, usualCount))
        return regular;
    LabelChoice gapped;
    for (const LabelPlan* plan : plans) {
        int64_t count = 0;
        for (std::size_t i = 0; i < plan->texts.size(); i += std::size_t(plan->stride))
            count += !plan->blocked[i];
        if (count > gapped.count)
            gapped = {plan, plan->stride, true, count};
    }
    return gapped;
}

void drawLabels(Graphics& g, const LabelChoice& choice)
{
    const LabelPlan& plan = *choice.plan;
    for (std::size_t i = 0; i < plan.texts.size(); i += std::size_t(choice.stride)) {
        if (choice.gaps && plan.blocked[i])
            continue;
        g.DrawString(plan.texts[i], plan.at[i].x(), plan.at[i].y());
        g.placed.push_back({plan.areas[i]});
    }
}

// Draws the labels of usual when they are free; else the better of usual and the
// labels in the other notation.
template <class Layout>
void drawScale(Graphics& g, Notation notation, Layout layout)
{
    const LabelPlan usual = layout(notation);
    const int64_t usualCount = (int64_t(usual.texts.size()) - 1) / usual.usualStride + 1;
    if (usual.stride == usual.usualStride && !usual.anyBlocked) {
        drawLabels(g, {&usual, usual.stride, false, usualCount});
        return;
    }
    const LabelPlan alternative = layout(other(notation));
    const LabelChoice choice = chooseLabels({&usual, &alternative}, usualCount);
    if (choice.plan)
        drawLabels(g, choice);
}

// A text drawn where a title or legend goes keeps what it covers from later labels.
void placeText(Graphics& g, double width, int32_t x, int32_t y)
{
    const double above = g.CapHeight();
    g.placed.push_back({QRectF(x, y - above, width, above + g.Descent())});
}

} // namespace

std::vector<QString> ClassDiagram::ScaleTexts(double bottom, double step, int32_t parts)
{
    Notation notation = Notation::Fixed;
    const std::vector<double> values = scaleValues(bottom, step, parts, notation);
    return textsOf(values, notation);
}

bool ClassDiagram::perAxis(int32_t axis, double& perPart, double& bottom) const
{
    switch (axis) {
    case 0: perPart = valY0; bottom = minY0Val; return true;
    case 1: perPart = valY1; bottom = minY1Val; return true;
    case 2: perPart = valY2; bottom = minY2Val; return true;
    case 3: perPart = valY3; bottom = minY3Val; return true;
    default: return false;
    }
}

std::vector<QString> ClassDiagram::YScaleTexts(int32_t axis) const
{
    double perPart = 0;
    double bottom = 0;
    if (partsY <= 0 || !perAxis(axis, perPart, bottom) || perPart == 0)
        return {};
    return ScaleTexts(bottom, perPart, partsY);
}

bool ClassDiagram::Touch(const QRectF& a, const QRectF& b)
{
    const double apart = std::max(b.left() - a.right(), a.left() - b.right());
    const double above = std::max(b.top() - a.bottom(), a.top() - b.bottom());
    return apart < LabelGapX && above < LabelGapY;
}

void ClassDiagram::Reserve(Graphics& g, const QRectF& area)
{
    g.placed.push_back({area});
}

// Never 0, which stands for nobody.
int64_t ClassDiagram::placeOwner() const
{
    return int64_t((uint64_t(uint32_t(LBaseX)) << 32) | uint32_t(LBaseY) | (uint64_t(1) << 62));
}

QRectF ClassDiagram::yAxisArea(int32_t x, int32_t axis, int32_t tick) const
{
    double from = x;
    double to = x;
    if (tick > 0 && axis >= 0 && axis <= 3) {
        from = axis == 2 ? x : double(x) - tick;
        to = axis == 1 ? x : double(x) + tick;
    }
    return QRectF(from, double(LBaseY) - sizeY, to - from + 1, double(sizeY) + 1);
}

void ClassDiagram::ReserveYAxis(Graphics& g, int32_t x, int32_t axis, int32_t tick)
{
    if (sizeY <= 0 || partsY <= 0 || partsX <= 0)
        return;
    if (x == 0)
        x = Y1Pos;
    g.placed.push_back({yAxisArea(x, axis, tick), placeOwner(), x});
}

void ClassDiagram::DrawGrid(Graphics& g, uint32_t color, int32_t pen)
{
    if (sizeX <= 0 || partsX <= 0 || partsY <= 0)
        return;
    g.PenWidth = pen;
    g.PenHeight = pen;
    g.ForeColor = color;
    const int64_t xStep = XStep();
    const int64_t yStep = YStep();
    const int32_t top = Clamp(int64_t(LBaseY) - sizeY);
    const int32_t right = Clamp(int64_t(LBaseX) + sizeX);
    for (int64_t i = 0; i <= partsX; ++i) {
        const int32_t x = Clamp(LBaseX + i * xStep);
        g.DrawLine(x, LBaseY, x, top);
    }
    for (int64_t i = 0; i <= partsY; ++i) {
        const int32_t y = Clamp(LBaseY - i * yStep);
        g.DrawLine(LBaseX, y, right, y);
    }
    g.placed.push_back({QRectF(LBaseX, top, double(sizeX) + 1, double(sizeY) + 1), placeOwner()});
}

void ClassDiagram::DrawXAxis(Graphics& g, int32_t y, uint32_t color, int32_t tick)
{
    if (sizeX <= 0 || partsX <= 0 || partsY <= 0)
        return;
    g.PenWidth = 1;
    g.PenHeight = 1;
    g.ForeColor = color;
    if (y == 0)
        y = baseY;
    const int64_t xStep = XStep();
    const int32_t right = Clamp(int64_t(LBaseX) + sizeX);
    if (tick > 0) {
        const int32_t tickEnd = Clamp(int64_t(y) + tick);
        for (int64_t i = 0; i <= partsX; ++i) {
            const int32_t x = Clamp(LBaseX + i * xStep);
            g.DrawLine(x, y, x, tickEnd);
        }
    }
    g.DrawLine(LBaseX, y, right, y);
    const int32_t top = Clamp(int64_t(LBaseY) - sizeY);
    g.DrawLine(LBaseX, top, right, top);
    g.placed.push_back({QRectF(LBaseX, y, double(sizeX) + 1, double(std::max(tick, 0)) + 1), placeOwner()});
}

void ClassDiagram::DrawYAxis(Graphics& g, int32_t x, uint32_t color, int32_t axis, int32_t tick)
{
    if (sizeY <= 0 || partsY <= 0 || partsX <= 0)
        return;
    g.PenWidth = 1;
    g.PenHeight = 1;
    g.ForeColor = color;
    if (x == 0)
        x = Y1Pos;
    g.placed.push_back({yAxisArea(x, axis, tick), placeOwner(), x});
    g.DrawLine(x, LBaseY, x, Clamp(int64_t(LBaseY) - sizeY));
    if (tick <= 0 || axis < 0 || axis > 3)
        return;
    // Axis 1 is the left axis (ticks outward to the left), axis 2 the right one; axes 0
    // and 3 stand outside the plot with ticks across.
    const int32_t from = axis == 2 ? x : Clamp(int64_t(x) - tick);
    const int32_t to = axis == 1 ? x : Clamp(int64_t(x) + tick);
    const int64_t yStep = YStep();
    for (int64_t i = 0; i <= partsY; ++i) {
        const int32_t r = Clamp(LBaseY - i * yStep);
        g.DrawLine(from, r, to, r);
    }
}

void ClassDiagram::DrawXScale(Graphics& g, int32_t y, uint32_t color, int32_t size)
{
    if (partsX <= 0)
        return;
    const double step = (maxXVal - minXVal) / partsX;
    g.TextSize = size;
    g.Bold = false;
    if (y == 0)
        y = baseY;

    Notation notation = Notation::Fixed;
    const std::vector<double> values = scaleValues(minXVal, step, partsX, notation);
    const int32_t xStep = XStep();
    const int32_t baseline = Clamp(int64_t(y) + 13);
    const double above = g.CapHeight();
    const int64_t owner = placeOwner();
    auto layout = [&](Notation n) {
        LabelPlan plan;
        plan.texts = textsOf(values, n);
        int32_t widest = 0;
        double widestExact = 0;
        for (const QString& label : plan.texts) {
            const double width = g.StringWidth(label);
            // Truncated before the comparison: a label of 29.9 pixels counts as 29.
            widest = ToInt32(std::max(double(widest), width));
            widestExact = std::max(widestExact, width);
            const double column = double(LBaseX) + double(xStep) * double(plan.at.size());
            const int32_t left = ToInt32(column - width / 2);
            plan.at.emplace_back(left, baseline);
            plan.areas.emplace_back(left, baseline - above, width, above);
        }
        // Labels that would touch their neighbours: only every second one, and where
        // even those would touch, every third, fourth ... one.
        plan.stride = widest >= 0.9 * xStep ? 2 : 1;
        plan.usualStride = plan.stride;
        while (plan.stride <= partsX && double(plan.stride) * xStep - widestExact < LabelGapX)
            ++plan.stride;
        findBlocked(g, plan, owner, NoColumn);
        return plan;
    };
    g.ForeColor = color;
    drawScale(g, notation, layout);
}

void ClassDiagram::DrawYScale(Graphics& g, int32_t x, uint32_t color, int32_t size, int32_t axis)
{
    if (partsY <= 0)
        return;
    g.TextSize = size;
    g.Bold = false;
    g.ForeColor = color;
    if (x == 0)
        x = Y1Pos;

    double perPart = 0;
    double bottom = 0;
    if (!perAxis(axis, perPart, bottom))
        return;
    // An axis that was never scaled, or whose range was empty, would read 0 on every row.
    if (perPart == 0)
        return;

    Notation notation = Notation::Fixed;
    const std::vector<double> values = scaleValues(bottom, perPart, partsY, notation);
    const int64_t yStep = YStep();
    const double above = g.CapHeight();
    const int64_t owner = placeOwner();
    auto layout = [&](Notation n) {
        LabelPlan plan;
        plan.texts = textsOf(values, n);
        for (std::size_t i = 0; i < plan.texts.size(); ++i) {
            const int64_t r = LBaseY - int64_t(i) * yStep;
            const QString& label = plan.texts[i];
            const double width = g.StringWidth(label);
            const int32_t baseline = ToInt32((double(r) + g.StringHeight(label, 999) / 2) - 3);
            const int32_t left = axis <= 1 ? ToInt32((double(x) - width) - 3) : Clamp(int64_t(x) + 4);
            plan.at.emplace_back(left, baseline);
            plan.areas.emplace_back(left, baseline - above, width, above);
        }
        // Rows too close for their labels: every second, third ... row.
        auto crowded = [&](int64_t k) {
            for (std::size_t i = 0; i + std::size_t(k) < plan.areas.size(); i += std::size_t(k))
                if (Touch(plan.areas[i], plan.areas[i + std::size_t(k)]))
                    return true;
            return false;
        };
        while (plan.stride <= partsY && crowded(plan.stride))
            ++plan.stride;
        findBlocked(g, plan, owner, x);
        return plan;
    };
    drawScale(g, notation, layout);
}

void ClassDiagram::DrawTitle(Graphics& g, int32_t x, int32_t y, uint32_t color, int32_t size, bool bold,
                             bool italic, bool underline, const QString& text)
{
    if (partsX <= 0)
        return;
    g.TextSize = size;
    g.Bold = bold;
    g.Italic = italic;
    g.Underline = underline;
    g.ForeColor = color;
    const double width = g.StringWidth(text);
    if (x == 0)
        x = ToInt32((LBaseX + sizeX / 2.0) - width / 2);
    if (y == 0)
        y = ToInt32((double(LBaseY) - sizeY) - Round32(g.StringHeight(text, 9999) * 0.5));
    g.DrawString(text, x, y);
    placeText(g, width, x, y);
}

void ClassDiagram::DrawXTitle(Graphics& g, uint32_t color, int32_t size, int32_t x, int32_t y, bool bold,
                              bool italic, bool underline, const QString& text)
{
    if (partsX <= 0)
        return;
    g.TextSize = size;
    g.ForeColor = color;
    g.Bold = bold;
    g.Italic = italic;
    g.Underline = underline;
    const double width = g.StringWidth(text);
    if (x == 0)
        x = ToInt32((LBaseX + sizeX / 2.0) - width / 2);
    if (y == 0)
        y = ToInt32((baseY + g.StringHeight(text, 9999) * 1.5) + 4);
    g.DrawString(text, x, y);
    placeText(g, width, x, y);
}

void ClassDiagram::DrawYTitle(Graphics& g, int32_t x, int32_t y, uint32_t color, int32_t size, bool bold,
                              bool italic, bool underline, const QString& text)
{
    if (sizeY <= 0)
        return;
    g.TextSize = size;
    g.ForeColor = color;
    g.Bold = bold;
    g.Italic = italic;
    g.Underline = underline;
    if (x == 0)
        x = Y1Pos;
    if (y == 0)
        y = Clamp(int64_t(LBaseY) - sizeY);
    const double width = g.StringWidth(text);
    const int32_t left = ToInt32(x - width / 2);
    const int32_t baseline = ToInt32((y - g.StringHeight(text, 9999) * 0.5) - 2);
    g.DrawString(text, left, baseline);
    placeText(g, width, left, baseline);
}
