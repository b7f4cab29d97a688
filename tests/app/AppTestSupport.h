#pragma once
#include "app/App.h"

#include "platform/MenuItem.h"
#include "platform/WindowBase.h"

#include <QDir>
#include <cstdint>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <memory>
#include <ostream>

class ClassDB;

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// What the application tests share: an application object with the normal bar,
// a temporary folder, and a plain window that binds handlers.
namespace AppTest {

// A window of the program with no controls; Open takes the bar and an entry.
class PlainWindow : public WindowBase {
public:
    explicit PlainWindow(const QString& title);
    QPointer<MenuItem> mItem;
    std::function<void()> onOpen;

protected:
    void CreateControls() override {}
    void Event_Open() override;
    void Event_Close() override;
};

// Stands in for the desktop: records the URLs the program hands over.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

PlainWindow* OpenPlainWindow(const QString& title);

// Makes the window the active one and waits until it is.
bool Activate(QWidget* w);

// The file types and an App whose Open has run with fresh preferences.
std::unique_ptr<App> StartedApp(bool developerBuild = false);

// Writes a database file of the program's layout.
bool MakeDatabase(const QString& path);

// An airfoil that can be saved again: delta beta 1.5, two polars (Re 100000 and
// 200000) of six points each, alpha -2 ... 8, ca (k + i) / 10 and cw (10 + i) / 1000
// at point i of polar k. Its key.
int32_t AddSavableAirfoil(ClassDB* db, const QString& name);

} // namespace AppTest
