#include "WindowBase.h"
#include "ExceptionBarrier.h"

#include <QCloseEvent>
#include <QLayout>
#include <QPalette>

namespace {
bool appQuitting = false;
}

bool WindowBase::AppQuitting() { return appQuitting; }
void WindowBase::SetAppQuitting(bool quitting) { appQuitting = quitting; }

WindowBase::WindowBase(QWidget* parent)
    : QMainWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    content_ = new QWidget(this);
    setCentralWidget(content_);
}

void WindowBase::SetFixedContent(int width, int height, bool minimizable, bool white)
{
    content_->setFixedSize(width, height);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    if (white) {
        QPalette pal = content_->palette();
        pal.setColor(QPalette::Window, Qt::white);
        content_->setPalette(pal);
        content_->setAutoFillBackground(true);
    }
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (minimizable)
        flags |= Qt::WindowMinimizeButtonHint;
    setWindowFlags(flags);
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
