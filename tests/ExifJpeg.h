#pragma once
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QRgb>
#include <QString>

// Pictures as a phone writes them: JPEG bytes with an EXIF orientation tag.
namespace ExifJpeg {

// A picture left half red, right half blue.
inline QImage RedBlue(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, x < width / 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    return image;
}

// image as JPEG, with an APP1 segment right after the start marker that holds a
// big-endian TIFF header and one IFD of one entry: Orientation (0x0112), SHORT.
inline QByteArray WithOrientation(const QImage& image, int orientation)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "jpeg", 100))
        return QByteArray();
    QByteArray tiff("MM\x00\x2A\x00\x00\x00\x08", 8); // byte order, magic, first IFD at 8
    tiff += QByteArray("\x00\x01", 2);                  // one entry
    tiff += QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01", 8); // tag, type SHORT, count 1
    tiff += char(0);
    tiff += char(orientation);
    tiff += QByteArray(2, '\0');       // value padded to four bytes
    tiff += QByteArray(4, '\0');       // no next IFD
    const QByteArray body = QByteArray("Exif\x00\x00", 6) + tiff;
    const int length = int(body.size()) + 2;
    QByteArray app1("\xFF\xE1", 2);
    app1 += char((length >> 8) & 0xFF);
    app1 += char(length & 0xFF);
    app1 += body;
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

// The colour of one pixel by name: JPEG blurs colours a little, so each is named
// by its strongest channel.
inline QString ColourAt(const QImage& image, int x, int y)
{
    if (!image.valid(x, y))
        return QStringLiteral("outside");
    const QRgb c = image.pixel(x, y);
    if (qRed(c) > 160 && qGreen(c) < 100 && qBlue(c) < 100)
        return QStringLiteral("red");
    if (qBlue(c) > 160 && qRed(c) < 100 && qGreen(c) < 100)
        return QStringLiteral("blue");
    if (qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200)
        return QStringLiteral("white");
    return QStringLiteral("mixed");
}

} // namespace ExifJpeg
