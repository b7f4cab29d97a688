/*
 * Checks that the app's Window menu lists one entry per open window, in opening order, and drops
 * an entry when its window closes. `entries` reads the MenuBar model, while `shownEntries` reads
 * the actions Qt shows in a window's own menu bar, so comparing them checks that the two agree.
 * Each test starts the app with `StartedApp` before opening windows through `OpenPlainWindow`.
 */
#include "AppTestSupport.h"

#include "app/UserMenu.h"
#include "app/WindowMenuItem.h"
#include "platform/MenuBar.h"
#include "platform/MenuItem.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace AppTest;

namespace {

QStringList entries(MenuBar* bar)
{
    QStringList out;
    // Assumes the bar has a WindowMenu child, because the loop uses it without checking.
    MenuItem* menu = bar->Child(QStringLiteral("WindowMenu"));
    for (int i = 0; i < menu->Count(); ++i)
        out << menu->Item(i)->Text();
    return out;
}

QStringList shownEntries(QMainWindow* w)
{
    QStringList out;
    for (QAction* m : w->menuBar()->actions())
        if (m->menu() && m->menu()->objectName() == QLatin1String("WindowMenu"))
            for (QAction* a : m->menu()->actions())
                out << a->text();
    return out;
}

} // namespace

TEST(WindowMenu, EntriesFollowOpenAndCloseInOrderWithAmpersandsDoubled)
{
    auto app = StartedApp();
    MenuBar* bar = app->MenuBar();
    ASSERT_EQ(bar, UserMenu::Instance());
    EXPECT_TRUE(entries(bar).isEmpty());

    PlainWindow* a = OpenPlainWindow(QStringLiteral("Harnveld: A & B.rpd"));
    PlainWindow* b = OpenPlainWindow(QStringLiteral("Twin"));
    PlainWindow* c = OpenPlainWindow(QStringLiteral("Twin"));
    // A single "&" is doubled so that Qt shows it literally instead of taking it as a shortcut
    // marker, and the two windows with the same title each get an entry.
    EXPECT_EQ(entries(bar), (QStringList{"Harnveld: A && B.rpd", "Twin", "Twin"}));
    // Every window shows the one Window menu, the first one too.
    EXPECT_EQ(shownEntries(a), entries(bar));
    EXPECT_EQ(shownEntries(c), entries(bar));

    // The caption is fixed when the entry is made.
    a->setWindowTitle(QStringLiteral("renamed"));
    EXPECT_EQ(entries(bar).first(), QStringLiteral("Harnveld: A && B.rpd"));

    b->close();
    EXPECT_EQ(entries(bar), (QStringList{"Harnveld: A && B.rpd", "Twin"}));
    EXPECT_EQ(shownEntries(a), entries(bar));
    // The remaining "Twin" is c's own entry.
    EXPECT_EQ(static_cast<WindowMenuItem*>(bar->Child(QStringLiteral("WindowMenu"))->Item(1))->win, c);

    PlainWindow* d = OpenPlainWindow(QStringLiteral("Last"));
    EXPECT_EQ(entries(bar).last(), QStringLiteral("Last"));
    a->close();
    c->close();
    d->close();
    EXPECT_TRUE(entries(bar).isEmpty());
}

TEST(WindowMenu, ChoosingAnEntryBringsItsWindowToTheFront)
{
    auto app = StartedApp();
    PlainWindow* a = OpenPlainWindow(QStringLiteral("First"));
    PlainWindow* b = OpenPlainWindow(QStringLiteral("Second"));
    ASSERT_TRUE(Activate(b));
    // Hiding a lets the trigger prove that it both shows and activates the window.
    a->hide();
    ASSERT_TRUE(a->mItem);
    a->mItem->Action()->trigger();
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(a, 2000));
    EXPECT_EQ(QApplication::activeWindow(), a);
}

TEST(WindowMenu, ABarWithoutWindowMenuGivesNoEntry)
{
    auto app = StartedApp();
    MenuBar bare;
    bare.Append(new MenuItem(QStringLiteral("FileMenu"), QStringLiteral("File"), QString(), MenuItem::Kind::Menu));
    app->SetMenuBar(&bare);
    PlainWindow* w = OpenPlainWindow(QStringLiteral("Alone"));
    EXPECT_EQ(w->mItem, nullptr);
    w->close(); // skips the removal
    // Puts the shared bar back so the app is not left using the local one.
    app->SetMenuBar(UserMenu::Instance());
}
