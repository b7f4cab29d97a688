/*
 * Implements a Graphics that logs each drawing call as an Op in ops, stamped with the color, pen,
 * text size and style in effect at that call. Text metrics come from fixed formulas applied to
 * EffectiveTextSize. Tests read the log back through OpsOf and Strings, which filter it by kind or
 * by text while keeping call order.
 */
#include "RecordingGraphics.h"

#include <cmath>

double RecordingGraphics::LineHeight(double textSize)
{
    // Rounds up so every line is a whole number of points: size 10 gives ceil(12.5) = 13, while
    // size 12 gives exactly 15.
    return std::ceil(textSize * 1.25);
}

void RecordingGraphics::record(Kind kind, std::vector<int> v, const QString& text)
{
    // Copies the current drawing state into the op, so a later change of color or font leaves
    // earlier ops as they were.
    ops.push_back(Op{kind, std::move(v), text, ForeColor, PenWidth, PenHeight, TextSize, Bold, Italic, Underline});
}

// Returns copies in recording order, or an empty vector when nothing matches.
std::vector<RecordingGraphics::Op> RecordingGraphics::OpsOf(Kind kind) const
{
    std::vector<Op> out;
    for (const Op& op : ops)
        if (op.kind == kind)
            out.push_back(op);
    return out;
}

std::vector<RecordingGraphics::Op> RecordingGraphics::Strings(const QString& text) const
{
    std::vector<Op> out;
    for (const Op& op : ops)
        if (op.kind == Kind::String && op.text == text)
            out.push_back(op);
    return out;
}

void RecordingGraphics::DrawLine(int x1, int y1, int x2, int y2) { record(Kind::Line, {x1, y1, x2, y2}); }

void RecordingGraphics::DrawString(const QString& text, int x, int y, int wrapWidth, bool condense)
{
    Q_UNUSED(condense);
    record(Kind::String, {x, y, wrapWidth}, text);
}

double RecordingGraphics::StringWidth(const QString& text)
{
    // Every character counts the same, so a 10-character text at size 10 is 10 × 5 = 50 wide.
    return double(text.size()) * CharWidth(EffectiveTextSize());
}

double RecordingGraphics::StringHeight(const QString& text, int wrapWidth)
{
    double lines = 1;
    const double width = StringWidth(text);
    // A wrap width of 0 or below means no wrapping. For a text 50 wide with wrapWidth 20, lines =
    // ceil(2.5) = 3, so at size 10 the height is 3 × 13 = 39.
    if (wrapWidth > 0 && width > wrapWidth)
        lines = std::ceil(width / wrapWidth);
    return lines * LineHeight(EffectiveTextSize());
}

double RecordingGraphics::CapHeight()
{
    return CapHeightOf(EffectiveTextSize());
}

double RecordingGraphics::Descent()
{
    // The part of the line height below the baseline: at size 10 this is 13 − 10 = 3.
    return LineHeight(EffectiveTextSize()) - EffectiveTextSize();
}

void RecordingGraphics::DrawOval(int x, int y, int width, int height) { record(Kind::DrawOval, {x, y, width, height}); }
void RecordingGraphics::FillOval(int x, int y, int width, int height) { record(Kind::FillOval, {x, y, width, height}); }
void RecordingGraphics::DrawRect(int x, int y, int width, int height) { record(Kind::DrawRect, {x, y, width, height}); }
void RecordingGraphics::FillRect(int x, int y, int width, int height) { record(Kind::FillRect, {x, y, width, height}); }

namespace {
// Flattens the points into x, y pairs, so a polygon's op holds two values per point; no points
// give an empty op.
std::vector<int> coordinates(const std::vector<QPoint>& points)
{
    std::vector<int> v;
    v.reserve(points.size() * 2);
    for (const QPoint& p : points) {
        v.push_back(p.x());
        v.push_back(p.y());
    }
    return v;
}
} // namespace

void RecordingGraphics::DrawPolygon(const std::vector<QPoint>& points)
{
    record(Kind::DrawPolygon, coordinates(points));
}

void RecordingGraphics::FillPolygon(const std::vector<QPoint>& points)
{
    record(Kind::FillPolygon, coordinates(points));
}

void RecordingGraphics::ClearRect(int x, int y, int width, int height)
{
    forgetPlaced(x, y, width, height);
    record(Kind::ClearRect, {x, y, width, height});
}

void RecordingGraphics::DrawPicture(const QImage& picture, int x, int y)
{
    // In points, as every other op: a picture made for a scaled screen counts device pixels.
    const QSize size = picture.deviceIndependentSize().toSize();
    record(Kind::Picture, {x, y, size.width(), size.height()});
}

void RecordingGraphics::DrawPicture(const QImage& picture, int x, int y, int width, int height)
{
    Q_UNUSED(picture);
    // The size asked for is recorded, whatever the picture's own size.
    record(Kind::Picture, {x, y, width, height});
}
