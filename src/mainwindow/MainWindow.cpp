#include "MainWindow.h"

#include "app/App.h"
#include "model/ClassDB.h"
#include "model/ClassProp.h"
#include "platform/MenuCommands.h"
#include "platform/MenuItem.h"

#include <QLayout>
#include <QPalette>

MainWindow::MainWindow(std::unique_ptr<ClassDB> database)
    : db(std::move(database))
{
    // The controls' opening code already uses the database and the propeller.
    IsOpen = false;
    prop = std::make_unique<ClassProp>(db.get());
    Layout();
}

MainWindow::~MainWindow()
{
    // A window deleted without closing (the program ending) still closes its file;
    // the propeller goes first, it refers to the database.
    prop.reset();
    if (db)
        db->CloseDB();
}

void MainWindow::Layout()
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Harnveld"));
    Content()->setFixedSize(640, 440);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    QPalette pal = Content()->palette();
    pal.setColor(QPalette::Window, Qt::white);
    Content()->setPalette(pal);
    Content()->setAutoFillBackground(true);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMinimizeButtonHint);
}

void MainWindow::CreateControls()
{
    AddMenuHandlers();
}

void MainWindow::AddMenuHandlers()
{
    MenuCommands::Bind(this, QStringLiteral("FileCloseWindow"), [this] { return _FileCloseWindow_Action(); });
}

void MainWindow::Event_Open()
{
    App::InstallMenuBar(this);
    setWindowTitle(QStringLiteral("Harnveld: ") + (db ? db->DisplayName() : QString()));
    // After the title: the entry keeps the title it was made with.
    mItem = App::AddWindowItemFor(this);
    IsOpen = true;
}

void MainWindow::Event_Close()
{
    if (db)
        db->CloseDB();
    if (mItem)
        mItem->Close();
}

bool MainWindow::_FileCloseWindow_Action()
{
    close();
    return false;
}
