// The propeller editor: a keystroke in a field, a committed edit with the main
// window and a diagram window following it, and the drawings a commit asks for.
// The propeller is 254 mm with two blades and nine stations, on an airfoil of six
// polars of 33 points, shown in a main window with its editor and diagram open.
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
            const double alpha = -8 + j;
            polar.alpha[std::size_t(j)] = alpha;
            polar.ca[std::size_t(j)] = 0.25 + 0.08 * alpha / (1 + std::fabs(alpha) / 12) + 0.01 * k;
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

struct Scene {
    QTemporaryDir dir;
    MainWindow* w = nullptr;
    PropDialog* e = nullptr;
    PropDiagram* d = nullptr;

    explicit Scene(bool combined = false)
    {
        for (int i = 0; i <= 10; ++i)
            Globals::rR[std::size_t(i)] = i / 10.0;
        Globals::ToPrefs(QStringLiteral("rho"), QStringLiteral("1.225"));
        Globals::ToPrefs(QStringLiteral("Combined"), combined ? QStringLiteral("True") : QStringLiteral("False"));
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
        e->PushB[2]->setEnabled(false);
        w->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
