// One step of an rpm drag in the main window: the sweep at the new rpm, then the
// large diagram and three thumbnails into the 640 x 364 picture. The propeller is
// 254 mm with two blades and nine stations, on an airfoil of six polars of 33 points.
//
// The program bench_mainwindow_scaled is this one on a display scaled to 200 %
// (a device pixel ratio of 2), as a HiDPI laptop has it; "ratio" tells which ran.
// bench_mainwindow_slowdisk is this one on a disk whose every flush waits 30 ms
// (a USB stick, a network home folder); "flushMs" tells which ran, and "flushes"
// how many flushes a step made.
#include "BenchDatabase.h"
#include "BenchPreload.h"
#include "charts/ClassDiaCanvas.h"
#include "mainwindow/ListWindow.h"
#include "mainwindow/MainWindow.h"
#include "model/ClassDB.h"
#include "model/ClassPolare.h"
#include "model/ClassProfile.h"
#include "model/ClassProp.h"
#include "model/Globals.h"
#include "platform/PainterGraphics.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

#ifdef HARNVELD_BENCH_SCALE_FACTOR
// The desktop's scaling reaches the program through the environment before its
// application object exists; static initialisation comes before main.
[[maybe_unused]] const bool scaledDisplay = qputenv("QT_SCALE_FACTOR", HARNVELD_BENCH_SCALE_FACTOR);
#endif
#ifdef HARNVELD_BENCH_PRELOAD
[[maybe_unused]] const bool slowDisk = BenchPreload::Ensure(HARNVELD_BENCH_PRELOAD);
#endif

namespace {

// A main window open on a database holding that propeller, as the user has it.
struct Scene {
    QTemporaryDir dir;
    MainWindow* w = nullptr;

    Scene()
    {
        BenchDatabase::SetUpGlobals();
        const QString path = dir.filePath(QStringLiteral("bench.rpd"));
        int32_t propId = 0;
        BenchDatabase::Create(path, [&](ClassDB* db) {
            propId = BenchDatabase::AddPropeller(db, BenchDatabase::AddSixPolarAirfoil(db, QStringLiteral("Six polars")));
        });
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
        w->canv_pict.Draw([w](Graphics& g) { w->DiaShow(g); });
        benchmark::DoNotOptimize(w->results.count);
    }
    state.counters["points"] = w->results.count;
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond);

// The whole drag handler besides: the field, the labels, the rpm held for the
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

// The drag as the user makes it, on the window shown: a mouse move through the
// canvas's own handler, the new results, and the canvas painted again from them.
void BM_DragThroughCanvas(benchmark::State& state)
{
    Scene scene;
    MainWindow* w = scene.w;
    w->show();
    QCoreApplication::processEvents(); // the window's first show, once
    ClassDiaCanvas* canvas = w->canv;
    int painted = 0;
    const auto paint = canvas->Paint;
    canvas->Paint = [&](Graphics& g) {
        ++painted;
        paint(g);
    };
    const QPointF at(400, 200); // in the large diagram, away from the thumbnails
    QMouseEvent press(QEvent::MouseButtonPress, at, canvas->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &press);
    canvas->repaint();
    painted = 0;
    int step = 0;
    const long flushesBefore = BenchPreload::Flushes();
    for (auto _ : state) {
        const QPointF to(at.x(), at.y() + ((step++ & 1) ? 0 : 1));
        QMouseEvent move(QEvent::MouseMove, to, canvas->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &move);
        canvas->repaint();
    }
    state.counters["painted"] = benchmark::Counter(painted, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = canvas->devicePixelRatio();
    state.counters["flushMs"] = BenchPreload::FlushDelayMs();
    state.counters["flushes"] =
        benchmark::Counter(double(BenchPreload::Flushes() - flushesBefore), benchmark::Counter::kAvgIterations);
    canvas->Paint = paint;
}
BENCHMARK(BM_DragThroughCanvas)->Unit(benchmark::kMillisecond);

// A click on "Result table": the window built and filled with the sweep at the
// given rpm and diameter, and painted once as it first appears. A 1.75 m propeller
// at 80000 rpm gives powers and Reynolds numbers too long for their cells; a 90 mm
// one at 1000 rpm powers and thrusts below the last decimal of their columns.
void BM_ResultTableOpen(benchmark::State& state)
{
    Scene scene;
    MainWindow* w = scene.w;
    w->prop->lastrpm = int32_t(state.range(0));
    w->prop->Dia = double(state.range(1));
    w->prop->Radius = w->prop->Dia / 2;
    w->prop->calc_beta();
    w->werte();
    for (auto _ : state) {
        ListWindow* table = ListWindow::Open(w->prop->name, w->prop->prof.name, w->results.rpm);
        table->PopulateBox(w->results);
        benchmark::DoNotOptimize(table->grab());
        delete table;
    }
    state.counters["rows"] = w->results.count;
}
BENCHMARK(BM_ResultTableOpen)->Args({6000, 254})->Args({80000, 1750})->Args({1000, 90})->Unit(benchmark::kMillisecond);

} // namespace
