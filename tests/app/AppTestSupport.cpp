/*
 * Helpers the application tests share. PlainWindow joins a window with no controls to the menu bar
 * and to a window-list entry when it opens, and closes that entry when it closes. StartedApp
 * registers the file and image types, deletes the preferences file and opens an App with a chosen
 * version string. MakeDatabase and AddSavableAirfoil write records through ClassDB.
 */
#include "AppTestSupport.h"

#include "app/FileTypes.h"
#include "app/ImageTypes.h"
#include "model/ClassDB.h"
#include "model/ClassPolare.h"
#include "model/ClassProfile.h"
#include "model/ClassProp.h"
#include "model/Globals.h"
#include "platform/AppVersion.h"

#include <QFile>
#include <QTest>

namespace AppTest {

PlainWindow::PlainWindow(const QString& title)
{
    setWindowTitle(title);
}

// The bar and the entry come first, so onOpen, if set, runs in a window that already has both.
void PlainWindow::Event_Open()
{
    App::InstallMenuBar(this);
    mItem = App::AddWindowItemFor(this);
    if (onOpen)
        onOpen();
}

void PlainWindow::Event_Close()
{
    // mItem is a QPointer, so it is null if Event_Open never ran or the entry is already
    // destroyed; then nothing is closed.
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
    // Gives false if the window is not active within 2000 ms; callers assert on the result.
    return QTest::qWaitForWindowActive(w, 2000);
}

std::unique_ptr<App> StartedApp(bool developerBuild)
{
    FileTypes::_Initialize();
    ImageTypes::_Initialize();
    QFile::remove(Globals::PrefsFilePath());
    auto app = std::make_unique<App>();
    // The marker is stripped first and added back only for a developer build, so the result holds
    // it at most once; trimmed() drops spaces the removal leaves.
    QString version = AppVersion::LongVersion();
    version.remove(AppVersion::DeveloperMarker());
    if (developerBuild)
        version += QLatin1Char(' ') + AppVersion::DeveloperMarker();
    app->SetLongVersion(version.trimmed());
    app->Event_Open();
    return app;
}

// One propeller in it, so a main window shows that propeller; on an empty
// database it would open the propeller editor on a new entry.
bool MakeDatabase(const QString& path)
{
    {
        ClassDB maker;
        if (!maker.NewDB(path))
            return false;
    }
    // maker has gone out of scope before the same path is opened here.
    ClassDB db;
    if (db.OpenDB(path) != ClassDB::Opened)
        return false;
    ClassProp prop(&db);
    prop.name = QStringLiteral("P");
    prop.Prop2DB();
    db.CloseDB();
    // Success rests on Prop2DB having given the propeller a positive id.
    return prop.id > 0;
}

int32_t AddSavableAirfoil(ClassDB* db, const QString& name)
{
    ClassProfile prof(db);
    prof.name = name;
    prof.delta_beta = 1.5;
    prof.n_res = 2;
    prof.re[0] = 100000;
    prof.re[1] = 200000;
    prof.Profil2DB();
    // Polar k is stored under re[k]; for example, at k = 1 and i = 5, alpha is 8, ca is 0.6 and cw
    // is 0.015.
    for (int k = 0; k < 2; ++k) {
        ClassPolare polar(db);
        for (int i = 0; i < 6; ++i) {
            // n_points is post-incremented, so j runs 0 to 5 and the polar ends with six points.
            const auto j = std::size_t(polar.n_points++);
            polar.alpha[j] = -2 + 2 * i;
            polar.ca[j] = (k + i) / 10.0;
            polar.cw[j] = (10 + i) / 1000.0;
        }
        polar.Polare2DB(prof.id, prof.re[std::size_t(k)]);
    }
    return prof.id;
}

} // namespace AppTest
