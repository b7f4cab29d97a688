#include "GreyTip.h"
#include "ExceptionBarrier.h"

#include <QEvent>
#include <QWidget>

GreyTip::GreyTip(QWidget* control, std::function<QString()> reason)
    : QObject(control)
    , control_(control)
    , reason_(std::move(reason))
{
    control->installEventFilter(this);
    update();
}

void GreyTip::Install(QWidget* control, std::function<QString()> reason)
{
    if (control)
        new GreyTip(control, std::move(reason));
}

// A grey control still gets its tip events; the reason may have changed since it
// turned grey (another field typed into), so it is asked again here.
bool GreyTip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == control_ && (event->type() == QEvent::EnabledChange || event->type() == QEvent::ToolTip))
        ExceptionBarrier::Run([this] { update(); });
    return QObject::eventFilter(watched, event);
}

void GreyTip::update()
{
    control_->setToolTip(control_->isEnabled() || !reason_ ? QString() : reason_());
}
