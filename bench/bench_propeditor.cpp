// The propeller editor: a keystroke in a field, a committed edit with the main
// window and a diagram window following it, the drawings a commit asks for, and
// a save.
// The propeller is 254 mm with two blades and nine stations, on an airfoil of six
// polars of 33 points, shown in a main window with its editor and diagram open.
#include "BenchDatabase.h"
#include "SilentPrompts.h"
#include "charts/ClassDiaCanvas.h"
#include "mainwindow/MainWindow.h"
#include "model/ClassDB.h"
#include "model/ClassPolare.h"
#include "model/ClassProfile.h"
#include "model/ClassProp.h"
#include "model/Globals.h"
#include "platform/ChangeEvents.h"
#include "platform/PainterGraphics.h"
#include "propeditor/PropDiagram.h"
#include "propeditor/PropDialog.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace {

struct Scene {
    QTemporaryDir dir;
    MainWindow* w = nullptr;
    PropDialog* e = nullptr;
    PropDiagram* d = nullptr;

    explicit Scene(bool combined = false)
    {
        BenchDatabase::SetUpGlobals();
        Globals::ToPrefs(QStringLiteral("Combined"), combined ? QStringLiteral("True") : QStringLiteral("False"));
        const QString path = dir.filePath(QStringLiteral("bench.rpd"));
        int32_t propId = 0;
        BenchDatabase::Create(path, [&](ClassDB* db) {
            propId = BenchDatabase::AddPropeller(db, BenchDatabase::AddSixPolarAirfoil(db, QStringLiteral("Six polars")));
        });
        Globals::ToPrefs(QStringLiteral("prop"), QString::number(propId));
        auto db = std::make_unique<ClassDB>();
        db->OpenDB(path);
        w = WindowBase::Create<MainWindow>(std::move(db));
        w->show();
        e = WindowBase::Create<PropDialog>(w);
        w->PropDia = e;
        e->SelectMsg(propId);
        e->Timer1_Action();
        e->Canv_DoubleClick(0, 0);
        d = e->propdgm;
    }
    ~Scene()
    {
        // The edits go with the windows, unasked.
        delete w;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// Answers Yes where a save asks before it overwrites; silent otherwise.
class AnsweringYes : public SilentPrompts {
public:
    MessageDialogSpec::Button ShowMessageDialog(const MessageDialogSpec&) override
    {
        return MessageDialogSpec::Button::Alternate;
    }
};

// One keystroke: the field's text into the propeller, nothing more.
void BM_Keystroke(benchmark::State& state)
{
    Scene scene;
    PropControls::EditF* field = scene.e->EditF[5];
    int step = 0;
    for (auto _ : state) {
        field->setText((step++ & 1) ? QStringLiteral("19.5") : QStringLiteral("19.6"));
        scene.e->EditF_TextChange(field);
        benchmark::DoNotOptimize(scene.e->prop->otr[5]);
    }
}
BENCHMARK(BM_Keystroke)->Unit(benchmark::kMicrosecond);

// A committed blade angle: geometry, Save check, the main window's sweep and
// diagrams (with its rpm write) and the diagram window's four charts.
void BM_CommitBladeAngle(benchmark::State& state)
{
    Scene scene;
    PropControls::EditF* field = scene.e->EditF[14];
    int step = 0;
    for (auto _ : state) {
        ChangeEvents::SetText(field, (step++ & 1) ? QStringLiteral("24") : QStringLiteral("25"));
        scene.e->EditF_read(14);
    }
    state.counters["points"] = scene.w->results.count;
}
BENCHMARK(BM_CommitBladeAngle)->Unit(benchmark::kMillisecond);

// A committed diameter also writes the nine chord fields anew.
void BM_CommitDiameter(benchmark::State& state)
{
    Scene scene;
    PropControls::EditF* field = scene.e->EditF[0];
    int step = 0;
    for (auto _ : state) {
        ChangeEvents::SetText(field, (step++ & 1) ? QStringLiteral("254") : QStringLiteral("256"));
        scene.e->EditF_read(0);
    }
}
BENCHMARK(BM_CommitDiameter)->Unit(benchmark::kMillisecond);

// A stored propeller saved from the menu after a committed edit, its overwrite
// question answered Yes: the row written, both name lists rebuilt, the propeller
// read back and shown again, the main window computing it.
void BM_SaveStoredPropeller(benchmark::State& state)
{
    Scene scene;
    std::unique_ptr<Prompts> silent = Prompts::Install(std::make_unique<AnsweringYes>());
    PropControls::EditF* field = scene.e->EditF[14];
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ChangeEvents::SetText(field, (step++ & 1) ? QStringLiteral("24") : QStringLiteral("25"));
        scene.e->EditF_read(14);
        state.ResumeTiming();
        scene.e->_FileSave_Action();
        scene.e->Timer1_Action(); // the load ends as the event loop would end it
    }
    state.counters["saved"] = scene.e->PushB[2]->isEnabled() ? 0 : 1;
    Prompts::Install(std::move(silent));
}
BENCHMARK(BM_SaveStoredPropeller)->Unit(benchmark::kMillisecond);

// The diagram window's redraw alone, four charts and the combined one.
void BM_DiagramRedraw(benchmark::State& state)
{
    Scene scene(state.range(0) == 1);
    for (auto _ : state)
        scene.d->ShowDia();
}
BENCHMARK(BM_DiagramRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The blade outline into a picture of the canvas's size.
void BM_BladeOutline(benchmark::State& state)
{
    Scene scene;
    QImage picture(140, 256, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        picture.fill(Qt::white);
        PainterGraphics g(&picture);
        scene.e->PlotProp(g);
    }
}
BENCHMARK(BM_BladeOutline)->Unit(benchmark::kMicrosecond);

} // namespace
