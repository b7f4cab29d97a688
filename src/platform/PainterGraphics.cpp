/*
 * Draws onto a Qt paint device through a QPainter that it either opens on the device itself (and
 * ends in the destructor) or is handed along with a size. Each drawing call first applies pen,
 * brush or font from the public state (ForeColor, PenWidth, PenHeight, TextFont, Bold, Italic,
 * Underline) and skips the QPainter calls while its cached copy of that state still matches. Pen
 * and brush share the one painter, so applying one invalidates the other's cache. Font heights and
 * text widths are kept per family, pixel size, style and logical dpi in a static list that every
 * instance shares. At a device pixel ratio other than 1, outlines move by half a pixel for odd
 * widths.
 */
#include "PainterGraphics.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPixmap>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {
// Only the low 24 bits count, as 0xRRGGBB, and the colour is always opaque: 0x12FF8000 gives red
// 0xFF, green 0x80, blue 0.
QColor toColor(uint32_t rgb)
{
    return QColor::fromRgb(QRgb(0xFF000000u | (rgb & 0xFFFFFFu)));
}

// When a font's width table reaches this size, StringWidth clears all of it at once rather than
// dropping single entries.
constexpr qsizetype MostWidthsKept = 4096;

// Pictures count device pixels; widgets and printers count points already.
QSize pointSize(QPaintDevice* device)
{
    // deviceIndependentSize divides the pixel size by the picture's device pixel ratio: a 200×100
    // image at ratio 2 gives 100×50.
    switch (device->devType()) {
    case QInternal::Image: return static_cast<QImage*>(device)->deviceIndependentSize().toSize();
    case QInternal::Pixmap: return static_cast<QPixmap*>(device)->deviceIndependentSize().toSize();
    default: return {device->width(), device->height()};
    }
}

// Shifts every point by the same amount in x and y, as DrawPolygon needs for lineOffset_.
std::vector<QPointF> offsetBy(const std::vector<QPoint>& points, double offset)
{
    std::vector<QPointF> moved;
    moved.reserve(points.size());
    for (const QPoint& p : points)
        moved.emplace_back(p.x() + offset, p.y() + offset);
    return moved;
}
} // namespace

// What is measured of one font on one device resolution, kept for every drawing to
// come: measuring a text shapes it, which takes longer than drawing a line, and the
// diagrams measure the same few labels and titles at every redraw.
struct PainterGraphics::FontMeasures {
    // The fields from family through dpiY are the key that measuresOf matches on.
    QString family;
    int pixelSize = 0;
    bool bold = false, italic = false, underline = false;
    int dpiX = 0, dpiY = 0;
    double height = 0, ascent = 0, capHeight = 0, descent = 0;
    // Width of each measured text, filled by StringWidth.
    QHash<QString, double> widths;
};

// Searches linearly and never removes an entry. Each entry sits behind a unique_ptr, so the
// reference returned, which applyFont keeps in measures_, stays valid while the vector grows.
PainterGraphics::FontMeasures& PainterGraphics::measuresOf(const QFont& font, QPaintDevice* device)
{
    static std::vector<std::unique_ptr<FontMeasures>> known;
    const QString family = font.family();
    const int pixelSize = font.pixelSize();
    const int dpiX = device->logicalDpiX();
    const int dpiY = device->logicalDpiY();
    for (const auto& m : known)
        if (m->pixelSize == pixelSize && m->bold == font.bold() && m->italic == font.italic()
            && m->underline == font.underline() && m->dpiX == dpiX && m->dpiY == dpiY && m->family == family)
            return *m;
    auto m = std::make_unique<FontMeasures>();
    m->family = family;
    m->pixelSize = pixelSize;
    m->bold = font.bold();
    m->italic = font.italic();
    m->underline = font.underline();
    m->dpiX = dpiX;
    m->dpiY = dpiY;
    const QFontMetricsF metrics(font, device);
    m->height = metrics.height();
    m->ascent = metrics.ascent();
    m->capHeight = metrics.capHeight();
    m->descent = metrics.descent();
    known.push_back(std::move(m));
    return *known.back();
}

// Width and height are in points, not device pixels, and the ratio is read from the painter once
// it is active on the device.
PainterGraphics::PainterGraphics(QPaintDevice* device)
    : ownPainter_(std::make_unique<QPainter>(device))
    , painter_(ownPainter_.get())
    , width_(pointSize(device).width())
    , height_(pointSize(device).height())
    , ratio_(RatioOf(*painter_))
{
}

// The painter stays the caller's: the destructor does not end it, and a null painter gives ratio
// 1.
PainterGraphics::PainterGraphics(QPainter* painter, int width, int height)
    : painter_(painter)
    , width_(width)
    , height_(height)
    , ratio_(painter ? RatioOf(*painter) : 1.0)
{
}

PainterGraphics::~PainterGraphics()
{
    if (ownPainter_)
        ownPainter_->end();
}

// An inactive painter, or one without an engine or device, counts as ratio 1.
qreal PainterGraphics::RatioOf(const QPainter& painter)
{
    const QPaintEngine* engine = painter.isActive() ? painter.paintEngine() : nullptr;
    const QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    return device ? device->devicePixelRatio() : 1.0;
}

void PainterGraphics::SetLineWidth(QPen& pen, int width, qreal ratio)
{
    if (ratio == 1) {
        pen.setWidth(width);
        return;
    }
    // Counted in device pixels: a width of 1.25 pixels would come out 1 or 2 pixels
    // wide by where the line lies.
    pen.setCosmetic(true);
    // Rounded half away from zero, at least 1: width 3 at ratio 1.5 gives round(4.5) = 5 device
    // pixels, and width 0 still gives 1.
    pen.setWidthF(std::max(1.0, std::round(width * ratio)));
}

void PainterGraphics::applyPen()
{
    // The larger of PenWidth and PenHeight, never below 1. The pen is reapplied after any fill,
    // because a fill set NoPen.
    const int size = std::max(1, std::max(PenWidth, PenHeight));
    if (penColor_ == ForeColor && penSize_ == size && !brushSet_)
        return;
    QPen pen(toColor(ForeColor));
    SetLineWidth(pen, size, ratio_);
    // At one pixel a point an odd width lies right of and below its points, an even
    // one straddles them; at other ratios the line keeps that place.
    lineOffset_ = ratio_ != 1 && size % 2 == 1 ? 0.5 : 0.0;
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter_->setPen(pen);
    painter_->setBrush(Qt::NoBrush);
    penColor_ = ForeColor;
    penSize_ = size;
    brushSet_ = false;
}

void PainterGraphics::applyBrush()
{
    if (brushSet_ && brushColor_ == ForeColor)
        return;
    painter_->setPen(Qt::NoPen);
    painter_->setBrush(toColor(ForeColor));
    brushSet_ = true;
    brushColor_ = ForeColor;
    // The fill removed the pen, so -1 makes the next applyPen set it again.
    penSize_ = -1;
}

void PainterGraphics::applyFont()
{
    const double size = EffectiveTextSize();
    if (fontSet_ && fontSize_ == size && fontName_ == TextFont && fontBold_ == Bold
        && fontItalic_ == Italic && fontUnderline_ == Underline)
        return;
    // An empty name or "System" (in any case) takes the application font.
    QFont font = (TextFont.isEmpty() || TextFont.compare(QLatin1String("System"), Qt::CaseInsensitive) == 0)
                     ? QGuiApplication::font()
                     : QFont(TextFont);
    // Rounded to whole pixels, at least 1: a size of 0.4 gives 1.
    font.setPixelSize(std::max(1, int(std::lround(size))));
    font.setBold(Bold);
    font.setItalic(Italic);
    font.setUnderline(Underline);
    painter_->setFont(font);
    font_ = font;
    measures_ = &measuresOf(font_, painter_->device());
    // The lazily built metrics belong to the previous font.
    metrics_.reset();
    fontSet_ = true;
    fontSize_ = size;
    fontName_ = TextFont;
    fontBold_ = Bold;
    fontItalic_ = Italic;
    fontUnderline_ = Underline;
}

void PainterGraphics::DrawLine(int x1, int y1, int x2, int y2)
{
    applyPen();
    // At ratio 1, integer coordinates go straight through without any offset.
    if (ratio_ == 1) {
        painter_->drawLine(x1, y1, x2, y2);
        return;
    }
    const double o = lineOffset_;
    painter_->drawLine(QPointF(x1 + o, y1 + o), QPointF(x2 + o, y2 + o));
}

void PainterGraphics::DrawString(const QString& text, int x, int y, int wrapWidth, bool condense)
{
    Q_UNUSED(condense);
    applyFont();
    painter_->setPen(toColor(ForeColor));
    // The text pen replaced the fill's NoPen too: a fill that follows must set it
    // again, or it gets an outline in the text's color.
    penColor_ = 0xFFFFFFFFu;
    brushSet_ = false;
    // The rectangle starts one ascent above y, so the first baseline sits at y as in the unwrapped
    // branch; its 1e6 height leaves the wrapped text unclipped.
    if (wrapWidth > 0) {
        painter_->drawText(QRectF(x, y - measures_->ascent, wrapWidth, 1e6), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                           text);
    } else {
        painter_->drawText(QPoint(x, y), text);
    }
}

// Built on first use for the current font and device, and dropped by applyFont when the font
// changes.
const QFontMetricsF& PainterGraphics::metrics()
{
    if (!metrics_)
        metrics_.emplace(font_, painter_->device());
    return *metrics_;
}

// Widths are looked up by text in the table shared by every instance that draws with the same font
// and dpi.
double PainterGraphics::StringWidth(const QString& text)
{
    applyFont();
    QHash<QString, double>& widths = measures_->widths;
    if (const auto known = widths.constFind(text); known != widths.cend())
        return *known;
    if (widths.size() >= MostWidthsKept)
        widths.clear();
    const double width = metrics().horizontalAdvance(text);
    widths.insert(text, width);
    return width;
}

// One line height when nothing wraps or the text fits in wrapWidth; otherwise the height of the
// wrapped bounding box.
double PainterGraphics::StringHeight(const QString& text, int wrapWidth)
{
    applyFont();
    if (wrapWidth <= 0 || StringWidth(text) <= wrapWidth)
        return measures_->height;
    return metrics().boundingRect(QRectF(0, 0, wrapWidth, 1e6), Qt::TextWordWrap, text).height();
}

double PainterGraphics::CapHeight()
{
    applyFont();
    return measures_->capHeight;
}

double PainterGraphics::Descent()
{
    applyFont();
    return measures_->descent;
}

void PainterGraphics::DrawOval(int x, int y, int width, int height)
{
    applyPen();
    // One pixel is taken off each side because a one-pixel pen draws over width + 1 pixels, so the
    // outline covers exactly width × height, as the fill does.
    if (ratio_ == 1)
        painter_->drawEllipse(x, y, width - 1, height - 1);
    else
        painter_->drawEllipse(QRectF(x + lineOffset_, y + lineOffset_, width - 1, height - 1));
}

void PainterGraphics::FillOval(int x, int y, int width, int height)
{
    applyBrush();
    painter_->drawEllipse(x, y, width, height);
}

void PainterGraphics::DrawRect(int x, int y, int width, int height)
{
    applyPen();
    if (ratio_ == 1)
        painter_->drawRect(x, y, width - 1, height - 1);
    else
        painter_->drawRect(QRectF(x + lineOffset_, y + lineOffset_, width - 1, height - 1));
}

void PainterGraphics::FillRect(int x, int y, int width, int height)
{
    // Uses fillRect, which leaves the pen and brush caches as they were.
    painter_->fillRect(x, y, width, height, toColor(ForeColor));
}

void PainterGraphics::DrawPolygon(const std::vector<QPoint>& points)
{
    applyPen();
    if (ratio_ == 1) {
        painter_->drawPolygon(points.data(), int(points.size()));
        return;
    }
    const std::vector<QPointF> moved = offsetBy(points, lineOffset_);
    painter_->drawPolygon(moved.data(), int(moved.size()));
}

void PainterGraphics::FillPolygon(const std::vector<QPoint>& points)
{
    applyBrush();
    painter_->drawPolygon(points.data(), int(points.size()));
}

void PainterGraphics::ClearRect(int x, int y, int width, int height)
{
    // forgetPlaced is told of the area before it is painted white.
    forgetPlaced(x, y, width, height);
    painter_->fillRect(x, y, width, height, Qt::white);
}

void PainterGraphics::DrawPicture(const QImage& picture, int x, int y)
{
    // Drawn at its own size with its top-left at x, y; the overload below scales it into the
    // rectangle.
    painter_->drawImage(QPoint(x, y), picture);
}

void PainterGraphics::DrawPicture(const QImage& picture, int x, int y, int width, int height)
{
    painter_->drawImage(QRect(x, y, width, height), picture);
}
