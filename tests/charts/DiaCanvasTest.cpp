#include "charts/ClassDiaCanvas.h"
#include "platform/ExceptionBarrier.h"
#include "platform/Graphics.h"
#include "platform/RuntimeException.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

// A canvas with a clock of the test's own and a log of every event it raises.
struct CanvasFixture {
    std::unique_ptr<ClassDiaCanvas> canvas = std::make_unique<ClassDiaCanvas>();
    int32_t now = 1000;
    std::vector<std::string> log;

    CanvasFixture()
    {
        canvas->resize(200, 100);
        canvas->TickCount = [this] { return now; };
        canvas->MouseClick = [this](int x, int y) { add("click", x, y); };
        canvas->DoubleClick = [this](int x, int y) { add("double", x, y); };
        canvas->RightClick = [this](int x, int y) { add("right", x, y); };
        canvas->ValueDragged = [this](int dx, int dy) { add("drag", dx, dy); };
        canvas->show();
    }

    void add(const char* what, int a, int b) { log.push_back(std::string(what) + " " + std::to_string(a) + "," + std::to_string(b)); }

    void send(QEvent::Type type, Qt::MouseButton button, QPoint p, Qt::MouseButtons held)
    {
        QMouseEvent event(type, QPointF(p), canvas->mapToGlobal(QPointF(p)), button, held, Qt::NoModifier);
        QApplication::sendEvent(canvas.get(), &event);
    }
    void press(QPoint p, Qt::MouseButton b = Qt::LeftButton) { send(QEvent::MouseButtonPress, b, p, b); }
    void qtDoublePress(QPoint p) { send(QEvent::MouseButtonDblClick, Qt::LeftButton, p, Qt::LeftButton); }
    void move(QPoint p, Qt::MouseButtons held = Qt::LeftButton) { send(QEvent::MouseMove, Qt::NoButton, p, held); }
    void release(QPoint p, Qt::MouseButton b = Qt::LeftButton) { send(QEvent::MouseButtonRelease, b, p, Qt::NoButton); }
    void click(QPoint p)
    {
        press(p);
        release(p);
    }
};

using Log = std::vector<std::string>;

} // namespace

TEST(DiaCanvas, OwnsAnUnscaledDiagram)
{
    ClassDiaCanvas canvas;
    ASSERT_NE(canvas.dia, nullptr);
    EXPECT_EQ(canvas.dia->sizeX, 0);
    EXPECT_EQ(canvas.lastClickTicks, 0);
    EXPECT_EQ(canvas.MouseStartX, 0);
    EXPECT_EQ(canvas.focusPolicy(), Qt::NoFocus);
    // With nothing bound, input is simply absorbed.
    canvas.Event_MouseDown(3, 3, false);
    canvas.Event_MouseDrag(9, 9);
    canvas.Event_MouseUp(9, 9);
    canvas.Event_MouseDown(3, 3, true);
}

TEST(DiaCanvas, ClickWithoutMovementAndDragSteps)
{
    CanvasFixture f;
    f.press({50, 50});
    f.move({50, 50}); // unchanged position: nothing
    f.release({50, 50});
    EXPECT_EQ(f.log, (Log{"click 50,50"}));

    // Ten pixels up in two steps and back down: the steps add up to the movement.
    f.log.clear();
    f.now += 100;
    f.press({60, 40});
    f.move({61, 37});
    f.move({61, 30});
    f.move({61, 30});
    f.move({58, 40});
    f.release({58, 40});
    EXPECT_EQ(f.log, (Log{"click 60,40", "drag -1,3", "drag 0,7", "drag 3,-10"}));
    EXPECT_EQ(f.canvas->MouseStartX, 58);
    EXPECT_EQ(f.canvas->MouseStartY, 40);

    // Moves without a press (no button held) are no drag.
    f.log.clear();
    f.move({10, 10}, Qt::NoButton);
    EXPECT_TRUE(f.log.empty());

    // A second button during a press is no new press; a press whose release got lost
    // does not block the next one.
    f.press({10, 10});
    f.send(QEvent::MouseButtonPress, Qt::RightButton, {12, 12}, Qt::LeftButton | Qt::RightButton);
    f.press({30, 30});
    f.move({30, 25});
    EXPECT_EQ(f.log, (Log{"click 10,10", "click 30,30", "drag 0,5"}));
}

TEST(DiaCanvas, ContextualPressRaisesOnlyRightClick)
{
    CanvasFixture f;
    f.press({20, 20}, Qt::RightButton);
    f.move({30, 30}, Qt::RightButton);
    f.release({30, 30}, Qt::RightButton);
    EXPECT_EQ(f.log, (Log{"right 20,20"}));
    // A plain click right after it is not a double-click with it.
    f.now += 1;
    f.click({20, 20});
    EXPECT_EQ(f.log, (Log{"right 20,20", "click 20,20"}));
}

TEST(DiaCanvas, DoubleClicksCountFromReleaseToRelease)
{
    const int32_t limit = ClassDiaCanvas::DoubleClickTicks();
    ASSERT_EQ(limit, QGuiApplication::styleHints()->mouseDoubleClickInterval() * 60 / 1000);
    struct Case { const char* what; int dx; int dy; int32_t ticks; bool isDouble; };
    const Case cases[] = {
        {"same place", 0, 0, 1, true},
        {"5 pixels off both ways", 5, -5, 1, true},
        {"6 pixels off in x", 6, 0, 1, false},
        {"6 pixels off in y", 0, -6, 1, false},
        {"exactly the interval", 0, 0, limit, true},
        {"one tick later", 0, 0, limit + 1, false},
    };
    for (const Case& c : cases) {
        CanvasFixture f;
        f.click({50, 50});
        f.now += c.ticks;
        f.click({50 + c.dx, 50 + c.dy});
        Log expected{"click 50,50", "click " + std::to_string(50 + c.dx) + "," + std::to_string(50 + c.dy)};
        if (c.isDouble)
            expected.push_back("double " + std::to_string(50 + c.dx) + "," + std::to_string(50 + c.dy));
        EXPECT_EQ(f.log, expected) << c.what;
    }
}

TEST(DiaCanvas, DoubleClickCornerCases)
{
    // Three quick clicks: a double-click at the second and at the third release.
    {
        CanvasFixture f;
        for (int i = 0; i < 3; ++i) {
            f.click({70, 30});
            f.now += 2;
        }
        EXPECT_EQ(f.log, (Log{"click 70,30", "click 70,30", "double 70,30", "click 70,30", "double 70,30"}));
    }
    // Qt turns the second quick press into a double-click event: it is just a press here.
    {
        CanvasFixture f;
        f.click({70, 30});
        f.now += 2;
        f.qtDoublePress({70, 30});
        f.release({70, 30});
        EXPECT_EQ(f.log, (Log{"click 70,30", "click 70,30", "double 70,30"}));
    }
    // Movement between the releases plays no part, only where they are.
    {
        CanvasFixture f;
        f.click({70, 30});
        f.press({72, 30});
        f.move({150, 90});
        f.move({73, 33});
        f.release({73, 33});
        EXPECT_EQ(f.log.back(), "double 73,33");
    }
    // The first release after the canvas is made has nothing to pair with, even near the
    // corner at tick 0 (the counter may be there just after start).
    {
        CanvasFixture f;
        f.now = 3;
        f.click({2, 2});
        EXPECT_EQ(f.log, (Log{"click 2,2"}));
        EXPECT_EQ(f.canvas->lastClickTicks, 3);
        EXPECT_EQ(f.canvas->lastClickX, 2);
    }
    // The tick counter wrapping around between two releases.
    {
        CanvasFixture f;
        f.now = INT32_MAX - 2;
        f.click({40, 40});
        f.now = INT32_MIN + 3;
        f.click({40, 40});
        EXPECT_EQ(f.log.back(), "double 40,40");
    }
}

TEST(DiaCanvas, HandlerErrorsStayInsideTheBarrier)
{
    QStringList reported;
    ExceptionBarrier::SetHandler([&](const QString& m) { reported << m; });
    CanvasFixture f;
    f.canvas->MouseClick = [](int, int) { throw RuntimeException(QStringLiteral("click failed")); };
    f.canvas->DoubleClick = [](int, int) { throw RuntimeException(QStringLiteral("double failed")); };
    f.click({10, 10});
    f.now += 1;
    f.click({10, 10});
    EXPECT_EQ(reported, (QStringList{"click failed", "click failed", "double failed"}));
    // The release was still stored.
    EXPECT_EQ(f.canvas->lastClickTicks, f.now);
}

TEST(DiaCanvas, PaintsBackdropThenPaintThenWhatWasDrawnOnScreen)
{
    ClassDiaCanvas canvas;
    canvas.resize(40, 20);
    QImage backdrop(40, 20, QImage::Format_RGB32);
    backdrop.fill(QColor(0, 0, 255));
    canvas.SetBackdrop(backdrop);
    auto pixel = [&](int x, int y) { return canvas.grab().toImage().pixel(x, y) & 0xFFFFFFu; };
    EXPECT_EQ(pixel(30, 10), 0x0000FFu);

    canvas.Paint = [](Graphics& g) {
        EXPECT_EQ(g.Width(), 40);
        g.ForeColor = 0xFF0000;
        g.FillRect(0, 0, 20, 20);
    };
    EXPECT_EQ(pixel(5, 10), 0xFF0000u);
    EXPECT_EQ(pixel(30, 10), 0x0000FFu);

    canvas.Clear();
    EXPECT_EQ(pixel(5, 10), 0xFFFFFFu);
    EXPECT_EQ(pixel(30, 10), 0xFFFFFFu);
    canvas.DrawOnScreen([](Graphics& g) {
        g.ForeColor = 0x00FF00;
        g.FillRect(30, 0, 10, 20);
    });
    EXPECT_EQ(pixel(35, 10), 0x00FF00u);
    EXPECT_EQ(pixel(5, 10), 0xFFFFFFu); // the erase stays too

    canvas.Refresh();
    EXPECT_EQ(pixel(5, 10), 0xFF0000u);
    EXPECT_EQ(pixel(35, 10), 0x0000FFu);

    // A failing paint handler is reported, not thrown through Qt.
    QStringList reported;
    ExceptionBarrier::SetHandler([&](const QString& m) { reported << m; });
    canvas.Paint = [](Graphics&) { throw RuntimeException(QStringLiteral("paint failed")); };
    canvas.grab();
    EXPECT_EQ(reported, QStringList{"paint failed"});
}

TEST(DiaCanvas, DropsOnlyAcceptedFiles)
{
    QTemporaryDir dir;
    const QString png = dir.filePath("a.png");
    const QString txt = dir.filePath("b.txt");
    ClassDiaCanvas canvas;
    canvas.resize(100, 40);
    QStringList dropped;
    canvas.DropObject = [&](const QString& path) { dropped << path; };

    auto drop = [&](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &enter);
        QDropEvent dropEvent(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &dropEvent);
        return enter.isAccepted();
    };

    // Not accepting drops at all.
    EXPECT_FALSE(drop({QUrl::fromLocalFile(png)}));
    EXPECT_TRUE(dropped.isEmpty());

    canvas.AcceptFileDrop([](const QString& path) { return path.endsWith(".png"); });
    EXPECT_TRUE(canvas.acceptDrops());
    EXPECT_FALSE(drop({QUrl::fromLocalFile(txt)}));
    EXPECT_TRUE(dropped.isEmpty());
    EXPECT_TRUE(drop({QUrl::fromLocalFile(txt), QUrl::fromLocalFile(png)}));
    EXPECT_EQ(dropped, QStringList{png});
    EXPECT_FALSE(drop({QUrl(QStringLiteral("https://example.org/a.png"))}));
    EXPECT_EQ(dropped.size(), 1);
}
