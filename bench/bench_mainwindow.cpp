// One step of an rpm drag in the main window: the sweep at the new rpm, then the
// large diagram and three thumbnails into the 640 x 364 picture. The propeller is
// 254 mm with two blades and nine stations, on an airfoil of six polars of 33 points.
#include "mainwindow/MainWindow.h"
#include "model/ClassDB.h"
#include "model/ClassPolare.h"
#include "model/ClassProfile.h"
#include "model/ClassProp.h"
#include "model/Globals.h"
#include "platform/PainterGraphics.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace {

int32_t addAirfoil(ClassDB* db)
{
    ClassProfile prof(db);
    prof.name = QStringLiteral("Six polars");
    prof.n_res = 6;
    for (int k = 0; k < 6; ++k)
        prof.re[std::size_t(k)] = 30000.0 * (k + 1);
    prof.Profil2DB();
    for (int k = 0; k < 6; ++k) {
        ClassPolare polar(db);
        polar.n_points = ClassPolare::MaxPoints;
        for (int j = 0; j < ClassPolare::MaxPoints; ++j) {
            const double alpha = -8 + j; // -8 ... 24 degrees
            polar.alpha[std::size_t(j)] = alpha;
            polar.ca[std::size_t(j)] = (0.25 + 0.1 * std::sin(alpha / 57.3 * 6)) * (1 + 0.03 * k) + 0.08 * alpha / (1 + std::fabs(alpha) / 12);
            polar.cw[std::size_t(j)] = (0.012 - 0.001 * k) + 0.0004 * alpha * alpha;
        }
        polar.Polare2DB(prof.id, prof.re[std::size_t(k)]);
    }
    return prof.id;
}

int32_t addPropeller(ClassDB* db, int32_t profilId)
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
    for (int i = 0; i < 9; ++i) {
        prop.otr[std::size_t(i + 2)] = chords[i];
        prop.beta_u[std::size_t(i + 2)] = angles[i];
    }
    prop.Prop2DB();
    return prop.id;
}

// A main window open on a database holding that propeller, as the user has it.
struct Scene {
    QTemporaryDir dir;
    MainWindow* w = nullptr;

    Scene()
    {
        for (int i = 0; i <= 10; ++i)
            Globals::rR[std::size_t(i)] = i / 10.0;
        Globals::ToPrefs(QStringLiteral("rho"), QStringLiteral("1.225"));
        const QString path = dir.filePath(QStringLiteral("bench.rpd"));
        int32_t propId = 0;
        {
            ClassDB maker;
            maker.NewDB(path);
        }
        {
            ClassDB db;
            db.OpenDB(path);
            propId = addPropeller(&db, addAirfoil(&db));
        }
        Globals::ToPrefs(QStringLiteral("prop"), QString::number(propId));
        auto db = std::make_unique<ClassDB>();
        db->OpenDB(path);
        w = WindowBase::Create<MainWindow>(std::move(db));
    }
    ~Scene() { delete w; }
};

void BM_DragStep(benchmark::State& state)
{
    Scene scene;
    MainWindow* w = scene.w;
    int step = 0;
    for (auto _ : state) {
        w->prop->lastrpm = (step++ & 1) ? 6050 : 6000;
        w->werte();
        PainterGraphics g(&w->canv_pict);
        w->DiaShow(g);
        benchmark::DoNotOptimize(w->results.count);
    }
    state.counters["points"] = w->results.count;
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond);

// The whole drag handler besides: the field, the labels, the rpm written to the
// database and the repaint request.
void BM_DragHandler(benchmark::State& state)
{
    Scene scene;
    MainWindow* w = scene.w;
    int step = 0;
    for (auto _ : state)
        w->canv_ValueDragged(0, (step++ & 1) ? 1 : -1);
}
BENCHMARK(BM_DragHandler)->Unit(benchmark::kMillisecond);

} // namespace
