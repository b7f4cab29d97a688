#pragma once
#include <QString>
#include <functional>

class MenuBar;
class MenuItem;
class QWidget;

// Menu commands reach their handlers by item name. A chosen item first runs its
// own action (MenuItem::Event_Action), then the front window's handler for its
// name and, unless that returned true, the application's. A command that nobody
// binds falls back to the item's standard action (quit, or the focused text
// field's cut, copy and paste) or does nothing. Names match without regard to case.
namespace MenuCommands {

// A handler returns true when the command must go no further.
using Handler = std::function<bool()>;
// Runs when the menus are brought up to date, after the AutoEnable pass.
using EnableHandler = std::function<void()>;

void Bind(QWidget* window, const QString& name, Handler handler);
void BindEnableMenuItems(QWidget* window, EnableHandler handler);
void BindApp(const QString& name, Handler handler);
void BindAppEnableMenuItems(EnableHandler handler);
// Forgets the application's handlers and its quit handler.
void ClearApp();

// The window that commands go to: the active window, else the one active last
// while it is still visible.
QWidget* FrontWindow();

// True when choosing the item now would act: it has an action of its own, the
// front window or the application binds its name, or its standard action has
// something to act on (quit; a clipboard command on the focused text field).
bool CanAct(const MenuItem* item);
// The text field a clipboard command goes to: the front window's focused field,
// or the line edit inside a focused editable combo box or spin box; nullptr
// when the focus is on no text field.
QWidget* ClipboardTarget();

// Routes a chosen item; true when its own action or a bound handler took it.
bool Dispatch(MenuItem* item);
// The same for the item of that name in the front window's bar (or by name alone
// when that bar has none).
bool Invoke(const QString& name);

// The enable pass of bar: AutoEnable for the items that can act (CanAct), then the
// front window's enable handler, then the application's.
void RunEnableMenuItems(MenuBar* bar);
// Makes sure the enable pass runs before a shortcut is matched, so a shortcut sees
// the same enabled state as the open menu would. Idempotent.
void WatchShortcuts();

// The quit command. The installed handler replaces the standard quit, which
// closes every window and leaves the event loop when all of them closed.
void SetQuitHandler(std::function<void()> handler);
void Quit();
void StandardQuit();

} // namespace MenuCommands
