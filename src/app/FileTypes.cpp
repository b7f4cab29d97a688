/*
 * Fills in and registers the program's five own file types in a fixed order, which TypeOfPath
 * follows when it matches a path's extension.
 */
#include "FileTypes.h"

namespace FileTypes {

FileType pText;
FileType pPolaren;
FileType pProp;
FileType pHvdata;
FileType pAny;

namespace {
void define(FileType& type, const char* name, const char* extensions, const char* macType, const char* creator)
{
    type.Name = QString::fromLatin1(name);
    type.Extensions = QString::fromLatin1(extensions);
    type.MacType = QString::fromLatin1(macType);
    type.MacCreator = QString::fromLatin1(creator);
    // Register skips a name already known, so calling _Initialize again adds nothing.
    type.Register();
}
} // namespace

void _Initialize()
{
    define(pText, "text", "", "TEXT", "R*ch");
    define(pPolaren, "Polaren", ".prf", "TEXT", "????");
    define(pProp, "Prop", ".prp", "TEXT", "????");
    define(pHvdata, "hvdata", ".rpd", "BINA", "Hrnv");
    define(pAny, "any", "", "BINA", "????");
}

} // namespace FileTypes
