#pragma once
#include "Graphics.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <memory>
#include <optional>

class QPaintDevice;

// Graphics over a QPainter: screen, off-screen QImage and printer alike. On a
// device of more than one device pixel a point (a screen scaled by the desktop, a
// picture made for one), positions stay points and lines keep one weight: a line of
// width w is round(w * ratio) device pixels wide wherever it lies, and covers what
// the same line covers at one pixel a point.
class PainterGraphics : public Graphics {
public:
    // Paints on device with a painter of its own, ended when this object goes.
    // Width and Height are the device's size in points.
    explicit PainterGraphics(QPaintDevice* device);
    // Paints through a painter that the caller owns (a paint event's painter).
    PainterGraphics(QPainter* painter, int width, int height);
    ~PainterGraphics() override;

    // Gives pen a width of width points in whole device pixels at ratio, as every
    // line drawn here has: painting straight onto a widget keeps one weight too.
    static void SetLineWidth(QPen& pen, int width, qreal ratio);
    // Device pixels to a point where painter paints: a widget's painter may paint
    // into a picture of another ratio than its screen's (a grab, a render).
    static qreal RatioOf(const QPainter& painter);

    QPainter* Painter() { return painter_; }
    double DevicePixelRatio() const override { return ratio_; }

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void DrawLine(int x1, int y1, int x2, int y2) override;
    void DrawString(const QString& text, int x, int y, int wrapWidth = 0, bool condense = false) override;
    double StringWidth(const QString& text) override;
    double StringHeight(const QString& text, int wrapWidth) override;
    double CapHeight() override;
    double Descent() override;
    void DrawOval(int x, int y, int width, int height) override;
    void FillOval(int x, int y, int width, int height) override;
    void DrawRect(int x, int y, int width, int height) override;
    void FillRect(int x, int y, int width, int height) override;
    void DrawPolygon(const std::vector<QPoint>& points) override;
    void FillPolygon(const std::vector<QPoint>& points) override;
    void ClearRect(int x, int y, int width, int height) override;
    void DrawPicture(const QImage& picture, int x, int y) override;
    void DrawPicture(const QImage& picture, int x, int y, int width, int height) override;

private:
    struct FontMeasures;
    static FontMeasures& measuresOf(const QFont& font, QPaintDevice* device);
    const QFontMetricsF& metrics();
    void applyPen();
    void applyBrush();
    void applyFont();

    std::unique_ptr<QPainter> ownPainter_;
    QPainter* painter_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    double ratio_ = 1;
    // Where a line's pixels lie from its points at a ratio other than 1, in points.
    double lineOffset_ = 0;
    // What the painter holds now, so repeated calls with unchanged state stay cheap.
    uint32_t penColor_ = 0xFFFFFFFFu;
    int penSize_ = -1;
    bool brushSet_ = false;
    uint32_t brushColor_ = 0xFFFFFFFFu;
    QFont font_;
    FontMeasures* measures_ = nullptr;     // of font_ on the device
    std::optional<QFontMetricsF> metrics_; // made when a text is measured first
    bool fontSet_ = false;
    double fontSize_ = -1;
    QString fontName_;
    bool fontBold_ = false, fontItalic_ = false, fontUnderline_ = false;
};
