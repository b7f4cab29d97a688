#include "ClassDiaCanvas.h"

#include "platform/ExceptionBarrier.h"
#include "platform/NumberText.h"
#include "platform/PainterGraphics.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QUrl>
#include <algorithm>
#include <cstdlib>

namespace {
// Handlers of the window run inside the barrier, so nothing they throw crosses Qt's event loop.
template <class F, class... Args>
void fire(const F& handler, Args... args)
{
    if (handler)
        ExceptionBarrier::Run([&] { handler(args...); });
}

int32_t clamp32(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
} // namespace

ClassDiaCanvas::ClassDiaCanvas(QWidget* parent)
    : QWidget(parent)
    , dia(std::make_unique<ClassDiagram>())
{
    setFocusPolicy(Qt::NoFocus);
}

ClassDiaCanvas::~ClassDiaCanvas() = default;

int32_t ClassDiaCanvas::SystemTicks()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // Wraps like a 32-bit tick counter; the comparison of two ticks is done modulo 2^32.
    return int32_t(uint32_t(uint64_t(clock.elapsed()) * 60 / 1000));
}

int32_t ClassDiaCanvas::DoubleClickTicks()
{
    return NumberText::ToInt32(QGuiApplication::styleHints()->mouseDoubleClickInterval() * 60.0 / 1000.0);
}

int32_t ClassDiaCanvas::ticks() const
{
    return TickCount ? TickCount() : SystemTicks();
}

void ClassDiaCanvas::SetBackdrop(const QImage& picture)
{
    backdrop_ = picture;
    Refresh();
}

void ClassDiaCanvas::Refresh()
{
    screen_ = QImage();
    onScreen_.clear();
    update();
}

void ClassDiaCanvas::Clear()
{
    // Nothing drawn before is left to draw again.
    onScreen_.clear();
    DrawOnScreen([](Graphics& g) { g.ClearRect(0, 0, g.Width(), g.Height()); });
}

// Qt paints widgets only in paint events; what the program draws "on screen" goes into a
// layer above the picture, which stays until the program refreshes the canvas. It is
// drawn at the screen's ratio, and drawn again when that changes.
void ClassDiaCanvas::DrawOnScreen(const std::function<void(Graphics& g)>& draw)
{
    if (width() <= 0 || height() <= 0)
        return;
    onScreen_.push_back(draw);
    if (!screenFits(devicePixelRatio())) {
        remakeScreen(devicePixelRatio());
    } else {
        PainterGraphics g(&screen_);
        draw(g);
    }
    update();
}

bool ClassDiaCanvas::screenFits(qreal ratio) const
{
    return !screen_.isNull() && screen_.devicePixelRatio() == ratio && screen_.size() == size() * ratio;
}

void ClassDiaCanvas::remakeScreen(qreal ratio)
{
    screen_ = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    screen_.setDevicePixelRatio(ratio);
    screen_.fill(Qt::transparent);
    PainterGraphics g(&screen_);
    for (const auto& draw : onScreen_)
        draw(g);
}

void ClassDiaCanvas::AcceptFileDrop(std::function<bool(const QString& path)> accepts)
{
    acceptsDrop_ = std::move(accepts);
    setAcceptDrops(bool(acceptsDrop_));
}

bool ClassDiaCanvas::Event_MouseDown(int32_t x, int32_t y, bool contextual)
{
    if (contextual) {
        // No drag steps and no release follow, so it takes no part in double-clicks.
        fire(RightClick, x, y);
        return false;
    }
    MouseStartX = x;
    MouseStartY = y;
    fire(MouseClick, x, y);
    return true;
}

// Time and distance count from release to release. The state is stored before the
// window hears of it, since its handler may close the window.
void ClassDiaCanvas::Event_MouseUp(int32_t x, int32_t y)
{
    const int32_t t = ticks();
    const int32_t limit = DoubleClickTicks();
    const int32_t elapsed = int32_t(uint32_t(t) - uint32_t(lastClickTicks));
    // Without an earlier release a single click is never a double-click, whatever the clock.
    const bool isDouble = released_ && elapsed <= limit && std::llabs(int64_t(x) - lastClickX) <= 5
                          && std::llabs(int64_t(y) - lastClickY) <= 5;
    lastClickTicks = t;
    lastClickX = x;
    lastClickY = y;
    released_ = true;
    if (isDouble)
        fire(DoubleClick, x, y);
}

void ClassDiaCanvas::Event_MouseDrag(int32_t x, int32_t y)
{
    if (x == MouseStartX && y == MouseStartY)
        return;
    const int32_t dx = clamp32(int64_t(MouseStartX) - x);
    const int32_t dy = clamp32(int64_t(MouseStartY) - y);
    MouseStartX = x;
    MouseStartY = y;
    fire(ValueDragged, dx, dy);
}

void ClassDiaCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!backdrop_.isNull())
        painter.drawImage(QPoint(0, 0), backdrop_);
    if (Paint) {
        painter.save();
        PainterGraphics g(&painter, width(), height());
        ExceptionBarrier::Run([&] { Paint(g); });
        painter.restore();
    }
    if (!screen_.isNull()) {
        const qreal ratio = PainterGraphics::RatioOf(painter);
        if (!screenFits(ratio))
            ExceptionBarrier::Run([&] { remakeScreen(ratio); });
        painter.drawImage(QPoint(0, 0), screen_);
    }
}

void ClassDiaCanvas::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (pressed_) {
        if (event->button() != pressButton_ && (event->buttons() & pressButton_))
            return; // a second button during a press
        pressed_ = false; // the release of the last press never reached the canvas
    }
    bool contextual = event->button() == Qt::RightButton;
#ifdef Q_OS_MACOS
    // Control-click (Qt's Meta on macOS) is the contextual click there.
    contextual = contextual || (event->button() == Qt::LeftButton && (event->modifiers() & Qt::MetaModifier));
#endif
    if (!contextual && event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    if (!contextual) {
        pressed_ = true;
        pressButton_ = event->button();
    }
    Event_MouseDown(p.x(), p.y(), contextual);
}

// Qt delivers the second press of a quick pair as a double-click event; the canvas counts
// double-clicks itself, so it is just a press.
void ClassDiaCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void ClassDiaCanvas::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!pressed_ || !(event->buttons() & pressButton_))
        return;
    const QPoint p = event->position().toPoint();
    Event_MouseDrag(p.x(), p.y());
}

void ClassDiaCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (!pressed_ || event->button() != pressButton_)
        return;
    pressed_ = false;
    pressButton_ = Qt::NoButton;
    const QPoint p = event->position().toPoint();
    Event_MouseUp(p.x(), p.y());
}

void ClassDiaCanvas::resizeEvent(QResizeEvent* event)
{
    // A hidden widget gets its resize late, at the first paint: keep a layer that fits.
    if (!screen_.isNull() && !screenFits(screen_.devicePixelRatio())) {
        screen_ = QImage();
        onScreen_.clear();
    }
    QWidget::resizeEvent(event);
}

QString ClassDiaCanvas::acceptedPath(const QMimeData* data) const
{
    if (!acceptsDrop_ || !data || !data->hasUrls())
        return {};
    QString found;
    ExceptionBarrier::Run([&] {
        for (const QUrl& url : data->urls()) {
            if (url.isLocalFile() && acceptsDrop_(url.toLocalFile())) {
                found = url.toLocalFile();
                return;
            }
        }
    });
    return found;
}

void ClassDiaCanvas::dragEnterEvent(QDragEnterEvent* event)
{
    if (!acceptedPath(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void ClassDiaCanvas::dropEvent(QDropEvent* event)
{
    const QString path = acceptedPath(event->mimeData());
    if (path.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    fire(DropObject, path);
}
