#include "AppTestSupport.h"

#include "app/FileTypes.h"
#include "app/ImageTypes.h"
#include "model/ClassDB.h"
#include "model/Globals.h"
#include "platform/AppVersion.h"

#include <QFile>
#include <QTest>

namespace AppTest {

PlainWindow::PlainWindow(const QString& title)
{
    setWindowTitle(title);
}

void PlainWindow::Event_Open()
{
    App::InstallMenuBar(this);
    mItem = App::AddWindowItemFor(this);
    if (onOpen)
        onOpen();
}

void PlainWindow::Event_Close()
{
    if (mItem)
        mItem->Close();
}

PlainWindow* OpenPlainWindow(const QString& title)
{
    auto* w = WindowBase::Create<PlainWindow>(title);
    w->show();
    return w;
}

bool Activate(QWidget* w)
{
    w->show();
    w->activateWindow();
    return QTest::qWaitForWindowActive(w, 2000);
}

std::unique_ptr<App> StartedApp(bool developerBuild)
{
    FileTypes::_Initialize();
    ImageTypes::_Initialize();
    QFile::remove(Globals::PrefsFilePath());
    auto app = std::make_unique<App>();
    QString version = AppVersion::LongVersion();
    version.remove(AppVersion::DeveloperMarker());
    if (developerBuild)
        version += QLatin1Char(' ') + AppVersion::DeveloperMarker();
    app->SetLongVersion(version.trimmed());
    app->Event_Open();
    return app;
}

bool MakeDatabase(const QString& path)
{
    ClassDB db;
    return db.NewDB(path);
}

} // namespace AppTest
