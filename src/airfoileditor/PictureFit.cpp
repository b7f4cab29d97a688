#include "PictureFit.h"

#include "platform/NumberText.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cmath>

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
    // Whatever its shape, the dropped picture alone: its transparent parts and the
    // bands beside a wide one show white, never what was there before.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(target.rect(), Qt::white);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!fit.target.isEmpty())
        painter.drawImage(fit.target, source, fit.source);
}

PictureFit::Read PictureFit::From(const QByteArray& bytes, int targetWidth)
{
    Read read;
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    if (bytes.isEmpty() || !buffer.open(QIODevice::ReadOnly))
        return read;
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // A camera's picture stands as the camera was held (its EXIF orientation).
    reader.setAutoTransform(true);
    // The reader scales before it turns: the scaled size is the file's way round.
    const QSize stored = reader.size();
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    read.size = turned ? stored.transposed() : stored;
    // Twice the target's width keeps the detail a smooth fit down to it needs; both
    // the crop and the band take their rows in proportion to the width.
    QSize decoded = stored;
    const int wanted = 2 * std::max(1, targetWidth);
    if (read.size.isValid() && read.size.width() > wanted) {
        const double f = double(wanted) / read.size.width();
        reader.setScaledSize(QSize(std::max(1, int(std::lround(stored.width() * f))),
                                   std::max(1, int(std::lround(stored.height() * f)))));
        // Decoded at that size only by a reader that scales as it reads.
        if (reader.supportsOption(QImageIOHandler::ScaledSize))
            decoded = reader.scaledSize();
    }
    if (reader.read(&read.image) && read.image.width() >= 1 && read.image.height() >= 1)
        return read;
    read.image = QImage();
    // The reader's own limit on the memory of one picture, at four bytes a pixel.
    const double limit = double(QImageReader::allocationLimit()) * 1024 * 1024;
    read.tooLarge = decoded.isValid() && limit > 0 && double(decoded.width()) * decoded.height() * 4 > limit;
    return read;
}
