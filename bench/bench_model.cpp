/*
 * Times the model's costly paths: lift and drag interpolation over an in-memory airfoil, reading
 * stored airfoils from a file that is either healthy or held damaged, the blade angle calculation,
 * and a propeller save. fillAirfoil builds the six polars that both the interpolation benchmarks
 * and AirfoilFile use. AirfoilFile writes 1,000 copies of that airfoil in one transaction, and
 * readAirfoils loads keys back from it. Each benchmark that touches a database installs
 * SilentPrompts first, so that no dialog waits inside the timing.
 */
#include "model/ClassDB.h"
#include "model/ClassProfile.h"
#include "model/ClassProp.h"
#include "model/Globals.h"
#include "BenchDatabase.h"
#include "SilentPrompts.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <sqlite3.h>

namespace {

// Six polars of 33 points, as the performance calculation meets them.
void fillAirfoil(ClassProfile& prof, ClassDB* db)
{
    // The six slots are filled in place; re and Polare are indexed by the same k, so polar k
    // belongs to Reynolds number re[k].
    prof.n_res = 6;
    for (int k = 0; k < 6; ++k) {
        // Doubling from 25,000 gives 25,000, 50,000, 100,000, 200,000, 400,000 and 800,000.
        prof.re[std::size_t(k)] = 25000.0 * std::pow(2.0, k);
        auto& polar = prof.Polare[std::size_t(k)];
        // A fresh ClassPolare replaces whatever the slot held, so a profile can be filled again
        // without leftovers.
        polar = std::make_unique<ClassPolare>(db);
        polar->n_points = 33;
        for (int j = 0; j < 33; ++j) {
            // Angles run from -8 at j = 0 to -8 + 0.75 × 32 = 16 degrees at j = 32.
            const double alpha = -8 + 0.75 * j;
            polar->alpha[std::size_t(j)] = alpha;
            polar->ca[std::size_t(j)] = 0.1 * alpha + 0.02 * k + 0.3;
            polar->cw[std::size_t(j)] = 0.008 + 0.0003 * alpha * alpha + 0.001 * k;
        }
    }
}

void BM_InterpolationPair(benchmark::State& state)
{
    ClassProfile prof(nullptr);
    fillAirfoil(prof, nullptr);
    // A Reynolds number of 150,000 lies between the polars for 100,000 and 200,000, so both are
    // needed.
    double alpha = 5.3;
    double re = 150000;
    for (auto _ : state) {
        // DoNotOptimize on the inputs keeps the compiler from treating them as constants and
        // folding the calls away.
        benchmark::DoNotOptimize(alpha);
        benchmark::DoNotOptimize(re);
        prof.interpolation_ca(alpha, re);
        prof.interpolation_cw(alpha, re);
        benchmark::DoNotOptimize(prof.ca);
        benchmark::DoNotOptimize(prof.cw);
    }
}
BENCHMARK(BM_InterpolationPair);

// Angles and Reynolds numbers moving as they do along the blade stations.
void BM_InterpolationPairSweep(benchmark::State& state)
{
    ClassProfile prof(nullptr);
    fillAirfoil(prof, nullptr);
    int i = 0;
    for (auto _ : state) {
        // The angle repeats every 64 steps (-10 to 21.5) and the Reynolds number every 97 (20,000
        // to 884,000). The two periods share no factor, so a pair comes back only after 6,208
        // iterations. Both ranges reach past the stored polars on each side.
        const double alpha = -10 + (i % 64) * 0.5;
        const double re = 20000 + (i % 97) * 9000.0;
        prof.interpolation_ca(alpha, re);
        prof.interpolation_cw(alpha, re);
        benchmark::DoNotOptimize(prof.ca);
        benchmark::DoNotOptimize(prof.cw);
        ++i;
    }
}
BENCHMARK(BM_InterpolationPairSweep);

// A file of 1,000 airfoils with six polars of 33 points and a picture each;
// damaged: one index entry of the polar keys leads nowhere, which only the full
// check finds, so that the file is held damaged and read past its indexes.
struct AirfoilFile {
    QTemporaryDir dir;
    ClassDB db;

    explicit AirfoilFile(bool damaged = false)
    {
        Prompts::Install(std::make_unique<SilentPrompts>());
        const QString path = dir.filePath(QStringLiteral("bench.rpd"));
        // A separate ClassDB creates the file, and the member db then opens it for the writes.
        ClassDB().NewDB(path);
        db.OpenDB(path);
        QImage picture(180, 40, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter(&picture).drawLine(0, 20, 179, 25);
        // All 1,000 airfoils and their polars go into a single transaction, committed at once
        // below.
        ClassDB::Transaction all(db);
        ClassProfile prof(&db);
        fillAirfoil(prof, &db);
        prof.pic = picture;
        for (int i = 0; i < 1000; ++i) {
            // The id of the profile and of each polar is cleared before every store. The key that
            // Profil2DB leaves in prof.id is what ties the six polars to that airfoil.
            prof.id = 0;
            prof.name = QStringLiteral("Airfoil %1").arg(i);
            prof.Profil2DB();
            for (int k = 0; k < 6; ++k) {
                prof.Polare[std::size_t(k)]->id.fill(0);
                prof.Polare[std::size_t(k)]->Polare2DB(prof.id, prof.re[std::size_t(k)]);
            }
        }
        all.Commit();
        if (!damaged)
            return;
        // The model's connection is closed so that the raw connections below edit the file alone.
        db.CloseDB();
        // The index left out of the schema while its rows change, and put back.
        const QByteArray file = QFile::encodeName(path);
        // Each call opens its own connection, runs the SQL, and closes it; failures are not
        // checked.
        auto exec = [&file](const QByteArray& sql) {
            sqlite3* raw = nullptr;
            sqlite3_open(file.constData(), &raw);
            sqlite3_exec(raw, sql.constData(), nullptr, nullptr, nullptr);
            sqlite3_close(raw);
        };
        QByteArray entry;
        {
            sqlite3* raw = nullptr;
            sqlite3_open(file.constData(), &raw);
            sqlite3_stmt* stmt = nullptr;
            // Reads the index's root page and its quoted CREATE statement as one text, "rootpage,
            // 'sql'", so the same schema row can be inserted again below.
            sqlite3_prepare_v2(raw,
                               "select rootpage || ', ' || quote(sql) from sqlite_master "
                               "where name='hv_polare_myid'",
                               -1, &stmt, nullptr);
            if (sqlite3_step(stmt) == SQLITE_ROW)
                entry = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            sqlite3_finalize(stmt);
            sqlite3_close(raw);
        }
        // With the index's schema row gone and the schema version bumped, the update below changes
        // the row without touching the index's entries.
        exec("PRAGMA writable_schema=ON; delete from sqlite_master where name='hv_polare_myid'; "
             "PRAGMA schema_version=100");
        // Row 1's key moves a million up, so its old index entry now points at a key that no row
        // has.
        exec("update Polare set myid=myid+1000000 where rowid=1");
        exec("PRAGMA writable_schema=ON; insert into sqlite_master values('index', 'hv_polare_myid', 'Polare', " + entry
             + "); PRAGMA schema_version=101");
        // FinishFullCheck on the reopened file is what finds the stale entry; BM_DB2ProfilDamaged
        // then checks IsReadOnly.
        db.OpenDB(path);
        db.FinishFullCheck();
    }
};

// Airfoils read one after another, each with its six polars and its picture.
void readAirfoils(benchmark::State& state, AirfoilFile& file)
{
    ClassProfile prof(&file.db);
    int32_t key = 0;
    for (auto _ : state) {
        // Keys stay in 400 to 599. From 0 they go 437, 474 (400 + 474 % 200), 511, and so on.
        key = 400 + (key + 37) % 200;
        benchmark::DoNotOptimize(prof.DB2Profil(key));
    }
    // Only the last airfoil read is checked: six polars, 33 points in the last one, and a picture.
    if (prof.n_res != 6 || prof.Polare[5]->n_points != 33 || prof.pic.isNull())
        state.SkipWithError("the airfoil did not load whole");
}

void BM_DB2Profil(benchmark::State& state)
{
    // As a function-local static, the file is built on the first call and kept for every later run
    // of this benchmark.
    static AirfoilFile file;
    readAirfoils(state, file);
}
BENCHMARK(BM_DB2Profil)->Unit(benchmark::kMicrosecond);

// The same reads of the same file held damaged.
void BM_DB2ProfilDamaged(benchmark::State& state)
{
    static AirfoilFile file(true);
    if (!file.db.IsReadOnly()) {
        state.SkipWithError("the file is not held damaged");
        return;
    }
    readAirfoils(state, file);
}
BENCHMARK(BM_DB2ProfilDamaged)->Unit(benchmark::kMicrosecond);

void BM_calc_beta(benchmark::State& state)
{
    // The radius table runs 0, 0.1, … 1.0 for the eleven stations.
    for (int i = 0; i <= 10; ++i)
        Globals::rR[std::size_t(i)] = i / 10.0;
    ClassProp prop(nullptr);
    prop.Dia = 254;
    prop.Radius = 127;
    // Stations 2 to 10 get chord 0.12 and angles falling from 35 at station 2 to 15 at station 10.
    for (std::size_t i = 2; i <= 10; ++i) {
        prop.otr[i] = 0.12;
        prop.beta_u[i] = 40 - 2.5 * double(i);
    }
    for (auto _ : state) {
        prop.calc_beta();
        benchmark::DoNotOptimize(prop.H);
    }
}
BENCHMARK(BM_calc_beta);

// A stored propeller saved again, as the propeller editor's Save stores it: the
// row rewritten and committed, on a file whose full check has passed.
void BM_PropellerSave(benchmark::State& state)
{
    Prompts::Install(std::make_unique<SilentPrompts>());
    BenchDatabase::SetUpGlobals();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.rpd"));
    int32_t key = 0;
    BenchDatabase::Create(path, [&](ClassDB* db) {
        key = BenchDatabase::AddPropeller(db, BenchDatabase::AddSixPolarAirfoil(db, QStringLiteral("Six polars")));
    });
    ClassDB db;
    db.OpenDB(path);
    db.FinishFullCheck();
    ClassProp prop(&db);
    prop.DB2Prop(key);
    int step = 0;
    for (auto _ : state) {
        // The angle alternates between 20 and 20.5, so each save writes a changed row.
        prop.beta_u[5] = (step++ & 1) ? 20.5 : 20;
        prop.Prop2DB();
        // A save that leaves a different id is reported as an error, and the loop stops.
        if (prop.id != key) {
            state.SkipWithError("the propeller was not saved");
            break;
        }
    }
}
BENCHMARK(BM_PropellerSave)->Unit(benchmark::kMillisecond);

} // namespace
