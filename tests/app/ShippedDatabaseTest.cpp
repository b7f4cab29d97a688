#include "AppTestSupport.h"

#include "TestSupport.h"
#include "app/ShippedDatabase.h"
#include "model/ClassDB.h"
#include "model/ClassProfile.h"
#include "model/ClassProp.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using Result = ShippedDatabase::Result;

const QString Fixture = TestSupport::DataPath(QStringLiteral("shipped"));

bool copyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString copy = QDir(to).filePath(QDir(from).relativeFilePath(file));
        if (!QDir().mkpath(QFileInfo(copy).path()) || !QFile::copy(file, copy))
            return false;
    }
    return true;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The fixture's data with a picture of another size than the well's next to its airfoil.
struct DataCopy {
    QTemporaryDir dir;
    QString data = dir.filePath(QStringLiteral("data"));
    QString target = dir.filePath(QStringLiteral("HarnveldData.rpd"));

    DataCopy()
    {
        EXPECT_TRUE(copyFolder(Fixture, data));
        QImage drawing(90, 20, QImage::Format_ARGB32);
        drawing.fill(Qt::transparent);
        QPainter p(&drawing);
        p.setBrush(Qt::black);
        p.drawEllipse(QRect(5, 7, 80, 6));
        p.end();
        EXPECT_TRUE(drawing.save(path("airfoils/test_section.png")));
    }
    QString path(const QString& name) const { return QDir(data).filePath(name); }
    // The real tool on the copy, as the build runs it: its exit code, -1 when it
    // did not finish; what it wrote to its error output goes to errors.
    int runTool(QByteArray* errors = nullptr) const
    {
        QProcess tool;
        tool.start(QStringLiteral(HARNVELD_MAKEDB), {data, target});
        if (!tool.waitForFinished(30000))
            return -1;
        if (errors != nullptr)
            *errors = tool.readAllStandardError();
        return tool.exitCode();
    }
    // What the build left next to the target besides the target itself.
    QStringList leftovers() const
    {
        QStringList names = QDir(dir.path()).entryList(QDir::Files);
        names.removeAll(QStringLiteral("HarnveldData.rpd"));
        return names;
    }
};

QStringList names(ClassDB& db, const QString& table)
{
    QStringList out;
    if (auto rows = db.GetRecordSet(QStringLiteral("select myid,name from ") + table + QStringLiteral(" order by myid")))
        for (; !rows->Eof(); rows->MoveNext())
            out << rows->Field(QStringLiteral("name")).StringValue();
    return out;
}

} // namespace

TEST(ShippedDatabase, StoresEveryFileWithItsPictureAirfoilAndSpeed)
{
    DataCopy copy;
    QString error;
    ASSERT_EQ(ShippedDatabase::Build(copy.data, copy.target, &error), Result::Built) << error.toStdString();
    EXPECT_TRUE(copy.leftovers().isEmpty()) << copy.leftovers().join(QLatin1Char(' ')).toStdString();

    ClassDB db;
    ASSERT_EQ(db.OpenDB(copy.target), ClassDB::Opened);
    EXPECT_EQ(names(db, QStringLiteral("Profile")), QStringList{QStringLiteral("Test section")});
    EXPECT_EQ(names(db, QStringLiteral("Props")), (QStringList{"Test 8x4", "Test 10x6", "Test 12x8", "Test 14x10", "Test 16x12 three blades"}));

    ClassProfile airfoil(&db);
    ASSERT_EQ(airfoil.DB2Profil(1), 1);
    EXPECT_EQ(airfoil.n_res, 2);
    EXPECT_EQ(airfoil.re[1], 500000);
    EXPECT_EQ(airfoil.Polare[1]->n_points, 12);
    EXPECT_EQ(airfoil.Rem1, QStringLiteral("Made-up polars for the database build tests"));
    // The drawing is fitted into the well: its full width, its band in the middle.
    ASSERT_EQ(airfoil.pic.size(), QSize(ClassProfile::PicWidth, ClassProfile::PicHeight));
    EXPECT_EQ(QColor(airfoil.pic.pixel(90, 20)), QColor(Qt::black));
    EXPECT_EQ(QColor(airfoil.pic.pixel(90, 2)), QColor(Qt::white));

    const struct {
        int32_t id;
        double dia;
        int32_t rpm;
    } props[] = {{1, 203.2, 9000}, {2, 254, 8000}, {5, 406.4, 5000}};
    for (const auto& expected : props) {
        ClassProp prop(&db);
        ASSERT_EQ(prop.DB2Prop(expected.id), expected.id);
        EXPECT_EQ(prop.Dia, expected.dia);
        EXPECT_EQ(prop.lastrpm, expected.rpm);
        EXPECT_EQ(prop.profil_id, 1); // loaded with its airfoil
        EXPECT_EQ(prop.prof.name, QStringLiteral("Test section"));
    }
}

// An editor's backup or a renamed copy next to the data is no further record.
TEST(ShippedDatabase, TakesOnlyNamesThatEndInTheDataEndings)
{
    DataCopy copy;
    for (const char* name : {"airfoils/test_section.prf~", "airfoils/test_section.prf.orig"})
        ASSERT_TRUE(QFile::copy(copy.path("airfoils/test_section.prf"), copy.path(name)));
    for (const char* name : {"propellers/test_08x4.prp~", "propellers/test_08x4.prp.bak"})
        ASSERT_TRUE(QFile::copy(copy.path("propellers/test_08x4.prp"), copy.path(name)));
    QString error;
    ASSERT_EQ(ShippedDatabase::Build(copy.data, copy.target, &error), Result::Built) << error.toStdString();
    ClassDB db;
    ASSERT_EQ(db.OpenDB(copy.target), ClassDB::Opened);
    EXPECT_EQ(names(db, QStringLiteral("Profile")), QStringList{QStringLiteral("Test section")});
    EXPECT_EQ(names(db, QStringLiteral("Props")).size(), 5);
}

TEST(ShippedDatabase, AFailedBuildLeavesNoFileAndNamesTheCulprit)
{
    // The links file with one text replaced (all of it when from is empty).
    auto links = [](QByteArray from, QByteArray to) {
        return [from, to](DataCopy& c) {
            const QString path = c.path(QStringLiteral("propellers/links.txt"));
            const QByteArray text = readFile(path);
            return writeFile(path, from.isEmpty() ? text + to : QByteArray(text).replace(from, to));
        };
    };
    const struct {
        const char* name;
        std::function<bool(DataCopy&)> spoil;
        const char* culprit;
    } cases[] = {
        {"no data folder", [](DataCopy& c) { return QDir(c.data).removeRecursively(); }, "no data folder"},
        {"no propellers", [](DataCopy& c) { return QDir(c.path("propellers")).removeRecursively(); }, "no propeller files"},
        {"a polar file that is none",
         [](DataCopy& c) { return writeFile(c.path("airfoils/zz_broken.prf"), "Broken\n0\n2\n100000\nmany\n"); },
         "zz_broken.prf"},
        {"a picture that is none",
         [](DataCopy& c) { return writeFile(c.path("airfoils/test_section.png"), "not a picture"); },
         "test_section.png"},
        {"a propeller the links file leaves out",
         [](DataCopy& c) { return QFile::copy(c.path("propellers/test_08x4.prp"), c.path("propellers/test_09x5.prp")); },
         "test_09x5.prp"},
        {"a links file naming a missing propeller", links("", "gone.prp test_section.prf 5000\n"), "gone.prp"},
        {"a links file naming a missing airfoil", links("test_section.prf    8000", "naca4412.prf 8000"), "naca4412.prf"},
        {"a links line without a speed", links("9000", ""), "line 2"},
        // A speed is checked whole: its leading digits alone would be 9 rpm.
        {"a speed with a thousands separator", links("9000", "9,000"), "line 2: the rpm \"9,000\""},
        {"a speed with a unit", links("9000", "9k"), "line 2: the rpm \"9k\""},
        {"a speed of 0", links("9000", "0"), "line 2: the rpm \"0\""},
        {"a links line past the reader's limit", links("", "# " + QByteArray(9000, 'x') + "\n"), "is longer than"},
        {"a links line with a file name holding a blank", links("test_section.prf    7000", "test section.prf 7000"), "line 4"},
        {"a propeller named twice", links("test_10x6", "test_08x4"), "named twice"},
        // Without it the propellers would lack their airfoil and speed.
        {"no links file", [](DataCopy& c) { return QFile::remove(c.path("propellers/links.txt")); },
         "propellers/links.txt"},
        {"a links file that cannot be read",
         [](DataCopy& c) {
             const QString path = c.path("propellers/links.txt");
             return QFile::remove(path) && QDir().mkdir(path);
         },
         "propellers/links.txt"},
        // A pipe with no writer would hold the build for ever.
        {"a links file that is a named pipe",
         [](DataCopy& c) {
             const QString path = c.path("propellers/links.txt");
             return QFile::remove(path) && ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
         },
         "propellers/links.txt: cannot open the file: Not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataCopy copy;
        ASSERT_TRUE(c.spoil(copy));
        QString error;
        EXPECT_EQ(ShippedDatabase::Build(copy.data, copy.target, &error), Result::Failed);
        EXPECT_TRUE(error.contains(QLatin1String(c.culprit))) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(copy.target));
        EXPECT_TRUE(copy.leftovers().isEmpty()) << copy.leftovers().join(QLatin1Char(' ')).toStdString();
    }
}

// The build runs the tool on every build and every test run: a database that is
// there, changed by its user or not a database at all, stays exactly as it is.
TEST(ShippedDatabase, TheToolNeverTouchesAnExistingFile)
{
    DataCopy copy;
    QByteArray errors;
    ASSERT_EQ(copy.runTool(&errors), 0) << errors.toStdString();
    {
        ClassDB db;
        ASSERT_EQ(db.OpenDB(copy.target), ClassDB::Opened);
        ASSERT_TRUE(db.SetEntry(QStringLiteral("Props"), QStringLiteral("rpm"), 1, DbValue(1234)));
        db.CloseDB();
    }
    const QByteArray changed = readFile(copy.target);
    const QDateTime modified = QFileInfo(copy.target).lastModified();

    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(copy.runTool(), 0);
        EXPECT_EQ(ShippedDatabase::Build(copy.data, copy.target), Result::AlreadyThere);
    }
    EXPECT_EQ(readFile(copy.target), changed);
    EXPECT_EQ(QFileInfo(copy.target).lastModified(), modified);
    EXPECT_TRUE(copy.leftovers().isEmpty());

    ASSERT_TRUE(writeFile(copy.target, "no database"));
    EXPECT_EQ(ShippedDatabase::Build(copy.data, copy.target), Result::AlreadyThere);
    EXPECT_EQ(readFile(copy.target), QByteArray("no database"));
}

// No database is empty: an empty file where the database belongs keeps every
// start from opening one, so the tool builds over it.
TEST(ShippedDatabase, TheToolBuildsOverAnEmptyFile)
{
    DataCopy copy;
    ASSERT_TRUE(writeFile(copy.target, QByteArray()));
    QByteArray errors;
    ASSERT_EQ(copy.runTool(&errors), 0) << errors.toStdString();
    ClassDB db;
    ASSERT_EQ(db.OpenDB(copy.target), ClassDB::Opened);
    EXPECT_EQ(names(db, QStringLiteral("Props")).size(), 5);
    EXPECT_TRUE(copy.leftovers().isEmpty()) << copy.leftovers().join(QLatin1Char(' ')).toStdString();

    // With a journal beside it, the engine would play that back into a new file.
    DataCopy journalled;
    ASSERT_TRUE(writeFile(journalled.target, QByteArray()));
    ASSERT_TRUE(writeFile(journalled.target + QStringLiteral("-journal"), "pages"));
    EXPECT_EQ(ShippedDatabase::Build(journalled.data, journalled.target), Result::AlreadyThere);
    EXPECT_EQ(QFileInfo(journalled.target).size(), 0);
}

// A build killed halfway leaves its part and journal behind; the next run removes
// those of its own naming whose process is gone, and nothing else.
TEST(ShippedDatabase, ABuildRemovesThePartsThatStoppedBuildsLeft)
{
    DataCopy copy;
    const QString own = QString::number(QCoreApplication::applicationPid());
    const QStringList stale = {
        "HarnveldData.rpd.2147483646.part", "HarnveldData.rpd.2147483646.part-journal", // no such process
        "HarnveldData.rpd." + own + ".part", "HarnveldData.rpd." + own + ".part-journal", // this one's own
    };
    const QStringList kept = {
        "HarnveldData.rpd.1.part", // a build that still runs
        "HarnveldData.rpd.2147483646.part.bak", "HarnveldData.rpd.x.part", "Other.rpd.2147483646.part",
        "HarnveldData.rpd.bak",
    };
    for (const QString& name : stale + kept)
        ASSERT_TRUE(writeFile(QDir(copy.dir.path()).filePath(name), "half"));

    QString error;
    ASSERT_EQ(ShippedDatabase::Build(copy.data, copy.target, &error), Result::Built) << error.toStdString();
    QStringList left = copy.leftovers();
    left.sort();
    QStringList expected = kept;
    expected.sort();
    EXPECT_EQ(left, expected);

    // Also when the database is there already and nothing is built.
    for (const QString& name : stale)
        ASSERT_TRUE(writeFile(QDir(copy.dir.path()).filePath(name), "half"));
    EXPECT_EQ(ShippedDatabase::Build(copy.data, copy.target), Result::AlreadyThere);
    left = copy.leftovers();
    left.sort();
    EXPECT_EQ(left, expected);
}

TEST(ShippedDatabase, TheToolTellsAFailureAndBuildsNothing)
{
    DataCopy copy;
    ASSERT_TRUE(writeFile(copy.path("airfoils/zz_broken.prf"), "Broken\n0\n1\n"));
    QByteArray errors;
    EXPECT_EQ(copy.runTool(&errors), 1);
    EXPECT_TRUE(errors.contains("zz_broken.prf"));
    EXPECT_FALSE(QFileInfo::exists(copy.target));
    EXPECT_TRUE(copy.leftovers().isEmpty());
}

// Past the system's file-size limit the tool fails with the engine's text, as on a
// full disk, and leaves nothing behind; the signal would end it halfway.
TEST(ShippedDatabase, TheToolFailsCleanlyPastAFileSizeLimit)
{
    DataCopy copy;
    QProcess tool;
    tool.setChildProcessModifier([] {
        std::signal(SIGXFSZ, SIG_DFL); // as any process starts
        rlimit limit {};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 16 * 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    tool.start(QStringLiteral(HARNVELD_MAKEDB), {copy.data, copy.target});
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 1);
    EXPECT_TRUE(tool.readAllStandardError().contains("harnveld-makedb: "));
    EXPECT_FALSE(QFileInfo::exists(copy.target));
    EXPECT_TRUE(copy.leftovers().isEmpty()) << copy.leftovers().join(QLatin1Char(' ')).toStdString();
}

// The build puts the help page next to the program, as the help command looks for it.
TEST(ShippedDatabase, TheBuildPlacesTheHelpPageNextToTheProgram)
{
    const QString page = QDir(QStringLiteral(HARNVELD_PROGRAM_DIR)).filePath(QStringLiteral("HVHelp/help.html"));
    ASSERT_TRUE(QFileInfo(page).isFile());
    const QByteArray text = readFile(page);
    EXPECT_EQ(text, readFile(QStringLiteral(HARNVELD_SOURCE_DIR "/src/app/HVHelp/help.html")));
    // One page that loads nothing from elsewhere.
    for (const char* outside : {"http:", "https:", "src=", "<link", "<script", "@import", "url("})
        EXPECT_FALSE(text.contains(outside)) << outside;
}

TEST(ShippedDatabase, CleaningKeepsTheDatabaseInEachProgramFolder)
{
    QTemporaryDir tree;
    const QStringList kept = {"build/src/HarnveldData.rpd", "build-asan/src/HarnveldData.rpd",
                              "build-release/src/HarnveldData.rpd-journal"};
    const QStringList removed = {"build/src/harnveld", "build/src/HVHelp/help.html", "build/CMakeCache.txt",
                                 "build/tests/HarnveldData.rpd", "build-asan/src/libhv_ui.a"};
    for (const QString& name : kept + removed) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(tree.filePath(name)).path()));
        ASSERT_TRUE(writeFile(tree.filePath(name), name.toUtf8()));
    }
    QProcess make;
    make.setWorkingDirectory(tree.path());
    make.start(QStringLiteral("make"), {QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral(HARNVELD_SOURCE_DIR "/Makefile"), QStringLiteral("clean")});
    ASSERT_TRUE(make.waitForFinished(30000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
    for (const QString& name : kept)
        EXPECT_EQ(readFile(tree.filePath(name)), name.toUtf8()) << name.toStdString();
    for (const QString& name : removed)
        EXPECT_FALSE(QFileInfo::exists(tree.filePath(name))) << name.toStdString();
    EXPECT_FALSE(QFileInfo::exists(tree.filePath(QStringLiteral("build/tests"))));
    EXPECT_FALSE(QFileInfo::exists(tree.filePath(QStringLiteral("build/src/HVHelp"))));
}
