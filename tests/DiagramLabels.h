#pragma once
// What the diagram tests check of labels: the box of every text a recording Graphics
// holds, and every place where a scale label touches another text, crosses a line or
// leaves the picture.
#include "platform/RecordingGraphics.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

namespace DiagramLabels {

inline bool IsNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d+)?(e[-+]\\d+)?$"));
    return number.match(text).hasMatch();
}

// Numbers as wide as in common fonts (a digit 0.64 of the size), so that long labels
// take the room they take on screen; other text as the recording Graphics has it.
class WideGraphics : public RecordingGraphics {
public:
    using RecordingGraphics::RecordingGraphics;
    double StringWidth(const QString& text) override
    {
        return IsNumber(text) ? double(text.size()) * 0.64 * EffectiveTextSize() : RecordingGraphics::StringWidth(text);
    }
};

// Text measured in the font the diagrams are drawn in.
class FontGraphics : public RecordingGraphics {
public:
    using RecordingGraphics::RecordingGraphics;
    double StringWidth(const QString& text) override { return metrics().horizontalAdvance(text); }
    double StringHeight(const QString& text, int wrapWidth) override
    {
        const QFontMetricsF fm = metrics();
        if (wrapWidth <= 0 || fm.horizontalAdvance(text) <= wrapWidth)
            return fm.height();
        return fm.boundingRect(QRectF(0, 0, wrapWidth, 1e6), Qt::TextWordWrap, text).height();
    }
    double CapHeight() override { return metrics().capHeight(); }
    double Descent() override { return metrics().descent(); }

private:
    QFontMetricsF metrics() const
    {
        QFont font = QGuiApplication::font();
        font.setPixelSize(std::max(1, int(std::lround(EffectiveTextSize()))));
        font.setBold(Bold);
        font.setItalic(Italic);
        font.setUnderline(Underline);
        return QFontMetricsF(font, &device_);
    }
    QImage device_{1, 1, QImage::Format_ARGB32_Premultiplied};
};

struct Text {
    QString text;
    QRectF box;
    bool number;
    uint32_t color;
};

// Each text drawn, with the box it covers in g's metrics: its advance, from the top of
// the digits and capitals down to the baseline (a number) or to the descent.
inline std::vector<Text> Texts(RecordingGraphics& g)
{
    std::vector<Text> out;
    for (const RecordingGraphics::Op& op : g.OpsOf(RecordingGraphics::Kind::String)) {
        g.TextSize = op.textSize;
        g.Bold = op.bold;
        g.Italic = op.italic;
        g.Underline = op.underline;
        const bool number = IsNumber(op.text);
        const double above = g.CapHeight();
        const double below = number ? 0 : g.Descent();
        out.push_back({op.text, QRectF(op.v[0], op.v[1] - above, g.StringWidth(op.text), above + below), number,
                       op.color});
    }
    return out;
}

inline std::vector<Text> Numbers(RecordingGraphics& g, uint32_t color)
{
    std::vector<Text> out;
    for (const Text& t : Texts(g))
        if (t.number && t.color == color)
            out.push_back(t);
    return out;
}

// Every scale label that touches another text (closer than 2 pixels side by side
// where they share rows), crosses a line of the picture or leaves it.
inline QStringList Collisions(RecordingGraphics& g)
{
    const std::vector<Text> texts = Texts(g);
    std::vector<QRectF> lines;
    for (const RecordingGraphics::Op& op : g.OpsOf(RecordingGraphics::Kind::Line)) {
        const int left = std::min(op.v[0], op.v[2]);
        const int top = std::min(op.v[1], op.v[3]);
        lines.emplace_back(left, top, std::abs(op.v[2] - op.v[0]) + op.penWidth,
                           std::abs(op.v[3] - op.v[1]) + op.penHeight);
    }
    const QRectF picture(0, 0, g.Width(), g.Height());
    QStringList out;
    auto name = [](const Text& t) {
        return QStringLiteral("\"%1\" at %2,%3").arg(t.text).arg(t.box.left()).arg(t.box.bottom());
    };
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const Text& a = texts[i];
        if (!a.number)
            continue;
        if (!picture.contains(a.box))
            out << name(a) + QStringLiteral(" leaves the picture");
        for (std::size_t j = 0; j < texts.size(); ++j) {
            const Text& b = texts[j];
            if (j == i || (b.number && j < i))
                continue;
            const double apart = std::max(b.box.left() - a.box.right(), a.box.left() - b.box.right());
            const double above = std::max(b.box.top() - a.box.bottom(), a.box.top() - b.box.bottom());
            if (apart < 2 && above < 0)
                out << name(a) + QStringLiteral(" touches ") + name(b);
        }
        for (const QRectF& line : lines)
            if (a.box.intersects(line)) {
                out << name(a) + QStringLiteral(" crosses a line");
                break;
            }
    }
    return out;
}

} // namespace DiagramLabels
