#pragma once
#include <QPoint>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <span>
#include <vector>

class Graphics;

// One plot area with an X axis and up to four Y axes (0 ... 3) on one grid.
// A client places it, scales X, Y and further Y axes, then draws grid, axes,
// scales, titles, curves, markers and legends into a Graphics. Colours are
// 0xRRGGBB, positions pixels, text sizes pixel sizes.
class ClassDiagram {
public:
    ClassDiagram();

    // Geometry and scale; see Placement, scaleX, scaleY and SetScaleY.
    int32_t reqwidth = 0;
    int32_t reqheight = 0;
    int32_t sizeX = 0;
    int32_t sizeY = 0;
    double maxXVal = 0;
    double maxY0Val = 0;
    int32_t partsX = 0;
    int32_t partsY = 0;
    double factorX = 0;
    double factorY0 = 0;
    int32_t baseX = 0;
    int32_t baseY = 0;
    int32_t Y0Pos = 0;
    int32_t Y3Pos = 0;
    double factorY1 = 0;
    double factorY2 = 0;
    double factorY3 = 0;
    double maxY1Val = 0;
    double maxY2Val = 0;
    double maxY3Val = 0;
    int32_t ZeroPointX = 0;
    int32_t ZeroPointY = 0;
    double minXVal = 0;
    double minY1Val = 0;
    double minY0Val = 0;
    double minY2Val = 0;
    double minY3Val = 0;
    int32_t LBaseY = 0;
    int32_t LBaseX = 0;
    // Bounds of an automatic number of parts; 0 means 3 and 15.
    int32_t minDiaParts = 0;
    int32_t maxDiaParts = 0;
    double partval = 0;
    double valY0 = 0;
    double valY1 = 0;
    double valY2 = 0;
    double valY3 = 0;
    double valX = 0;
    int32_t Y1Pos = 0;
    int32_t Y2Pos = 0;

    // --- Placement and scaling ---
    void Placement(int32_t left, int32_t top, int32_t width, int32_t height);
    // Rounds a scale for range values on size pixels; returns pixels per unit.
    double Scaler(int32_t& size, int32_t& parts, double& range);
    // parts <= 0: chosen automatically.
    void scaleX(double min, double max, int32_t parts);
    void scaleY(double min, double max, int32_t parts);
    // Scales Y axis 0 ... 3 on the grid of scaleY.
    void SetScaleY(int32_t axis, double min, double max);

    // --- Grid, axes, scales and titles (a position of 0 is the default) ---
    void DrawGrid(Graphics& g, uint32_t color, int32_t pen);
    void DrawXAxis(Graphics& g, int32_t y, uint32_t color, int32_t tick);
    void DrawYAxis(Graphics& g, int32_t x, uint32_t color, int32_t axis, int32_t tick);
    void DrawXScale(Graphics& g, int32_t y, uint32_t color, int32_t size);
    void DrawYScale(Graphics& g, int32_t x, uint32_t color, int32_t size, int32_t axis);
    void DrawTitle(Graphics& g, int32_t x, int32_t y, uint32_t color, int32_t size, bool bold, bool italic,
                   bool underline, const QString& text);
    void DrawXTitle(Graphics& g, uint32_t color, int32_t size, int32_t x, int32_t y, bool bold, bool italic,
                    bool underline, const QString& text);
    void DrawYTitle(Graphics& g, int32_t x, int32_t y, uint32_t color, int32_t size, bool bold, bool italic,
                    bool underline, const QString& text);

    // --- Curves, point markers and legends ---
    // Line pattern style mod LineStyles: solid, dashed, dotted, dash-dot, dash-dot-dot,
    // long dash. An airfoil's six polars each get one of their own.
    static constexpr int32_t LineStyles = 6;
    // A curve of fewer points is not drawn (its markers are).
    static constexpr int32_t FewestCurvePoints = 4;
    void Plot(Graphics& g, uint32_t color, int32_t pen, int32_t style, std::span<const double> x,
              std::span<const double> y, int32_t n, int32_t axis);
    // Marker 0: dot 3 across, 1: dot 5 across, 2: diamond outline.
    void PlotPoint(Graphics& g, double x, double y, uint32_t color, int32_t marker, int32_t axis);
    void PlotPoints(Graphics& g, std::span<const double> x, std::span<const double> y, int32_t n, uint32_t color,
                    int32_t marker, int32_t axis);
    void DrawLegend(Graphics& g, uint32_t color, int32_t size, int32_t x, int32_t y, int32_t style,
                    const QString& text);

    // --- Pixel positions, apart from drawing ---
    // Pixels per unit of Y axis 0 ... 3; 0 for any other number.
    double YFactor(int32_t axis) const;
    // Whole pixels per grid part.
    int32_t XStep() const;
    int32_t YStep() const;
    // The pixel points that Plot joins, after resampling on plots taller than 100 pixels.
    std::vector<QPoint> CurvePoints(std::span<const double> x, std::span<const double> y, int32_t n,
                                    int32_t axis) const;
    // What Plot draws for segment i in a style: nothing, a line or a dot.
    enum class Stroke { None, Line, Dot };
    static Stroke SegmentStroke(int32_t style, int32_t i);
    // The labels bottom + i step for i = 0 ... parts, in the notation of the largest; noise
    // near 0 (against the step) reads as 0.
    static std::vector<QString> ScaleTexts(double bottom, double step, int32_t parts);
    // The labels of Y axis 0 ... 3 as DrawYScale writes them when none has to give way.
    std::vector<QString> YScaleTexts(int32_t axis) const;

    // --- Labels that keep clear ---
    // Scale labels never touch what the picture already shows (g.placed: labels, titles,
    // legends, the lines of other axes, other diagrams, areas a client reserved) nor
    // leave the picture. Where some would, an axis shows every second, third ... label
    // instead, in its own notation or the other ("2e+6" for "2000000"), whichever keeps
    // more, if that is three; failing that, as many as it can with gaps. A label covers its
    // advance from the top of the digits to the baseline; titles and legends reach down
    // to the descent.
    // Side by side, texts closer than LabelGapX read as one; one above the other they
    // may meet but not overlap.
    static constexpr double LabelGapX = 2;
    static constexpr double LabelGapY = 0;
    // Keeps the column of a Y axis that is drawn later clear of the labels drawn before it.
    void ReserveYAxis(Graphics& g, int32_t x, int32_t axis, int32_t tick);
    // Keeps an area clear of the labels drawn from now on.
    static void Reserve(Graphics& g, const QRectF& area);
    // True when two areas overlap or stand closer than the label gaps.
    static bool Touch(const QRectF& a, const QRectF& b);

private:
    enum class Outcome { Scaled, TooSmall, Empty };
    Outcome runScaler(int32_t& size, int32_t& parts, double& range, double& factor);
    void finishX();
    void setAxis(int32_t axis, double bottom, double factor, double top, double perPart);

    // Who may draw over what this diagram places: its own labels over its plot area
    // and over the line of the axis they label.
    int64_t placeOwner() const;
    QRectF yAxisArea(int32_t x, int32_t axis, int32_t tick) const;
    bool perAxis(int32_t axis, double& perPart, double& bottom) const;
};
