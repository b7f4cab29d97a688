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

// On a scaled screen only the picture shown is drawn at once: the one at a pixel a
// point serves printouts, and is drawn when one asks for it.
void CanvasPicture::Draw(const std::function<void(Graphics& g)>& draw)
{
    drawn_ = draw;
    if (fine_.isNull()) {
        drawOn(plain_);
    } else {
        drawOn(fine_);
        plainBehind_ = !plain_.isNull();
    }
}

const QImage& CanvasPicture::Plain() const
{
    if (plainBehind_) {
        plainBehind_ = false;
        plain_.fill(Qt::white);
        drawOn(plain_);
    }
    return plain_;
}

void CanvasPicture::Clear()
{
    anew(nullptr);
}

void CanvasPicture::anew(const std::function<void(Graphics& g)>& draw)
{
    plain_.fill(Qt::white);
    fine_.fill(Qt::white);
    plainBehind_ = false;
    Draw(draw);
}

// The same drawing on both pictures, so the printout is what the screen shows.
void CanvasPicture::drawOn(QImage& picture) const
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
