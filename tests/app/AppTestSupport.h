#pragma once
#include "app/App.h"

#include "platform/MenuItem.h"
#include "platform/WindowBase.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <memory>
#include <ostream>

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

} // namespace AppTest
