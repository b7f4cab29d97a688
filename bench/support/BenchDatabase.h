#pragma once
#include <QString>
#include <cstdint>

class ClassDB;

// The benchmarks' records: an airfoil of six polars of 33 points and a 254 mm
// two-blade propeller with nine stations at 6,000 rpm, stored through the model.
namespace BenchDatabase {

// The module state the application sets at start: radius table and air density.
void SetUpGlobals();
int32_t AddSixPolarAirfoil(ClassDB* db, const QString& name);
int32_t AddPropeller(ClassDB* db, int32_t profilId);
// Makes a new database file at path and fills it through fill (on a connection
// that is closed again before the benchmark opens its own).
template <class F>
void Create(const QString& path, F fill);
bool CreateFile(const QString& path);
ClassDB* OpenForFill(const QString& path);
void CloseAfterFill(ClassDB* db);

template <class F>
void Create(const QString& path, F fill)
{
    if (!CreateFile(path))
        return;
    ClassDB* db = OpenForFill(path);
    fill(db);
    CloseAfterFill(db);
}

} // namespace BenchDatabase
