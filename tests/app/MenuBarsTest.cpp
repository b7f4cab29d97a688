/*
 * Checks the two menu bar models, UserMenu and MainMenu, against fixed tables of expected items.
 * Each table lists its rows in the order the items appear. checkBar walks the four top menus in
 * turn and reads those rows one after another, so a row out of place fails every row after it. The
 * tests also check that each Instance() returns one object on every call and that the two models
 * differ. Installing one model on two windows must give each window its own QMenuBar and QMenu
 * objects, while both share the same QAction per item.
 */
#include "app/MainMenu.h"
#include "app/UserMenu.h"

#include "platform/MenuItem.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace {

using Kind = MenuItem::Kind;

// One expected entry. menu is the name of the top menu that must hold the item. shortcut is
// written with "Cmd", which checkBar turns into "Ctrl" before comparing it with the action's key
// sequence.
struct Row {
    const char* menu;
    const char* name;
    const char* caption;
    const char* shortcut;
    Kind kind;
    bool autoEnable;
};

// Rows run File, Edit, Help; none are for the Window menu, which must be empty. FileQuit sits at
// File index 10, which the user-menu test relies on.
const Row userRows[] = {
    {"FileMenu", "FileCreateDatabase", "&Create new database ...", "", Kind::Item, true},
    {"FileMenu", "FileOpenDatabase", "&Open database ...", "", Kind::Item, true},
    {"FileMenu", "FileSave", "&Save", "Cmd+S", Kind::Item, true},
    {"FileMenu", "FileCloseWindow", "Close &Window", "Cmd+W", Kind::Item, true},
    {"FileMenu", "UntitledSeparator", "-", "", Kind::Separator, true},
    {"FileMenu", "FilePrinterSetup", "Printer Set&up...", "", Kind::Item, true},
    {"FileMenu", "FilePrint", "&Print...", "Cmd+P", Kind::Item, true},
    {"FileMenu", "UntitledMenu2", "-", "", Kind::Separator, true},
    {"FileMenu", "FilePreferences", "Pr&eferences", "Cmd+,", Kind::Prefs, true},
    {"FileMenu", "UntitledMenu1", "-", "", Kind::Separator, true},
    {"FileMenu", "FileQuit", "&Quit", "Cmd+Q", Kind::Quit, true},
    {"EditMenu", "EditPropeller", "P&ropeller", "", Kind::Item, true},
    {"EditMenu", "EditProfile", "&Airfoil", "", Kind::Item, true},
    {"EditMenu", "UntitledMenu0", "-", "", Kind::Separator, true},
    {"EditMenu", "EditCut", "Cu&t", "Cmd+X", Kind::Item, true},
    {"EditMenu", "EditCopy", "&Copy", "Cmd+C", Kind::Item, true},
    {"EditMenu", "EditPaste", "&Paste", "Cmd+V", Kind::Item, true},
    {"HelpMenu", "HelpHelpIndex", "&Help", "", Kind::Item, true},
    {"HelpMenu", "ksHelpFeedback", "&Feedback", "", Kind::Item, true},
    {"HelpMenu", "UntitledSeparator0", "-", "", Kind::Separator, true},
    {"HelpMenu", "AppleAboutHarnveld", "&About Harnveld", "", Kind::AppleMenu, true},
};

// Unlike userRows, FileOpenDatabase does not auto-enable, Close Window comes before Save, Edit
// gains the two import items, and File ends with no Quit item or trailing separator.
const Row mainRows[] = {
    {"FileMenu", "FileCreateDatabase", "&Create new database ...", "", Kind::Item, true},
    {"FileMenu", "FileOpenDatabase", "&Open database ...", "", Kind::Item, false},
    {"FileMenu", "FileCloseWindow", "Close &Window", "Cmd+W", Kind::Item, true},
    {"FileMenu", "FileSave", "&Save", "Cmd+S", Kind::Item, true},
    {"FileMenu", "UntitledSeparator", "-", "", Kind::Separator, true},
    {"FileMenu", "FilePrinterSetup", "Printer Set&up...", "", Kind::Item, true},
    {"FileMenu", "FilePrint", "&Print...", "Cmd+P", Kind::Item, true},
    {"FileMenu", "UntitledMenu3", "-", "", Kind::Separator, true},
    {"FileMenu", "FilePreferences", "Pr&eferences", "Cmd+,", Kind::Prefs, true},
    {"EditMenu", "EditPropeller", "P&ropeller", "", Kind::Item, true},
    {"EditMenu", "EditProfile", "&Airfoil", "", Kind::Item, true},
    {"EditMenu", "UntitledMenu1", "-", "", Kind::Separator, true},
    {"EditMenu", "EditImportProps", "&Import Props", "", Kind::Item, true},
    {"EditMenu", "EditImportProfile", "Import Pro&files", "", Kind::Item, true},
    {"EditMenu", "UntitledMenu0", "-", "", Kind::Separator, true},
    {"EditMenu", "EditCut", "Cu&t", "Cmd+X", Kind::Item, true},
    {"EditMenu", "EditCopy", "&Copy", "Cmd+C", Kind::Item, true},
    {"EditMenu", "EditPaste", "&Paste", "Cmd+V", Kind::Item, true},
    {"HelpMenu", "HelpHelpIndex", "&Help", "", Kind::Item, true},
    {"HelpMenu", "ksHelpFeedback", "&Feedback", "", Kind::Item, true},
    {"HelpMenu", "UntitledSeparator0", "-", "", Kind::Separator, true},
    {"HelpMenu", "AppleAboutHarnveld", "&About Harnveld", "", Kind::AppleMenu, true},
};

// N is taken from the array type, so the number of rows read can be checked against the table's
// size.
template <std::size_t N>
void checkBar(MenuBar* bar, const Row (&rows)[N])
{
    // Name and caption pairs, in the order the bar must hold its menus.
    const char* menus[][2] = {{"FileMenu", "&File"}, {"EditMenu", "&Edit"}, {"WindowMenu", "&Window"}, {"HelpMenu", "&Help"}};
    // Asserted rather than expected, so the loops below never index past a bar with fewer menus.
    ASSERT_EQ(bar->Count(), 4);
    for (int m = 0; m < 4; ++m) {
        EXPECT_EQ(bar->Item(m)->Name(), QLatin1String(menus[m][0]));
        EXPECT_EQ(bar->Item(m)->Text(), QLatin1String(menus[m][1]));
    }
    // No table has rows for the Window menu, so its being empty keeps the row count in step.
    EXPECT_EQ(bar->Child(QStringLiteral("WindowMenu"))->Count(), 0);

    // One index across all menus: it walks the flattened table while i restarts in each menu.
    std::size_t row = 0;
    for (int m = 0; m < 4; ++m) {
        MenuItem* menu = bar->Item(m);
        for (int i = 0; i < menu->Count(); ++i, ++row) {
            // Stops before reading past the table when the bar holds more items than there are
            // rows.
            ASSERT_LT(row, N);
            const Row& r = rows[row];
            const MenuItem* item = menu->Item(i);
            SCOPED_TRACE(r.name);
            EXPECT_EQ(menu->Name(), QLatin1String(r.menu));
            EXPECT_EQ(item->Name(), QLatin1String(r.name));
            EXPECT_EQ(item->Text(), QLatin1String(r.caption));
            EXPECT_EQ(item->KeyboardShortcut(), QLatin1String(r.shortcut));
            EXPECT_EQ(item->ItemKind(), r.kind);
            EXPECT_EQ(item->AutoEnable(), r.autoEnable);
            if (r.kind != Kind::Separator) {
                // For example, "Cmd+S" becomes "Ctrl+S" before parsing. An empty shortcut parses
                // to an empty sequence, so an item listed without one must have no shortcut on its
                // action.
                EXPECT_EQ(item->Action()->shortcut(),
                          QKeySequence::fromString(QString::fromLatin1(r.shortcut).replace(QLatin1String("Cmd"), QLatin1String("Ctrl"))));
            } else {
                // A line on screen, with no "-" printed beside it.
                EXPECT_TRUE(item->Action()->isSeparator());
                EXPECT_TRUE(item->Action()->text().isEmpty());
            }
        }
    }
    // Catches the opposite of the check above: a bar with fewer items than rows, leaving rows
    // unread.
    EXPECT_EQ(row, N);
}

} // namespace

TEST(MenuBars, UserMenuItemsNamesCaptionsShortcutsAndKinds)
{
    checkBar(UserMenu::Instance(), userRows);
    EXPECT_EQ(UserMenu::Instance(), UserMenu::Instance());
    // Item 10 of File is FileQuit. A sequence built from key codes checks Ctrl+Q without relying
    // on the "Cmd" to "Ctrl" text replacement.
    EXPECT_EQ(UserMenu::Instance()->Child(QStringLiteral("FileMenu"))->Item(10)->Action()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
}

TEST(MenuBars, MainMenuItemsNamesCaptionsShortcutsAndKinds)
{
    checkBar(MainMenu::Instance(), mainRows);
    EXPECT_EQ(MainMenu::Instance(), MainMenu::Instance());
    // Both are cast to MenuBar* so that two different model types compare as pointers to their
    // common base.
    EXPECT_NE(static_cast<MenuBar*>(MainMenu::Instance()), static_cast<MenuBar*>(UserMenu::Instance()));
    // mainRows has no Quit row, and the model must not hold that item at any depth FindItem
    // searches.
    EXPECT_EQ(MainMenu::Instance()->FindItem(QStringLiteral("FileQuit")), nullptr);
}

TEST(MenuBars, EveryWindowGetsItsOwnBarSharingOneActionPerItem)
{
    QMainWindow a, b;
    QMenuBar* barA = UserMenu::Instance()->InstallOn(&a);
    QMenuBar* barB = UserMenu::Instance()->InstallOn(&b);
    // Each InstallOn call must build a separate bar, since a widget can belong to only one window.
    ASSERT_NE(barA, barB);
    EXPECT_EQ(a.menuBar(), barA);
    const QList<QAction*> menusA = barA->actions();
    ASSERT_EQ(menusA.size(), 4);
    QStringList titles;
    for (QAction* m : menusA)
        titles << m->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&Window", "&Help"}));

    QMenu* fileA = menusA[0]->menu();
    QMenu* fileB = barB->actions()[0]->menu();
    ASSERT_TRUE(fileA && fileB);
    EXPECT_NE(fileA, fileB);
    // The menus are distinct widgets but list the very same QAction objects, so enabling or
    // disabling one item shows in every window.
    EXPECT_EQ(fileA->actions(), fileB->actions());
    // Index 2 of the user File menu is FileSave (after Create and Open), the same action the model
    // keeps for that item.
    EXPECT_EQ(fileA->actions()[2], UserMenu::Instance()->FindItem(QStringLiteral("FileSave"))->Action());
    // The window maps back to the model installed on it.
    EXPECT_EQ(MenuBar::ModelOf(&a), UserMenu::Instance());
}
