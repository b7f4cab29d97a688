#include "AppTestSupport.h"

#include "app/IntroWindow.h"
#include "platform/MenuBar.h"
#include "platform/MenuCommands.h"
#include "platform/MenuItem.h"

#include <QLabel>
#include <QMenuBar>
#include <QSignalSpy>
#include <QPainter>
#include <QTest>
#include <cmath>
#include <vector>
#include <gtest/gtest.h>

using namespace AppTest;

TEST(IntroWindow, BuiltHiddenWithBackdropTextsAndVersionLine)
{
    auto app = StartedApp();
    app->SetLongVersion(QStringLiteral("Harnveld 9.8.7"));
    auto* w = WindowBase::Create<IntroWindow>();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Harnveld"));
    EXPECT_EQ(w->Content()->size(), QSize(640, 440));
    EXPECT_FALSE(Harnveldrot().isNull());
    EXPECT_EQ(&Harnveldrot().constBits()[0], &Harnveldrot().constBits()[0]); // loaded once, shared

    struct Text {
        QLabel* label;
        QString text;
        QRect geometry;
        bool visible;
    } texts[] = {
        {w->StaticText1, QStringLiteral("Press any key to continue..."), QRect(200, 417, 240, 20), true},
        {w->StaticText2, QStringLiteral("Harnveld"), QRect(277, 339, 343, 78), true},
        {w->StaticText3, QStringLiteral("Version Harnveld 9.8.7"), QRect(26, 369, 150, 19), true},
        {w->StaticText4, w->StaticText4->text(), QRect(26, 389, 191, 20), true},
        {w->StaticText5, w->StaticText5->text(), QRect(26, 400, 180, 29), false},
    };
    for (const Text& t : texts) {
        SCOPED_TRACE(t.label->objectName().toStdString());
        EXPECT_EQ(t.label->text(), t.text);
        EXPECT_EQ(t.label->geometry(), t.geometry);
        EXPECT_EQ(t.label->isVisibleTo(w), t.visible);
    }
    EXPECT_EQ(w->StaticText2->font().pixelSize(), 68);
    EXPECT_TRUE(w->StaticText2->font().bold());
    EXPECT_TRUE(w->StaticText5->text().contains(QLatin1Char('\n')));
    w->close();
}

TEST(IntroWindow, AnyKeyClosesButAModifierAloneDoesNot)
{
    auto app = StartedApp();
    auto* w = WindowBase::Create<IntroWindow>();
    QPointer<IntroWindow> guard(w);
    QSignalSpy closed(w, &IntroWindow::Closed);
    ASSERT_TRUE(Activate(w));
    QTest::keyClick(w, Qt::Key_Shift);
    EXPECT_TRUE(w->isVisible());
    QTest::keyClick(w, Qt::Key_X);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(guard && guard->isVisible());
}

TEST(IntroWindow, AboutMovesTheLinesShowsTheCreditAndStaysOutOfTheWindowMenu)
{
    auto app = StartedApp();
    app->_AppleAboutHarnveld_Action();
    app->_AppleAboutHarnveld_Action();
    QList<IntroWindow*> abouts;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* i = qobject_cast<IntroWindow*>(w); i && i->isVisible())
            abouts << i;
    ASSERT_EQ(abouts.size(), 2); // each command opens a further one
    IntroWindow* a = abouts.first();
    EXPECT_EQ(a->StaticText3->y(), 357);
    EXPECT_EQ(a->StaticText4->y(), 373);
    EXPECT_TRUE(a->StaticText5->isVisible());
    EXPECT_EQ(app->MenuBar()->Child(QStringLiteral("WindowMenu"))->Count(), 0);
    // Close Window closes only the About box in front.
    ASSERT_TRUE(Activate(a));
    MenuCommands::Invoke(QStringLiteral("FileCloseWindow"));
    EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(abouts.last()->isVisible());
}

namespace {

struct Apart {
    double mean = 0;  // mean difference of a channel, over the whole picture
    int arcsOnly = 0; // pixels of the ring around the hub lit by an arc in one picture alone
    int arcs = 0;     // pixels lit by an arc in the stored picture
};

// How much brighter than the 9 x 9 pixels around it each pixel is, its channels summed.
std::vector<int> litAbove(const QImage& image)
{
    const int w = image.width(), h = image.height();
    std::vector<int> sum((w + 1) * (h + 1), 0), lit(w * h, 0);
    auto level = [&](int x, int y) {
        const QRgb c = image.pixel(x, y);
        return qRed(c) + qGreen(c) + qBlue(c);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            sum[(y + 1) * (w + 1) + x + 1] = level(x, y) + sum[y * (w + 1) + x + 1] + sum[(y + 1) * (w + 1) + x]
                                             - sum[y * (w + 1) + x];
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int x0 = std::max(0, x - 4), x1 = std::min(w - 1, x + 4), y0 = std::max(0, y - 4),
                      y1 = std::min(h - 1, y + 4);
            const int box = sum[(y1 + 1) * (w + 1) + x1 + 1] - sum[y0 * (w + 1) + x1 + 1] - sum[(y1 + 1) * (w + 1) + x0]
                            + sum[y0 * (w + 1) + x0];
            lit[y * w + x] = level(x, y) - box / ((x1 - x0 + 1) * (y1 - y0 + 1));
        }
    return lit;
}

// The backdrop as drawn at ratio, brought down to one pixel a point, against the
// stored picture. The ring of arcs leaves out where the blades cross it.
Apart apartFromStored(qreal ratio)
{
    const QImage stored = Harnveldrot(1).convertToFormat(QImage::Format_RGB32);
    QImage drawn = Harnveldrot(ratio).convertToFormat(QImage::Format_RGB32);
    drawn.setDevicePixelRatio(1);
    const QImage down = drawn.scaled(stored.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const std::vector<int> storedLit = litAbove(stored), drawnLit = litAbove(down);
    Apart apart;
    double sum = 0;
    for (int y = 0; y < stored.height(); ++y)
        for (int x = 0; x < stored.width(); ++x) {
            const QRgb a = stored.pixel(x, y), b = down.pixel(x, y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            const double dx = x + 0.5 - 420, dy = 165 - (y + 0.5);
            const double angle = std::fmod(std::atan2(dy, dx) * 180 / M_PI + 360, 180);
            if (std::hypot(dx, dy) < 112 || std::hypot(dx, dy) > 150 || std::abs(angle - 29.5) < 12)
                continue;
            const bool inStored = storedLit[y * stored.width() + x] > 30;
            const bool inDrawn = drawnLit[y * stored.width() + x] > 30;
            apart.arcs += inStored;
            apart.arcsOnly += inStored != inDrawn;
        }
    apart.mean = sum / (3.0 * stored.width() * stored.height());
    return apart;
}

} // namespace

// Drawn for a screen of more device pixels a point, the backdrop shows what the
// stored picture shows, at every ratio: brought down to one pixel a point it
// differs from it only in the softness of its edges, and the faint arcs around the
// hub stand where the stored picture has them, as many.
TEST(IntroWindow, TheDrawnBackdropShowsWhatTheStoredOneShows)
{
    for (const qreal ratio : {1.25, 1.5, 2.0, 3.0}) {
        SCOPED_TRACE(ratio);
        ASSERT_EQ(Harnveldrot(ratio).size(), (QSizeF(640, 440) * ratio).toSize());
        const Apart apart = apartFromStored(ratio);
        EXPECT_LT(apart.mean, 1.2);
        // Edges soft at one ratio and not at another may tip a pixel either way.
        EXPECT_GT(apart.arcs, 1000);
        EXPECT_LT(apart.arcsOnly, apart.arcs / 3);
    }
}

namespace {

// Alike but for rounding: a picture drawn at a fractional ratio may blend its last
// row and column of device pixels.
bool samePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y + 1 < a.height(); ++y)
        for (int x = 0; x + 1 < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))}) > 2)
                return false;
        }
    return true;
}

} // namespace

// On a scaled screen the window's first paint shows the stored picture enlarged,
// without waiting for the backdrop to be drawn at the screen's ratio; the drawn
// one follows by itself, and stays for every later window.
TEST(IntroWindow, TheFirstPaintOnAScaledScreenWaitsForNoDrawing)
{
    auto app = StartedApp();
    // A ratio no window of this program has been painted at yet, one that makes
    // whole device pixels of the window.
    qreal ratio = 1.05;
    while (HarnveldrotReady(ratio))
        ratio += 0.025;
    auto* w = WindowBase::Create<IntroWindow>();
    w->show();
    auto painted = [w, ratio] {
        QImage picture((QSizeF(640, 440) * ratio).toSize(), QImage::Format_RGB32);
        picture.setDevicePixelRatio(ratio);
        w->Content()->render(&picture, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        return picture;
    };
    QImage enlarged((QSizeF(640, 440) * ratio).toSize(), QImage::Format_RGB32);
    enlarged.setDevicePixelRatio(ratio);
    {
        QPainter p(&enlarged);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(0, 0, 640, 440), Harnveldrot(1));
    }
    const QImage first = painted();
    EXPECT_TRUE(samePixels(first, enlarged));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !samePixels(painted(), first); }, 2000));
    EXPECT_TRUE(samePixels(painted(), Harnveldrot(ratio)));
    w->close();

    // The next window at that ratio shows the drawn backdrop from its first paint.
    auto* next = WindowBase::Create<IntroWindow>();
    next->show();
    QImage again((QSizeF(640, 440) * ratio).toSize(), QImage::Format_RGB32);
    again.setDevicePixelRatio(ratio);
    next->Content()->render(&again, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    EXPECT_TRUE(samePixels(again, Harnveldrot(ratio)));
    next->close();
}
