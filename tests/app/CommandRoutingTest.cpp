/*
 * Tests of how menu commands are routed. A triggered item reaches the handler bound to the active
 * window first, then the application's handler, unless the window's handler returns true. Commands
 * no one has bound still act on the focused field. The enable pass switches items on or off by
 * whether a handler takes them, and window or application enable handlers can override that.
 * Shortcuts reach the front window, and an exception thrown in a handler becomes a "Fehler"
 * message while the program carries on.
 */
#include "AppTestSupport.h"

#include "TestSupport.h"
#include "app/MainMenu.h"
#include "app/UserMenu.h"
#include "platform/MenuBar.h"
#include "platform/MenuCommands.h"
#include "platform/MenuItem.h"
#include "platform/RuntimeException.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace AppTest;

TEST(CommandRouting, FrontWindowFirstThenApplicationUnlessConsumed)
{
    auto app = StartedApp();
    QStringList calls;
    bool windowConsumes = false;
    // The return value tells the router whether the command is consumed; false lets it go on.
    MenuCommands::BindApp(QStringLiteral("EditPropeller"), [&] {
        calls << "app";
        return false;
    });
    PlainWindow* front = OpenPlainWindow(QStringLiteral("Front"));
    PlainWindow* back = OpenPlainWindow(QStringLiteral("Back"));
    // Bound as "editpropeller" yet expected to fire for the "EditPropeller" item, so the test
    // relies on names matching regardless of case.
    MenuCommands::Bind(front, QStringLiteral("editpropeller"), [&] {
        calls << "front";
        return windowConsumes;
    });
    MenuCommands::Bind(back, QStringLiteral("EditPropeller"), [&] {
        calls << "back";
        return false;
    });
    // Only the active window's handler is consulted; back's handler is never called while front is
    // active.
    ASSERT_TRUE(Activate(front));
    QAction* action = app->MenuBar()->FindItem(QStringLiteral("EditPropeller"))->Action();

    // front returns false, so the command goes on to the application: calls becomes ["front",
    // "app"].
    action->trigger();
    EXPECT_EQ(calls, (QStringList{"front", "app"}));
    calls.clear();
    windowConsumes = true;
    // With front returning true, the application's handler is skipped.
    action->trigger();
    EXPECT_EQ(calls, (QStringList{"front"}));
    calls.clear();
    // Once back is active, front's handler is no longer called.
    ASSERT_TRUE(Activate(back));
    action->trigger();
    EXPECT_EQ(calls, (QStringList{"back", "app"}));
}

TEST(CommandRouting, UnboundClipboardCommandsActOnTheFocusedField)
{
    auto app = StartedApp();
    PlainWindow* w = OpenPlainWindow(QStringLiteral("Edit"));
    auto* field = new QLineEdit(w->Content());
    field->setText(QStringLiteral("abc"));
    field->show();
    ASSERT_TRUE(Activate(w));
    field->setFocus();
    field->selectAll();
    // Invoke gives false for these unbound commands, yet cut still empties the selected field and
    // paste brings back "abc".
    EXPECT_FALSE(MenuCommands::Invoke(QStringLiteral("EditCut")));
    EXPECT_EQ(field->text(), QString());
    EXPECT_FALSE(MenuCommands::Invoke(QStringLiteral("EditPaste")));
    EXPECT_EQ(field->text(), QStringLiteral("abc"));
}

TEST(CommandRouting, EnablePassEnablesAutoItemsThatActAndLetsTheApplicationEnableOpenDatabase)
{
    // The developer bar leaves Open database to the application's enable handler.
    auto app = StartedApp(true);
    ASSERT_EQ(app->MenuBar(), MainMenu::Instance());
    MenuItem* open = FileOpenDatabase();
    ASSERT_TRUE(open);
    // Open database is not enabled automatically, so after it is switched off here, only the
    // application's enable handler can switch it on again.
    EXPECT_FALSE(open->AutoEnable());
    open->SetEnabled(false);
    MenuItem* save = FileSave();
    ASSERT_TRUE(save);

    PlainWindow* w = OpenPlainWindow(QStringLiteral("Editor"));
    MenuCommands::Bind(w, QStringLiteral("FileSave"), [] { return true; });
    MenuCommands::Bind(w, QStringLiteral("FilePrint"), [] { return true; });
    // FileSave is bound but ends up disabled, so this handler's change wins over automatic
    // enabling. FilePrint is bound and left alone, so it stays enabled.
    MenuCommands::BindEnableMenuItems(w, [] { FileSave()->SetEnabled(false); });
    ASSERT_TRUE(Activate(w));
    MenuCommands::RunEnableMenuItems(app->MenuBar());
    EXPECT_TRUE(open->Enabled());
    EXPECT_FALSE(save->Enabled());
    EXPECT_TRUE(app->MenuBar()->FindItem(QStringLiteral("FilePrint"))->Enabled());
    // An item that nobody takes in this window would do nothing: it is greyed.
    EXPECT_FALSE(app->MenuBar()->FindItem(QStringLiteral("EditPropeller"))->Enabled());

    // Without the application's handler the item stays off.
    MenuCommands::BindAppEnableMenuItems({});
    MenuCommands::RunEnableMenuItems(app->MenuBar());
    EXPECT_FALSE(open->Enabled());
}

TEST(CommandRouting, ShortcutReachesTheFrontWindowsHandler)
{
    auto app = StartedApp();
    PlainWindow* w = OpenPlainWindow(QStringLiteral("Keys"));
    int closes = 0;
    MenuCommands::Bind(w, QStringLiteral("FileCloseWindow"), [&] {
        ++closes;
        return false;
    });
    // A shortcut sees the state the enable pass gives, even when a menu left it off.
    FileSave()->SetEnabled(false);
    // Both items are switched off before the key press; Ctrl+W is expected to reach the
    // FileCloseWindow handler exactly once.
    app->MenuBar()->FindItem(QStringLiteral("FileCloseWindow"))->SetEnabled(false);
    ASSERT_TRUE(Activate(w));
    QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(closes, 1);
}

TEST(CommandRouting, AnExceptionInAHandlerIsReportedAsFehlerAndTheProgramGoesOn)
{
    auto app = StartedApp();
    // trigger must not let the exception escape. The second handler throws with an empty text,
    // which yields "Fehler " with a trailing space.
    MenuCommands::BindApp(QStringLiteral("EditProfile"), []() -> bool { throw RuntimeException(QStringLiteral("NilObjectException")); });
    app->MenuBar()->FindItem(QStringLiteral("EditProfile"))->Action()->trigger();
    MenuCommands::BindApp(QStringLiteral("EditProfile"), []() -> bool { throw RuntimeException(QString()); });
    app->MenuBar()->FindItem(QStringLiteral("EditProfile"))->Action()->trigger();
    // Prompts records the messages in the order shown.
    EXPECT_EQ(TestSupport::Prompts().Messages(), (QStringList{"Fehler NilObjectException", "Fehler "}));
}
