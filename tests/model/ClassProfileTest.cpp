/*
 * Checks ClassProfile, an airfoil record with up to six polars, along three paths. Profil2DB and
 * DB2Profil move the Profile row, its picture and its polars through the database. get_polaren
 * reads a polar text file into the record. StoredInstead compares the rows in the file with the
 * print taken when the airfoil was read or stored. Each test starts from a new, opened database
 * file, seeds and checks rows with direct SQL, and writes polar text files into the test folder.
 * Garbled input is tested against the record's limits of six polars of at most 33 points.
 */
#include "ModelTestSupport.h"
#include "TestSupport.h"
#include "model/ClassDB.h"
#include "model/ClassProfile.h"

#include <QPainter>
#include <gtest/gtest.h>

using ModelTest::Exec;
using ModelTest::Query;

namespace {

class ClassProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = folder.Path(QStringLiteral("airfoils.rpd"));
        ASSERT_TRUE(ClassDB().NewDB(path));
        ASSERT_EQ(db.OpenDB(path), ClassDB::Opened);
    }

    // An airfoil with n polars of 3 points, stored with its polars.
    int32_t storeAirfoil(const QString& name, int n)
    {
        ClassProfile prof(&db);
        prof.name = name;
        prof.delta_beta = 1.5;
        prof.n_res = n;
        prof.Rem1 = QStringLiteral("first");
        prof.Rem2 = QStringLiteral("second");
        // All six Re slots are filled, 50000 to 300000, so polar k is stored at Re 50000*(k+1);
        // polar 1 sits at 100000, the number later tests delete or alter by.
        for (int k = 0; k < 6; ++k)
            prof.re[std::size_t(k)] = 50000.0 * (k + 1);
        for (int k = 0; k < n; ++k) {
            auto& polar = prof.Polare[std::size_t(k)];
            polar = std::make_unique<ClassPolare>(&db);
            polar->n_points = 3;
            for (int j = 0; j < 3; ++j) {
                polar->alpha[std::size_t(j)] = 4 * j;
                // Point j of polar k gets ca 0.2 + 0.1k + 0.4j; polar 2 has 0.4 at point 0 and 0.8
                // at point 1, values later tests look for.
                polar->ca[std::size_t(j)] = 0.2 + 0.1 * k + 0.4 * j;
                polar->cw[std::size_t(j)] = 0.01 + 0.001 * j;
            }
        }
        // The row is stored first because each Polare2DB call below needs prof.id, which Profil2DB
        // sets for a new record.
        prof.Profil2DB();
        for (int k = 0; k < n; ++k)
            prof.Polare[std::size_t(k)]->Polare2DB(prof.id, prof.re[std::size_t(k)]);
        return prof.id;
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString file = folder.Path(name);
        ModelTest::WriteFile(file, bytes);
        return file;
    }

    ModelTest::Folder folder;
    QString path;
    ClassDB db;
};

// A 180 by 40 RGB32 image, the size Makepic also produces, white with one blue rectangle, so a
// round trip can be compared pixel by pixel.
QImage samplePicture()
{
    QImage picture(180, 40, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.fillRect(10, 5, 60, 20, Qt::blue);
    return picture;
}

TEST_F(ClassProfileTest, StoresAndLoadsTheRowItsPolarsAndItsPicture)
{
    ClassProfile prof(&db);
    // A name with a quote and SQL text; the store must still create row 1 and leave the Profile
    // table in place.
    prof.name = QStringLiteral("O'Brien; DROP TABLE Profile");
    prof.delta_beta = -0.75;
    prof.n_res = 2;
    prof.re = {100000, 200000, 3, 4, 5, 6, 7};
    prof.Rem1 = QStringLiteral("first 'remark'");
    prof.Rem2 = QStringLiteral("zweite Bemerkung äöü");
    prof.pic = samplePicture();
    prof.Profil2DB();
    ASSERT_EQ(prof.id, 1);
    prof.name = QStringLiteral("renamed");
    // A second store of the same record updates row 1 rather than adding a row, as the single row
    // in the query below shows.
    prof.Profil2DB();
    EXPECT_EQ(prof.id, 1); // the same row again
    // Slots past the two polars are stored as 0, whatever the record holds there.
    EXPECT_EQ(Query(path, QStringLiteral("select myid, name, delta_beta, polarcnt, typeof(polarcnt), re0, re1, re2, "
                                         "re5, rem1, rem2 from Profile")),
              QStringList(QStringLiteral("1|renamed|-0.75|2|integer|100000.0|200000.0|0.0|0.0|first 'remark'|"
                                         "zweite Bemerkung äöü")));
    // Base64 in lines of 76 characters.
    const QString stored = Query(path, QStringLiteral("select pic from Profile")).value(0);
    // The picture column holds base64 broken by CR LF; a full first line of 76 characters shows
    // that the text runs over more than one line.
    const QStringList lines = stored.split(QStringLiteral("\r\n"));
    EXPECT_GT(lines.size(), 1);
    for (const QString& line : lines)
        EXPECT_LE(line.size(), 76);
    EXPECT_EQ(lines.first().size(), 76);

    const int32_t key = storeAirfoil(QStringLiteral("with polars"), 3);
    ClassProfile back(&db);
    // Its two polars were never stored: the row loads, the result says incomplete.
    EXPECT_EQ(back.DB2Profil(1), 0);
    EXPECT_EQ(back.id, 1);
    EXPECT_EQ(back.name, QStringLiteral("renamed"));
    EXPECT_EQ(back.Rem2, prof.Rem2);
    // The picture may come back in another format, so it is converted before the pixel comparison.
    EXPECT_EQ(back.pic.convertToFormat(QImage::Format_RGB32), samplePicture());
    EXPECT_EQ(back.DB2Profil(key), key);
    EXPECT_EQ(back.n_res, 3);
    EXPECT_DOUBLE_EQ(back.delta_beta, 1.5);
    // Loading the second airfoil into the same object replaces the earlier picture with a null
    // one; its column holds empty text, not NULL.
    EXPECT_TRUE(back.pic.isNull()); // stored without a picture
    EXPECT_EQ(Query(path, QStringLiteral("select pic, typeof(pic) from Profile where myid=2")),
              QStringList(QStringLiteral("|text")));
    EXPECT_EQ(back.Polare[2]->n_points, 3);
    // Polar 2, point 1: 0.2 + 0.1*2 + 0.4*1 = 0.8.
    EXPECT_DOUBLE_EQ(back.Polare[2]->ca[1], 0.2 + 0.2 + 0.4);
    EXPECT_TRUE(TestSupport::Prompts().Messages().isEmpty());
}

TEST_F(ClassProfileTest, APictureThatCannotBeReadIsWrittenBackUnchanged)
{
    const QString garbage = QStringLiteral("this is no picture\r\n@@@");
    // Picture text that is no image data, inserted directly, bypassing Profil2DB.
    Exec(path, QStringLiteral("insert into Profile(myid, name, polarcnt, pic) values(1, 'odd', 0, '%1')").arg(garbage));
    ClassProfile prof(&db);
    ASSERT_EQ(prof.DB2Profil(1), 1);
    // The unreadable picture leaves pic null, yet the next store writes the stored text back
    // unchanged.
    EXPECT_TRUE(prof.pic.isNull());
    prof.name = QStringLiteral("odd, renamed");
    prof.Profil2DB();
    EXPECT_EQ(Query(path, QStringLiteral("select name, pic from Profile")),
              QStringList(QStringLiteral("odd, renamed|") + garbage));

    // Replacing it is what changes it: a new picture, or none.
    prof.Makepic();
    EXPECT_EQ(prof.pic.size(), QSize(180, 40));
    EXPECT_EQ(prof.pic.depth(), 32);
    prof.Profil2DB();
    ClassProfile back(&db);
    back.DB2Profil(1);
    EXPECT_EQ(back.pic.size(), QSize(180, 40));
    back.SetPic(QImage());
    back.Profil2DB();
    // After SetPic with a null image, the next store empties the column.
    EXPECT_EQ(Query(path, QStringLiteral("select pic from Profile")), QStringList(QString()));
}

TEST_F(ClassProfileTest, LoadingKeepsWhatItCannotLoad)
{
    const int32_t three = storeAirfoil(QStringLiteral("three"), 3);
    const int32_t four = storeAirfoil(QStringLiteral("four"), 4);
    ClassProfile prof(&db);
    ASSERT_EQ(prof.DB2Profil(four), four);

    // Key 0 or a missing row: id 0, everything else as it was.
    for (int32_t key : {0, 99}) {
        EXPECT_EQ(prof.DB2Profil(key), 0);
        EXPECT_EQ(prof.id, 0);
        EXPECT_EQ(prof.name, QStringLiteral("four"));
        EXPECT_EQ(prof.n_res, 4);
    }

    // The second of three polars without points: the result is 0, polar 1 is empty,
    // and polar 2 is still this airfoil's, never the earlier airfoil's.
    prof.Polare[2]->ca[0] = 42;
    // Airfoil three's polar 1 sits at Re 100000, so this removes every point of its second polar.
    Exec(path, QStringLiteral("delete from Polare where profil_id=%1 and Re=100000").arg(three));
    EXPECT_EQ(prof.DB2Profil(three), 0);
    EXPECT_EQ(prof.id, three);
    EXPECT_EQ(prof.name, QStringLiteral("three"));
    EXPECT_EQ(prof.Polare[0]->n_points, 3);
    EXPECT_EQ(prof.Polare[1]->n_points, 0);
    EXPECT_EQ(prof.Polare[2]->n_points, 3);
    // Three's polar 2, point 0: 0.2 + 0.1*2 = 0.4, replacing the 42.
    EXPECT_DOUBLE_EQ(prof.Polare[2]->ca[0], 0.4);

    // The polar count indexes the slots: whatever the file says, 0 ... 6.
    struct Case {
        const char* stored;
        int n_res;
    };
    // The stored count is truncated toward zero and kept within 0 to 6: 2.7 gives 2, 99 and 1e300
    // give 6, while -3 and text give 0.
    for (const Case& c : {Case{"-3", 0}, Case{"2.7", 2}, Case{"99", 6}, Case{"1e300", 6}, Case{"'x'", 0}}) {
        // The literal goes into the SQL as written, so 'x' is stored as text and 1e300 as a real.
        Exec(path, QStringLiteral("update Profile set polarcnt=%1 where myid=%2").arg(QLatin1String(c.stored)).arg(four));
        ClassProfile fresh(&db);
        fresh.DB2Profil(four);
        EXPECT_EQ(fresh.n_res, c.n_res) << c.stored;
    }
}

TEST_F(ClassProfileTest, ReadsThePolarFile)
{
    ClassProfile prof(&db);
    // Set before reading to show that the file reader leaves the database key alone.
    prof.id = 7;
    QString error;
    // The example file holds one polar of two points; points read from a file carry key 0 until
    // they are stored.
    ASSERT_TRUE(prof.get_polaren(TestSupport::DataPath(QStringLiteral("airfoil_example.prf")), &error));
    EXPECT_EQ(prof.name, QStringLiteral("Test airfoil"));
    EXPECT_DOUBLE_EQ(prof.delta_beta, 1.5);
    ASSERT_EQ(prof.n_res, 1);
    EXPECT_DOUBLE_EQ(prof.re[0], 100000);
    const ClassPolare& polar = *prof.Polare[0];
    EXPECT_EQ(polar.n_points, 2);
    EXPECT_DOUBLE_EQ(polar.ca[1], 0.6);
    EXPECT_DOUBLE_EQ(polar.cw[1], 0.014);
    EXPECT_DOUBLE_EQ(polar.alpha[1], 4);
    EXPECT_EQ(polar.id[1], 0);
    EXPECT_EQ(prof.Rem1, QStringLiteral("first remark"));
    EXPECT_EQ(prof.Rem2, QStringLiteral("second remark"));
    EXPECT_EQ(prof.id, 7); // not in the file

    // A missing file and the folder path with no file name both fail with the same message, and
    // the record keeps what it read before.
    for (const QString& unreadable : {folder.Path(QStringLiteral("missing.prf")), folder.Path(QString())}) {
        error.clear();
        EXPECT_FALSE(prof.get_polaren(unreadable, &error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot open the polar file"))) << error.toStdString();
        EXPECT_EQ(prof.name, QStringLiteral("Test airfoil"));
    }
}

// The interpolation needs ascending Reynolds numbers above 0: a file gives its
// polars in that order, each with its points, and one without such a number is refused.
TEST_F(ClassProfileTest, APolarFileReadsInAscendingReynoldsOrder)
{
    ClassProfile prof(&db);
    QString error;
    // Lines are the name, delta_beta and polar count, then for each polar its Re, point count and
    // that many "ca cw alpha" lines, then a skipped line and two remarks; here the polars come as
    // 300000, 100000, 200000 and load sorted.
    ASSERT_TRUE(prof.get_polaren(writeFile(QStringLiteral("desc.prf"),
                                           "d\n0\n3\n300000\n1\n0.3 0.03 3\n100000\n2\n0.1 0.01 1\n0.15 0.01 2\n"
                                           "200000\n1\n0.2 0.02 2\nskip\nr1\nr2\n"),
                                 &error))
        << error.toStdString();
    ASSERT_EQ(prof.n_res, 3);
    const double firstCa[] = {0.1, 0.2, 0.3};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(prof.re[std::size_t(k)], 100000.0 * (k + 1));
        EXPECT_EQ(prof.Polare[std::size_t(k)]->n_points, k == 0 ? 2 : 1);
        EXPECT_EQ(prof.Polare[std::size_t(k)]->ca[0], firstCa[k]);
    }
    EXPECT_EQ(prof.Rem1, QStringLiteral("r1"));

    for (const char* re : {"0", "-5", "abc", ""}) {
        SCOPED_TRACE(re);
        error.clear();
        // Polar 2's Re is 0, negative, not a number or empty, and each is refused with the same
        // message naming polar 2.
        const QByteArray text = "bad\n0\n2\n100000\n1\n0.1 0.01 1\n" + QByteArray(re) + "\n1\n0.2 0.02 2\n";
        EXPECT_FALSE(prof.get_polaren(writeFile(QStringLiteral("bad.prf"), text), &error));
        EXPECT_EQ(error, QStringLiteral("Polar 2 of the polar file has no Re number above 0."));
    }
}

TEST_F(ClassProfileTest, GarbledPolarFilesNeverWritePastTheRecord)
{
    // points builds n identical point lines; polarText wraps a count and its lines into a
    // one-polar file at Re 100000, ending in a skipped line and remarks r1 and r2.
    auto points = [](int n, const char* line = "0.5 0.02 3") {
        QByteArray text;
        for (int i = 0; i < n; ++i)
            text += QByteArray(line) + '\n';
        return text;
    };
    auto polarText = [&](const QByteArray& count, int lines) {
        return "one\n0\n1\n100000\n" + count + "\n" + points(lines) + "skip\nr1\nr2\n";
    };
    // 4000 fixed, non-text bytes, the same on every run.
    QByteArray junk(4000, '\0');
    for (int i = 0; i < junk.size(); ++i)
        junk[i] = char((i * 7919 + 13) % 256);
    // Seven polars of one point each, one more than the record holds.
    QByteArray sevenPolars = "seven\n0\n7\n";
    for (int k = 0; k < 7; ++k)
        sevenPolars += QByteArray::number(100000 * (k + 1)) + "\n1\n0.5 0.02 3\n";

    // n_res, points and rem1 are checked only when they are not -1 or nullptr; ok must always
    // agree with an empty error.
    struct Case {
        const char* what;
        QByteArray text;
        bool ok;
        int n_res;
        int points; // of polar 0, -1 for no check
        const char* rem1;
    };
    const Case cases[] = {
        {"example with CR LF", "Test airfoil\r\n1.5\r\n1\r\n100000\r\n2\r\n0.2 0.010 0\r\n0.6 0.014 4\r\nx\r\nfirst remark\r\nsecond", true, 1, 2, "first remark"},
        {"example with CR", "Test airfoil\r1.5\r1\r100000\r2\r0.2 0.010 0\r0.6 0.014 4\rx\rfirst remark\rsecond", true, 1, 2, "first remark"},
        {"missing lines", "short\n1\n1\n100000\n2\n0.2 0.01 0\n", true, 1, 2, ""},
        {"empty file", "", true, 0, -1, ""},
        {"polar count -3", "neg\n0\n-3\nline 4\nline 5\nline 6\n", true, 0, -1, "line 5"},
        {"polar count 0", "none\n0\n0\nline 4\nline 5\nline 6\n", true, 0, -1, "line 5"},
        {"polar count 2.7", "frac\n0\n2.7\n1e5\n1\n0 0 0\n2e5\n1\n0 0 0\nskip\nr1\n", true, 2, 1, "r1"},
        {"polar count 1e12", "huge\n0\n1e12\n" + points(400), false, 6, -1, ""},
        {"seven polars", sevenPolars, false, 6, 1, ""},
        {"point count -3", polarText("-3", 0), true, 1, 0, "r1"},
        {"point count 2.7", polarText("2.7", 2), true, 1, 2, "r1"},
        {"33 points", polarText("33", 33), true, 1, 33, "r1"},
        {"34 points", polarText("34", 34), false, 1, 33, ""},
        {"34 points in the first of three polars", "three\n0\n3\n100000\n34\n" + points(34), false, 1, 33, ""},
        {"point count 1e12", polarText("1e12", 40), false, 1, 33, ""},
        {"binary junk", junk, true, -1, -1, nullptr},
        {"name of 8 KiB", QByteArray(8192, 'n') + "\n0\n0\nx\nr1\n", true, 0, -1, "r1"},
        {"name past 8 KiB", QByteArray(8193, 'n') + "\n0\n0\nx\nr1\n", false, 0, -1, nullptr},
    };
    for (const Case& c : cases) {
        ClassProfile prof(&db);
        QString error;
        const bool ok = prof.get_polaren(writeFile(QStringLiteral("garbled.prf"), c.text), &error);
        EXPECT_EQ(ok, c.ok) << c.what;
        EXPECT_EQ(error.isEmpty(), c.ok) << c.what;
        // Whatever the input, the record holds at most six polars of at most 33 points, and each
        // counted polar slot is allocated.
        EXPECT_TRUE(prof.n_res >= 0 && prof.n_res <= 6) << c.what;
        for (int k = 0; k < prof.n_res; ++k) {
            ASSERT_TRUE(prof.Polare[std::size_t(k)]) << c.what;
            EXPECT_TRUE(prof.Polare[std::size_t(k)]->n_points >= 0 && prof.Polare[std::size_t(k)]->n_points <= 33);
        }
        if (c.n_res >= 0) {
            EXPECT_EQ(prof.n_res, c.n_res) << c.what;
        }
        if (c.points >= 0) {
            EXPECT_EQ(prof.Polare[0]->n_points, c.points) << c.what;
        }
        if (c.rem1) {
            EXPECT_EQ(prof.Rem1, QString::fromUtf8(c.rem1)) << c.what;
        }
    }

    // Tokens: a fourth is ignored, a missing third is 0, a decimal comma stops the number.
    ClassProfile prof(&db);
    ASSERT_TRUE(prof.get_polaren(
        writeFile(QStringLiteral("tokens.prf"), "t\n0\n1\n100000\n3\n0.25 0.01 2 99\n0.5\t0.02\n0,25 0,01 1\n")));
    const ClassPolare& polar = *prof.Polare[0];
    EXPECT_DOUBLE_EQ(polar.alpha[0], 2);
    EXPECT_DOUBLE_EQ(polar.cw[1], 0.02);
    EXPECT_DOUBLE_EQ(polar.alpha[1], 0);
    // Each comma token reads as 0, so both ca and cw are 0 on that line.
    EXPECT_DOUBLE_EQ(polar.ca[2], 0);
    EXPECT_DOUBLE_EQ(polar.cw[2], 0);
    // A name in a one-byte encoding still reads.
    ASSERT_TRUE(prof.get_polaren(writeFile(QStringLiteral("latin1.prf"), "G\xf6ttingen 398\n0\n0\n")));
    EXPECT_EQ(prof.name, QStringLiteral("Göttingen 398"));
}

} // namespace

// An airfoil stored with its polars, as the airfoil editor stores it (points
// rewritten, dropped and added, another writer's rows of key 0 or text among
// them), keeps the print it reads back with; a polar row another program changes
// makes it another airfoil than the one read, and a row gone makes it gone.
TEST_F(ClassProfileTest, AStoredAirfoilIsFoundAsItWasLeftWithItsPolars)
{
    // Foil's two polars sit at Re 50000 and 100000.
    const int32_t key = storeAirfoil(QStringLiteral("Foil"), 2);
    // A row keyed 0 with text in ca, added to polar 1 as another writer might add it; the print
    // comparisons below must still hold.
    Exec(path, QStringLiteral("insert into Polare(myid,profil_id,Re,ca,cw,alpha) values(0,%1,100000,'x',0.02,9)").arg(key));
    // Mirrors a store under one transaction: StoredInstead gives nothing while the file still
    // matches the print, then the row and each polar are written and committed, and
    // StoredWithPolars is called once the commit succeeds.
    auto save = [&](ClassProfile& prof) {
        ClassDB::Transaction unit(db);
        EXPECT_FALSE(prof.StoredInstead());
        prof.Profil2DB();
        for (int k = 0; k < prof.n_res; ++k)
            EXPECT_TRUE(prof.Polare[std::size_t(k)]->Polare2DB(prof.id, prof.re[std::size_t(k)]));
        EXPECT_TRUE(unit.Commit());
        prof.StoredWithPolars();
    };
    ClassProfile prof(&db);
    ASSERT_EQ(prof.DB2Profil(key), key);
    // DB2Profil leaves a print of the row and its polars as read.
    ASSERT_FALSE(prof.storedPrint.isEmpty());
    ClassPolare& first = *prof.Polare[0];
    first.n_points = 2; // the last two rows go
    first.ca[0] = 0.25;
    ClassPolare& second = *prof.Polare[1];
    second.n_points = 5; // two rows come
    second.alpha[3] = 12;
    second.alpha[4] = 16;
    // Negative zero, stored and read back, must still give a print equal to the one the save
    // leaves.
    prof.delta_beta = -0.0;
    save(prof);
    // A separate record reads the same key; its print must match the one that save left on prof.
    const auto readBack = [&] {
        ClassProfile back(&db);
        EXPECT_EQ(back.DB2Profil(key), key);
        return back.storedPrint;
    };
    EXPECT_EQ(readBack(), prof.storedPrint);
    // Polar 2 takes Re 150000 from storeAirfoil's slots and has no rows yet, so save inserts its
    // one point.
    prof.n_res = 3; // a third polar, of no rows yet
    prof.Polare[2] = std::make_unique<ClassPolare>(&db);
    prof.Polare[2]->n_points = 1;
    save(prof);
    EXPECT_EQ(readBack(), prof.storedPrint);

    {
        // Another program changes one point's cw; StoredInstead now reports the stored airfoil as
        // still present and still named Foil.
        Exec(path, QStringLiteral("update Polare set cw=0.5 where profil_id=%1 and Re=100000 and alpha=12").arg(key));
        ClassDB::Transaction unit(db);
        const std::optional<RowPrint::Found> found = prof.StoredInstead();
        ASSERT_TRUE(found);
        EXPECT_FALSE(found->gone);
        EXPECT_EQ(found->name, QStringLiteral("Foil"));
    }
    // With the Profile row deleted, StoredInstead reports the stored airfoil as gone.
    Exec(path, QStringLiteral("delete from Profile where myid=%1").arg(key));
    ClassDB::Transaction unit(db);
    const std::optional<RowPrint::Found> found = prof.StoredInstead();
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->gone);
}
