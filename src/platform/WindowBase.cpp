#include "WindowBase.h"
#include "ExceptionBarrier.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPalette>
#include <QRadioButton>
#include <QScreen>
#include <algorithm>

namespace {
bool appQuitting = false;

QMargins frameMargins(const QWidget* w)
{
    const QRect outer = w->frameGeometry();
    const QRect inner = w->geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}
} // namespace

bool WindowBase::AppQuitting() { return appQuitting; }
void WindowBase::SetAppQuitting(bool quitting) { appQuitting = quitting; }

QPoint WindowBase::PlaceInside(const QRect& frame, const QRect& available)
{
    if (!available.isValid())
        return frame.topLeft();
    // The far edges first, so the near ones win when the frame does not fit.
    const int x = std::max(std::min(frame.left(), available.right() + 1 - frame.width()), available.left());
    const int y = std::max(std::min(frame.top(), available.bottom() + 1 - frame.height()), available.top());
    return {x, y};
}

// A window that closes while a later one refuses cannot be brought back: every
// window answers before any closes.
bool WindowBase::CloseTogether(const std::vector<QPointer<WindowBase>>& windows)
{
    auto callOff = [&windows] {
        for (const QPointer<WindowBase>& w : windows)
            if (w && !w->closed_)
                w->Event_CloseCalledOff();
        return false;
    };
    for (const QPointer<WindowBase>& w : windows)
        if (w && !w->closed_ && !w->Event_AskBeforeClose())
            return callOff();
    for (const QPointer<WindowBase>& w : windows)
        if (w && !w->closed_ && !w->Event_PrepareClose())
            return callOff();
    bool all = true;
    for (const QPointer<WindowBase>& w : windows)
        if (w && !w->closed_ && !w->close())
            all = false;
    if (!all)
        callOff();
    return all;
}

void WindowBase::KeepOnScreen(const QWidget* opener)
{
    const QWidget* reference = opener ? opener : this;
    QScreen* screen = reference->screen();
    if (screen == nullptr)
        return;
    // The size the window will show with, its menu bar included.
    if (QLayout* l = layout())
        l->activate();
    const QMargins margins = frameMargins(isVisible() ? this : reference);
    const QRect frame(pos(), size().grownBy(margins));
    move(PlaceInside(frame, screen->availableGeometry()));
}

WindowBase::WindowBase(QWidget* parent)
    : QMainWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    content_ = new QWidget(this);
    setCentralWidget(content_);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (now != nullptr && now == menuWidget() && old != nullptr && old->window() == this)
            beforeMenuBar_ = old;
    });
}

void WindowBase::SetFixedContent(int width, int height, bool minimizable, bool white)
{
    content_->setFixedSize(width, height);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    if (white)
        SetLightSurface(Qt::white);
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (minimizable)
        flags |= Qt::WindowMinimizeButtonHint;
    setWindowFlags(flags);
}

// The desktop's text colours are chosen against its own window colour, which may be
// dark; on this surface they could vanish. Only the texts that stand on it take a
// dark colour: the desktop's controls draw their glyphs (a button's arrow, a
// scroll bar's) in the window text colour on a surface of their own, and keep the
// desktop's pair.
void WindowBase::SetLightSurface(const QBrush& surface)
{
    QPalette pal = content_->palette();
    pal.setBrush(QPalette::Window, surface);
    content_->setPalette(pal);
    content_->setAutoFillBackground(true);
    lightSurface_ = true;
    darkenSurfaceTexts();
}

// A greyed text stays readable too. These two colours become the text's own; the
// rest follows the surface and the desktop as before.
void WindowBase::darkenSurfaceTexts()
{
    if (!lightSurface_)
        return;
    for (QWidget* w : content_->findChildren<QWidget*>()) {
        if (!qobject_cast<QLabel*>(w) && !qobject_cast<QCheckBox*>(w) && !qobject_cast<QRadioButton*>(w)
            && !qobject_cast<QGroupBox*>(w))
            continue;
        QPalette pal = w->testAttribute(Qt::WA_SetPalette) ? w->palette() : QPalette();
        pal.setColor(QPalette::WindowText, Qt::black);
        pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x70, 0x70, 0x70));
        w->setPalette(pal);
    }
}

// Save is greyed in such a window; the title says why.
void WindowBase::SetFileTitle(const QString& title, bool readOnly)
{
    setWindowTitle(readOnly ? title + QStringLiteral(" (read-only)") : title);
}

void WindowBase::OnControlOpen(std::function<void()> open)
{
    controlOpens_.push_back(std::move(open));
}

void WindowBase::Build()
{
    ExceptionBarrier::Run([this] {
        CreateControls();
        // Opening code may register further controls' opening code; run in order.
        for (std::size_t i = 0; i < controlOpens_.size(); ++i) {
            auto open = controlOpens_[i];
            open();
        }
        controlOpens_.clear();
        darkenSurfaceTexts();
        built_ = true;
        Event_Open();
    });
}

void WindowBase::closeEvent(QCloseEvent* event)
{
    if (closed_) {
        event->accept();
        return;
    }
    bool cancel = false;
    ExceptionBarrier::Run([&] { cancel = Event_CancelClose(AppQuitting()); });
    if (cancel) {
        event->ignore();
        return;
    }
    closed_ = true;
    ExceptionBarrier::Run([this] { Event_Close(); });
    event->accept();
}

// A window that opens shows where the keys go, as it would after a Tab: the
// styles frame the focus only once the keyboard has moved it.
void WindowBase::showEvent(QShowEvent* event)
{
    setAttribute(Qt::WA_KeyboardFocusChange);
    QMainWindow::showEvent(event);
}

bool WindowBase::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        leaveMenuBar();
    return QMainWindow::event(event);
}

// A window left while its menu bar had the keys (Alt and a letter, then Escape)
// would come back with them on the bar, showing nothing and taking Escape. They
// go back to where they were before, or to the first control.
void WindowBase::leaveMenuBar()
{
    auto* bar = qobject_cast<QMenuBar*>(menuWidget());
    if (bar == nullptr || focusWidget() != bar || bar->activeAction() != nullptr)
        return;
    QWidget* next = beforeMenuBar_;
    if (next == nullptr || next->window() != this || !next->isVisible() || !next->isEnabled()) {
        next = nullptr;
        for (QWidget* w = nextInFocusChain(); w != nullptr && w != this; w = w->nextInFocusChain())
            if (content_->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
                next = w;
                break;
            }
    }
    if (next != nullptr)
        next->setFocus(Qt::ActiveWindowFocusReason);
}

void WindowBase::BringToFront(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}
