#include "LittleArrows.h"

#include "platform/ExceptionBarrier.h"

#include <QToolButton>

LittleArrows::LittleArrows(QWidget* parent)
    : QWidget(parent)
    , up_(new QToolButton(this))
    , down_(new QToolButton(this))
{
    up_->setObjectName(QStringLiteral("Up"));
    down_->setObjectName(QStringLiteral("Down"));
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
    const int half = height() / 2;
    up_->setGeometry(0, 0, width(), half);
    down_->setGeometry(0, half, width(), height() - half);
    QWidget::resizeEvent(event);
}
