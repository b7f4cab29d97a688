/*
 * Imports a folder of 500 generated polar files into a new, empty database per iteration. One
 * benchmark calls the import directly; the other starts it the way the menu command does and pumps
 * the event loop until Finished. Building each database is paused out of the timing, so only the
 * import itself is measured.
 */
#include "mainwindow/FolderImport.h"
#include "model/ClassDB.h"
#include "platform/ScriptedPrompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kFiles = 500;

// A folder of polar files of six polars of 33 points each.
QString makeFolder(QTemporaryDir& dir)
{
    const QString folder = dir.filePath(QStringLiteral("polars"));
    QDir().mkpath(folder);
    for (int f = 0; f < kFiles; ++f) {
        // Each file holds a name line, 0.5 and a polar count of 6. Every polar then gives its
        // Reynolds number, a point count of 33 and its points. Two remark lines come after a blank
        // line.
        QByteArray text = "Airfoil " + QByteArray::number(f) + "\n0.5\n6\n";
        for (int k = 0; k < 6; ++k) {
            // 25000 << k gives 25000, 50000, 100000, 200000, 400000 and 800000.
            text += QByteArray::number(25000 << k) + "\n33\n";
            for (int j = 0; j < 33; ++j) {
                // Alpha runs from -8 to 16 in steps of 0.75. At j = 32, that is -8 + 24.
                const double alpha = -8 + 0.75 * j;
                text += QByteArray::number(0.1 * alpha + 0.3, 'f', 4) + ' '
                    + QByteArray::number(0.008 + 0.0003 * alpha * alpha, 'f', 5) + ' ' + QByteArray::number(alpha, 'f', 2)
                    + '\n';
            }
        }
        text += "\nfirst remark\nsecond remark\n";
        // File names are zero-padded to three digits: a000.prf to a499.prf.
        QFile file(QDir(folder).filePath(QStringLiteral("a%1.prf").arg(f, 3, 10, QLatin1Char('0'))));
        // The first file that cannot be opened ends the fill with an empty string.
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(text);
    }
    return folder;
}

std::unique_ptr<ClassDB> newDatabase(const QString& path)
{
    // The last iteration's file is removed so that NewDB starts from nothing.
    QFile::remove(path);
    {
        // The inner scope ends the maker before a second ClassDB opens the same file.
        ClassDB maker;
        if (!maker.NewDB(path))
            return nullptr;
    }
    auto db = std::make_unique<ClassDB>();
    if (db->OpenDB(path) != ClassDB::Opened)
        return nullptr;
    return db;
}

// The import itself, all files at once, into a new database each time.
void BM_ImportPolarFolder(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString folder = makeFolder(dir);
    // Listing happens once, outside the loop. The sliced benchmark below lists the folder inside
    // its timing.
    const QStringList files = FolderImport::MatchingFiles(folder, FolderImport::Kind::Profiles);
    const QString dbPath = dir.filePath(QStringLiteral("bench.rpd"));
    for (auto _ : state) {
        state.PauseTiming();
        auto db = newDatabase(dbPath);
        state.ResumeTiming();
        FolderImport run(db.get(), FolderImport::Kind::Profiles, files);
        run.ImportAll();
        // A short count marks the benchmark as failed, but the loop goes on.
        if (run.Imported() != kFiles)
            state.SkipWithError("not every file was imported");
    }
    state.counters["files"] = kFiles;
}
BENCHMARK(BM_ImportPolarFolder)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)->ReportAggregatesOnly(true);

// As the menu command runs it: folder listing, slices on the event loop, summary.
void BM_ImportPolarFolderInSlices(benchmark::State& state)
{
    // Prompts raised by the run go to ScriptedPrompts for the rest of the program.
    Prompts::Install(std::make_unique<ScriptedPrompts>());
    QTemporaryDir dir;
    const QString folder = makeFolder(dir);
    const QString dbPath = dir.filePath(QStringLiteral("bench.rpd"));
    QWidget window;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = newDatabase(dbPath);
        state.ResumeTiming();
        FolderImport* run = FolderImport::Start(&window, db.get(), FolderImport::Kind::Profiles, folder);
        bool done = false;
        QObject::connect(run, &FolderImport::Finished, [&done] { done = true; });
        // The loop spins until the Finished signal sets done.
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Pending DeferredDelete events are delivered here, before the next iteration replaces the
        // database.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_ImportPolarFolderInSlices)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
