// The key a new record takes: a new airfoil never takes a key that a stored row
// still names, in files of this version and of earlier ones alike.
#include "ModelTestSupport.h"
#include "model/ClassDB.h"
#include "model/ClassProfile.h"
#include "model/ClassProp.h"

#include <gtest/gtest.h>

using namespace ModelTest;

namespace {

// A file as an earlier version left it: airfoils 1 and 2, and rows that name
// airfoil keys given by the case.
QString earlierFile(const Folder& folder, const QString& name, const QString& rows)
{
    const QString path = folder.Path(name);
    ClassDB maker;
    maker.NewDB(path);
    Exec(path, QStringLiteral("insert into Profile(myid,name) values(1,'Clark Y'),(2,'E387')"));
    if (!rows.isEmpty())
        Exec(path, rows);
    return path;
}

} // namespace

TEST(NewKey, ANewAirfoilTakesNoKeyAStoredRowStillNames)
{
    struct Case {
        const char* what;
        const char* rows; // what names airfoil keys besides the airfoils themselves
        int32_t airfoil;  // the key the next airfoil takes
        int32_t propeller;
    };
    const Case cases[] = {
        {"nothing names a key", "", 3, 1},
        {"propellers name a deleted airfoil",
         "insert into Props(myid,Name,Profil_id) values(1,'8x4',8),(2,'11x7',8),(4,'10x6',1)", 9, 5},
        {"polar rows left behind by a deleted airfoil",
         "insert into Polare(myid,profil_id,Re,ca,cw,alpha) values(1,6,100000,0.2,0.01,0)", 7, 1},
        {"keys below the largest airfoil key",
         "insert into Props(myid,Name,Profil_id) values(1,'8x4',0),(2,'11x7',2)", 3, 3},
        {"a text where a key stands", "insert into Props(myid,Name,Profil_id) values(1,'8x4','x')", 3, 2},
    };
    Folder folder;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = earlierFile(folder, QStringLiteral("f%1.rpd").arg(++n), QString::fromLatin1(c.rows));
        ClassDB db;
        ASSERT_EQ(db.OpenDB(path), ClassDB::Opened);
        ClassProfile airfoil(&db);
        airfoil.name = QStringLiteral("Thin test foil");
        airfoil.Profil2DB();
        EXPECT_EQ(airfoil.id, c.airfoil);
        // Nothing names a propeller's key: a new one takes the largest plus 1.
        ClassProp prop(&db);
        prop.name = QStringLiteral("New");
        prop.Prop2DB();
        EXPECT_EQ(prop.id, c.propeller);
        db.CloseDB();
    }
}

// A propeller's airfoil key is read as a whole number, whatever another writer
// stored there: the new airfoil's key is none that a propeller reads as, and
// where the only keys left are read so, there is none.
TEST(NewKey, ANewAirfoilTakesNoKeyAPropellerReadsAs)
{
    struct Case {
        const char* what;
        const char* stored;  // Profil_id of propeller 1, as SQL
        bool nearLast;       // an airfoil keyed one below the last key, besides 1 and 2
        int32_t airfoil;     // the key the next airfoil takes; 0 for none
    };
    const Case cases[] = {
        {"a fraction", "9.5", false, 10},
        {"a fraction below 1", "0.75", false, 3},
        {"a negative key", "-7", false, 3},
        {"a number past the keys", "2147483648", false, 3},
        {"a fraction past the keys", "1e12", false, 3},
        {"a text that begins with a number", "'12 blades'", false, 13},
        {"a text of a number", "'12'", false, 13},
        {"a blob that reads as a number", "x'3134'", false, 15},
        {"the last key read from past the keys", "2147483648", true, 0},
        {"the last key read from a fraction", "2147483647.5", true, 0},
    };
    Folder folder;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path =
            earlierFile(folder, QStringLiteral("r%1.rpd").arg(++n),
                        QStringLiteral("insert into Props(myid,Name,Profil_id) values(1,'8x4',%1)").arg(c.stored));
        if (c.nearLast)
            Exec(path, QStringLiteral("insert into Profile(myid,name) values(2147483646,'near the last')"));
        ClassDB db;
        ASSERT_EQ(db.OpenDB(path), ClassDB::Opened);
        const bool show = db.SetShowErrors(false);
        ClassProfile airfoil(&db);
        airfoil.name = QStringLiteral("Thin test foil");
        airfoil.Profil2DB();
        db.SetShowErrors(show);
        EXPECT_EQ(airfoil.id, c.airfoil);
        // The propeller still shows no airfoil, as before.
        ClassProp prop(&db);
        ASSERT_EQ(prop.DB2Prop(1), 1);
        EXPECT_EQ(prop.prof.id, 0);
        db.CloseDB();
    }
}
