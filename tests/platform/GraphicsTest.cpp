#include "platform/CanvasPicture.h"
#include "platform/PainterGraphics.h"
#include "platform/RecordingGraphics.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// A white picture of width x height points, made for a screen of that ratio.
QImage pictureAt(double ratio, int width, int height)
{
    QImage image(QSize(width, height) * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    return image;
}

// The lengths of the runs of black device pixels along a row or a column, from `from` on.
std::vector<int> blackRuns(const QImage& image, bool alongRow, int at, int from)
{
    std::vector<int> runs;
    int run = 0;
    const int end = alongRow ? image.width() : image.height();
    for (int i = from; i <= end; ++i) {
        const bool black = i < end && (alongRow ? image.pixel(i, at) : image.pixel(at, i)) == qRgb(0, 0, 0);
        if (black) {
            ++run;
        } else if (run > 0) {
            runs.push_back(run);
            run = 0;
        }
    }
    return runs;
}

} // namespace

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

// On a picture made for a scaled screen, positions are points, and a line of a width
// is round(width * ratio) device pixels wide wherever it lies: at 1.25 a painter
// would make a line of one point one or two pixels wide by its place.
TEST(PainterGraphics, LinesKeepOneWeightAtEveryRatio)
{
    for (const double ratio : {1.0, 1.25, 1.5, 2.0}) {
        for (const int width : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "ratio " << ratio << ", width " << width);
            QImage image = pictureAt(ratio, 200, 120);
            {
                PainterGraphics g(&image);
                EXPECT_EQ(g.Width(), 200);
                EXPECT_EQ(g.Height(), 120);
                EXPECT_EQ(g.DevicePixelRatio(), ratio);
                g.PenWidth = width;
                g.PenHeight = width;
                for (int i = 0; i < 12; ++i) {
                    g.DrawLine(10, 5 + 9 * i, 60, 5 + 9 * i);
                    g.DrawLine(70 + 9 * i, 10, 70 + 9 * i, 100);
                }
            }
            const int weight = int(std::lround(width * ratio));
            const std::vector<int> across = blackRuns(image, false, int(35 * ratio), 0);
            const std::vector<int> down = blackRuns(image, true, int(55 * ratio), int(65 * ratio));
            EXPECT_EQ(across, std::vector<int>(12, weight));
            EXPECT_EQ(down, std::vector<int>(12, weight));
        }
    }
}

// At a ratio of 2 lines, frames and fills cover what they cover at 1, each pixel
// of it as a block of 2 x 2; the text has finer detail than such blocks.
TEST(PainterGraphics, AtRatioTwoDrawsWhereItDrawsAtOne)
{
    auto draw = [](QImage& image) {
        PainterGraphics g(&image);
        g.ForeColor = 0x000000;
        g.DrawLine(4, 6, 40, 6);
        g.DrawLine(6, 10, 6, 40);
        g.PenWidth = 2;
        g.DrawLine(12, 14, 40, 14);
        g.DrawLine(44, 4, 44, 40);
        g.PenWidth = 1;
        g.DrawRect(14, 20, 12, 9);
        g.FillRect(30, 20, 6, 6);
        g.DrawPolygon({QPoint(50, 4), QPoint(70, 4), QPoint(70, 20), QPoint(50, 20)});
        g.TextSize = 11;
        g.DrawString(QStringLiteral("Eta 0.8"), 50, 40);
    };
    QImage plain = pictureAt(1, 80, 48);
    QImage fine = pictureAt(2, 80, 48);
    draw(plain);
    draw(fine);
    // The lines and frames only: the text is below row 30 on the right.
    int differing = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 80; ++x) {
            if (x >= 48 && y >= 28)
                continue;
            const QRgb one = plain.pixel(x, y);
            for (int k = 0; k < 4; ++k)
                differing += fine.pixel(2 * x + k % 2, 2 * y + k / 2) != one;
        }
    EXPECT_EQ(differing, 0);
    int detailed = 0;
    for (int y = 28; y < 48; ++y)
        for (int x = 48; x < 80; ++x) {
            const QRgb corner = fine.pixel(2 * x, 2 * y);
            for (int k = 1; k < 4; ++k)
                if (fine.pixel(2 * x + k % 2, 2 * y + k / 2) != corner) {
                    ++detailed;
                    break;
                }
        }
    EXPECT_GT(detailed, 10);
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

// A window's picture is drawn at the ratio of its screen and again at the ratio of
// another screen it is shown on, while printouts keep it at one pixel a point.
TEST(CanvasPicture, FollowsTheRatioOfTheScreenItIsShownOn)
{
    QWidget canvas;
    canvas.resize(60, 40);
    CanvasPicture picture;
    picture.Fit(&canvas);
    ASSERT_FALSE(picture.IsNull());
    const double first = canvas.devicePixelRatio();
    picture.Draw([](Graphics& g) {
        g.ForeColor = 0x0000FF;
        g.DrawLine(5, 10, 50, 10);
    });
    EXPECT_EQ(picture.Plain().size(), QSize(60, 40));
    EXPECT_EQ(picture.Plain().devicePixelRatio(), 1.0);
    EXPECT_EQ(picture.Shown().devicePixelRatio(), first);

    const double other = first == 2 ? 1.5 : 2;
    QImage screen = pictureAt(other, 60, 40);
    {
        PainterGraphics g(&screen);
        picture.Show(g);
    }
    EXPECT_EQ(picture.Shown().devicePixelRatio(), other);
    EXPECT_EQ(picture.Shown().convertToFormat(QImage::Format_RGB32), screen);
    EXPECT_EQ(picture.Shown().pixel(int(20 * other), int(10 * other)), qRgb(0, 0, 0xFF));
    EXPECT_EQ(picture.Plain().pixel(20, 10), qRgb(0, 0, 0xFF));

    picture.Clear();
    EXPECT_EQ(picture.Plain().pixel(20, 10), qRgb(255, 255, 255));
    EXPECT_EQ(picture.Shown().pixel(int(20 * other), int(10 * other)), qRgb(255, 255, 255));
}
