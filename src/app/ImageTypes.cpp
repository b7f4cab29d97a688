/*
 * Fills in and registers the five picture types, each with the same creator code, and gives their
 * names as one ';'-joined string.
 */
#include "ImageTypes.h"

namespace ImageTypes {

FileType pImageJpeg;
FileType pImageBitmap;
FileType pImagePNG;
FileType pImageGif;
FileType pImageTif;

namespace {
void define(FileType& type, const char* name, const char* extensions, const char* macType)
{
    type.Name = QString::fromLatin1(name);
    type.Extensions = QString::fromLatin1(extensions);
    type.MacType = QString::fromLatin1(macType);
    type.MacCreator = QStringLiteral("prvw");
    type.Register();
}
} // namespace

void _Initialize()
{
    // Several extensions share one type, separated by ';'.
    define(pImageJpeg, "image/jpeg", ".jfif;.jpe;.jpeg;.jpg", "JPEG");
    define(pImageBitmap, "image/bitmap", ".bmp", "BMPf");
    define(pImagePNG, "image/PNG", ".png", "PNGf");
    define(pImageGif, "image/gif", ".gif", "GIFf");
    define(pImageTif, "image(tif", ".tif;.tiff", "TIFF");
}

QString All()
{
    // The names as in _Initialize, written out here; a ';' follows the last one too.
    return QStringLiteral("image/jpeg;image/bitmap;image/PNG;image/gif;image(tif;");
}

} // namespace ImageTypes
