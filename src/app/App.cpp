#include "App.h"
#include "FileType.h"
#include "MainMenu.h"
#include "Preferences.h"
#include "PrinterSetup.h"
#include "UserMenu.h"
#include "WindowMenuItem.h"

#include "mainwindow/MainWindow.h"
#include "model/ClassDB.h"
#include "model/Globals.h"
#include "platform/AppVersion.h"
#include "platform/ExceptionBarrier.h"
#include "platform/MenuBar.h"
#include "platform/MenuCommands.h"
#include "platform/NumberText.h"
#include "platform/Prompts.h"
#include "platform/WindowBase.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPrinter>
#include <QStyleHints>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <csignal>
#include <filesystem>
#include <system_error>

namespace {

App* running = nullptr;

const char* const FeedbackAddress = "mailto:feedback@harnveld.example.org?subject=Harnveld%20feedback";

// Where the system has one menu bar for all windows (macOS), a program without
// windows still has its menus and may live on; elsewhere it would be invisible.
bool hasGlobalMenuBar()
{
    return QSysInfo::productType() == QLatin1String("macos");
}

bool isPlainWindow(const QWidget* w)
{
    const Qt::WindowType type = w->windowType();
    return w->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen
           && type != Qt::Desktop;
}

bool anyWindowVisible()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && isPlainWindow(w))
            return true;
    return false;
}

// A path as stored or chosen; a relative one is taken in the program's folder.
QString resolvePath(const QString& path)
{
    if (path.isEmpty())
        return QString();
    if (QFileInfo(path).isRelative())
        return QDir(App::ProgramFolder()).filePath(path);
    return path;
}

bool isFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// Deletes a file and gives the file-error code of the outcome (0: deleted).
int deleteFile(const QString& path)
{
    std::error_code ec;
    if (std::filesystem::remove(std::filesystem::path(path.toStdString()), ec))
        return Globals::NoFileError;
    if (!ec)
        return Globals::FileNotFound;
    if (ec == std::errc::no_such_file_or_directory)
        return Globals::FileNotFound;
    if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted
        || ec == std::errc::read_only_file_system)
        return Globals::PermissionDenied;
    if (ec == std::errc::device_or_resource_busy || ec == std::errc::text_file_busy)
        return Globals::FileInUse;
    if (ec == std::errc::not_enough_memory)
        return Globals::NoMemory;
    if (ec == std::errc::filename_too_long || ec == std::errc::invalid_argument)
        return Globals::InvalidName;
    // Kept clear of the codes above, which have messages of their own.
    return 1000 + ec.value();
}

FileDialogSpec databaseDialog(const QString& title)
{
    FileDialogSpec spec;
    spec.title = title;
    spec.initialFolder = App::ProgramFolder();
    spec.filter = FileType::DialogFilter({QStringLiteral("hvdata")});
    return spec;
}

QString helpPage()
{
    return QDir(App::ProgramFolder()).filePath(QStringLiteral("HVHelp/help.html"));
}

} // namespace

App::App()
    : longVersion_(AppVersion::LongVersion())
{
#ifdef SIGXFSZ
    // A write past the system's file-size limit then fails with its reason, as on
    // a full disk, and the old file stays; by default the signal would end the
    // program and take every unsaved edit with it.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    running = this;
    setObjectName(QStringLiteral("App"));
    menuBar_ = MainMenu::Instance();
    // Quitting follows the rules below, not Qt's own count of windows.
    QApplication::setQuitOnLastWindowClosed(false);
    qApp->installEventFilter(this);
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        ExceptionBarrier::Run([this] {
            quitting_ = true;
            WindowBase::SetAppQuitting(true);
            closeWaiting();
            QApplication::closeAllWindows();
            Event_Close();
        });
    });

    ExceptionBarrier::SetHandler([this](const QString& message) { Event_UnhandledException(message); });
    MenuCommands::SetQuitHandler([this] { Quit(); });
    MenuCommands::BindAppEnableMenuItems([this] { Event_EnableMenuItems(); });
    MenuCommands::BindApp(QStringLiteral("FileOpenDatabase"), [this] { return _FileOpenDatabase_Action(); });
    MenuCommands::BindApp(QStringLiteral("FileCreateDatabase"), [this] { return _FileCreateDatabase_Action(); });
    MenuCommands::BindApp(QStringLiteral("FilePreferences"), [this] { return _FilePreferences_Action(); });
    MenuCommands::BindApp(QStringLiteral("HelpHelpIndex"), [this] { return _HelpHelpIndex_Action(); });
    MenuCommands::BindApp(QStringLiteral("FilePrinterSetup"), [this] { return _FilePrinterSetup_Action(); });
    MenuCommands::BindApp(QStringLiteral("AppleAboutHarnveld"), [this] { return _AppleAboutHarnveld_Action(); });
    MenuCommands::BindApp(QStringLiteral("ksHelpFeedback"), [this] { return _ksHelpFeedback_Action(); });
}

App::~App()
{
    qApp->removeEventFilter(this);
    MenuCommands::ClearApp();
    ExceptionBarrier::SetHandler({});
    if (running == this)
        running = nullptr;
}

App* App::Current()
{
    return running;
}

void App::SetMenuBar(::MenuBar* bar)
{
    menuBar_ = bar;
}

namespace {
QString& programFolderOverride()
{
    static QString folder;
    return folder;
}
} // namespace

QString App::ProgramFolder()
{
    if (!programFolderOverride().isEmpty())
        return programFolderOverride();
    return QCoreApplication::applicationDirPath();
}

void App::SetProgramFolder(const QString& folder)
{
    programFolderOverride() = folder;
}

QString App::FeedbackUrl()
{
    return QString::fromLatin1(FeedbackAddress);
}

void App::InstallMenuBar(QMainWindow* window)
{
    if (App* app = Current(); app && app->MenuBar())
        app->MenuBar()->InstallOn(window);
}

MenuItem* App::AddWindowItemFor(QWidget* w)
{
    App* app = Current();
    return app ? app->AddWindowItem(w) : nullptr;
}

QString App::CurrentLongVersion()
{
    App* app = Current();
    return app ? app->LongVersion() : AppVersion::LongVersion();
}

void App::Start(const QStringList& documents)
{
    Event_Open();
    if (documents.isEmpty()) {
        Event_NewDocument();
    } else {
        bool opened = false;
        for (const QString& path : documents)
            opened = OpenDocument(path) || opened;
        if (!opened)
            askForDatabase();
    }
    // A launch that ends with no window at all (a document that did not open)
    // must not linger.
    QTimer::singleShot(0, this, [this] { ExceptionBarrier::Run([this] { checkLastWindow(); }); });
}

void App::Event_Open()
{
    Globals::devVersion = LongVersion().contains(AppVersion::DeveloperMarker());
    if (Globals::devVersion)
        SetMenuBar(MainMenu::Instance());
    else
        SetMenuBar(UserMenu::Instance());
    Globals::GetThePrefs();
    Globals::ToPrefs(QStringLiteral("tau"), QStringLiteral("0"));
    Globals::SetDelimiter();
    for (int i = 0; i <= 10; ++i)
        Globals::rR[std::size_t(i)] = i / 10.0;
}

void App::Event_Close()
{
    if (closed_)
        return;
    closed_ = true;
    Globals::SaveThePrefs();
}

void App::Event_NewDocument()
{
    intro = WindowBase::Create<IntroWindow>();
    connect(intro, &IntroWindow::Closed, this, [this] { showWaiting(); });
    SetAutoQuit(false);
    WindowBase::BringToFront(intro);

    const QString f = resolvePath(Globals::FromPrefs(QStringLiteral("file")));
    if (!(isFile(f) && OpenDocument(f)))
        askForDatabase();
}

// A start whose database did not open would leave only the intro window, and
// where there is no desktop-wide menu bar nothing to open another file from; the
// failed file stays remembered, so every later start would end the same way.
// The open dialog comes back after each file that fails, until it is cancelled.
bool App::askForDatabase()
{
    for (;;) {
        const QString f = Prompts::Current().OpenFile(databaseDialog(QStringLiteral("New Harnveld database")));
        if (f.isEmpty())
            break;
        if (OpenDocument(f))
            return true;
    }
    return OpenDocument(CreateNewDB());
}

bool App::OpenDocument(const QString& path)
{
    return Event_OpenDocument(path);
}

bool App::Event_OpenDocument(const QString& path)
{
    if (path.isEmpty())
        return false;
    // A document handed over that is no file at all is said, as one that is no
    // database is; dropped without a word, it would leave the user guessing.
    if (!isFile(path)) {
        const QFileInfo info(QDir::cleanPath(path));
        Prompts::Current().MsgBox(
            (info.isDir() ? QStringLiteral("Cannot open the database: %1 is a folder.")
                          : QStringLiteral("Cannot open the database: %1 was not found."))
                .arg(info.fileName()));
        return false;
    }
    if (FileType::TypeOfPath(path).compare(QLatin1String("hvdata"), Qt::CaseInsensitive) != 0)
        return false;
    // Remembered before the open, so a file that fails is named again next time.
    Globals::ToPrefs(QStringLiteral("file"), QFileInfo(path).absoluteFilePath());
    auto db = std::make_unique<ClassDB>();
    const int r = db->OpenDB(path);
    if (r == ClassDB::Opened) {
        MainWindow* w = WindowBase::Create<MainWindow>(std::move(db));
        SetAutoQuit(true);
        // The main window waits for the intro window; it shows when that closes.
        if (Globals::WindowExists(intro))
            waiting_.push_back(w);
        else
            WindowBase::BringToFront(w);
        return true;
    }
    if (r == ClassDB::FormatMismatch)
        Prompts::Current().MsgBox(QStringLiteral("Database format not compatible: \"%1\" is not laid out as a "
                                                 "Harnveld database.")
                                      .arg(QFileInfo(path).fileName()));
    // Other results: ClassDB has shown its own message.
    return false;
}

bool App::Event_UnhandledException(const QString& message)
{
    Prompts::Current().MsgBox(QStringLiteral("Fehler ") + message);
    return true;
}

void App::Event_EnableMenuItems()
{
    if (MenuItem* item = FileOpenDatabase())
        item->Enable();
    // The Preferences window is the one the command would bring forward.
    if (MenuItem* prefs = menuBar_ ? menuBar_->FindItem(QStringLiteral("FilePreferences")) : nullptr)
        if (qobject_cast<Preferences*>(MenuCommands::FrontWindow()))
            prefs->SetEnabled(false);
    // Without its page the help command has nothing to open.
    if (MenuItem* help = menuBar_ ? menuBar_->FindItem(QStringLiteral("HelpHelpIndex")) : nullptr)
        if (!isFile(helpPage()))
            help->SetEnabled(false);
}

bool App::_FileOpenDatabase_Action()
{
    const QString f = Prompts::Current().OpenFile(databaseDialog(QStringLiteral("Select Harnveld database")));
    if (isFile(f))
        OpenDocument(f);
    return false;
}

bool App::_FileCreateDatabase_Action()
{
    OpenDocument(CreateNewDB());
    return true;
}

bool App::_FilePreferences_Action()
{
    WindowBase::BringToFront(Preferences::Instance());
    return false;
}

bool App::_HelpHelpIndex_Action()
{
    const QString help = helpPage();
    // Where the desktop has no program for web pages the page is still there to
    // open by hand; the system tells only its console.
    if (isFile(help) && !QDesktopServices::openUrl(QUrl::fromLocalFile(help)))
        Prompts::Current().MsgBox(QStringLiteral("The help page could not be opened. Open this file in a web browser:\n%1")
                                      .arg(QDir::toNativeSeparators(help)));
    return false;
}

bool App::_FilePrinterSetup_Action()
{
    QPageLayout layout;
    if (const auto stored = PrinterSetup::Stored()) {
        layout = *stored;
    } else {
        QPrinter printer;
        layout = printer.pageLayout();
    }
    if (Prompts::Current().PageSetup(layout))
        PrinterSetup::Store(layout);
    return false;
}

bool App::_AppleAboutHarnveld_Action()
{
    IntroWindow* a = WindowBase::Create<IntroWindow>();
    a->StaticText3->move(a->StaticText3->x(), a->StaticText3->y() - 12);
    a->StaticText4->move(a->StaticText4->x(), a->StaticText4->y() - 16);
    a->StaticText5->setVisible(true);
    WindowBase::BringToFront(a);
    return false;
}

bool App::_ksHelpFeedback_Action()
{
    // Without a mail program the system tells only its console; the address is
    // still there to write to by hand.
    const QUrl url(FeedbackUrl());
    if (!QDesktopServices::openUrl(url))
        Prompts::Current().MsgBox(QStringLiteral("No mail program could be opened. Please write your feedback to:\n%1")
                                      .arg(url.path()));
    return false;
}

QString App::CreateNewDB()
{
    FileDialogSpec spec = databaseDialog(QStringLiteral("Create new database ..."));
    spec.suggestedName = QStringLiteral("HarnveldData_new.rpd");
    spec.defaultSuffix = QStringLiteral("rpd");
    const QString f = Prompts::Current().SaveFile(spec);
    // Never a file a window holds open (the prompt refuses it): deleting it would
    // pull its database away.
    if (f.isEmpty())
        return QString();
    const QFileInfo info(f);
    if (info.exists() && !info.isDir()) {
        const int code = deleteFile(f);
        if (code != Globals::TargetNotExisting && code != Globals::FileNotFound && Globals::IsFileError(code))
            return QString();
    }
    ClassDB db;
    if (db.NewDB(f))
        return f;
    return QString();
}

MenuItem* App::AddWindowItem(QWidget* w)
{
    MenuItem* menu = menuBar_ ? menuBar_->Child(QStringLiteral("WindowMenu")) : nullptr;
    if (!menu)
        return nullptr;
    auto* item = new WindowMenuItem(w);
    menu->Append(item);
    return item;
}

int App::DoubleClickTimeFromTicks(int ticks)
{
    const int ms = NumberText::ToInt32(ticks * 1000.0 / 60.0);
    return ms < 100 ? 300 : ms;
}

int App::GetDoubleClickTime()
{
    // The desktop's interval in ticks of 1/60 s, as the tick-based rule expects.
    const int ticks = NumberText::ToInt32(QGuiApplication::styleHints()->mouseDoubleClickInterval() * 60.0 / 1000.0);
    return DoubleClickTimeFromTicks(ticks);
}

void App::Quit()
{
    if (quitting_)
        return;
    quitting_ = true;
    WindowBase::SetAppQuitting(true);
    // Every question first: a Cancel must find every window as it was.
    std::vector<QPointer<WindowBase>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<WindowBase*>(w); window && window->isVisible())
            windows.emplace_back(window);
    if (WindowBase::CloseTogether(windows))
        QApplication::closeAllWindows();
    if (anyWindowVisible()) {
        // A window refused to close: the program goes on.
        quitting_ = false;
        WindowBase::SetAppQuitting(false);
        return;
    }
    closeWaiting();
    // Without a running event loop (a test) there is nothing to leave.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::quit();
}

int App::WaitingWindows() const
{
    int n = 0;
    for (const auto& w : waiting_)
        if (w)
            ++n;
    return n;
}

void App::showWaiting()
{
    std::vector<QPointer<MainWindow>> windows;
    windows.swap(waiting_);
    for (const auto& w : windows) {
        if (!w)
            continue;
        // A quit that closes the intro window takes the waiting windows with it.
        if (quitting_ || WindowBase::AppQuitting())
            w->close();
        else
            WindowBase::BringToFront(w);
    }
}

void App::closeWaiting()
{
    std::vector<QPointer<MainWindow>> windows;
    windows.swap(waiting_);
    for (const auto& w : windows)
        if (w)
            w->close();
}

void App::checkLastWindow()
{
    lastWindowCheckQueued_ = false;
    if (quitting_ || closed_)
        return;
    if (anyWindowVisible() || WaitingWindows() > 0)
        return;
    if (autoQuit_ || !hasGlobalMenuBar())
        Quit();
}

bool App::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FileOpen && watched == qApp) {
        const QString path = static_cast<QFileOpenEvent*>(event)->file();
        ExceptionBarrier::Run([this, path] { OpenDocument(path); });
        return true;
    }
    if (event->type() == QEvent::Hide && !lastWindowCheckQueued_) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && isPlainWindow(w)) {
            lastWindowCheckQueued_ = true;
            QTimer::singleShot(0, this, [this] { ExceptionBarrier::Run([this] { checkLastWindow(); }); });
        }
    }
    return QObject::eventFilter(watched, event);
}

MenuItem* FileSave()
{
    App* app = App::Current();
    return app && app->MenuBar() ? app->MenuBar()->FindItem(QStringLiteral("FileSave")) : nullptr;
}

MenuItem* FileOpenDatabase()
{
    App* app = App::Current();
    return app && app->MenuBar() ? app->MenuBar()->FindItem(QStringLiteral("FileOpenDatabase")) : nullptr;
}

MenuItem* MenuItemNamed(const QString& name)
{
    App* app = App::Current();
    return app && app->MenuBar() ? app->MenuBar()->FindItem(name) : nullptr;
}

void GreyUnless(const QString& name, bool canAct)
{
    if (MenuItem* item = MenuItemNamed(name); item && !canAct)
        item->SetEnabled(false);
}
