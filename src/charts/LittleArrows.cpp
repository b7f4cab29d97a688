#include "LittleArrows.h"

#include "platform/ExceptionBarrier.h"

#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>
#include <algorithm>

LittleArrows::LittleArrows(QWidget* parent)
    : QWidget(parent)
    , up_(new QToolButton(this))
    , down_(new QToolButton(this))
{
    up_->setObjectName(QStringLiteral("Up"));
    down_->setObjectName(QStringLiteral("Down"));
    // Reached by Tab only: a click on an arrow leaves the focus where it was, so a
    // field being typed in is not left by it.
    setFocusPolicy(Qt::TabFocus);
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(false);
        // Held down, the arrows step on, like the arrows of a number field.
        b->setAutoRepeat(true);
    }
    connect(up_, &QToolButton::clicked, this, ExceptionBarrier::Guard([this](bool) {
                if (Up)
                    Up();
            }));
    connect(down_, &QToolButton::clicked, this, ExceptionBarrier::Guard([this](bool) {
                if (Down)
                    Down();
            }));
}

void LittleArrows::resizeEvent(QResizeEvent* event)
{
    placeButtons();
    QWidget::resizeEvent(event);
}

// With the focus, the arrows stand inside a frame of the highlight colour.
void LittleArrows::placeButtons()
{
    const int m = hasFocus() ? 1 : 0;
    const int inner = std::max(0, height() - 2 * m);
    const int half = inner / 2;
    const int w = std::max(0, width() - 2 * m);
    up_->setGeometry(m, m, w, half);
    down_->setGeometry(m, m + half, w, inner - half);
}

// A key steps only where its arrow would: a grey arrow is no step to take.
void LittleArrows::keyPressEvent(QKeyEvent* event)
{
    QToolButton* button = nullptr;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_PageUp: button = up_; break;
    case Qt::Key_Down:
    case Qt::Key_PageDown: button = down_; break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
    if (!button->isEnabled())
        return;
    const std::function<void()> step = button == up_ ? Up : Down;
    if (step)
        ExceptionBarrier::Run(step);
}

void LittleArrows::focusInEvent(QFocusEvent* event)
{
    placeButtons();
    update();
    QWidget::focusInEvent(event);
}

void LittleArrows::focusOutEvent(QFocusEvent* event)
{
    placeButtons();
    update();
    QWidget::focusOutEvent(event);
}

void LittleArrows::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Highlight));
}
