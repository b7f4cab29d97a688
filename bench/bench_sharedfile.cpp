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
        ClassDB probe;
        if (probe.OpenDB(path) != ClassDB::Opened)
            return;
        const int32_t id = probe.GetID(QStringLiteral("select myid from Props where name like '12x8%'"));
        probe.CloseDB();
        // Both windows come up on the 12x8, as the preference "prop" names it.
        Globals::ToPrefs(QStringLiteral("prop"), QString::number(id));
        a = open(path);
        b = open(path);
    }
    ~Scene()
    {
        delete b;
        delete a;
    }
    // A main window as File > Open database makes it, shown.
    static MainWindow* open(const QString& path)
    {
        auto db = std::make_unique<ClassDB>();
        MainWindow* w = db->OpenDB(path) == ClassDB::Opened ? WindowBase::Create<MainWindow>(std::move(db)) : nullptr;
        if (w)
            w->show();
        return w;
    }
    bool ready() const { return a && b && a->prop->id > 0 && b->prop->id == a->prop->id; }
};

// A save of the 12x8 in the first window until the second is redrawn. Argument 0
// times from the news of the save on (what 16 ms must hold), 1 the write and its
// commit to the disk besides.
void BM_SaveReachesSecondWindow(benchmark::State& state)
{
    Scene scene;
    if (!scene.ready()) {
        state.SkipWithError("the shipped database did not open");
        return;
    }
    const bool withWrite = state.range(0) != 0;
    int step = 0;
    for (auto _ : state) {
        if (!withWrite)
            state.PauseTiming();
        scene.a->prop->Blattzahl = (step++ & 1) ? 2 : 3;
        scene.a->prop->Prop2DB();
        if (!withWrite)
            state.ResumeTiming();
        scene.a->TellOthers(QStringLiteral("Props"), scene.a->prop->id, RecordNews::Change::Saved);
        scene.b->canv->repaint();
    }
    state.counters["blades"] = scene.b->prop->Blattzahl;
    state.counters["points"] = scene.b->results.count;
}
BENCHMARK(BM_SaveReachesSecondWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
