// The airfoil editor at work on airfoils of six polars of 33 points: choosing
// another airfoil in the name list (load, fields, point table and the open polar
// diagram redrawn), and selecting a row of the point table (the diagram redraws
// both charts with the point marked), and dropping a picture of 7000 x 5000 pixels
// onto the airfoil's picture well.
#include "BenchDatabase.h"
#include "SilentPrompts.h"
#include "airfoileditor/PolarDiagram.h"
#include "airfoileditor/ProfDialog.h"
#include "charts/MyCombo.h"
#include "mainwindow/MainWindow.h"
#include "model/ClassDB.h"
#include "model/ClassPolare.h"
#include "model/ClassProfile.h"
#include "model/Globals.h"
#include "platform/ChangeEvents.h"

#include <QImage>
#include <QPainter>
#include <QTableWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace {

// A main window on 50 such airfoils, its airfoil editor and one polar diagram window.
struct Scene {
    QTemporaryDir dir;
    MainWindow* main = nullptr;
    ProfDialog* editor = nullptr;

    Scene()
    {
        Globals::ToPrefs(QStringLiteral("ShowPoints"), QStringLiteral("True"));
        const QString path = dir.filePath(QStringLiteral("bench.rpd"));
        BenchDatabase::Create(path, [](ClassDB* db) {
            for (int n = 0; n < 50; ++n)
                BenchDatabase::AddSixPolarAirfoil(db, QStringLiteral("Airfoil %1").arg(n, 3, 10, QLatin1Char('0')));
        });
        auto db = std::make_unique<ClassDB>();
        db->OpenDB(path);
        main = WindowBase::Create<MainWindow>(std::move(db));
        main->show();
        editor = ProfDialog::Open(main);
        main->profdia = editor;
        ChangeEvents::SetListIndex(editor->Combo, 1);
        editor->Canv_DoubleClick(0, 0);
    }
    ~Scene()
    {
        if (editor)
            editor->close();
        main->close();
    }
};

void BM_ChooseAirfoil(benchmark::State& state)
{
    Scene scene;
    int row = 1;
    for (auto _ : state) {
        row = row == 1 ? 2 : 1;
        ChangeEvents::SetListIndex(scene.editor->Combo, row);
    }
}
BENCHMARK(BM_ChooseAirfoil)->Unit(benchmark::kMicrosecond);

void BM_SelectPoint(benchmark::State& state)
{
    Scene scene;
    QTableWidget* box = scene.editor->box;
    int row = 0;
    for (auto _ : state) {
        row = (row + 1) % box->rowCount();
        box->selectRow(row);
    }
}
BENCHMARK(BM_SelectPoint)->Unit(benchmark::kMicrosecond);

void BM_DropLargePicture(benchmark::State& state)
{
    // The dropped picture is an unsaved change: closing the editor at the end would ask.
    struct Silent {
        std::unique_ptr<Prompts> before = Prompts::Install(std::make_unique<SilentPrompts>());
        ~Silent() { Prompts::Install(std::move(before)); }
    } silent;
    Scene scene;
    const QString path = scene.dir.filePath(QStringLiteral("large.png"));
    {
        QImage large(7000, 5000, QImage::Format_RGB888);
        large.fill(Qt::white);
        QPainter p(&large);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::red);
        p.drawEllipse(QRect(2500, 1500, 2000, 2000));
        p.end();
        large.save(path);
    }
    for (auto _ : state)
        scene.editor->Canv_DropObject(path);
}
BENCHMARK(BM_DropLargePicture)->Unit(benchmark::kMillisecond);

} // namespace
