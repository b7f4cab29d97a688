/*
 * Stores the benchmarks' airfoil and propeller through the model's own save calls and returns
 * their keys. Create (in the header) chains CreateFile, OpenForFill, the caller's fill, and
 * CloseAfterFill.
 */
#include "BenchDatabase.h"

#include "model/ClassDB.h"
#include "model/ClassPolare.h"
#include "model/ClassProfile.h"
#include "model/ClassProp.h"
#include "model/Globals.h"

#include <cmath>

namespace BenchDatabase {

void SetUpGlobals()
{
    for (int i = 0; i <= 10; ++i)
        Globals::rR[std::size_t(i)] = i / 10.0;
    Globals::ToPrefs(QStringLiteral("rho"), QStringLiteral("1.225"));
}

int32_t AddSixPolarAirfoil(ClassDB* db, const QString& name)
{
    ClassProfile prof(db);
    prof.name = name;
    prof.n_res = 6;
    for (int k = 0; k < 6; ++k)
        prof.re[std::size_t(k)] = 30000.0 * (k + 1);
    prof.Makepic();
    // The profile is stored before its polars, so prof.id holds the key that each Polare2DB ties
    // to.
    prof.Profil2DB();
    for (int k = 0; k < 6; ++k) {
        ClassPolare polar(db);
        polar.n_points = ClassPolare::MaxPoints;
        for (int j = 0; j < ClassPolare::MaxPoints; ++j) {
            const double alpha = -8 + j; // -8 ... 24 degrees
            polar.alpha[std::size_t(j)] = alpha;
            polar.ca[std::size_t(j)] = (0.25 + 0.1 * std::sin(alpha / 57.3 * 6)) * (1 + 0.03 * k)
                                       + 0.08 * alpha / (1 + std::fabs(alpha) / 12);
            // Base drag falls by 0.001 a polar, from 0.012 at k = 0 to 0.007 at k = 5.
            polar.cw[std::size_t(j)] = (0.012 - 0.001 * k) + 0.0004 * alpha * alpha;
        }
        polar.Polare2DB(prof.id, prof.re[std::size_t(k)]);
    }
    return prof.id;
}

int32_t AddPropeller(ClassDB* db, int32_t profilId)
{
    static const double chords[9] = {0.14, 0.15, 0.15, 0.14, 0.13, 0.12, 0.10, 0.08, 0.06};
    static const double angles[9] = {38, 33, 28, 24, 21, 19, 17, 15, 12};
    ClassProp prop(db);
    prop.name = QStringLiteral("254 x 2");
    prop.Dia = 254;
    prop.Radius = 127;
    prop.Blattzahl = 2;
    prop.profil_id = profilId;
    prop.lastrpm = 6000;
    // The nine values go to stations 2 to 10.
    for (int i = 0; i < 9; ++i) {
        prop.otr[std::size_t(i + 2)] = chords[i];
        prop.beta_u[std::size_t(i + 2)] = angles[i];
    }
    prop.Prop2DB();
    return prop.id;
}

bool CreateFile(const QString& path)
{
    ClassDB maker;
    return maker.NewDB(path);
}

ClassDB* OpenForFill(const QString& path)
{
    // The caller owns the connection until CloseAfterFill; the result of OpenDB is not checked.
    auto* db = new ClassDB;
    db->OpenDB(path);
    return db;
}

void CloseAfterFill(ClassDB* db)
{
    db->CloseDB();
    delete db;
}

} // namespace BenchDatabase
