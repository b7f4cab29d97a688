// Grid, axes, scale labels and titles of ClassDiagram.
#include "ClassDiagram.h"
#include "ClassDiagramPixels.h"

#include "platform/Graphics.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>

using ChartPixels::Clamp;
using NumberText::Round32;
using NumberText::ToInt32;

std::vector<QString> ClassDiagram::ScaleTexts(double bottom, double step, int32_t parts)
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
    const NumberText::Notation notation = NumberText::NotationOf(largest);
    std::vector<QString> texts;
    texts.reserve(values.size());
    for (const double value : values)
        texts.push_back(NumberText::Str(value, notation));
    return texts;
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

    const std::vector<QString> labels = ScaleTexts(minXVal, step, partsX);
    int32_t widest = 0;
    for (const QString& label : labels) {
        // Truncated before the comparison: a label of 29.9 pixels counts as 29.
        widest = ToInt32(std::max(double(widest), g.StringWidth(label)));
    }

    g.ForeColor = color;
    const int32_t xStep = XStep();
    // Labels that would touch their neighbours: only every second one.
    const int64_t advance = widest >= 0.9 * xStep ? 2 : 1;
    const int32_t baseline = Clamp(int64_t(y) + 13);
    for (int64_t i = 0; i <= partsX; i += advance) {
        const QString& label = labels[std::size_t(i)];
        const double column = double(LBaseX) + double(xStep) * double(i);
        g.DrawString(label, ToInt32(column - g.StringWidth(label) / 2), baseline);
    }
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
    switch (axis) {
    case 0: perPart = valY0; bottom = minY0Val; break;
    case 1: perPart = valY1; bottom = minY1Val; break;
    case 2: perPart = valY2; bottom = minY2Val; break;
    case 3: perPart = valY3; bottom = minY3Val; break;
    default: return;
    }
    // An axis that was never scaled, or whose range was empty, would read 0 on every row.
    if (perPart == 0)
        return;

    const std::vector<QString> labels = ScaleTexts(bottom, perPart, partsY);
    const int64_t yStep = YStep();
    for (int64_t i = 0; i <= partsY; ++i) {
        const int64_t r = LBaseY - i * yStep;
        const QString& label = labels[std::size_t(i)];
        const int32_t baseline = ToInt32((double(r) + g.StringHeight(label, 999) / 2) - 3);
        const int32_t left = axis <= 1 ? ToInt32((double(x) - g.StringWidth(label)) - 3) : Clamp(int64_t(x) + 4);
        g.DrawString(label, left, baseline);
    }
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
    if (x == 0)
        x = ToInt32((LBaseX + sizeX / 2.0) - g.StringWidth(text) / 2);
    if (y == 0)
        y = ToInt32((double(LBaseY) - sizeY) - Round32(g.StringHeight(text, 9999) * 0.5));
    g.DrawString(text, x, y);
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
    if (x == 0)
        x = ToInt32((LBaseX + sizeX / 2.0) - g.StringWidth(text) / 2);
    if (y == 0)
        y = ToInt32((baseY + g.StringHeight(text, 9999) * 1.5) + 4);
    g.DrawString(text, x, y);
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
    g.DrawString(text, ToInt32(x - g.StringWidth(text) / 2),
                 ToInt32((y - g.StringHeight(text, 9999) * 0.5) - 2));
}
