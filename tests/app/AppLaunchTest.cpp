#include "AppTestSupport.h"

#include "TestSupport.h"
#include "app/IntroWindow.h"
#include "app/ShippedDatabase.h"
#include "mainwindow/MainWindow.h"
#include "model/ClassProp.h"
#include "model/ClassDB.h"
#include "model/Globals.h"
#include "platform/MenuBar.h"
#include "platform/FileReplace.h"
#include "platform/MenuCommands.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace AppTest;

namespace {

QList<MainWindow*> mainWindows()
{
    QList<MainWindow*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<MainWindow*>(w); m && m->db && m->db->IsOpen())
            out << m;
    return out;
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

// A database whose Props table has one column more than the program's.
bool makeOtherLayout(const QString& path)
{
    if (!MakeDatabase(path))
        return false;
    ClassDB db;
    if (db.OpenDB(path) != ClassDB::Opened)
        return false;
    const bool ok = db.Execute(QStringLiteral("alter table Props add column extra double"));
    db.CloseDB();
    return ok;
}

} // namespace

TEST(AppLaunch, PlainLaunchRoads)
{
    enum class Remembered { Valid, Missing, OtherLayout, NotADatabase };
    struct Road {
        const char* name;
        Remembered remembered;
        QStringList answers; // file dialogs in order: "" cancels, "valid", "new", "remembered"
        bool mainWindow;
        int failures; // messages of the remembered file failing to open
        bool autoQuit;
    } roads[] = {
        {"remembered file valid", Remembered::Valid, {}, true, 0, true},
        {"missing, chosen in the open dialog", Remembered::Missing, {"valid"}, true, 0, true},
        {"missing, open cancelled, new file created", Remembered::Missing, {"", "new"}, true, 0, true},
        {"both dialogs cancelled", Remembered::Missing, {"", ""}, false, 0, false},
        {"a file of another layout, then both dialogs cancelled", Remembered::OtherLayout, {"", ""}, false, 1, false},
        {"a file that cannot be opened, then a new file created", Remembered::NotADatabase, {"", "new"}, true, 1, true},
        // The open dialog comes back after a chosen file that fails too.
        {"a file that cannot be opened, chosen again, then one that opens", Remembered::NotADatabase,
         {"remembered", "valid"}, true, 2, true},
        {"a file that cannot be opened, chosen again, then both cancelled", Remembered::NotADatabase,
         {"remembered", "", ""}, false, 2, false},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        QTemporaryDir dir;
        const QString valid = dir.filePath(QStringLiteral("Valid.rpd"));
        const QString created = dir.filePath(QStringLiteral("HarnveldData_new.rpd"));
        ASSERT_TRUE(MakeDatabase(valid));
        auto app = StartedApp();
        TestSupport::Prompts().shown.clear();

        QString remembered;
        switch (road.remembered) {
        case Remembered::Valid: remembered = valid; break;
        case Remembered::Missing: remembered = dir.filePath(QStringLiteral("gone.rpd")); break;
        case Remembered::OtherLayout:
            remembered = dir.filePath(QStringLiteral("Other.rpd"));
            ASSERT_TRUE(makeOtherLayout(remembered));
            break;
        case Remembered::NotADatabase:
            remembered = dir.filePath(QStringLiteral("Garbage.rpd"));
            ASSERT_TRUE(writeFile(remembered, QByteArray("this is no database at all\n").repeated(200)));
            break;
        }
        Globals::ToPrefs(QStringLiteral("file"), remembered);
        for (const QString& a : road.answers)
            TestSupport::Prompts().ChooseFile(a == QLatin1String("valid")        ? valid
                                              : a == QLatin1String("new")        ? created
                                              : a == QLatin1String("remembered") ? remembered
                                                                                 : QString());

        app->Event_NewDocument();

        ASSERT_TRUE(app->intro);
        EXPECT_TRUE(app->intro->isVisible());
        EXPECT_EQ(TestSupport::Prompts().PendingAnswers(), 0u);
        const QList<MainWindow*> windows = mainWindows();
        ASSERT_EQ(windows.size(), road.mainWindow ? 1 : 0);
        EXPECT_EQ(app->AutoQuit(), road.autoQuit);
        const QStringList messages = TestSupport::Prompts().Messages();
        EXPECT_EQ(messages.size(), road.failures) << messages.join(QLatin1Char('|')).toStdString();
        if (road.remembered == Remembered::OtherLayout) {
            EXPECT_EQ(messages, QStringList{QStringLiteral("Database format not compatible: \"Other.rpd\" is not "
                                                           "laid out as a Harnveld database.")});
        }

        std::vector<FileDialogSpec> dialogs;
        for (const ScriptedPrompts::Shown& shown : TestSupport::Prompts().shown)
            if (shown.kind == ScriptedPrompts::Kind::OpenFile || shown.kind == ScriptedPrompts::Kind::SaveFile)
                dialogs.push_back(shown.file);
        ASSERT_EQ(dialogs.size(), std::size_t(road.answers.size()));
        if (!dialogs.empty()) {
            EXPECT_EQ(dialogs[0].title, QStringLiteral("New Harnveld database"));
            EXPECT_EQ(dialogs[0].filter, QStringLiteral("hvdata (*.rpd)"));
        }
        // A cancelled open dialog is followed by the offer to create a database.
        for (std::size_t i = 0; i + 1 < dialogs.size(); ++i) {
            if (road.answers[qsizetype(i)].isEmpty()) {
                EXPECT_EQ(dialogs[i + 1].title, QStringLiteral("Create new database ..."));
                EXPECT_EQ(dialogs[i + 1].suggestedName, QStringLiteral("HarnveldData_new.rpd"));
            } else {
                EXPECT_EQ(dialogs[i + 1].title, QStringLiteral("New Harnveld database"));
            }
        }
        if (road.mainWindow) {
            MainWindow* w = windows.first();
            // Built hidden; shown only once the intro window has closed.
            EXPECT_FALSE(w->isVisible());
            EXPECT_EQ(app->WaitingWindows(), 1);
            app->intro->close();
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(Globals::FromPrefs(QStringLiteral("file")), QFileInfo(w->db->DatabaseFile()).absoluteFilePath());
            w->close();
        } else {
            // A file that failed is remembered all the same.
            if (road.remembered != Remembered::Missing) {
                EXPECT_EQ(Globals::FromPrefs(QStringLiteral("file")), remembered);
            }
            app->intro->close();
        }
    }
}

// A start whose database does not open goes on as when the remembered file is
// missing: the failure is told, then the open dialog asks for another file. The
// remembered file stays remembered, so without this every later start would end
// with only the intro window and, on most desktops, no menu to open a file from.
TEST(AppLaunch, AStartWhoseDatabaseDoesNotOpenAsksForAnother)
{
    static const char kNotLaidOut[] =
        "Database format not compatible: \"HarnveldData.rpd\" is not laid out as a Harnveld database.";
    enum class Bad { ZeroBytes, Text, Trigger, Folder, Missing };
    const struct {
        const char* name;
        Bad bad;
        bool handedOver; // a document named at launch rather than the remembered file
        const char* message; // each names the file and why it does not open
    } cases[] = {
        {"zero-byte file", Bad::ZeroBytes, false, kNotLaidOut},
        {"text file", Bad::Text, false, "Cannot open the database \"HarnveldData.rpd\": it is not a database file."},
        {"text file handed over at launch", Bad::Text, true,
         "Cannot open the database \"HarnveldData.rpd\": it is not a database file."},
        {"file with a trigger", Bad::Trigger, false, kNotLaidOut},
        {"file with a trigger handed over at launch", Bad::Trigger, true, kNotLaidOut},
        {"folder handed over at launch", Bad::Folder, true, "Cannot open the database: HarnveldData.rpd is a folder."},
        {"missing file handed over at launch", Bad::Missing, true,
         "Cannot open the database: HarnveldData.rpd was not found."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("Good.rpd"));
        const QString bad = dir.filePath(QStringLiteral("HarnveldData.rpd"));
        ASSERT_TRUE(MakeDatabase(good));
        switch (c.bad) {
        case Bad::ZeroBytes: ASSERT_TRUE(writeFile(bad, QByteArray())); break;
        case Bad::Text: ASSERT_TRUE(writeFile(bad, "propellers and airfoils\n")); break;
        case Bad::Trigger: {
            ASSERT_TRUE(MakeDatabase(bad));
            ClassDB db;
            ASSERT_EQ(db.OpenDB(bad), ClassDB::Opened);
            ASSERT_TRUE(db.Execute(QStringLiteral("create trigger t after insert on Props begin select 1; end")));
            db.CloseDB();
            break;
        }
        case Bad::Folder: ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("HarnveldData.rpd"))); break;
        case Bad::Missing: break;
        }
        const QByteArray badBytes = readFile(bad);
        // The remembered file comes from the preferences file, as at a real start.
        auto app = StartedApp();
        Globals::ToPrefs(QStringLiteral("file"), c.handedOver ? good : bad);
        Globals::SaveThePrefs();
        Globals::ThePrefs.clear();
        TestSupport::Prompts().ChooseFile(good);

        app->Start(c.handedOver ? QStringList{bad} : QStringList{});

        const auto& shown = TestSupport::Prompts().shown;
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0].kind, ScriptedPrompts::Kind::MsgBox);
        EXPECT_EQ(shown[0].text, QString::fromLatin1(c.message));
        EXPECT_EQ(shown[1].kind, ScriptedPrompts::Kind::OpenFile);
        EXPECT_EQ(shown[1].file.title, QStringLiteral("New Harnveld database"));
        EXPECT_EQ(readFile(bad), badBytes); // refused, never changed

        const QList<MainWindow*> windows = mainWindows();
        ASSERT_EQ(windows.size(), 1);
        MainWindow* w = windows.first();
        EXPECT_EQ(QFileInfo(w->db->DatabaseFile()).canonicalFilePath(), QFileInfo(good).canonicalFilePath());
        EXPECT_EQ(Globals::FromPrefs(QStringLiteral("file")), QFileInfo(good).absoluteFilePath());
        EXPECT_TRUE(app->AutoQuit());
        if (c.handedOver) {
            EXPECT_FALSE(app->intro); // no intro window: shown at once
        } else {
            ASSERT_TRUE(app->intro);
            app->intro->close();
        }
        EXPECT_TRUE(w->isVisible());
        QCoreApplication::processEvents();
        EXPECT_FALSE(app->Quitting());
        w->close();
        TestSupport::Prompts().shown.clear();
    }
}

TEST(AppLaunch, DocumentHandedOverOpensAtOnceAndFurtherDocumentsOpenFurtherWindows)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("A.rpd"));
    const QString b = dir.filePath(QStringLiteral("B.rpd"));
    ASSERT_TRUE(MakeDatabase(a));
    ASSERT_TRUE(MakeDatabase(b));
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(writeFile(text, "text"));
    auto app = StartedApp();
    app->SetAutoQuit(false);

    app->OpenDocument(text); // another type: nothing, no message
    EXPECT_TRUE(TestSupport::Prompts().Messages().isEmpty());
    app->OpenDocument(dir.filePath(QStringLiteral("missing.rpd")));
    EXPECT_EQ(TestSupport::Prompts().Messages(), QStringList{"Cannot open the database: missing.rpd was not found."});
    TestSupport::Prompts().shown.clear();
    EXPECT_TRUE(mainWindows().isEmpty());
    EXPECT_FALSE(app->AutoQuit());

    app->OpenDocument(a);
    ASSERT_EQ(mainWindows().size(), 1);
    EXPECT_TRUE(mainWindows().first()->isVisible()); // no intro: no wait
    EXPECT_TRUE(app->AutoQuit());
    app->OpenDocument(b);
    app->OpenDocument(a); // the same file again: its own window and connection
    EXPECT_EQ(mainWindows().size(), 3);
    MenuItem* windows = app->MenuBar()->Child(QStringLiteral("WindowMenu"));
    ASSERT_EQ(windows->Count(), 3);
    EXPECT_EQ(windows->Item(0)->Text(), QStringLiteral("Harnveld: A.rpd"));
    EXPECT_EQ(windows->Item(1)->Text(), QStringLiteral("Harnveld: B.rpd"));
    EXPECT_EQ(windows->Item(2)->Text(), QStringLiteral("Harnveld: A.rpd"));
    EXPECT_TRUE(TestSupport::Prompts().Messages().isEmpty());

    // A file handed over by the desktop while the program runs.
    QFileOpenEvent handedOver(b);
    QCoreApplication::sendEvent(qApp, &handedOver);
    EXPECT_EQ(mainWindows().size(), 4);
}

TEST(AppLaunch, QuittingWhileAMainWindowWaitsNeverShowsIt)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("A.rpd"));
    ASSERT_TRUE(MakeDatabase(a));
    auto app = StartedApp();
    Globals::ToPrefs(QStringLiteral("file"), a);
    app->Event_NewDocument();
    ASSERT_EQ(app->WaitingWindows(), 1);
    QPointer<MainWindow> w = mainWindows().first();
    app->Quit();
    EXPECT_TRUE(app->Quitting());
    EXPECT_FALSE(app->intro && app->intro->isVisible());
    EXPECT_EQ(app->WaitingWindows(), 0);
    EXPECT_TRUE(!w || !w->isVisible());
    EXPECT_TRUE(mainWindows().isEmpty()); // its database is closed
}

// A fresh machine: no preferences, and the database the build made next to the
// program. The default "file" names it, so it opens without a dialog and the main
// window shows the propeller the default preferences choose, computed at its own
// speed. With HARNVELD_SCREENSHOT_DIR set, the window is saved there as
// mainwindow.png.
TEST(AppLaunch, FirstLaunchOpensTheShippedDatabaseNextToTheProgramWithoutAsking)
{
    const QString shipped = QDir(App::ProgramFolder()).filePath(QStringLiteral("HarnveldData.rpd"));
    struct Removed {
        QString path;
        ~Removed() { QFile::remove(path); }
    } removed{shipped};
    QFile::remove(shipped);
    QString error;
    ASSERT_EQ(ShippedDatabase::Build(QStringLiteral(HARNVELD_LAUNCH_DATA), shipped, &error), ShippedDatabase::Result::Built)
        << error.toStdString();
    auto app = StartedApp();
    ASSERT_FALSE(QFileInfo::exists(Globals::PrefsFilePath()));

    app->Event_NewDocument();

    EXPECT_TRUE(TestSupport::Prompts().shown.empty()) << TestSupport::Prompts().Messages().join(QLatin1Char('|')).toStdString();
    const QList<MainWindow*> windows = mainWindows();
    ASSERT_EQ(windows.size(), 1);
    MainWindow* w = windows.first();
    EXPECT_EQ(QFileInfo(w->db->DatabaseFile()).canonicalFilePath(), QFileInfo(shipped).canonicalFilePath());
    EXPECT_EQ(Globals::FromPrefs(QStringLiteral("file")), QFileInfo(shipped).absoluteFilePath());
    app->intro->close();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->prop->id, 5); // the default "prop"
    EXPECT_GT(w->prop->profil_id, 0);
    ClassDB stored;
    ASSERT_EQ(stored.OpenDB(shipped), ClassDB::Opened);
    ClassProp shippedProp(&stored);
    ASSERT_EQ(shippedProp.DB2Prop(5), 5);
    EXPECT_GT(shippedProp.lastrpm, 0);
    EXPECT_EQ(w->EditF_n->text(), QString::number(shippedProp.lastrpm));
    EXPECT_GT(w->results.count, 0);

    const QString dir = qEnvironmentVariable("HARNVELD_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        EXPECT_TRUE(w->grab().save(QDir(dir).filePath(QStringLiteral("mainwindow.png"))));
    }
    w->close();
}

TEST(AppLaunch, LastWindowClosedQuitsUnlessAMainWindowWaits)
{
    QTemporaryDir dir;
    auto app = StartedApp();
    // Not the default: a database next to the test program would open without a dialog.
    Globals::ToPrefs(QStringLiteral("file"), dir.filePath(QStringLiteral("gone.rpd")));
    TestSupport::Prompts().ChooseFile(QString());
    TestSupport::Prompts().ChooseFile(QString());
    app->Event_NewDocument(); // both dialogs cancelled: only the intro window
    EXPECT_FALSE(app->AutoQuit());
    app->intro->close();
    QCoreApplication::processEvents();
    // No desktop-wide menu bar here: an invisible program would only linger.
    EXPECT_TRUE(app->Quitting());
}

// A save past the system's file-size limit fails with the system's reason and
// keeps the old file, as on a full disk: the signal that the system sends by
// default would end the program and every unsaved edit with it.
TEST(AppLaunch, ASavePastTheFileSizeLimitFailsAndTheProgramGoesOn)
{
    std::signal(SIGXFSZ, SIG_DFL); // as any process starts
    auto app = StartedApp();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("P1.csv"));
    ASSERT_TRUE(writeFile(path, "old content\n"));
    rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit limit = old;
    limit.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const bool saved = FileReplace::Save(path, QByteArray(64 * 1024, 'x'));
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(saved);
    EXPECT_EQ(TestSupport::Prompts().Messages(),
              QStringList(QStringLiteral("The file \"P1.csv\" could not be saved: File too large")));
    EXPECT_EQ(readFile(path), QByteArray("old content\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList(QStringLiteral("P1.csv")));
}
