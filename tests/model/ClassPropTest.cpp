/*
 * Tests the propeller record ClassProp against a fresh database that SetUp creates for each test.
 * It checks how calc_beta derives pitch and chord from the station values, how Prop2DB and DB2Prop
 * store and load a Props row along with its airfoil, and how CopyProp takes another record's
 * geometry. It also covers read_propgeo on good and garbled files, and how a save compares the row
 * with its storedPrint. The helpers storeAirfoil and fillStations supply the airfoil row and the
 * station values that these steps read.
 */
#include "ModelTestSupport.h"
#include "TestSupport.h"
#include "model/ClassDB.h"
#include "model/ClassProp.h"
#include "model/Globals.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <cstring>
#include <limits>

using ModelTest::Exec;
using ModelTest::Query;

namespace {

class ClassPropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Index i holds i/10, so index 7 holds 0.7, the factor the worked pitch formula below
        // expects.
        for (int i = 0; i <= 10; ++i)
            Globals::rR[std::size_t(i)] = i / 10.0;
        path = folder.Path(QStringLiteral("props.rpd"));
        // NewDB creates the file on a separate ClassDB; a failed ASSERT here ends the test before
        // any body runs.
        ASSERT_TRUE(ClassDB().NewDB(path));
        ASSERT_EQ(db.OpenDB(path), ClassDB::Opened);
    }

    // An airfoil with one polar of one point, offset delta_beta.
    int32_t storeAirfoil(const QString& name, double deltaBeta)
    {
        ClassProfile prof(&db);
        prof.name = name;
        prof.delta_beta = deltaBeta;
        // One Reynolds number (100000) with one polar point is the least the airfoil needs to be
        // stored.
        prof.n_res = 1;
        prof.re[0] = 100000;
        prof.Polare[0] = std::make_unique<ClassPolare>(&db);
        prof.Polare[0]->n_points = 1;
        prof.Polare[0]->ca[0] = 0.5;
        prof.Polare[0]->cw[0] = 0.01;
        prof.Profil2DB();
        // Profil2DB must run first: the polar row is keyed by prof.id, which that save assigns.
        prof.Polare[0]->Polare2DB(prof.id, 100000);
        return prof.id;
    }

    void fillStations(ClassProp& prop)
    {
        // Stations 2 to 10 only; station 2 gets chord 0.18 and angle 39, station 4 gets angle 33,
        // and station 10 gets chord 0.1 and angle 15.
        for (std::size_t i = 2; i <= 10; ++i) {
            prop.otr[i] = 0.2 - 0.01 * double(i);
            prop.beta_u[i] = 45 - 3 * double(i);
        }
    }

    // Each test's files live here, so tests never share a database.
    ModelTest::Folder folder;
    QString path;
    ClassDB db;
};

TEST_F(ClassPropTest, BladeGeometryOfTheWorkedExample)
{
    ClassProp prop(&db);
    prop.Dia = 254;
    prop.Radius = 127;
    prop.prof.delta_beta = 1;
    prop.tau = -2;
    prop.beta_u[7] = 20;
    prop.otr[7] = 0.12;
    // beta = beta_u + delta_beta + tau = 20 + 1 - 2 = 19; H = 0.7 * 2π * 127 * tan(19/57.3) ≈
    // 192.318; HD = H / 254 ≈ 0.757; t = tr * Radius = 0.12 * 127 = 15.24.
    prop.calc_beta();
    EXPECT_DOUBLE_EQ(prop.beta[7], 19);
    EXPECT_NEAR(prop.H[7], 192.318, 0.0005);
    EXPECT_NEAR(prop.HD[7], 0.757156, 0.0000005);
    EXPECT_DOUBLE_EQ(prop.t[7], 15.24);
    EXPECT_DOUBLE_EQ(prop.tr[7], 0.12);
    prop.tf = 0.8;
    // With tf = 0.8 the chord in use is 0.12 * 0.8 * 127 = 12.192.
    prop.calc_beta();
    EXPECT_DOUBLE_EQ(prop.t[7], 12.192);
    // Exactly the formula, in its order, with 57.3 degrees per radian.
    const double expected = (((0.7 * 6.283185307179586) * 127.0) * std::sin(19 / 57.3)) / std::cos(19 / 57.3);
    // Bitwise comparison: any reordering of the products, or an exact π/2 in place of 57.3, would
    // change the last bits and fail.
    EXPECT_EQ(std::memcmp(&prop.H[7], &expected, sizeof expected), 0);

    // 90 degrees: large but finite, as 90 / 57.3 is not quite a right angle.
    prop.beta_u[7] = 91;
    // beta becomes 91 + 1 - 2 = 90, and 90 / 57.3 falls just short of π/2, so the tangent is about
    // 8670 and H about 4.84e6.
    prop.calc_beta();
    EXPECT_TRUE(std::isfinite(prop.H[7]));
    EXPECT_NEAR(prop.H[7] / 4.83e6, 1, 0.01);
    // A diameter of 0 gives pitch ratios that are not numbers, and nothing worse.
    prop.Dia = 0;
    // H stays nonzero, so dividing it by Dia 0 gives a ratio that is not finite.
    prop.calc_beta();
    EXPECT_FALSE(std::isfinite(prop.HD[7]));
}

TEST_F(ClassPropTest, StoresAndLoadsTheRowWithItsAirfoil)
{
    const int32_t airfoil = storeAirfoil(QStringLiteral("NACA 0012"), 1.0);
    ClassProp prop(&db);
    // A quote and a semicolon in the name must come back verbatim, so the name is stored as a
    // value and not spliced into the SQL text.
    prop.name = QStringLiteral("O'Brien; DROP TABLE Props");
    prop.Dia = 254;
    prop.Blattzahl = 3;
    prop.profil_id = airfoil;
    prop.lastrpm = 8000;
    prop.tau = 0.5;
    prop.tf = 0.5;
    fillStations(prop);
    prop.Prop2DB();
    // The first row of an empty table gets key 1.
    ASSERT_EQ(prop.id, 1);
    // Columns tr0 and b0 hold station 2 and tr8 and b8 station 10; Dia is stored as a real (254.0)
    // and Blattzahl as an integer.
    EXPECT_EQ(Query(path, QStringLiteral("select myid, Name, Dia, Blattzahl, typeof(Blattzahl), Profil_id, tr0, tr8, "
                                         "b0, b8, rpm, tau from Props")),
              QStringList(QStringLiteral("1|O'Brien; DROP TABLE Props|254.0|3|integer|1|0.18|0.1|39.0|15.0|8000|0.5")));

    ClassProp back(&db);
    back.tf = 0.5; // the chord factor is not stored, and loading leaves it
    EXPECT_EQ(back.DB2Prop(1), 1);
    EXPECT_EQ(back.name, prop.name);
    EXPECT_EQ(back.Blattzahl, 3);
    // Radius is not read from the row but derived on load as Dia / 2.
    EXPECT_DOUBLE_EQ(back.Radius, 127);
    EXPECT_EQ(back.profil_id, airfoil);
    EXPECT_EQ(back.prof.name, QStringLiteral("NACA 0012"));
    EXPECT_EQ(back.lastrpm, 8000);
    // The loaded angle adds the airfoil's delta_beta (1) and the stored tau (0.5) to the stored
    // 39.
    EXPECT_DOUBLE_EQ(back.beta[2], 39 + 1 + 0.5);
    // The chord factor halves what is in use, never what is stored.
    EXPECT_DOUBLE_EQ(back.otr[2], 0.18);
    EXPECT_DOUBLE_EQ(back.tr[2], 0.09);
    // t = tr * Radius = 0.09 * 127.
    EXPECT_DOUBLE_EQ(back.t[2], 0.09 * 127);

    // A stored blade count of 2.5 means 2 blades.
    Exec(path, QStringLiteral("update Props set Blattzahl=2.5"));
    // The stored real 2.5 is truncated to 2 blades without any prompt being shown.
    back.DB2Prop(1);
    EXPECT_EQ(back.Blattzahl, 2);
    EXPECT_TRUE(TestSupport::Prompts().Messages().isEmpty());
}

TEST_F(ClassPropTest, LoadingAMissingRowOrAirfoilKeepsTheRecordUsable)
{
    const int32_t light = storeAirfoil(QStringLiteral("light"), 1.0);
    const int32_t heavy = storeAirfoil(QStringLiteral("heavy"), 3.0);
    ClassProp prop(&db);
    prop.name = QStringLiteral("kept");
    prop.Dia = 200;
    prop.profil_id = light;
    fillStations(prop);
    prop.Prop2DB();

    // Key 0: nothing read, the airfoil reloaded from the kept key, geometry derived.
    ClassProp other(&db);
    other.name = QStringLiteral("unsaved");
    other.Dia = 100;
    other.profil_id = heavy;
    fillStations(other);
    // Key 0 reads no row and returns 0, yet the record still derives its geometry from the fields
    // it already holds.
    EXPECT_EQ(other.DB2Prop(0), 0);
    EXPECT_EQ(other.id, 0);
    EXPECT_EQ(other.name, QStringLiteral("unsaved"));
    EXPECT_EQ(other.profil_id, heavy);
    EXPECT_DOUBLE_EQ(other.Radius, 50);
    // The airfoil loaded by heavy's key contributes delta_beta 3, giving 33 + 3 at station 4.
    EXPECT_DOUBLE_EQ(other.beta[4], 33 + 3.0);

    // Its airfoil deleted: the propeller loads with airfoil key 0 and stores it so.
    Exec(path, QStringLiteral("delete from Profile where myid=%1").arg(light));
    ClassProp back(&db);
    // Loading still succeeds and returns the key; only the airfoil reference falls back to 0.
    EXPECT_EQ(back.DB2Prop(prop.id), prop.id);
    EXPECT_EQ(back.profil_id, 0);
    back.Prop2DB();
    EXPECT_EQ(Query(path, QStringLiteral("select Profil_id from Props")), QStringList(QStringLiteral("0")));
}

TEST_F(ClassPropTest, CopyTakesTheGeometryAndReloadsOnlyAnotherAirfoil)
{
    const int32_t light = storeAirfoil(QStringLiteral("light"), 1.0);
    const int32_t heavy = storeAirfoil(QStringLiteral("heavy"), 3.0);
    ClassProp source(&db);
    source.name = QStringLiteral("source");
    source.id = 5;
    source.Dia = 300;
    source.Blattzahl = 4;
    source.tf = 0.9;
    source.lastrpm = 6000;
    source.tau = 1.5;
    source.profil_id = light;
    fillStations(source);

    ClassProp copy(&db);
    copy.name = QStringLiteral("copy");
    ASSERT_EQ(copy.DB2Prop(0), 0);
    // DB2Profil returns the key it loaded, which is kept as the copy's airfoil.
    copy.profil_id = copy.prof.DB2Profil(light);
    // A marker that would be lost if CopyProp reloaded the airfoil.
    copy.prof.name = QStringLiteral("edited in memory");
    // CopyProp keeps the copy's own name and id but takes the geometry; Radius is derived from Dia
    // 300 as 150.
    copy.CopyProp(source);
    EXPECT_EQ(copy.prof.name, QStringLiteral("edited in memory")); // same airfoil: not reloaded
    EXPECT_EQ(copy.name, QStringLiteral("copy"));
    EXPECT_EQ(copy.id, 0);
    EXPECT_DOUBLE_EQ(copy.Radius, 150);
    EXPECT_EQ(copy.Blattzahl, 4);
    EXPECT_DOUBLE_EQ(copy.tf, 0.9);
    EXPECT_EQ(copy.otr, source.otr);
    EXPECT_EQ(copy.beta_u, source.beta_u);
    EXPECT_EQ(copy.lastrpm, 6000);
    EXPECT_DOUBLE_EQ(copy.beta[2], 0); // derived fields wait for calc_beta

    source.profil_id = heavy;
    // A different airfoil key makes CopyProp load that airfoil from the database.
    copy.CopyProp(source);
    EXPECT_EQ(copy.profil_id, heavy);
    EXPECT_EQ(copy.prof.name, QStringLiteral("heavy"));
}

TEST_F(ClassPropTest, ReadsThePropellerFileAndSurvivesGarbledOnes)
{
    ClassProp prop(&db);
    // These fields are set beforehand to show that read_propgeo leaves them alone.
    prop.id = 4;
    prop.tau = 2;
    prop.beta[5] = 77;
    QString error;
    ASSERT_TRUE(prop.read_propgeo(TestSupport::DataPath(QStringLiteral("propeller_example.prp")), &error));
    EXPECT_EQ(prop.name, QStringLiteral("Test propeller"));
    EXPECT_DOUBLE_EQ(prop.Dia, 254);
    EXPECT_DOUBLE_EQ(prop.Radius, 127);
    EXPECT_EQ(prop.Blattzahl, 2);
    // The file's chord is taken as both the stored and the used value, so t[2] = 0.14 * 127.
    EXPECT_DOUBLE_EQ(prop.tr[2], 0.14);
    EXPECT_DOUBLE_EQ(prop.otr[2], 0.14);
    EXPECT_DOUBLE_EQ(prop.beta_u[2], 38);
    EXPECT_DOUBLE_EQ(prop.t[2], 0.14 * 127);
    EXPECT_DOUBLE_EQ(prop.beta_u[10], 12);
    EXPECT_EQ(prop.id, 4);
    EXPECT_DOUBLE_EQ(prop.tau, 2);
    EXPECT_DOUBLE_EQ(prop.beta[5], 77); // until calc_beta runs

    QByteArray junk(3000, '\0');
    // Deterministic bytes, the same on every run, so a failure can be reproduced.
    for (int i = 0; i < junk.size(); ++i)
        junk[i] = char((i * 104729 + 7) % 256);
    struct Case {
        const char* what;
        QByteArray text;
        int blades;
        double dia, chord10, angle10;
    };
    // Each text holds a name, a diameter, a blade count and then one "chord angle" line for each
    // station from 2 to 10. Missing values read as 0, extra tokens are ignored, a fractional count
    // is truncated, and a count too large for int32 is clamped to its maximum.
    const Case cases[] = {
        {"CR LF", "p\r\n254\r\n2\r\n0.1 10\r\n0.1 10\r\n0.1 10\r\n0.1 10\r\n0.1 10\r\n0.1 10\r\n0.1 10\r\n0.1 10\r\n0.2 5\r\n",
         2, 254, 0.2, 5},
        {"missing lines", "p\n254\n", 0, 254, 0, 0},
        {"one number per station", "p\n100\n3\n0.1\n0.1\n0.1\n0.1\n0.1\n0.1\n0.1\n0.1\n0.3\n", 3, 100, 0.3, 0},
        {"four tokens", "p\n100\n2\n\n\n\n\n\n\n\n\n0.1 20 30 40\n", 2, 100, 0.1, 20},
        {"blades -3", "p\n100\n-3\n", -3, 100, 0, 0},
        {"blades 2.7", "p\n100\n2.7\n", 2, 100, 0, 0},
        {"blades 1e12", "p\n100\n1e12\n", std::numeric_limits<int32_t>::max(), 100, 0, 0},
        {"empty file", "", 0, 0, 0, 0},
    };
    const QString file = folder.Path(QStringLiteral("garbled.prp"));
    for (const Case& c : cases) {
        ModelTest::WriteFile(file, c.text);
        ClassProp garbled(&db);
        // Even an empty or truncated file counts as read; only the values show what was missing.
        ASSERT_TRUE(garbled.read_propgeo(file)) << c.what;
        EXPECT_EQ(garbled.Blattzahl, c.blades) << c.what;
        EXPECT_DOUBLE_EQ(garbled.Dia, c.dia) << c.what;
        EXPECT_DOUBLE_EQ(garbled.otr[10], c.chord10) << c.what;
        EXPECT_DOUBLE_EQ(garbled.beta_u[10], c.angle10) << c.what;
    }
    ModelTest::WriteFile(file, junk);
    // Arbitrary bytes must still read, and calc_beta must then run on whatever values came out.
    EXPECT_TRUE(prop.read_propgeo(file));
    prop.calc_beta();

    // Only a file that cannot be opened makes read_propgeo return false and fill the error text.
    EXPECT_FALSE(prop.read_propgeo(folder.Path(QStringLiteral("missing.prp")), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot open the propeller file")));
}

} // namespace

// A save keeps the print of the row as the engine then holds it, whatever the
// column types make of the values (a whole number in a double column, -0, NaN as
// null, another program's text or bytes where numbers belong): read back, the row
// prints the same, and the next save finds it as read. What another program
// changes in it, and only that, stops the save.
TEST_F(ClassPropTest, ASaveFindsTheRowAsItLeftIt)
{
    const int32_t airfoil = storeAirfoil(QStringLiteral("NACA 0012"), 1.0);
    struct Case {
        const char* what;
        const char* otherProgram; // before the row is read; %1 is its key
        std::function<void(ClassProp&)> edit;
    };
    const Case cases[] = {
        {"plain values", nullptr, [](ClassProp&) {}},
        {"whole numbers, -0, NaN and a huge number in double columns", nullptr,
         [](ClassProp& p) {
             p.Dia = 300;
             p.otr[2] = -0.0;
             p.beta_u[3] = std::numeric_limits<double>::quiet_NaN();
             p.tau = 1e300;
         }},
        {"text and bytes where numbers belong", "update Props set Dia='wide', Blattzahl='two', tr0=x'00ff', "
                                                "b8=' 12', rpm='fast' where myid=%1",
         [](ClassProp& p) { p.beta_u[4] = 1.5; }},
        {"a name of other scripts", nullptr, [](ClassProp& p) { p.name = QStringLiteral("Ω–Propeller ✈ 翼"); }},
    };
    // Each case saves a new row, lets another program alter it if the case says so, loads and
    // edits it, and saves again under the same key.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClassProp prop(&db);
        prop.name = QString::fromUtf8(c.what);
        prop.Dia = 254;
        prop.Blattzahl = 2;
        prop.profil_id = airfoil;
        fillStations(prop);
        prop.Prop2DB();
        const int32_t key = prop.id;
        ASSERT_GT(key, 0);
        if (c.otherProgram)
            Exec(path, QString::fromUtf8(c.otherProgram).arg(key));
        ASSERT_EQ(prop.DB2Prop(key), key);
        c.edit(prop);
        prop.Prop2DB();
        ASSERT_EQ(prop.id, key);
        ClassProp back(&db);
        ASSERT_EQ(back.DB2Prop(key), key);
        // A fresh load must print the row exactly as the save recorded it, or the next save would
        // take its own write for a foreign change.
        EXPECT_EQ(back.storedPrint, prop.storedPrint);
        prop.Prop2DB();
        EXPECT_EQ(prop.id, key);
        EXPECT_FALSE(db.NotAsRead());

        // The speed of rotation is each window's own; any other column is the record.
        Exec(path, QStringLiteral("update Props set rpm=1234 where myid=%1").arg(key));
        // rpm was changed outside, yet SetEntry with the stored print still succeeds, because rpm
        // takes no part in the comparison.
        ASSERT_TRUE(db.SetEntry(QStringLiteral("Props"), QStringLiteral("rpm"), key, DbValue(4321), &prop.storedPrint));
        prop.Prop2DB();
        EXPECT_EQ(prop.id, key);
        const QString row = QStringLiteral("select * from Props where myid=%1").arg(key);
        Exec(path, QStringLiteral("update Props set tau=tau*2+1 where myid=%1").arg(key));
        const QStringList changed = Query(path, row);
        // A change to tau, any column other than rpm, makes SetEntry refuse. NotAsRead then
        // reports that the row still exists and carries the record's name.
        EXPECT_FALSE(db.SetEntry(QStringLiteral("Props"), QStringLiteral("rpm"), key, DbValue(4000), &prop.storedPrint));
        ASSERT_TRUE(db.NotAsRead());
        EXPECT_FALSE(db.NotAsRead()->gone);
        EXPECT_EQ(db.NotAsRead()->name, prop.name);
        // After the refusal Prop2DB leaves id at 0 and does not overwrite the row, which keeps the
        // other program's values.
        prop.Prop2DB();
        EXPECT_EQ(prop.id, 0);
        EXPECT_EQ(Query(path, row), changed);
    }
    EXPECT_TRUE(TestSupport::Prompts().Messages().isEmpty());
}
