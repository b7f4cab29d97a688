/*
 * Tests the application's menu commands: double-click timing, help and feedback handed to the
 * desktop as URLs, storing and reading back the page setup, creating and opening databases, the
 * preferences loaded at start, and quitting with unsaved editors. Each test starts an application
 * with StartedApp() and scripts the answers to its dialogs through TestSupport::Prompts(). The
 * prompts object also records every dialog and message shown, and most assertions read that
 * record. OwnProgramFolder gives a test its own program folder for as long as it lives.
 */
#include "AppTestSupport.h"

#include "TestSupport.h"
#include "airfoileditor/ProfDialog.h"
#include "app/PrinterSetup.h"
#include "mainwindow/ListWindow.h"
#include "mainwindow/MainWindow.h"
#include "model/ClassDB.h"
#include "model/Globals.h"
#include "platform/MenuBar.h"
#include "propeditor/PropDialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

using namespace AppTest;

namespace {

// A program folder of the test's own: tests run side by side, and two that make
// and remove the same help page would meet in a shared one.
struct OwnProgramFolder {
    // Members are destroyed after the destructor body, so the program folder is reset before
    // QTemporaryDir deletes the folder and any help page left in it.
    QTemporaryDir dir;
    OwnProgramFolder() { App::SetProgramFolder(dir.path()); }
    ~OwnProgramFolder() { App::SetProgramFolder(QString()); }
};

QPageLayout landscapeA5()
{
    return QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(12, 8, 12, 8.5), QPageLayout::Millimeter);
}

} // namespace

TEST(AppCommands, DoubleClickTimeFromTicks)
{
    // Each pair is {ticks, expected milliseconds}; for example 30 ticks must give 500 ms, and both
    // 0 and 5 ticks must give 300 ms. The streamed c[0] names the failing case.
    const int cases[][2] = {{30, 500}, {5, 300}, {6, 100}, {0, 300}, {24, 400}};
    for (const auto& c : cases)
        EXPECT_EQ(App::DoubleClickTimeFromTicks(c[0]), c[1]) << c[0];
    // Whatever the system reports, the time read back is at least 100 ms.
    EXPECT_GE(App::GetDoubleClickTime(), 100);
}

TEST(AppCommands, HelpAndFeedbackGoToTheDesktopAsUrls)
{
    auto app = StartedApp();
    const OwnProgramFolder folder;
    // The catcher is registered as the handler for mailto and file URLs, so QDesktopServices calls
    // its open slot and records the URL instead of handing it to the desktop.
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    app->_ksHelpFeedback_Action();
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(catcher.urls[0], QUrl(App::FeedbackUrl()));

    // The help page is opened only when it is there.
    const QString help = QDir(App::ProgramFolder()).filePath(QStringLiteral("HVHelp/help.html"));
    // With no page present, the help command must open nothing, so the URL count stays at 1.
    QFile::remove(help);
    app->_HelpHelpIndex_Action();
    EXPECT_EQ(catcher.urls.size(), 1);
    // An empty file is enough, since only the page's existence is tested.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(help).path()));
    QFile page(help);
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    app->_HelpHelpIndex_Action();
    ASSERT_EQ(catcher.urls.size(), 2);
    // The page is opened as a local-file URL built from its full path.
    EXPECT_EQ(catcher.urls[1], QUrl::fromLocalFile(help));
    QFile::remove(help);
    QDir().rmdir(QFileInfo(help).path());
    // The handlers are removed so later tests in the same process reach the platform again.
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_TRUE(TestSupport::Prompts().Messages().isEmpty());
}

// The offscreen platform has no program for web pages, as a desktop without one.
TEST(AppCommands, HelpThatNoProgramOpensNamesThePageToOpenByHand)
{
    // On any other platform a real program might open the URL, and no message would appear.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        GTEST_SKIP() << "needs a platform that opens no URL";
    auto app = StartedApp();
    const OwnProgramFolder folder;
    const QString help = QDir(App::ProgramFolder()).filePath(QStringLiteral("HVHelp/help.html"));
    QFile::remove(help);
    app->_HelpHelpIndex_Action(); // no page: silent
    EXPECT_TRUE(TestSupport::Prompts().Messages().isEmpty());

    ASSERT_TRUE(QDir().mkpath(QFileInfo(help).path()));
    QFile page(help);
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    // The page exists, but the offscreen platform opens no URL, so one message must name the path
    // in native separators so the user can open it by hand.
    app->_HelpHelpIndex_Action();
    QFile::remove(help);
    QDir().rmdir(QFileInfo(help).path());
    const QStringList messages = TestSupport::Prompts().Messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QDir::toNativeSeparators(help))) << messages[0].toStdString();
}

// Without a mail program, as on the offscreen platform, Feedback names the address.
TEST(AppCommands, FeedbackWithoutAMailProgramNamesTheAddress)
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        GTEST_SKIP() << "needs a platform that opens no URL";
    auto app = StartedApp();
    // The action reports false when no mail program took the URL.
    EXPECT_FALSE(app->_ksHelpFeedback_Action());
    const QStringList messages = TestSupport::Prompts().Messages();
    ASSERT_EQ(messages.size(), 1);
    // The message gives the plain address, not the mailto URL built from it.
    EXPECT_TRUE(messages[0].contains(QStringLiteral("feedback@harnveld.example.org"))) << messages[0].toStdString();
    EXPECT_FALSE(messages[0].contains(QStringLiteral("mailto:"))) << messages[0].toStdString();
}

TEST(AppCommands, PageSetupIsStoredOnlyWhenConfirmedAndReadsBack)
{
    auto app = StartedApp();
    // The next page setup dialog is scripted to be cancelled; cancelling must store nothing.
    TestSupport::Prompts().CancelPageSetup();
    app->_FilePrinterSetup_Action();
    EXPECT_EQ(Globals::FromPrefs(QStringLiteral("PrinterSetup")), QString());

    TestSupport::Prompts().ConfirmPageSetup(landscapeA5());
    app->_FilePrinterSetup_Action();
    const QString stored = Globals::FromPrefs(QStringLiteral("PrinterSetup"));
    ASSERT_FALSE(stored.isEmpty());
    // The stored text is wrapped into lines of at most 76 characters, and there must be more than
    // one line.
    for (const QString& line : stored.split(QLatin1Char('\n')))
        EXPECT_LE(line.size(), 76);
    EXPECT_GT(stored.split(QLatin1Char('\n')).size(), 1);
    // Stored() decodes the preferences text back into a layout; each of its parts must match
    // landscapeA5().
    const auto layout = PrinterSetup::Stored();
    ASSERT_TRUE(layout);
    EXPECT_TRUE(layout->pageSize().isEquivalentTo(QPageSize(QPageSize::A5)));
    EXPECT_EQ(layout->orientation(), QPageLayout::Landscape);
    EXPECT_EQ(layout->margins(), QMarginsF(12, 8, 12, 8.5));
    EXPECT_EQ(layout->units(), QPageLayout::Millimeter);

    // Cancelling later leaves the stored setup as it was.
    TestSupport::Prompts().CancelPageSetup();
    app->_FilePrinterSetup_Action();
    EXPECT_EQ(Globals::FromPrefs(QStringLiteral("PrinterSetup")), stored);
}

TEST(AppCommands, PageSetupTextsNotOursFallBackToTheDefaultWithoutAMessage)
{
    // A custom 100 × 150 mm size must survive Encode and Decode; its width is compared within 1e-6
    // mm. The margins take QPageLayout's default unit, points.
    const QPageLayout custom(QPageSize(QSizeF(100, 150), QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(5, 5, 5, 5));
    const auto back = PrinterSetup::Decode(PrinterSetup::Encode(custom));
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->pageSize().size(QPageSize::Millimeter).width(), 100, 1e-6);

    // Base64 of a Latin-1 text, the form in which Decode receives a stored setup.
    auto encode = [](const char* text) { return QString::fromLatin1(QByteArray(text).toBase64()); };
    // Decode must refuse each of these: text that is not base64, base64 without the header, an
    // unknown orientation, a negative margin, a 200 mm margin on a 210 mm wide A4, a size of 1e300
    // mm, and an unknown unit.
    const QString foreign[] = {
        QStringLiteral("not base64 at all !!!"),
        encode("some other program's setup"),
        encode("HarnveldPageSetup 1\nsize=A4\nmm=210x297\norientation=sideways\nunit=mm\nmargins=1,1,1,1"),
        encode("HarnveldPageSetup 1\nsize=A4\nmm=210x297\norientation=portrait\nunit=mm\nmargins=-1,1,1,1"),
        encode("HarnveldPageSetup 1\nsize=A4\nmm=210x297\norientation=portrait\nunit=mm\nmargins=200,1,20,1"),
        encode("HarnveldPageSetup 1\nsize=custom\nmm=1e300x5\norientation=portrait\nunit=mm\nmargins=1,1,1,1"),
        encode("HarnveldPageSetup 1\nsize=A4\nmm=210x297\norientation=portrait\nunit=parsec\nmargins=1,1,1,1"),
    };
    for (const QString& text : foreign)
        EXPECT_FALSE(PrinterSetup::Decode(text)) << text.toStdString();

    auto app = StartedApp();
    // A foreign text stored in the preferences must bring no message when the dialog opens and
    // reads it.
    Globals::ToPrefs(QStringLiteral("PrinterSetup"), foreign[1]);
    TestSupport::Prompts().CancelPageSetup();
    app->_FilePrinterSetup_Action();
    EXPECT_TRUE(TestSupport::Prompts().Messages().isEmpty());
}

TEST(AppCommands, PageSetupsNoPrinterTakesGiveTheDefault)
{
    // Builds the stored text of a custom portrait size in millimetres, with the given margins.
    auto custom = [](const char* mm, const char* margins) {
        const QByteArray text = QByteArray("HarnveldPageSetup 1\nsize=custom\nmm=") + mm
                                + "\norientation=portrait\nunit=mm\nmargins=" + margins;
        return QString::fromLatin1(text.toBase64());
    };
    // Each is refused. The 100 × 100 case leaves 100 − 49.995 − 49.995 = 0.01 mm of page each way,
    // and the last leaves 210 − 95 − 95 = 20 mm across an A4.
    const QString insane[] = {
        custom("0.001x0.001", "0,0,0,0"),
        custom("1e-300x1e-300", "0,0,0,0"),
        custom("5x297", "0,0,0,0"),
        custom("100x100", "49.995,49.995,49.995,49.995"),
        custom("3000x3000", "10,10,10,10"),
        custom("210x3000", "10,10,10,10"),
        custom("210x297", "95,10,95,10"), // 20 mm wide left of an A4
    };
    for (const QString& text : insane)
        EXPECT_FALSE(PrinterSetup::Decode(text)) << QByteArray::fromBase64(text.toLatin1()).constData();

    // Each must round-trip exactly, in millimetres, in inches, and on a 62 × 29 mm label whose
    // margins are in points.
    const QPageLayout sane[] = {
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 15, 20, 15), QPageLayout::Millimeter),
        QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF(0.75, 0.5, 0.75, 0.5), QPageLayout::Inch),
        QPageLayout(QPageSize(QSizeF(62, 29), QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(1.5, 1.5, 1.5, 1.5)),
    };
    for (const QPageLayout& layout : sane) {
        const auto back = PrinterSetup::Decode(PrinterSetup::Encode(layout));
        ASSERT_TRUE(back) << layout.pageSize().name().toStdString();
        EXPECT_TRUE(back->pageSize().isEquivalentTo(layout.pageSize()));
        EXPECT_EQ(back->orientation(), layout.orientation());
        EXPECT_EQ(back->margins(), layout.margins());
        EXPECT_EQ(back->units(), layout.units());
    }

    // A stored setup that is not sane leaves the printer as it comes.
    QPrinter plain;
    Globals::ToPrefs(QStringLiteral("PrinterSetup"), insane[3]);
    QPrinter printer;
    // Apply reads the stored setup; refused by Decode, it must leave the printer's layout as it
    // was.
    PrinterSetup::Apply(printer);
    EXPECT_TRUE(printer.pageLayout().isEquivalentTo(plain.pageLayout()));
}

TEST(AppCommands, CreateNewDatabaseReplacesAnOldFileButNeverOneInUse)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("HarnveldData_new.rpd"));
    auto app = StartedApp();

    // Replacing a file that is no database yet.
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    TestSupport::Prompts().ChooseFile(path);
    // The non-database file is replaced by a new database, and exactly one visible main window
    // shows it.
    app->_FileCreateDatabase_Action();
    QList<MainWindow*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<MainWindow*>(w))
            windows << m;
    ASSERT_EQ(windows.size(), 1);
    EXPECT_TRUE(windows.first()->isVisible());
    // The last prompt shown is the save dialog, which must add the rpd suffix.
    EXPECT_EQ(TestSupport::Prompts().shown.back().file.defaultSuffix, QStringLiteral("rpd"));

    // The same file again while its window is open: refused, the database stays.
    TestSupport::Prompts().ChooseFile(path);
    // CreateNewDB returns an empty string when it refuses, and its one message names the file.
    EXPECT_EQ(app->CreateNewDB(), QString());
    ASSERT_EQ(TestSupport::Prompts().Messages().size(), 1);
    EXPECT_TRUE(TestSupport::Prompts().Messages().first().contains(QStringLiteral("HarnveldData_new.rpd")));
    // The window's database is still open and its Props table still has its fields, so the file
    // was not replaced.
    EXPECT_TRUE(windows.first()->db->IsOpen());
    EXPECT_EQ(windows.first()->db->GetFields(QStringLiteral("Props")).isEmpty(), false);

    // Cancelled: nothing, no message.
    TestSupport::Prompts().ChooseFile(QString());
    EXPECT_EQ(app->CreateNewDB(), QString());
    EXPECT_EQ(TestSupport::Prompts().Messages().size(), 1);
}

// File > Open on files that do not open: each message names the file and why.
TEST(AppCommands, OpenDatabaseOnAFileThatDoesNotOpenSaysWhichAndWhy)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("notes.rpd"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("propellers and airfoils\n");
    }
    const QString other = dir.filePath(QStringLiteral("other.rpd"));
    // A real database whose Props table gains an extra column, so its layout differs from the
    // program's. The ClassDB lives only in this scope, so it is gone before the application opens
    // the file.
    ASSERT_TRUE(MakeDatabase(other));
    {
        ClassDB db;
        ASSERT_EQ(db.OpenDB(other), ClassDB::Opened);
        ASSERT_TRUE(db.Execute(QStringLiteral("alter table Props add column extra double")));
    }
    auto app = StartedApp();
    const struct {
        QString file;
        const char* message;
    } cases[] = {
        {text, "Cannot open the database \"notes.rpd\": it is not a database file."},
        {other, "Database format not compatible: \"other.rpd\" is not laid out as a Harnveld database."},
    };
    for (const auto& c : cases) {
        // Clearing the record lets each case's messages be compared on their own.
        TestSupport::Prompts().shown.clear();
        TestSupport::Prompts().ChooseFile(c.file);
        app->_FileOpenDatabase_Action();
        EXPECT_EQ(TestSupport::Prompts().Messages(), QStringList(QString::fromLatin1(c.message)));
    }
    // Neither failed file may leave a main window behind.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<MainWindow*>(w), nullptr);
}

TEST(AppCommands, OpenChoosesTheBarLoadsThePreferencesAndFillsTheRadiusTable)
{
    // Each round removes the preferences file, so the defaults load both with and without the
    // developer flag.
    for (bool developer : {false, true}) {
        QFile::remove(Globals::PrefsFilePath());
        auto app = StartedApp(developer);
        EXPECT_EQ(Globals::devVersion, developer);
        // The EditImportProps item is in the menu bar only for the developer version.
        EXPECT_EQ(app->MenuBar()->FindItem(QStringLiteral("EditImportProps")) != nullptr, developer);
        EXPECT_EQ(Globals::FromPrefs(QStringLiteral("tau")), QStringLiteral("0"));
        EXPECT_EQ(Globals::Delimiter, QStringLiteral(";"));
        // Entries 0 to 10 hold 0, 0.1, …, 1.0, and entry 11 holds 0.
        for (int i = 0; i <= 10; ++i)
            EXPECT_DOUBLE_EQ(Globals::rR[std::size_t(i)], i / 10.0);
        EXPECT_EQ(Globals::rR[11], 0.0);
    }
}

// Quit, or closing a main window, with both editors holding unsaved changes and
// result tables open: every question comes before any window closes, so a Cancel
// at any of them leaves every window as it was, and the answers given before it
// are forgotten.
TEST(AppCommands, ACancelledQuitOrCloseLeavesEveryWindowAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("A.rpd"));
    ASSERT_TRUE(MakeDatabase(path));
    auto app = StartedApp();
    ASSERT_TRUE(app->OpenDocument(path));
    QPointer<MainWindow> w;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<MainWindow*>(top))
            w = m;
    ASSERT_TRUE(w);
    w->_EditPropeller_Action();
    w->_EditProfile_Action();
    QPointer<PropDialog> props = dynamic_cast<PropDialog*>(w->PropDia.data());
    QPointer<ProfDialog> foils = dynamic_cast<ProfDialog*>(w->profdia.data());
    ASSERT_TRUE(props && foils);
    // Waits until the propeller editor's inhibit flag is off and the profile editor's Timer1 has
    // stopped; it fails after 2000 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !props->inhibit && !foils->Timer1->isActive(); }, 2000));
    // QPointer reads null once a window is deleted, which the last check at the end accepts as
    // closed.
    std::vector<QPointer<QWidget>> windows{w.data(), props.data(), foils.data()};
    // The file holds no propeller, so the result tables come as the button opens them
    // where there are results.
    for (int i = 0; i < 8; ++i) {
        // Eight tables, each set to belong to w, so closing the main window must ask about them
        // too.
        ListWindow* table = ListWindow::Open(QStringLiteral("P"), QStringLiteral("A"), 8000);
        table->main = w;
        windows.emplace_back(table);
    }
    // 3 + 8 = 11.
    ASSERT_EQ(windows.size(), 11u);
    auto& p = TestSupport::Prompts();

    const struct {
        const char* name;
        QStringList answers;
        bool quit; // else the main window is closed
    } cases[] = {
        {"quit, cancelled at once", {QStringLiteral("Cancel")}, true},
        {"quit, cancelled at the second", {QStringLiteral("Don't save"), QStringLiteral("Cancel")}, true},
        {"main window, cancelled at the second", {QStringLiteral("Don't save"), QStringLiteral("Cancel")}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Re-enabled each round, so both editors count as unsaved again, since an answer given
        // before a Cancel must not have been carried out.
        props->PushB[2]->setEnabled(true);
        foils->PushSave->setEnabled(true);
        p.shown.clear();
        // The answers are queued in order, and each question takes the next one.
        for (const QString& answer : c.answers)
            p.ClickButton(answer);
        if (c.quit)
            app->Quit();
        else
            w->close();
        // One question per answer given, so no question was asked after the Cancel.
        EXPECT_EQ(p.Messages(), QStringList(c.answers.size(), QStringLiteral("Save changes?")));
        EXPECT_FALSE(app->Quitting());
        for (const QPointer<QWidget>& window : windows)
            EXPECT_TRUE(window && window->isVisible());
        EXPECT_TRUE(w->db->IsOpen());
        // The answers before the Cancel were not carried out, nor kept.
        EXPECT_TRUE(props->PushB[2]->isEnabled());
        EXPECT_TRUE(foils->PushSave->isEnabled());
    }

    // A save asked for is made before anything closes; refused, it keeps them all.
    foils->PushSave->setEnabled(false);
    p.shown.clear();
    p.ClickButton(QStringLiteral("Save"));
    app->Quit();
    // (The propeller editor shows a new entry, without a name.)
    EXPECT_EQ(p.Messages(),
              QStringList({QStringLiteral("Save changes?"), QStringLiteral("The propeller was not saved: it needs a name.")}));
    for (const QPointer<QWidget>& window : windows)
        EXPECT_TRUE(window && window->isVisible());

    foils->PushSave->setEnabled(true);
    props->PushB[2]->setEnabled(true);
    p.shown.clear();
    p.ClickButton(QStringLiteral("Don't save"));
    p.ClickButton(QStringLiteral("Don't save"));
    // Both questions are answered Don't save, so every window closes or is deleted.
    app->Quit();
    EXPECT_EQ(p.Messages(), QStringList(2, QStringLiteral("Save changes?")));
    for (const QPointer<QWidget>& window : windows)
        EXPECT_TRUE(!window || !window->isVisible());
}
