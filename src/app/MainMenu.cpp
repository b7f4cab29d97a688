/*
 * Builds the developer menu bar once, owned by the application object, from four calls that each
 * append one menu through MenuTable rows. Instance creates the bar lazily on first use, and every
 * later call returns that same bar. The bar shows its menus in the order the constructor calls
 * Untitled1 to Untitled4: File, Edit, Window, Help.
 */
#include "MainMenu.h"
#include "MenuTable.h"

#include <QCoreApplication>
#include <QPointer>

using MenuTable::Row;
using Kind = MenuItem::Kind;

MainMenu* MainMenu::Instance()
{
    // Owned by the application object, so its actions go before Qt does.
    static QPointer<MainMenu> bar;
    // QPointer turns null if the bar is ever deleted, so the next call builds a fresh bar instead
    // of returning a dangling pointer.
    if (!bar) {
        bar = new MainMenu;
        bar->setParent(QCoreApplication::instance());
    }
    return bar;
}

MainMenu::MainMenu()
{
    setObjectName(QStringLiteral("MainMenu"));
    // The call order is the menu order in the bar; swapping two calls swaps those menus.
    Untitled1();
    Untitled2();
    Untitled3();
    Untitled4();
}

// Preferences uses Kind::Prefs; every row left without a kind is a plain item.
void MainMenu::Untitled1()
{
    // Open database is enabled by the application object at every menu update.
    MenuTable::AddMenu(this, "FileMenu", "&File", {
        Row{"FileCreateDatabase", "&Create new database ...", ""},
        Row{"FileOpenDatabase", "&Open database ...", "", Kind::Item, false},
        Row{"FileCloseWindow", "Close &Window", "Cmd+W"},
        Row{"FileSave", "&Save", "Cmd+S"},
        Row{"UntitledSeparator", "-", "", Kind::Separator},
        Row{"FilePrinterSetup", "Printer Set&up...", ""},
        Row{"FilePrint", "&Print...", "Cmd+P"},
        Row{"UntitledMenu3", "-", "", Kind::Separator},
        Row{"FilePreferences", "Pr&eferences", "Cmd+,", Kind::Prefs},
    });
}

void MainMenu::Untitled2()
{
    MenuTable::AddMenu(this, "EditMenu", "&Edit", {
        Row{"EditPropeller", "P&ropeller", ""},
        Row{"EditProfile", "&Airfoil", ""},
        Row{"UntitledMenu1", "-", "", Kind::Separator},
        Row{"EditImportProps", "&Import Props", ""},
        Row{"EditImportProfile", "Import Pro&files", ""},
        Row{"UntitledMenu0", "-", "", Kind::Separator},
        Row{"EditCut", "Cu&t", "Cmd+X"},
        Row{"EditCopy", "&Copy", "Cmd+C"},
        Row{"EditPaste", "&Paste", "Cmd+V"},
    });
}

void MainMenu::Untitled3()
{
    // The Window menu is appended with no rows, so it starts empty.
    MenuTable::AddMenu(this, "WindowMenu", "&Window", {});
}

void MainMenu::Untitled4()
{
    // The About row is marked Kind::AppleMenu and placed last, after the separator.
    MenuTable::AddMenu(this, "HelpMenu", "&Help", {
        Row{"HelpHelpIndex", "&Help", ""},
        Row{"ksHelpFeedback", "&Feedback", ""},
        Row{"UntitledSeparator0", "-", "", Kind::Separator},
        Row{"AppleAboutHarnveld", "&About Harnveld", "", Kind::AppleMenu},
    });
}
