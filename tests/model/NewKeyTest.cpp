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
