#include "AppTestSupport.h"

#include "TestSupport.h"
#include "app/IntroWindow.h"
#include "app/ShippedDatabase.h"
#include "mainwindow/MainWindow.h"
#include "model/ClassProp.h"
#include "model/ClassDB.h"
#include "model/Globals.h"
#include "platform/MenuBar.h"
#include "platform/MenuCommands.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
        QStringList answers; // file dialogs in order: "" cancels, "valid", "new"
        bool mainWindow;
        const char* message; // nullptr: none; "*": ClassDB's own
        bool autoQuit;
    } roads[] = {
        {"remembered file valid", Remembered::Valid, {}, true, nullptr, true},
        {"missing, chosen in the open dialog", Remembered::Missing, {"valid"}, true, nullptr, true},
        {"missing, open cancelled, new file created", Remembered::Missing, {"", "new"}, true, nullptr, true},
        {"both dialogs cancelled", Remembered::Missing, {"", ""}, false, nullptr, false},
        {"a file of another layout", Remembered::OtherLayout, {}, false, "Database format not compatible", false},
        {"a file that cannot be opened", Remembered::NotADatabase, {}, false, "*", false},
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
            TestSupport::Prompts().ChooseFile(a == QLatin1String("valid") ? valid : a == QLatin1String("new") ? created : QString());

        app->Event_NewDocument();

        ASSERT_TRUE(app->intro);
        EXPECT_TRUE(app->intro->isVisible());
        EXPECT_EQ(TestSupport::Prompts().PendingAnswers(), 0u);
        const QList<MainWindow*> windows = mainWindows();
        ASSERT_EQ(windows.size(), road.mainWindow ? 1 : 0);
        EXPECT_EQ(app->AutoQuit(), road.autoQuit);
        const QStringList messages = TestSupport::Prompts().Messages();
        if (!road.message) {
            EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
        } else if (QLatin1String(road.message) == QLatin1String("*")) {
            EXPECT_TRUE(messages.size() == 1 && messages.first() != QLatin1String("Database format not compatible"));
        } else {
            EXPECT_EQ(messages, QStringList{QString::fromLatin1(road.message)});
        }

        if (road.answers.size() >= 1) {
            EXPECT_EQ(TestSupport::Prompts().shown[0].file.title, QStringLiteral("New Harnveld database"));
            EXPECT_EQ(TestSupport::Prompts().shown[0].file.filter, QStringLiteral("hvdata (*.rpd)"));
        }
        if (road.answers.size() >= 2) {
            const FileDialogSpec& save = TestSupport::Prompts().shown[1].file;
            EXPECT_EQ(save.title, QStringLiteral("Create new database ..."));
            EXPECT_EQ(save.suggestedName, QStringLiteral("HarnveldData_new.rpd"));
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
    app->OpenDocument(dir.filePath(QStringLiteral("missing.rpd")));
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
    if (!dir.isEmpty())
        EXPECT_TRUE(w->grab().save(QDir(dir).filePath(QStringLiteral("mainwindow.png"))));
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
