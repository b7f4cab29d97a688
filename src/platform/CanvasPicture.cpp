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
    anew(drawn_);
}

void CanvasPicture::Draw(const std::function<void(Graphics& g)>& draw)
{
    drawn_ = draw;
    drawOn(plain_);
    drawOn(fine_);
}

void CanvasPicture::Clear()
{
    anew(nullptr);
}

void CanvasPicture::anew(const std::function<void(Graphics& g)>& draw)
{
    plain_.fill(Qt::white);
    fine_.fill(Qt::white);
    Draw(draw);
}

// The same drawing on both pictures, so the printout is what the screen shows.
void CanvasPicture::drawOn(QImage& picture)
{
    if (picture.isNull() || !drawn_)
        return;
    PainterGraphics g(&picture);
    drawn_(g);
}

void CanvasPicture::Show(Graphics& g)
{
    if (plain_.isNull())
        return;
    if (g.DevicePixelRatio() != Shown().devicePixelRatio())
        make(g.DevicePixelRatio());
    g.DrawPicture(Shown(), 0, 0);
}
