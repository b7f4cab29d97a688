/*
 * Opens a MainWindow the way the application does, over a newly created database holding one
 * propeller named "P". It checks that the window takes ownership of the connection, titles itself
 * after the file, shares the application's menu bar and adds a Window menu entry. Closing through
 * FileCloseWindow, by menu command or directly, closes that window's database and drops its entry.
 * Without an App the window still opens, with no menu bar and no entry.
 */
#include "TestSupport.h"
#include "app/App.h"
#include "app/FileTypes.h"
#include "mainwindow/MainWindow.h"
#include "model/ClassDB.h"
#include "model/ClassProp.h"
#include "platform/MenuBar.h"
#include "platform/MenuCommands.h"

#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A database with one propeller, so the window shows it; on an empty database the
// window would open the propeller editor on a new entry.
std::unique_ptr<ClassDB> openDatabase(const QString& path)
{
    {
        // The creating connection goes out of scope before a second connection opens the file.
        ClassDB maker;
        if (!maker.NewDB(path))
            return nullptr;
    }
    auto db = std::make_unique<ClassDB>();
    // Returns null on either failure.
    if (db->OpenDB(path) != ClassDB::Opened)
        return nullptr;
    ClassProp prop(db.get());
    prop.name = QStringLiteral("P");
    prop.Prop2DB();
    return db;
}

} // namespace

TEST(MainWindowShell, OpenTakesTheBarTheTitleAndAWindowMenuEntry)
{
    QTemporaryDir dir;
    App app;
    app.Event_Open();
    auto db = openDatabase(dir.filePath(QStringLiteral("Wing & Prop.rpd")));
    ASSERT_TRUE(db);
    ClassDB* raw = db.get();
    // Ownership of the connection moves into the window, and raw is kept to check that it is the
    // same one.
    MainWindow* w = WindowBase::Create<MainWindow>(std::move(db));
    EXPECT_FALSE(w->isVisible()); // built hidden; the application shows it
    EXPECT_TRUE(w->IsOpen);
    EXPECT_EQ(w->db.get(), raw);
    ASSERT_TRUE(w->prop);
    EXPECT_EQ(w->prop->db, raw);
    EXPECT_EQ(w->prop->id, 0);
    EXPECT_EQ(w->Content()->size(), QSize(640, 440));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Harnveld: Wing & Prop.rpd"));
    EXPECT_EQ(MenuBar::ModelOf(w), app.MenuBar());
    ASSERT_TRUE(w->mItem);
    // The "&" is doubled in the menu text so Qt shows it literally rather than as a shortcut
    // marker.
    EXPECT_EQ(w->mItem->Text(), QStringLiteral("Harnveld: Wing && Prop.rpd"));
    EXPECT_EQ(app.MenuBar()->Child(QStringLiteral("WindowMenu"))->Count(), 1);
}

TEST(MainWindowShell, CloseWindowClosesTheDatabaseAndTheEntry)
{
    QTemporaryDir dir;
    App app;
    app.Event_Open();
    MainWindow* a = WindowBase::Create<MainWindow>(openDatabase(dir.filePath(QStringLiteral("A.rpd"))));
    MainWindow* b = WindowBase::Create<MainWindow>(openDatabase(dir.filePath(QStringLiteral("B.rpd"))));
    a->show();
    b->show();
    b->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(b));
    // The QPointer turns null if closing deletes b, so the checks accept either a deleted window
    // or a hidden one with a closed database.
    QPointer<MainWindow> gone(b);
    EXPECT_TRUE(MenuCommands::Invoke(QStringLiteral("FileCloseWindow")));
    EXPECT_TRUE(!gone || !gone->isVisible());
    EXPECT_TRUE(!gone || !gone->db->IsOpen());
    MenuItem* windows = app.MenuBar()->Child(QStringLiteral("WindowMenu"));
    // Of the two entries, only A's remains.
    ASSERT_EQ(windows->Count(), 1);
    EXPECT_EQ(windows->Item(0)->Text(), QStringLiteral("Harnveld: A.rpd"));
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(a->_FileCloseWindow_Action());
    EXPECT_FALSE(a->db->IsOpen());
    EXPECT_EQ(windows->Count(), 0);
}

TEST(MainWindowShell, WithoutAnApplicationObjectTheWindowStillOpens)
{
    QTemporaryDir dir;
    MainWindow* w = WindowBase::Create<MainWindow>(openDatabase(dir.filePath(QStringLiteral("Alone.rpd"))));
    EXPECT_TRUE(w->IsOpen);
    // With no App there is neither a Window menu entry nor a menu bar.
    EXPECT_EQ(w->mItem, nullptr);
    EXPECT_EQ(w->menuWidget(), nullptr);
    w->close();
    EXPECT_FALSE(w->db->IsOpen());
}
