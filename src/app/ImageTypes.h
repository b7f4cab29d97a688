#pragma once
#include "FileType.h"

// The picture types that the airfoil picture accepts.
namespace ImageTypes {
extern FileType pImageJpeg;
extern FileType pImageBitmap;
extern FileType pImagePNG;
extern FileType pImageGif;
extern FileType pImageTif;
void _Initialize();
// The five type names in order, each followed by ";".
QString All();
}
