#pragma once
#include "platform/MenuItem.h"
#include "platform/WindowBase.h"

#include <QPointer>
#include <memory>

class ClassDB;
class ClassProp;

// The window of one open database file. It owns the database connection and
// closes it when it closes; several main windows, each on its own database, may
// be open at once.
class MainWindow : public WindowBase {
    Q_OBJECT
public:
    // db is open (ClassDB::OpenDB gave 1); the window owns it from now on. Built
    // hidden, through WindowBase::Create.
    explicit MainWindow(std::unique_ptr<ClassDB> db);
    ~MainWindow() override;

    std::unique_ptr<ClassDB> db;
    // The current propeller, on db; empty (id 0) until one is selected.
    std::unique_ptr<ClassProp> prop;
    // This window's Window-menu entry; nullptr when the bar has no Window menu.
    QPointer<MenuItem> mItem;
    // False until the Open event has registered the window.
    bool IsOpen = false;

    bool _FileCloseWindow_Action();

protected:
    void CreateControls() override;
    void Event_Open() override;
    void Event_Close() override;

private:
    void Layout();
    void AddMenuHandlers();
};
