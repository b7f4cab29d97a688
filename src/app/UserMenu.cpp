/*
 * Builds the application's single menu bar. Instance creates it on the first call and parents it
 * to the application object. The constructor then adds File, Edit, Window and Help through
 * MenuTable::AddMenu, each from a table of rows: a name, a caption whose "&" marks the mnemonic, a
 * shortcut, and a kind where the row is not a plain item.
 */
#include "UserMenu.h"
#include "MenuTable.h"

#include <QCoreApplication>
#include <QPointer>

using MenuTable::Row;
using Kind = MenuItem::Kind;

UserMenu* UserMenu::Instance()
{
    // Owned by the application object, so its actions go before Qt does.
    static QPointer<UserMenu> bar;
    // QPointer turns null once the bar is deleted, so a later call builds a new bar instead of
    // returning a dangling pointer.
    if (!bar) {
        bar = new UserMenu;
        bar->setParent(QCoreApplication::instance());
    }
    return bar;
}

UserMenu::UserMenu()
{
    setObjectName(QStringLiteral("UserMenu"));
    Untitled1();
    Untitled2();
    Untitled3();
    Untitled4();
}

void UserMenu::Untitled1()
{
    // An empty third field means no shortcut; Preferences and Quit carry their own kinds, as the
    // separators do.
    MenuTable::AddMenu(this, "FileMenu", "&File", {
        Row{"FileCreateDatabase", "&Create new database ...", ""},
        Row{"FileOpenDatabase", "&Open database ...", ""},
        Row{"FileSave", "&Save", "Cmd+S"},
        Row{"FileCloseWindow", "Close &Window", "Cmd+W"},
        Row{"UntitledSeparator", "-", "", Kind::Separator},
        Row{"FilePrinterSetup", "Printer Set&up...", ""},
        Row{"FilePrint", "&Print...", "Cmd+P"},
        Row{"UntitledMenu2", "-", "", Kind::Separator},
        Row{"FilePreferences", "Pr&eferences", "Cmd+,", Kind::Prefs},
        Row{"UntitledMenu1", "-", "", Kind::Separator},
        Row{"FileQuit", "&Quit", "Cmd+Q", Kind::Quit},
    });
}

void UserMenu::Untitled2()
{
    MenuTable::AddMenu(this, "EditMenu", "&Edit", {
        Row{"EditPropeller", "P&ropeller", ""},
        Row{"EditProfile", "&Airfoil", ""},
        Row{"UntitledMenu0", "-", "", Kind::Separator},
        Row{"EditCut", "Cu&t", "Cmd+X"},
        Row{"EditCopy", "&Copy", "Cmd+C"},
        Row{"EditPaste", "&Paste", "Cmd+V"},
    });
}

void UserMenu::Untitled3()
{
    // Its entries are the open windows, added at run time.
    MenuTable::AddMenu(this, "WindowMenu", "&Window", {});
}

void UserMenu::Untitled4()
{
    // The About row is tagged Kind::AppleMenu rather than left a plain item, though it is listed
    // in this menu.
    MenuTable::AddMenu(this, "HelpMenu", "&Help", {
        Row{"HelpHelpIndex", "&Help", ""},
        Row{"ksHelpFeedback", "&Feedback", ""},
        Row{"UntitledSeparator0", "-", "", Kind::Separator},
        Row{"AppleAboutHarnveld", "&About Harnveld", "", Kind::AppleMenu},
    });
}
