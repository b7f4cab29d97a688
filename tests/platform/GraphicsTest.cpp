#include "platform/PainterGraphics.h"
#include "platform/RecordingGraphics.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <gtest/gtest.h>

TEST(PainterGraphics, DrawsLinesFillsAndClearsInTheForeColor)
{
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        PainterGraphics g(&image);
        EXPECT_EQ(g.Width(), 60);
        EXPECT_EQ(g.Height(), 40);
        g.ClearRect(0, 0, 60, 40);
        g.ForeColor = 0xCC0000;
        g.DrawLine(5, 5, 50, 5);
        g.ForeColor = 0x0000FF;
        g.FillRect(10, 20, 10, 10);
        g.ForeColor = 0x00FF00;
        g.FillOval(40, 20, 12, 12);
        g.ForeColor = 0x000000;
        g.DrawString(QStringLiteral("Hg"), 2, 38);
        EXPECT_GT(g.StringWidth(QStringLiteral("Hg")), 0);
        EXPECT_GT(g.StringHeight(QStringLiteral("Hg"), 0), 0);
    }
    EXPECT_EQ(image.pixel(20, 5), qRgb(0xCC, 0, 0));
    EXPECT_EQ(image.pixel(20, 6), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(15, 25), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(46, 26), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(58, 2), qRgb(255, 255, 255));
}

TEST(PainterGraphics, AFillAfterTextHasNoOutlineInTheTextColor)
{
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        PainterGraphics g(&image);
        g.ForeColor = 0xFF0000;
        g.FillOval(2, 2, 10, 10);
        g.ForeColor = 0x0000FF;
        g.DrawString(QStringLiteral("x"), 40, 38);
        g.ForeColor = 0xFF0000;
        g.FillOval(20, 10, 16, 16);
        g.FillPolygon({QPoint(2, 20), QPoint(14, 20), QPoint(8, 34)});
    }
    int textColored = 0;
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 38; ++x)
            textColored += qBlue(image.pixel(x, y)) > qRed(image.pixel(x, y));
    EXPECT_EQ(textColored, 0);
    EXPECT_EQ(image.pixel(28, 18), qRgb(255, 0, 0));
}

TEST(PainterGraphics, TextSizeIsAPixelSize)
{
    QImage image(200, 100, QImage::Format_RGB32);
    PainterGraphics g(&image);
    g.TextSize = 10;
    const double small = g.StringHeight(QStringLiteral("X"), 0);
    g.TextSize = 20;
    const double large = g.StringHeight(QStringLiteral("X"), 0);
    EXPECT_NEAR(large / small, 2.0, 0.35);
    g.Bold = true;
    EXPECT_GT(g.StringWidth(QStringLiteral("WWWW")), 0);
}

// Widths are remembered per font: each size and style still measures as its own.
TEST(PainterGraphics, MeasuresEachFontAsItsOwn)
{
    QImage image(60, 40, QImage::Format_RGB32);
    PainterGraphics g(&image);
    const QString text = QStringLiteral("1.8e+9");
    struct Font {
        double size;
        bool bold;
    };
    const Font fonts[] = {{10, false}, {20, false}, {10, true}, {10, false}, {20, false}};
    std::vector<double> widths;
    for (const Font& f : fonts) {
        g.TextSize = f.size;
        g.Bold = f.bold;
        widths.push_back(g.StringWidth(text));
        QFont font = QGuiApplication::font();
        font.setPixelSize(int(f.size));
        font.setBold(f.bold);
        const QFontMetricsF metrics(font, &image);
        EXPECT_DOUBLE_EQ(widths.back(), metrics.horizontalAdvance(text)) << f.size << f.bold;
        EXPECT_DOUBLE_EQ(g.StringHeight(text, 999), metrics.height());
        EXPECT_DOUBLE_EQ(g.CapHeight(), metrics.capHeight());
        EXPECT_DOUBLE_EQ(g.Descent(), metrics.descent());
        EXPECT_GT(g.CapHeight(), 0);
        EXPECT_LT(g.CapHeight(), metrics.ascent());
    }
    EXPECT_NEAR(widths[1] / widths[0], 2.0, 0.3);
    EXPECT_NE(widths[2], widths[0]);
    EXPECT_EQ(widths[3], widths[0]);
    EXPECT_EQ(widths[4], widths[1]);
}

// What a drawing has placed stays until a clearing covers it.
TEST(Graphics, ClearingForgetsWhatWasPlacedInside)
{
    for (const bool painter : {false, true}) {
        QImage image(100, 100, QImage::Format_RGB32);
        RecordingGraphics recording(100, 100);
        PainterGraphics onImage(&image);
        Graphics& g = painter ? static_cast<Graphics&>(onImage) : recording;
        g.placed.push_back({QRectF(10, 10, 20, 10)});
        g.placed.push_back({QRectF(50, 50, 20, 10), 7, 55});
        g.placed.push_back({QRectF(45, 5, 10, 10)});
        g.ClearRect(0, 0, 50, 50);
        ASSERT_EQ(g.placed.size(), 2u) << painter; // the one across the edge stays
        EXPECT_EQ(g.placed[0].area, QRectF(50, 50, 20, 10));
        EXPECT_EQ(g.placed[0].owner, 7);
        EXPECT_EQ(g.placed[0].column, 55);
        EXPECT_EQ(g.placed[1].area, QRectF(45, 5, 10, 10));
        g.ClearRect(0, 0, 100, 100);
        EXPECT_TRUE(g.placed.empty());
    }
}

TEST(RecordingGraphics, RecordsCallsWithTheirStateAndFixedMetrics)
{
    RecordingGraphics g;
    g.TextSize = 10;
    EXPECT_EQ(g.StringWidth(QStringLiteral("12345")), 25);
    EXPECT_EQ(g.StringHeight(QStringLiteral("12345"), 9999), 13);
    EXPECT_EQ(g.StringHeight(QStringLiteral("12345"), 10), 3 * 13); // 25 px wrapped at 10
    g.TextSize = 0;
    EXPECT_EQ(g.StringWidth(QStringLiteral("ab")), 12); // standard size 12
    g.TextSize = 10;
    EXPECT_EQ(g.CapHeight(), 7);
    EXPECT_EQ(g.Descent(), 3); // of the line height 13, the size lies above the baseline

    g.ForeColor = 0xCCCCCC;
    g.PenWidth = 2;
    g.DrawLine(1, 2, 3, 4);
    g.Bold = true;
    g.DrawString(QStringLiteral("t"), 5, 6);
    g.FillPolygon({QPoint(0, 0), QPoint(4, 0), QPoint(2, 3)});
    ASSERT_EQ(g.ops.size(), 3u);
    EXPECT_EQ(g.ops[0].kind, RecordingGraphics::Kind::Line);
    EXPECT_EQ(g.ops[0].v, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(g.ops[0].color, 0xCCCCCCu);
    EXPECT_EQ(g.ops[0].penWidth, 2);
    EXPECT_FALSE(g.ops[0].bold);
    EXPECT_TRUE(g.Strings(QStringLiteral("t")).at(0).bold);
    EXPECT_EQ(g.OpsOf(RecordingGraphics::Kind::FillPolygon).at(0).v, (std::vector<int>{0, 0, 4, 0, 2, 3}));
}
