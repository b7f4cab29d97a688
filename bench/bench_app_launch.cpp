// Launch time: from process start to the main window shown, the intro window
// dismissed at once, on three databases: the shipped one, one of 1,000 airfoils and
// 1,000 propellers, and a large one of 10,000 airfoils (six polars of 30 points
// each) and 10,000 propellers. Beside the large file's launch stand what opening it
// costs in the program's own database layer, what the engine's quick check of
// the same file costs alone, the floor of any open that looks at every page, and
// the first rpm change of a session once the full check begun at the open is done,
// and the open of the large file with a hot journal of its own beside it: the
// recovery, of which copying the file aside is part.
//
// Each launch iteration starts this same program as a child. The child runs the
// program's own start-up (RunHarnveld) on a private home whose preferences name the
// database, closes the intro window as soon as it shows, and reports when a main
// window shows. The parent times start to report.
//
// The start on the shipped database at a display scaling of 100 and 200 % (arg)
// closes the intro window only once it has painted, as a user sees it before a
// key closes it: what its first paint costs at the screen's ratio is part of it.
#include "BenchChild.h"
#include "SilentPrompts.h"
#include "app/App.h"
#include "app/AppStartup.h"
#include "app/IntroWindow.h"
#include "mainwindow/MainWindow.h"
#include "model/ClassDB.h"
#include "model/Globals.h"
#include "platform/AppVersion.h"
#include "platform/Prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sqlite3.h>
#include <unistd.h>

namespace {

const char* const ChildFlag = "HARNVELD_BENCH_LAUNCH_CHILD";
const char* const AfterPaintFlag = "HARNVELD_BENCH_LAUNCH_INTRO_PAINTED";

// The child's side: watches for the two windows.
class LaunchWatcher : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && afterPaint_) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (auto* intro = widget ? qobject_cast<IntroWindow*>(widget->window()) : nullptr;
                intro && widget == intro->Content())
                QTimer::singleShot(0, intro, [intro] { intro->close(); });
            return false;
        }
        if (event->type() != QEvent::Show)
            return false;
        if (auto* intro = qobject_cast<IntroWindow*>(watched)) {
            if (!afterPaint_)
                QTimer::singleShot(0, intro, [intro] { intro->close(); });
        } else if (qobject_cast<MainWindow*>(watched)) {
            std::fputs("shown\n", stdout);
            std::fflush(stdout);
            _exit(0);
        }
        return false;
    }

private:
    const bool afterPaint_ = qEnvironmentVariableIsSet(AfterPaintFlag);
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

// An airfoil picture as the editor stores one: a PNG of 180 x 40 pixels in Base64.
QString pictureText()
{
    QImage picture(180, 40, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(8, 14, 164, 12));
    p.end();
    return QString::fromLatin1(Globals::Pic2String(picture).toBase64());
}

// airfoils airfoils of polars polars of points points each, propellers propellers;
// written straight into the tables in one transaction.
bool fillDatabase(const QString& path, int airfoils, int polars, int points, int propellers, bool pictures)
{
    {
        ClassDB maker;
        if (!maker.NewDB(path))
            return false;
    }
    ClassDB db;
    if (db.OpenDB(path) != ClassDB::Opened)
        return false;
    const QString pic = pictures ? pictureText() : QString();
    ClassDB::Transaction t(db);
    int polarKey = 0;
    for (int id = 1; id <= airfoils; ++id) {
        std::vector<DbValue> row{DbValue(id), DbValue(QStringLiteral("Airfoil %1").arg(id)), DbValue(0.0),
                                 DbValue(polars)};
        for (int k = 0; k < 6; ++k)
            row.push_back(DbValue(k < polars ? 100000.0 * (k + 1) : 0.0));
        row.push_back(DbValue(QString()));
        row.push_back(DbValue(QString()));
        row.push_back(DbValue(pic));
        if (!db.Execute(QStringLiteral("insert into Profile values(?,?,?,?,?,?,?,?,?,?,?,?,?)"), row))
            return false;
        for (int polar = 0; polar < polars; ++polar)
            for (int k = 0; k < points; ++k) {
                const double alpha = -4 + 24.0 * k / std::max(1, points - 1);
                if (!db.Execute(QStringLiteral("insert into Polare values(?,?,?,?,?,?)"),
                                {DbValue(++polarKey), DbValue(id), DbValue(100000.0 * (polar + 1)),
                                 DbValue(0.1 * alpha + 0.3 + 0.01 * polar), DbValue(0.01 + 0.0005 * alpha * alpha),
                                 DbValue(alpha)}))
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

bool copyShipped(const QString& path)
{
    return QFile::copy(QStringLiteral(HARNVELD_SHIPPED_DATABASE), path);
}

// A private home whose preferences name the database that make puts at its path.
struct LaunchFixture {
    QTemporaryDir home;
    QString database;
    bool ready = false;

    explicit LaunchFixture(const std::function<bool(const QString&)>& make)
    {
        database = home.filePath(QStringLiteral("Bench.rpd"));
        if (!make(database))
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

LaunchFixture& thousands()
{
    static LaunchFixture fixture([](const QString& path) { return fillDatabase(path, 1000, 2, 10, 1000, false); });
    return fixture;
}

LaunchFixture& shipped()
{
    static LaunchFixture fixture(copyShipped);
    return fixture;
}

// Made once per run of this program, in its own temporary folder.
LaunchFixture& large()
{
    static LaunchFixture fixture([](const QString& path) { return fillDatabase(path, 10000, 6, 30, 10000, true); });
    return fixture;
}

void launch(benchmark::State& state, LaunchFixture& fixture, const QProcessEnvironment& extra = {})
{
    if (!fixture.ready) {
        state.SkipWithError("could not make the database");
        return;
    }
    const QString program = QCoreApplication::applicationFilePath();
    QProcessEnvironment environment = fixture.environment();
    environment.insert(extra);
    for (auto _ : state) {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        QElapsedTimer timer;
        timer.start();
        child.start(program, {});
        bool shown = false;
        while (!shown && child.waitForReadyRead(30000))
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

void BM_LaunchToMainWindowShown(benchmark::State& state)
{
    launch(state, thousands());
}

void BM_LaunchToMainWindowShown_Shipped(benchmark::State& state)
{
    launch(state, shipped());
}

void BM_LaunchToMainWindowShown_Scaled(benchmark::State& state)
{
    QProcessEnvironment extra;
    extra.insert(QString::fromLatin1(AfterPaintFlag), QStringLiteral("1"));
    extra.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(state.range(0) / 100.0));
    launch(state, shipped(), extra);
}

void BM_LaunchToMainWindowShown_Large(benchmark::State& state)
{
    launch(state, large());
    state.counters["MB"] = double(QFileInfo(large().database).size()) / 1e6;
}

// The program's open of the large file: connect, layout check, damage check.
void BM_OpenDB_Large(benchmark::State& state)
{
    LaunchFixture& fixture = large();
    if (!fixture.ready) {
        state.SkipWithError("could not make the database");
        return;
    }
    for (auto _ : state) {
        ClassDB db;
        if (db.OpenDB(fixture.database) != ClassDB::Opened) {
            state.SkipWithError("the database did not open");
            return;
        }
        db.CloseDB();
    }
}

// The first rpm change of a session on the large file (arg 0), as the main window
// makes it when the user drags the speed, once the full check that starts at the
// open has ended: it waits for nothing, and costs what a later change (arg 1) does,
// a committed write. (Without the wait, the first change would take what is left
// of the check.)
void BM_FirstRpmChange_Large(benchmark::State& state)
{
    LaunchFixture& fixture = large();
    if (!fixture.ready) {
        state.SkipWithError("could not make the database");
        return;
    }
    int rpm = 7000;
    for (auto _ : state) {
        ClassDB db;
        if (db.OpenDB(fixture.database) != ClassDB::Opened) {
            state.SkipWithError("the database did not open");
            return;
        }
        db.FinishFullCheck();
        if (state.range(0) == 1 && !db.SetEntry(QStringLiteral("Props"), QStringLiteral("rpm"), 1, DbValue(++rpm))) {
            state.SkipWithError("the change was not stored");
            return;
        }
        QElapsedTimer timer;
        timer.start();
        const bool ok = db.SetEntry(QStringLiteral("Props"), QStringLiteral("rpm"), 1, DbValue(++rpm));
        state.SetIterationTime(double(timer.nsecsElapsed()) * 1e-9);
        if (!ok) {
            state.SkipWithError("the change was not stored");
            return;
        }
    }
}

// The engine's own check of the same file, alone: "PRAGMA quick_check" (arg 0) or
// "PRAGMA integrity_check" (arg 1) on a fresh connection.
void BM_EngineCheck_Large(benchmark::State& state)
{
    LaunchFixture& fixture = large();
    if (!fixture.ready) {
        state.SkipWithError("could not make the database");
        return;
    }
    const char* sql = state.range(0) == 0 ? "PRAGMA quick_check" : "PRAGMA integrity_check";
    state.SetLabel(sql);
    const QByteArray file = QFile::encodeName(fixture.database);
    for (auto _ : state) {
        sqlite3* db = nullptr;
        bool ok = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
        sqlite3_stmt* stmt = nullptr;
        ok = ok && sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK;
        ok = ok && sqlite3_step(stmt) == SQLITE_ROW
            && QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) == "ok";
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        if (!ok) {
            state.SkipWithError("the check failed");
            return;
        }
    }
}

// Says nothing, and times the progress step that copies the file.
class CopyTimingPrompts : public SilentPrompts {
public:
    std::unique_ptr<ProgressReport> StartProgress(const QString&) override
    {
        struct Timing : ProgressReport {
            explicit Timing(double& copying) : copying(copying) {}
            void Step(const QString& text, std::int64_t, std::int64_t) override
            {
                const bool copy = text.startsWith(QLatin1String("Copying"));
                if (copy && !clock.isValid())
                    clock.start();
                if (copy)
                    copying = double(clock.nsecsElapsed()) * 1e-9;
            }
            double& copying;
            QElapsedTimer clock;
        };
        return std::make_unique<Timing>(copying);
    }
    double copying = 0;
};

// The open of the large file with a hot journal of the program's own beside it,
// as a crash halfway through a large save leaves it: the trial of the journal
// (one full check), the copy of the file aside (counter "copy_s") and the
// recovery itself. Making the crashed file is not timed.
void BM_Recovery_Large(benchmark::State& state)
{
    LaunchFixture& fixture = large();
    if (!fixture.ready) {
        state.SkipWithError("could not make the database");
        return;
    }
    QTemporaryDir dir;
    const QString crashed = dir.filePath(QStringLiteral("Crashed.rpd"));
    auto* prompts = new CopyTimingPrompts;
    std::unique_ptr<Prompts> previous = Prompts::Install(std::unique_ptr<Prompts>(prompts));
    double copying = 0;
    double journalBytes = 0;
    for (auto _ : state) {
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(name));
        sqlite3* writer = nullptr;
        const QByteArray source = QFile::encodeName(fixture.database);
        bool ok = sqlite3_open(source.constData(), &writer) == SQLITE_OK
            && sqlite3_exec(writer, "PRAGMA cache_size=20; begin; update Polare set ca=ca+0.001 where myid % 7 = 0;",
                            nullptr, nullptr, nullptr)
                == SQLITE_OK;
        ok = ok && QFile::copy(fixture.database, crashed)
            && QFile::copy(fixture.database + QStringLiteral("-journal"), crashed + QStringLiteral("-journal"));
        sqlite3_exec(writer, "rollback", nullptr, nullptr, nullptr);
        sqlite3_close(writer);
        if (!ok) {
            state.SkipWithError("could not make the crashed file");
            break;
        }
        journalBytes = double(QFileInfo(crashed + QStringLiteral("-journal")).size());
        prompts->copying = 0;
        QElapsedTimer timer;
        timer.start();
        ClassDB db;
        const int result = db.OpenDB(crashed);
        state.SetIterationTime(double(timer.nsecsElapsed()) * 1e-9);
        copying += prompts->copying;
        const bool recovered = result == ClassDB::Opened && !db.IsReadOnly()
            && !QFileInfo::exists(crashed + QStringLiteral("-journal"));
        db.CloseDB();
        if (!recovered) {
            state.SkipWithError("the file was not recovered");
            break;
        }
    }
    Prompts::Install(std::move(previous));
    state.counters["copy_s"] = copying / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["MB"] = double(QFileInfo(fixture.database).size()) / 1e6;
    state.counters["journal_MB"] = journalBytes / 1e6;
}

} // namespace

BENCHMARK(BM_LaunchToMainWindowShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LaunchToMainWindowShown_Shipped)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LaunchToMainWindowShown_Scaled)->Arg(100)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LaunchToMainWindowShown_Large)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenDB_Large)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FirstRpmChange_Large)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_EngineCheck_Large)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Recovery_Large)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
