// Launch time: from process start to the main window shown, on a database of 1,000
// airfoils and 1,000 propellers, the intro window dismissed at once.
//
// Each iteration starts this same program as a child. The child runs the program's
// own start-up (RunHarnveld) on a private home whose preferences name the database,
// closes the intro window as soon as it shows, and reports when a main window shows.
// The parent times start to report.
#include "BenchChild.h"
#include "app/App.h"
#include "app/AppStartup.h"
#include "app/IntroWindow.h"
#include "mainwindow/MainWindow.h"
#include "model/ClassDB.h"
#include "model/Globals.h"
#include "platform/AppVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

const char* const ChildFlag = "HARNVELD_BENCH_LAUNCH_CHILD";

// The child's side: watches for the two windows.
class LaunchWatcher : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        if (auto* intro = qobject_cast<IntroWindow*>(watched)) {
            QTimer::singleShot(0, intro, [intro] { intro->close(); });
        } else if (qobject_cast<MainWindow*>(watched)) {
            std::fputs("shown\n", stdout);
            std::fflush(stdout);
            _exit(0);
        }
        return false;
    }
};

int runChild()
{
    static char name[] = "bench_app_launch";
    static char* argv[] = {name, nullptr};
    static int argc = 1;
    return RunHarnveld(argc, argv, [](App&) {
        auto* watcher = new LaunchWatcher;
        watcher->setParent(qApp);
        qApp->installEventFilter(watcher);
    });
}

// The benchmark main runs the child before anything else when the flag is set, so
// the child measures a start of the program and nothing else.
const bool childRegistered = RegisterBenchChild(ChildFlag, runChild);

bool fillDatabase(const QString& path, int airfoils, int propellers)
{
    {
        ClassDB maker;
        if (!maker.NewDB(path))
            return false;
    }
    ClassDB db;
    if (db.OpenDB(path) != ClassDB::Opened)
        return false;
    ClassDB::Transaction t(db);
    for (int id = 1; id <= airfoils; ++id) {
        if (!db.Execute(QStringLiteral("insert into Profile values(?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                        {DbValue(id), DbValue(QStringLiteral("Airfoil %1").arg(id)), DbValue(0.0), DbValue(2),
                         DbValue(100000.0), DbValue(200000.0), DbValue(0.0), DbValue(0.0), DbValue(0.0), DbValue(0.0),
                         DbValue(QString()), DbValue(QString()), DbValue(QString())}))
            return false;
        for (int polar = 0; polar < 2; ++polar)
            for (int k = 0; k < 10; ++k) {
                const double alpha = -4 + 2 * k;
                if (!db.Execute(QStringLiteral("insert into Polare values(?,?,?,?,?,?)"),
                                {DbValue((id - 1) * 20 + polar * 10 + k + 1), DbValue(id), DbValue(100000.0 * (polar + 1)),
                                 DbValue(0.1 * alpha + 0.3), DbValue(0.01 + 0.0005 * alpha * alpha), DbValue(alpha)}))
                    return false;
            }
    }
    for (int id = 1; id <= propellers; ++id) {
        std::vector<DbValue> row{DbValue(id), DbValue(QStringLiteral("Prop %1").arg(id)), DbValue(254.0), DbValue(2),
                                 DbValue(1 + (id - 1) % airfoils)};
        const double chord[9] = {0.14, 0.15, 0.15, 0.14, 0.13, 0.12, 0.10, 0.08, 0.06};
        const double beta[9] = {38, 33, 28, 24, 21, 19, 17, 15, 12};
        for (double c : chord)
            row.push_back(DbValue(c));
        for (double b : beta)
            row.push_back(DbValue(b));
        row.push_back(DbValue(8000));
        row.push_back(DbValue(0.0));
        if (!db.Execute(QStringLiteral("insert into Props values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"), row))
            return false;
    }
    return t.Commit();
}

struct LaunchFixture {
    QTemporaryDir home;
    QString database;
    bool ready = false;

    LaunchFixture()
    {
        database = home.filePath(QStringLiteral("Bench.rpd"));
        if (!fillDatabase(database, 1000, 1000))
            return;
        const QString config = home.filePath(QStringLiteral(".config"));
        QDir().mkpath(config);
        const QString saved = Globals::ThePrefs;
        Globals::ThePrefs.clear();
        Globals::SetDefaultPrefs();
        Globals::ToPrefs(QStringLiteral("file"), database);
        QFile prefs(QDir(config).filePath(QStringLiteral("Harnveld Preferences")));
        ready = prefs.open(QIODevice::WriteOnly) && prefs.write(Globals::ThePrefs.toUtf8()) > 0;
        Globals::ThePrefs = saved;
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(ChildFlag), QStringLiteral("1"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }
};

void BM_LaunchToMainWindowShown(benchmark::State& state)
{
    static LaunchFixture fixture;
    if (!fixture.ready) {
        state.SkipWithError("could not make the database");
        return;
    }
    const QString program = QCoreApplication::applicationFilePath();
    for (auto _ : state) {
        QProcess child;
        child.setProcessEnvironment(fixture.environment());
        child.setProcessChannelMode(QProcess::SeparateChannels);
        QElapsedTimer timer;
        timer.start();
        child.start(program, {});
        bool shown = false;
        while (!shown && child.waitForReadyRead(10000))
            shown = child.readAllStandardOutput().contains("shown");
        const double seconds = double(timer.nsecsElapsed()) * 1e-9;
        child.waitForFinished(10000);
        if (!shown) {
            state.SkipWithError("the main window did not show");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

} // namespace

BENCHMARK(BM_LaunchToMainWindowShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
