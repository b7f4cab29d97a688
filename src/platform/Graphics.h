#pragma once
#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <limits>
#include <vector>

// The drawing surface of every diagram, outline, picture and printout. The state
// fields apply to every following call; positions are whole pixels and text sizes
// pixel sizes (0 stands for the standard size).
class Graphics {
public:
    virtual ~Graphics() = default;

    uint32_t ForeColor = 0x000000; // 0xRRGGBB
    int PenWidth = 1;
    int PenHeight = 1;
    double TextSize = 0;
    QString TextFont = QStringLiteral("System");
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;

    static constexpr double StandardTextSize = 12;
    double EffectiveTextSize() const { return TextSize > 0 ? TextSize : StandardTextSize; }

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Device pixels to a point: above 1 on a scaled screen and in pictures made for one.
    virtual double DevicePixelRatio() const { return 1; }

    virtual void DrawLine(int x1, int y1, int x2, int y2) = 0;
    // One line of text whose baseline starts at (x, y).
    virtual void DrawString(const QString& text, int x, int y, int wrapWidth = 0, bool condense = false) = 0;
    virtual double StringWidth(const QString& text) = 0;
    // Height of the text wrapped at wrapWidth (0: no wrapping).
    virtual double StringHeight(const QString& text, int wrapWidth) = 0;
    // How far digits and capitals reach above the baseline, and descenders below it.
    virtual double CapHeight() = 0;
    virtual double Descent() = 0;
    virtual void DrawOval(int x, int y, int width, int height) = 0;
    virtual void FillOval(int x, int y, int width, int height) = 0;
    virtual void DrawRect(int x, int y, int width, int height) = 0;
    virtual void FillRect(int x, int y, int width, int height) = 0;
    virtual void DrawPolygon(const std::vector<QPoint>& points) = 0;
    virtual void FillPolygon(const std::vector<QPoint>& points) = 0;
    // Clears to white.
    virtual void ClearRect(int x, int y, int width, int height) = 0;
    virtual void DrawPicture(const QImage& picture, int x, int y) = 0;
    virtual void DrawPicture(const QImage& picture, int x, int y, int width, int height) = 0;

    // What a drawing has put where, so that labels drawn later can keep clear of it:
    // each area with the owner that may draw over it (0: nobody) and, for an axis
    // line, its column.
    struct Placed {
        QRectF area;
        int64_t owner = 0;
        int32_t column = std::numeric_limits<int32_t>::min();
    };
    std::vector<Placed> placed;

protected:
    // What lies wholly inside a cleared rectangle is gone.
    void forgetPlaced(int x, int y, int width, int height)
    {
        const QRectF cleared(x, y, width, height);
        std::erase_if(placed, [&](const Placed& p) { return cleared.contains(p.area); });
    }
};
