#include "PictureFit.h"

#include "model/ClassProfile.h"
#include "platform/NumberText.h"

#include <QPainter>
#include <algorithm>

using NumberText::ToInt32;

PictureFit PictureFit::For(int ws, int hs, int wt, int ht)
{
    PictureFit fit;
    // Source pixels per target pixel along the width, and the source rows that the
    // target's height covers at that scale.
    const double scale = double(ws) / double(wt);
    const int32_t hc = ToInt32(double(ht) * scale);
    if (hc < hs) {
        fit.crop = true;
        const int32_t top = ToInt32(double(hs - hc) / 2.0);
        // A target thinner than one source row still takes one row.
        fit.source = QRect(0, top, ws, std::max(1, hc));
        fit.target = QRect(0, 0, wt, ht);
    } else {
        const int32_t top = ToInt32((double(hc - hs) / 2.0) / scale);
        const int32_t height = ToInt32(double(hs) / scale);
        fit.source = QRect(0, 0, ws, hs);
        fit.target = QRect(0, top, wt, height);
    }
    return fit;
}

void PictureFit::Draw(QImage& target, const QImage& source)
{
    if (target.isNull() || source.isNull())
        return;
    const PictureFit fit = For(source.width(), source.height(), target.width(), target.height());
    QPainter painter(&target);
    if (!fit.crop) {
        // The bands above and below show a blank picture, not what was there before.
        QImage blank(ClassProfile::PicWidth, ClassProfile::PicHeight, QImage::Format_RGB888);
        blank.fill(Qt::white);
        painter.drawImage(QPoint(0, 0), blank);
    }
    if (!fit.target.isEmpty())
        painter.drawImage(fit.target, source, fit.source);
}
