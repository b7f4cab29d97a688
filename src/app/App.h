#pragma once
#include "IntroWindow.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <vector>

class MainWindow;
class MenuBar;
class MenuItem;
class QMainWindow;

// The one application object of a run: it chooses the menu bar, loads the
// preferences, opens the remembered database at a plain launch (or asks for one,
// or creates one), opens databases handed over by the system, makes a main window
// for each database that opens, carries the seven application commands, and saves
// the preferences when the program quits.
class App : public QObject {
    Q_OBJECT
public:
    // Installs itself as the running application object with MainMenu as its bar
    // and binds the seven commands by item name.
    App();
    ~App() override;

    // The running application object; nullptr while there is none (a window
    // built alone in a test).
    static App* Current();

    ::MenuBar* MenuBar() const { return menuBar_; }
    void SetMenuBar(::MenuBar* bar);
    QString LongVersion() const { return longVersion_; }
    // A build's long version text is fixed; tests try both forms of it.
    void SetLongVersion(const QString& text) { longVersion_ = text; }
    bool AutoQuit() const { return autoQuit_; }
    void SetAutoQuit(bool on) { autoQuit_ = on; }

    // The first events of a run: Open, then NewDocument for a plain launch or
    // OpenDocument for each document handed over. A start whose database does not
    // open asks for one, as when the remembered file is missing.
    void Start(const QStringList& documents = {});
    // The document-open path of the application; true when a main window was made.
    bool OpenDocument(const QString& path);

    // The intro window of a plain launch; it goes on naming the closed window.
    QPointer<IntroWindow> intro;

    void Event_Open();
    void Event_Close();
    void Event_NewDocument();
    bool Event_OpenDocument(const QString& path);
    bool Event_UnhandledException(const QString& message);
    void Event_EnableMenuItems();

    bool _FileOpenDatabase_Action();
    bool _FileCreateDatabase_Action();
    bool _FilePreferences_Action();
    bool _HelpHelpIndex_Action();
    bool _FilePrinterSetup_Action();
    bool _AppleAboutHarnveld_Action();
    bool _ksHelpFeedback_Action();

    // Asks for a new database file and creates it; its path, or empty when
    // cancelled or failed.
    QString CreateNewDB();
    // Appends an entry for w to the Window menu; nullptr when the bar has none.
    MenuItem* AddWindowItem(QWidget* w);

    // The system's double-click interval in milliseconds (300 when below 100).
    static int GetDoubleClickTime();
    static int DoubleClickTimeFromTicks(int ticks);

    // Closes every window, then leaves the event loop; a window that refuses to
    // close keeps the program running.
    void Quit();
    bool Quitting() const { return quitting_; }
    // Main windows built and waiting for the intro window to close.
    int WaitingWindows() const;

    // The folder that holds the program: dialogs start there and relative paths
    // (the default database, the help folder) are taken in it.
    static QString ProgramFolder();
    // Another folder to stand for the program's (a test's); empty: the program's own.
    static void SetProgramFolder(const QString& folder);
    // The feedback address as the mailto: URL handed to the system.
    static QString FeedbackUrl();

    // For every window: the application's bar as its own (nothing without an App).
    static void InstallMenuBar(QMainWindow* window);
    // App::Current()->AddWindowItem(w), or nullptr without an App.
    static MenuItem* AddWindowItemFor(QWidget* w);
    static QString CurrentLongVersion();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool askForDatabase();
    void showWaiting();
    void checkLastWindow();
    void closeWaiting();

    ::MenuBar* menuBar_ = nullptr;
    QString longVersion_;
    bool autoQuit_ = true;
    bool quitting_ = false;
    bool closed_ = false;
    bool lastWindowCheckQueued_ = false;
    std::vector<QPointer<MainWindow>> waiting_;
};

// The item "FileSave" of the application's bar, looked up by name; nullptr when
// the bar has none.
MenuItem* FileSave();
// The item "FileOpenDatabase" of the application's bar; nullptr when none.
MenuItem* FileOpenDatabase();
// Any item of the application's bar by name (nullptr without an application or item).
MenuItem* MenuItemNamed(const QString& name);
// Greys the named item unless canAct: a window's enable pass for a command it
// binds that has nothing to do now.
void GreyUnless(const QString& name, bool canAct);
