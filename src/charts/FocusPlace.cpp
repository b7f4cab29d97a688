#include "FocusPlace.h"

#include "platform/ExceptionBarrier.h"
#include "platform/PainterGraphics.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPalette>

FocusPlace::FocusPlace(QWidget* canvas)
    : QWidget(canvas)
{
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FocusPlace::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        // A key held down chooses once: held on a picture it would open a window
        // at every repeat.
        if (Chosen && !event->isAutoRepeat())
            ExceptionBarrier::Run([this] { Chosen(); });
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Nothing of its own but the focus frame: the canvas shows through.
void FocusPlace::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    QPen pen(palette().color(QPalette::Active, QPalette::Highlight));
    PainterGraphics::SetLineWidth(pen, 2, PainterGraphics::RatioOf(painter));
    painter.setPen(pen);
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
}
