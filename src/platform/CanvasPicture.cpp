#include "CanvasPicture.h"

#include "PainterGraphics.h"

#include <QWidget>

void CanvasPicture::Fit(const QWidget* widget, QImage::Format format)
{
    plain_ = QImage(widget->size(), format);
    make(widget->devicePixelRatio());
}

void CanvasPicture::make(qreal ratio)
{
    fine_ = QImage();
    if (ratio != 1 && !plain_.isNull()) {
        fine_ = QImage(plain_.size() * ratio, plain_.format());
        fine_.setDevicePixelRatio(ratio);
    }
    drawAll();
}

void CanvasPicture::Draw(const std::function<void(Graphics& g)>& draw)
{
    drawn_ = draw;
    drawAll();
}

void CanvasPicture::Clear()
{
    drawn_ = nullptr;
    drawAll();
}

// The same drawing twice, so the printout is what the screen shows.
void CanvasPicture::drawAll()
{
    for (QImage* picture : {&plain_, &fine_}) {
        if (picture->isNull())
            continue;
        picture->fill(Qt::white);
        if (drawn_) {
            PainterGraphics g(picture);
            drawn_(g);
        }
    }
}

void CanvasPicture::Show(Graphics& g)
{
    if (plain_.isNull())
        return;
    if (g.DevicePixelRatio() != Shown().devicePixelRatio())
        make(g.DevicePixelRatio());
    g.DrawPicture(Shown(), 0, 0);
}
