// Two main windows on one copy of the shipped database, both on the 12x8: a save of
// the propeller in the first reaches the second, which reads it again, recomputes
// its sweep, draws its diagrams and repaints its canvas.
#include "BenchDatabase.h"
#include "SilentPrompts.h"
#include "charts/ClassDiaCanvas.h"
#include "mainwindow/MainWindow.h"
#include "model/ClassDB.h"
#include "model/ClassProp.h"
#include "model/Globals.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct Scene {
    QTemporaryDir dir;
    MainWindow* a = nullptr;
    MainWindow* b = nullptr;

    Scene()
    {
        Prompts::Install(std::make_unique<SilentPrompts>());
        BenchDatabase::SetUpGlobals();
        const QString path = dir.filePath(QStringLiteral("Shipped.rpd"));
        if (!QFile::copy(QStringLiteral(HARNVELD_SHIPPED_DATABASE), path))
            return;
        a = open(path);
        if (!a)
            return;
        const int32_t id = a->db->GetID(QStringLiteral("select myid from Props where name like '12x8%'"));
        Globals::ToPrefs(QStringLiteral("prop"), QString::number(id));
        delete a;
        a = open(path);
        b = open(path);
    }
    ~Scene()
    {
        delete b;
        delete a;
    }
    static MainWindow* open(const QString& path)
    {
        auto db = std::make_unique<ClassDB>();
        if (db->OpenDB(path) != ClassDB::Opened)
            return nullptr;
        MainWindow* w = WindowBase::Create<MainWindow>(std::move(db));
        w->show();
        return w;
    }
    bool ready() const { return a && b && a->prop->id > 0 && b->prop->id == a->prop->id; }
};

// From the news of the save to the second window redrawn: what 16 ms must hold.
void BM_SaveReachesSecondWindow(benchmark::State& state)
{
    Scene scene;
    if (!scene.ready()) {
        state.SkipWithError("the shipped database did not open");
        return;
    }
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.a->prop->Blattzahl = (step++ & 1) ? 2 : 3;
        scene.a->prop->Prop2DB();
        state.ResumeTiming();
        scene.a->TellOthers(QStringLiteral("Props"), scene.a->prop->id, RecordNews::Change::Saved);
        scene.b->canv->repaint();
    }
    state.counters["blades"] = scene.b->prop->Blattzahl;
    state.counters["points"] = scene.b->results.count;
}
BENCHMARK(BM_SaveReachesSecondWindow)->Unit(benchmark::kMillisecond);

// The same with the save itself: the row written and committed to the disk.
void BM_SaveAndReachSecondWindow(benchmark::State& state)
{
    Scene scene;
    if (!scene.ready()) {
        state.SkipWithError("the shipped database did not open");
        return;
    }
    int step = 0;
    for (auto _ : state) {
        scene.a->prop->Blattzahl = (step++ & 1) ? 2 : 3;
        scene.a->prop->Prop2DB();
        scene.a->TellOthers(QStringLiteral("Props"), scene.a->prop->id, RecordNews::Change::Saved);
        scene.b->canv->repaint();
    }
}
BENCHMARK(BM_SaveAndReachSecondWindow)->Unit(benchmark::kMillisecond);

} // namespace
