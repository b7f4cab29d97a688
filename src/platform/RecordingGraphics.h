#pragma once
#include "Graphics.h"

#include <vector>

// A Graphics that records every call with the state it was made in. Text metrics
// are fixed (width: half the text size per character; height: 1.25 times the
// size per line, rounded up, of which the size lies above the baseline; capitals
// and digits 0.7 of the size high), so layout depends on no installed font.
class RecordingGraphics : public Graphics {
public:
    enum class Kind { Line, String, DrawOval, FillOval, DrawRect, FillRect, DrawPolygon, FillPolygon, ClearRect, Picture };

    struct Op {
        Kind kind;
        std::vector<int> v; // coordinates in call order (x1, y1, x2, y2 / x, y, w, h / polygon points)
        QString text;
        uint32_t color;
        int penWidth;
        int penHeight;
        double textSize;
        bool bold;
        bool italic;
        bool underline;
    };

    RecordingGraphics(int width = 640, int height = 480) : width_(width), height_(height) {}

    std::vector<Op> ops;

    std::vector<Op> OpsOf(Kind kind) const;
    // The string ops whose text equals text.
    std::vector<Op> Strings(const QString& text) const;

    static double CharWidth(double textSize) { return textSize / 2; }
    static double LineHeight(double textSize);
    static double CapHeightOf(double textSize) { return textSize * 0.7; }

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
    void record(Kind kind, std::vector<int> v, const QString& text = QString());
    int width_;
    int height_;
};
