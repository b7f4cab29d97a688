/*
 * Checks that file paths map to registered type names by their ending, that the Mac type and
 * creator codes and the file dialog filter strings come out as expected, and that the image type
 * list names only registered types; each test fills the registries first.
 */
#include "app/FileTypes.h"
#include "app/ImageTypes.h"

#include <gtest/gtest.h>

TEST(FileTypes, DatabaseAndImportFilesAreKnownByTheirEndings)
{
    FileTypes::_Initialize();
    ImageTypes::_Initialize();
    struct Case { const char* path; const char* type; };
    // Case does not matter ("UPPER.RPD", "photo.JPG"), only the last ending counts ("rpd.bak" has
    // none known), and a folder path has no type, so each of these yields the empty string.
    const Case cases[] = {
        {"/data/HarnveldData_new.rpd", "hvdata"}, {"/data/UPPER.RPD", "hvdata"}, {"clark-y.prf", "Polaren"},
        {"apc10x6.prp", "Prop"}, {"photo.JPG", "image/jpeg"}, {"scan.tiff", "image(tif"}, {"scan.tif", "image(tif"},
        {"notes.txt", ""}, {"HarnveldData.rpd.bak", ""}, {"folder/", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileType::TypeOfPath(QString::fromLatin1(c.path)).toStdString(), c.type) << c.path;

    EXPECT_EQ(FileTypes::pHvdata.MacType, "BINA");
    EXPECT_EQ(FileTypes::pHvdata.MacCreator, "Hrnv");
    EXPECT_EQ(FileTypes::pText.MacCreator, "R*ch");
    EXPECT_EQ(FileType::DialogFilter({"hvdata"}), "hvdata (*.rpd)");
    EXPECT_EQ(FileType::DialogFilter({"image/jpeg"}), "image/jpeg (*.jfif *.jpe *.jpeg *.jpg)");
}

TEST(FileTypes, ImageTypeListKeepsItsTrailingSemicolon)
{
    ImageTypes::_Initialize();
    EXPECT_EQ(ImageTypes::All(), "image/jpeg;image/bitmap;image/PNG;image/gif;image(tif;");
    // A second call gives the same text, so asking again adds no further names.
    EXPECT_EQ(ImageTypes::All(), ImageTypes::All());
    // Every name in the list is a registered type, the TIFF one under its own spelling.
    for (const QString& name : ImageTypes::All().split(';', Qt::SkipEmptyParts))
        EXPECT_NE(FileType::Find(name), nullptr) << name.toStdString();
}
