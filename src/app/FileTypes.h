#pragma once
#include "FileType.h"

// The program's own file types: the database, the two import formats, text and any data.
namespace FileTypes {
extern FileType pText;
extern FileType pPolaren;
extern FileType pProp;
extern FileType pHvdata;
extern FileType pAny;
void _Initialize();
}
