#include "MenuCommands.h"
#include "ExceptionBarrier.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "PlainTextBox.h"
#include "WindowBase.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QThread>
#include <QWidget>
#include <map>

namespace MenuCommands {
namespace {

// Lives as a child of its window and holds the window's handlers.
class HandlerSet : public QObject {
public:
    explicit HandlerSet(QWidget* window)
        : QObject(window)
    {
        setObjectName(QStringLiteral("MenuHandlers"));
    }
    std::map<QString, Handler> handlers;
    EnableHandler enable;
};

struct AppHandlers {
    std::map<QString, Handler> handlers;
    EnableHandler enable;
    std::function<void()> quit;
};

AppHandlers& app()
{
    static AppHandlers handlers;
    return handlers;
}

QString key(const QString& name)
{
    return name.toLower();
}

HandlerSet* setOf(const QWidget* window, bool create)
{
    if (!window)
        return nullptr;
    auto* set = window->findChild<HandlerSet*>(QStringLiteral("MenuHandlers"), Qt::FindDirectChildrenOnly);
    if (!set && create)
        set = new HandlerSet(const_cast<QWidget*>(window));
    return set;
}

QPointer<QWidget>& lastActive()
{
    static QPointer<QWidget> window;
    return window;
}

// Set while the enable pass runs for a shortcut, at every key with a modifier.
bool& shortcutPass()
{
    static bool on = false;
    return on;
}

bool isPlainWindow(const QWidget* w)
{
    const Qt::WindowType type = w->windowType();
    return w->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen;
}

// Remembers the active window and runs the enable pass before shortcuts match.
class Watcher : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && isPlainWindow(w))
                lastActive() = w;
        } else if (event->type() == QEvent::ShortcutOverride) {
            auto* ke = static_cast<QKeyEvent*>(event);
            if (ke->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier)) {
                if (MenuBar* bar = MenuBar::ModelOf(FrontWindow())) {
                    shortcutPass() = true;
                    ExceptionBarrier::Run([bar] { RunEnableMenuItems(bar); });
                    shortcutPass() = false;
                }
            }
        }
        return false;
    }
};

// Asking the clipboard may mean a round trip to the program that filled it: a
// shortcut's pass does without (see CanAct).
bool clipboardHasText()
{
    if (shortcutPass())
        return true;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard && !clipboard->text().isEmpty();
}

// Whether the clipboard command has something to do in the field: a selection to
// cut or copy (never out of a password field), an editable field to paste into.
bool clipboardCanAct(MenuItem::Fallback what, QWidget* field)
{
    bool editable = false;
    bool selection = false;
    bool canPaste = false;
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        editable = !line->isReadOnly();
        selection = line->hasSelectedText() && line->echoMode() == QLineEdit::Normal;
        canPaste = clipboardHasText();
    } else if (auto* text = qobject_cast<QTextEdit*>(field)) {
        editable = !text->isReadOnly();
        selection = text->textCursor().hasSelection();
        canPaste = shortcutPass() || text->canPaste();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
        editable = !plain->isReadOnly();
        selection = plain->textCursor().hasSelection();
        canPaste = shortcutPass() || plain->canPaste();
    }
    switch (what) {
    case MenuItem::Fallback::Cut: return editable && selection;
    case MenuItem::Fallback::Copy: return selection;
    case MenuItem::Fallback::Paste: return editable && canPaste;
    default: return false;
    }
}

void fallback(MenuItem::Fallback what)
{
    const char* slot = nullptr;
    switch (what) {
    case MenuItem::Fallback::None: return;
    case MenuItem::Fallback::Quit: Quit(); return;
    case MenuItem::Fallback::Cut: slot = "cut"; break;
    case MenuItem::Fallback::Copy: slot = "copy"; break;
    case MenuItem::Fallback::Paste: slot = "paste"; break;
    }
    // Qt's text boxes crash on a paste from an empty clipboard of the X server.
    if (what == MenuItem::Fallback::Paste && !PlainTextBox::HoldsText(QGuiApplication::clipboard()->mimeData()))
        return;
    // Text fields of every kind have these slots; other widgets ignore the command.
    if (QWidget* field = ClipboardTarget())
        QMetaObject::invokeMethod(field, slot);
}

bool binds(const QString& name)
{
    if (name.isEmpty())
        return false;
    if (HandlerSet* set = setOf(FrontWindow(), false)) {
        auto it = set->handlers.find(key(name));
        if (it != set->handlers.end() && it->second)
            return true;
    }
    auto it = app().handlers.find(key(name));
    return it != app().handlers.end() && it->second;
}

bool dispatchName(const QString& name, MenuItem::Fallback fallbackAction)
{
    bool bound = false;
    if (!name.isEmpty()) {
        if (HandlerSet* set = setOf(FrontWindow(), false)) {
            auto it = set->handlers.find(key(name));
            if (it != set->handlers.end() && it->second) {
                bound = true;
                Handler handler = it->second; // the window may go while it runs
                if (handler())
                    return true;
            }
        }
        auto it = app().handlers.find(key(name));
        if (it != app().handlers.end() && it->second) {
            bound = true;
            Handler handler = it->second;
            if (handler())
                return true;
        }
    }
    if (!bound)
        fallback(fallbackAction);
    return bound;
}

} // namespace

void Bind(QWidget* window, const QString& name, Handler handler)
{
    if (HandlerSet* set = setOf(window, true))
        set->handlers[key(name)] = std::move(handler);
}

void BindEnableMenuItems(QWidget* window, EnableHandler handler)
{
    if (HandlerSet* set = setOf(window, true))
        set->enable = std::move(handler);
}

void BindApp(const QString& name, Handler handler)
{
    app().handlers[key(name)] = std::move(handler);
}

void BindAppEnableMenuItems(EnableHandler handler)
{
    app().enable = std::move(handler);
}

void ClearApp()
{
    app() = AppHandlers();
}

QWidget* FrontWindow()
{
    WatchShortcuts();
    if (QWidget* active = QApplication::activeWindow())
        return active;
    QWidget* last = lastActive();
    return last && last->isVisible() ? last : nullptr;
}

QWidget* ClipboardTarget()
{
    QWidget* front = FrontWindow();
    QWidget* focus = front ? front->focusWidget() : QApplication::focusWidget();
    if (!focus)
        return nullptr;
    // A combo box or spin box takes the focus for the line edit inside it, and
    // has no clipboard slots of its own.
    if (auto* combo = qobject_cast<QComboBox*>(focus))
        return combo->isEditable() ? combo->lineEdit() : nullptr;
    if (qobject_cast<QAbstractSpinBox*>(focus))
        return focus->findChild<QLineEdit*>();
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus))
        return focus;
    return nullptr;
}

bool CanAct(const MenuItem* item)
{
    if (!item)
        return false;
    if (item->HasOwnAction() || binds(item->Name()))
        return true;
    switch (item->ItemFallback()) {
    case MenuItem::Fallback::None: return false;
    case MenuItem::Fallback::Quit: return true;
    case MenuItem::Fallback::Paste:
        // A shortcut's pass takes the clipboard as holding text: it may turn Paste
        // off, never on, so an open menu never offers a paste from an empty one.
        return (!shortcutPass() || item->Enabled()) && clipboardCanAct(MenuItem::Fallback::Paste, ClipboardTarget());
    default: return clipboardCanAct(item->ItemFallback(), ClipboardTarget());
    }
}

bool Dispatch(MenuItem* item)
{
    if (!item)
        return false;
    const QPointer<MenuItem> guard(item);
    const QString name = item->Name();
    const MenuItem::Fallback fallbackAction = item->ItemFallback();
    if (item->Event_Action())
        return true;
    return dispatchName(name, fallbackAction);
}

bool Invoke(const QString& name)
{
    if (MenuBar* bar = MenuBar::ModelOf(FrontWindow()))
        if (MenuItem* item = bar->FindItem(name))
            return Dispatch(item);
    return dispatchName(name, MenuItem::Fallback::None);
}

void RunEnableMenuItems(MenuBar* bar)
{
    if (!bar)
        return;
    bar->UpdateEnabled(CanAct);
    if (HandlerSet* set = setOf(FrontWindow(), false))
        if (set->enable) {
            EnableHandler enable = set->enable;
            enable();
        }
    if (app().enable) {
        EnableHandler enable = app().enable;
        enable();
    }
}

void WatchShortcuts()
{
    static QPointer<Watcher> watcher;
    if (watcher || !QCoreApplication::instance())
        return;
    watcher = new Watcher;
    watcher->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watcher);
}

void SetQuitHandler(std::function<void()> handler)
{
    app().quit = std::move(handler);
}

void Quit()
{
    if (app().quit) {
        auto quit = app().quit;
        quit();
    } else {
        StandardQuit();
    }
}

void StandardQuit()
{
    WindowBase::SetAppQuitting(true);
    QApplication::closeAllWindows();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && isPlainWindow(w)) {
            // A window refused to close: the program goes on.
            WindowBase::SetAppQuitting(false);
            return;
        }
    }
    // Without a running event loop (a test) there is nothing to leave.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::quit();
}

} // namespace MenuCommands
