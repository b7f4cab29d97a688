// The program on a display scaled to 200 %: the environment of this test program
// sets QT_SCALE_FACTOR=2 before its application object exists, as a desktop does.
// What the program draws reaches the screen at two device pixels a point, its
// mouse input is in points as at 100 %, and its printouts are those of 100 %.
#include "TestSupport.h"
#include "airfoileditor/AirfoilEditorTestSupport.h"
#include "app/IntroWindow.h"
#include "charts/ClassDiaCanvas.h"
#include "charts/FocusPlace.h"
#include "mainwindow/MainWindowTestSupport.h"
#include "platform/PainterGraphics.h"
#include "platform/RecordingGraphics.h"
#include "propeditor/PropEditorTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The main window on a propeller with results, its propeller editor with the
// diagram window, and an airfoil editor with the polar diagram window.
struct Scene {
    PropEditorTest::Fixture f;
    int32_t polarFoil = 0;
    int32_t noAirfoil = 0;
    MainWindow* w = nullptr;
    PropDialog* propEditor = nullptr;
    PropDiagram* propDiagram = nullptr;
    AirfoilTest::Editor* airfoilEditor = nullptr;
    PolarDiagram* polarDiagram = nullptr;

    Scene()
    {
        f.data.Fill([&](ClassDB* db) {
            polarFoil = AirfoilTest::AddAirfoil(db, QStringLiteral("Polars"), 3, 8);
            noAirfoil = PropEditorTest::AddPropeller(db, QStringLiteral("Delta"), 0);
        });
        w = AirfoilTest::ShownMain(f.data, f.alpha);
        propEditor = PropEditorTest::OpenEditor(w, f.alpha);
        EXPECT_TRUE(PropEditorTest::Loaded(propEditor));
        propEditor->Canv_DoubleClick(70, 100);
        propDiagram = propEditor->propdgm;
        airfoilEditor = AirfoilTest::EditAirfoil(w, polarFoil);
        airfoilEditor->Canv_DoubleClick(0, 0);
        polarDiagram = airfoilEditor->poldgm;
    }
};

// What a grab of a widget brings to the screen, in device pixels.
QImage onScreen(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Blocks of 2 x 2 device pixels within area (points) that are not of one colour: a
// picture of points enlarged to the screen has none.
int finerThanPoints(const QImage& image, const QRect& area)
{
    int blocks = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb corner = image.pixel(2 * x, 2 * y);
            if (image.pixel(2 * x + 1, 2 * y) != corner || image.pixel(2 * x, 2 * y + 1) != corner
                || image.pixel(2 * x + 1, 2 * y + 1) != corner)
                ++blocks;
        }
    return blocks;
}

// The thicknesses in device rows of the horizontal grid lines (0xCCCCCC, one point
// wide) within area (points): rows holding a run of 8 points of grid pixels, counted
// where they follow each other.
std::vector<int> gridLineWeights(const QImage& image, const QRect& area)
{
    const double ratio = image.devicePixelRatio();
    const int left = int(area.left() * ratio), right = int((area.right() + 1) * ratio) - 1;
    const int top = int(area.top() * ratio), bottom = int((area.bottom() + 1) * ratio) - 1;
    std::vector<int> weights;
    int band = 0;
    for (int y = top; y <= bottom + 1; ++y) {
        int run = 0;
        int longest = 0;
        if (y <= bottom)
            for (int x = left; x <= right; ++x) {
                run = image.pixel(x, y) == qRgb(0xCC, 0xCC, 0xCC) ? run + 1 : 0;
                longest = std::max(longest, run);
            }
        if (longest >= 8 * ratio) {
            ++band;
        } else if (band > 0) {
            weights.push_back(band);
            band = 0;
        }
    }
    return weights;
}

// How many device pixels within area (points) differ clearly from the image brought
// down to one pixel a point and enlarged again, smoothly or not: an enlarged picture
// differs little from that, a picture drawn for the screen has its edges where no
// enlargement puts them.
int apartFromEnlarged(const QImage& image)
{
    const QImage points = image.scaled(image.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int fewest = -1;
    for (const bool smooth : {false, true}) {
        QImage enlarged(image.size(), QImage::Format_RGB32);
        {
            QPainter p(&enlarged);
            p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
            p.drawImage(enlarged.rect(), points);
        }
        int apart = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb a = image.pixel(x, y);
                const QRgb b = enlarged.pixel(x, y);
                apart += std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                   std::abs(qBlue(a) - qBlue(b))})
                         > 32;
            }
        fewest = fewest < 0 ? apart : std::min(fewest, apart);
    }
    return fewest;
}

struct Canvas {
    const char* name;
    std::function<QWidget*(Scene&)> widget;
    QRect area; // in points of the widget
    bool grid;  // whether it holds grid lines of one point
    bool smooth = false; // whether it may hide an enlargement in soft edges
};

const int IconX = 20, IconW = 120, IconH = 80;
const int IconY[3] = {36, 146, 256};

// What widget paints into a picture of that ratio, as on a screen of it.
QImage renderedAt(QWidget* widget, double ratio)
{
    QImage image(widget->size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    widget->render(&image);
    return image;
}

// The thickness of a frame of colour at the middle of each side: top, bottom, left, right.
std::vector<int> frameSides(const QImage& image, QRgb colour)
{
    auto run = [&](bool vertical, bool fromEnd) {
        const int length = vertical ? image.height() : image.width();
        const int across = (vertical ? image.width() : image.height()) / 2;
        int n = 0;
        for (int i = 0; i < length; ++i) {
            const int at = fromEnd ? length - 1 - i : i;
            const bool on = (vertical ? image.pixel(across, at) : image.pixel(at, across)) == colour;
            if (on)
                ++n;
            else if (n > 0)
                break;
        }
        return n;
    };
    return {run(true, false), run(true, true), run(false, false), run(false, true)};
}

} // namespace

// Every canvas draws at the screen's ratio: its text, curves and outlines have
// detail within a point, its grid lines are two device pixels wide, as the same
// line of one point is at 100 % one pixel.
TEST(ScaledDisplay, EveryCanvasIsDrawnAtTheScreensRatio)
{
    ASSERT_EQ(qApp->devicePixelRatio(), 2.0);
    Scene scene;
    ASSERT_GT(scene.w->results.count, 0);
    ASSERT_TRUE(scene.propDiagram);
    ASSERT_TRUE(scene.polarDiagram);
    const Canvas canvases[] = {
        {"main window, large diagram", [](Scene& s) { return s.w->canv; }, QRect(150, 0, 490, 364), true},
        {"main window, thumbnail 1", [](Scene& s) { return s.w->canv; }, QRect(IconX, IconY[0], IconW, IconH), true},
        {"main window, thumbnail 2", [](Scene& s) { return s.w->canv; }, QRect(IconX, IconY[1], IconW, IconH), true},
        {"main window, thumbnail 3", [](Scene& s) { return s.w->canv; }, QRect(IconX, IconY[2], IconW, IconH), true},
        {"propeller diagram", [](Scene& s) { return s.propDiagram->Canv; }, QRect(0, 0, 540, 380), true},
        {"polar diagram", [](Scene& s) { return s.polarDiagram->Canv; }, QRect(0, 0, 540, 380), true},
        {"blade outline", [](Scene& s) { return s.propEditor->Canv; }, QRect(0, 0, 140, 256), false},
        {"intro picture",
         [](Scene&) {
             auto* intro = WindowBase::Create<IntroWindow>();
             intro->show();
             // Drawn after its first paint, which shows the stored picture enlarged.
             EXPECT_TRUE(QTest::qWaitFor([] { return HarnveldrotReady(2); }, 2000));
             return intro->Content();
         },
         QRect(280, 20, 300, 300), false, true},
        {"hint over the main window's canvas",
         [](Scene& s) {
             Globals::SetToTag(s.w->PopupProp, s.noAirfoil);
             return s.w->canv;
         },
         QRect(0, 150, 640, 60), false},
    };
    for (const Canvas& c : canvases) {
        SCOPED_TRACE(c.name);
        QWidget* widget = c.widget(scene);
        const QImage image = onScreen(widget);
        ASSERT_EQ(image.size(), widget->size() * 2);
        EXPECT_GT(finerThanPoints(image, c.area), 40);
        if (c.smooth) {
            const QImage area = image.copy(QRect(c.area.topLeft() * 2, c.area.size() * 2));
            EXPECT_GT(apartFromEnlarged(area), 400);
        }
        if (c.grid) {
            const std::vector<int> weights = gridLineWeights(image, c.area);
            EXPECT_GE(weights.size(), 3u);
            EXPECT_EQ(weights, std::vector<int>(weights.size(), 2));
        }
    }
}

// At 125 and 150 % every grid line of one point is as wide as every other, and so
// are the sides of a thumbnail's focus frame, wherever they lie.
TEST(ScaledDisplay, LinesKeepOneWeightAtFractionalRatios)
{
    Scene scene;
    ASSERT_TRUE(scene.propDiagram);
    ASSERT_TRUE(scene.polarDiagram);
    FocusPlace* thumbnail = scene.w->Thumbnail[0];
    scene.w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(scene.w));
    thumbnail->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(thumbnail->hasFocus());
    const QRgb frame = thumbnail->palette().color(QPalette::Active, QPalette::Highlight).rgb();
    for (const double ratio : {1.25, 1.5}) {
        SCOPED_TRACE(ratio);
        const int weight = int(std::lround(ratio));
        struct Grid {
            const char* name;
            QWidget* canvas;
            QRect area;
        } grids[] = {{"main window", scene.w->canv, QRect(0, 0, 640, 364)},
                     {"propeller diagram", scene.propDiagram->Canv, QRect(0, 0, 540, 380)},
                     {"polar diagram", scene.polarDiagram->Canv, QRect(0, 0, 540, 380)}};
        for (const Grid& g : grids) {
            SCOPED_TRACE(g.name);
            const std::vector<int> weights = gridLineWeights(renderedAt(g.canvas, ratio), g.area);
            EXPECT_GE(weights.size(), 3u);
            EXPECT_EQ(weights, std::vector<int>(weights.size(), weight));
        }
        const std::vector<int> sides = frameSides(renderedAt(thumbnail, ratio), frame);
        EXPECT_EQ(sides, std::vector<int>(4, int(std::lround(2 * ratio))));
    }
}

// Clicks and drags are in points, as at 100 %: a click on a thumbnail draws that
// diagram large, a drag of ten points up raises the speed by 500 rpm, and a
// double-click on the airfoil's picture opens the propeller editor.
TEST(ScaledDisplay, TheMouseIsInPoints)
{
    ASSERT_EQ(qApp->devicePixelRatio(), 2.0);
    PropEditorTest::Fixture f;
    MainWindow* w = AirfoilTest::ShownMain(f.data, f.alpha);
    QWindow* window = w->windowHandle();
    ASSERT_TRUE(window);
    auto at = [&](QWidget* widget, QPoint p) { return window->mapFromGlobal(widget->mapToGlobal(p)); };

    struct Click {
        int slot;
        int shown; // the diagram then drawn large
    };
    for (const Click c : {Click{1, 2}, Click{0, 0}, Click{2, 3}, Click{0, 0}}) {
        QTest::mouseClick(window, Qt::LeftButton, {}, at(w->canv, QPoint(IconX + 5, IconY[c.slot] + IconH - 5)));
        EXPECT_EQ(w->diagramselect, c.shown) << "thumbnail " << c.slot;
    }

    ASSERT_EQ(w->EditF_n->text(), QStringLiteral("8000"));
    QTest::mousePress(window, Qt::LeftButton, {}, at(w->canv, QPoint(400, 200)));
    QTest::mouseMove(window, at(w->canv, QPoint(400, 190)));
    EXPECT_EQ(w->EditF_n->text(), QStringLiteral("8500"));
    QTest::mouseMove(window, at(w->canv, QPoint(400, 196)));
    QTest::mouseRelease(window, Qt::LeftButton, {}, at(w->canv, QPoint(400, 196)));
    EXPECT_EQ(w->EditF_n->text(), QStringLiteral("8200"));
    EXPECT_EQ(w->results.rpm, 8200);

    QTest::mouseClick(window, Qt::LeftButton, {}, at(w->canv_pic, QPoint(90, 20)));
    EXPECT_FALSE(Globals::WindowExists(w->PropDia));
    QTest::mouseClick(window, Qt::LeftButton, {}, at(w->canv_pic, QPoint(93, 23)));
    EXPECT_TRUE(Globals::WindowExists(w->PropDia));
    if (auto* editor = qobject_cast<PropDialog*>(w->PropDia.data())) {
        EXPECT_TRUE(PropEditorTest::Loaded(editor));
    }
}

namespace {

// A surface that keeps the pictures drawn on it.
class PictureKeeper : public RecordingGraphics {
public:
    using RecordingGraphics::RecordingGraphics;
    using RecordingGraphics::DrawPicture;
    std::vector<QImage> pictures;
    void DrawPicture(const QImage& picture, int x, int y, int width, int height) override
    {
        pictures.push_back(picture);
        RecordingGraphics::DrawPicture(picture, x, y, width, height);
    }
};

struct Printout {
    const char* name;
    std::function<void(Scene&, Graphics&)> print;
    std::function<void(Scene&, Graphics&)> draw; // the canvas's drawing
    std::function<QSize(Scene&)> size;
};

} // namespace

// A printout holds the picture at one pixel a point, as at 100 %: the same picture a
// drawing of the canvas makes at one pixel a point.
TEST(ScaledDisplay, PrintoutsAreThoseOfOnePixelAPoint)
{
    ASSERT_EQ(qApp->devicePixelRatio(), 2.0);
    Scene scene;
    ASSERT_TRUE(scene.propDiagram);
    ASSERT_TRUE(scene.polarDiagram);
    const Printout printouts[] = {
        {"main window", [](Scene& s, Graphics& g) { s.w->DrawPrintout(g); },
         [](Scene& s, Graphics& g) { s.w->DiaShow(g); }, [](Scene& s) { return s.w->canv->size(); }},
        {"propeller diagram", [](Scene& s, Graphics& g) { s.propDiagram->DrawPrintout(g); },
         [](Scene& s, Graphics& g) { s.propDiagram->DrawCharts(g); },
         [](Scene& s) { return s.propDiagram->Canv->size(); }},
        {"polar diagram", [](Scene& s, Graphics& g) { s.polarDiagram->DrawPrintout(g); },
         [](Scene& s, Graphics& g) { s.polarDiagram->DrawCharts(g); },
         [](Scene& s) { return s.polarDiagram->Canv->size(); }},
    };
    for (const Printout& p : printouts) {
        SCOPED_TRACE(p.name);
        PictureKeeper page(595, 842);
        p.print(scene, page);
        ASSERT_EQ(page.pictures.size(), 1u);
        const QImage printed = page.pictures[0];
        EXPECT_EQ(printed.devicePixelRatio(), 1.0);
        QImage plain(p.size(scene), printed.format());
        plain.fill(Qt::white);
        {
            PainterGraphics g(&plain);
            p.draw(scene, g);
        }
        EXPECT_TRUE(printed == plain);
    }
}
