#include "MenuItem.h"
#include "ExceptionBarrier.h"
#include "MenuCommands.h"

#include <QAction>
#include <QKeySequence>
#include <algorithm>

MenuItem::MenuItem(const QString& name, const QString& text, const QString& shortcut, Kind kind, bool autoEnable)
    : name_(name)
    , text_(text)
    , kind_(kind)
    , autoEnable_(autoEnable)
{
    setObjectName(name);
    // A separator's "-" names it in the model; on screen it is a line without text,
    // which some styles would otherwise print beside it.
    action_ = new QAction(kind == Kind::Separator ? QString() : text, this);
    action_->setObjectName(name);
    // Qt moves items with these roles into the application menu where there is one;
    // every other item stays where the model puts it.
    switch (kind) {
    case Kind::Prefs: action_->setMenuRole(QAction::PreferencesRole); break;
    case Kind::Quit:
        action_->setMenuRole(QAction::QuitRole);
        fallback_ = Fallback::Quit;
        break;
    case Kind::AppleMenu: action_->setMenuRole(QAction::AboutRole); break;
    default: action_->setMenuRole(QAction::NoRole); break;
    }
    if (kind == Kind::Separator)
        action_->setSeparator(true);
    SetKeyboardShortcut(shortcut);
    // Chosen in any window's bar or by its shortcut: one route for all.
    connect(action_, &QAction::triggered, this, [this] {
        ExceptionBarrier::Run([this] { MenuCommands::Dispatch(this); });
    });
}

MenuItem::~MenuItem()
{
    if (parentMenu_)
        parentMenu_->removeChild(this);
    // Children are deleted as QObject children; they must not call back into us.
    for (MenuItem* item : items_)
        item->parentMenu_ = nullptr;
}

void MenuItem::SetText(const QString& text)
{
    text_ = text;
    if (kind_ != Kind::Separator)
        action_->setText(text);
}

QString MenuItem::ToQtShortcut(const QString& shortcut)
{
    QString qt = shortcut.trimmed();
    qt.replace(QLatin1String("Cmd"), QLatin1String("Ctrl"), Qt::CaseInsensitive);
    return qt;
}

void MenuItem::SetKeyboardShortcut(const QString& shortcut)
{
    shortcut_ = shortcut;
    if (kind_ == Kind::Separator || kind_ == Kind::Menu)
        return;
    action_->setShortcut(QKeySequence::fromString(ToQtShortcut(shortcut), QKeySequence::PortableText));
}

bool MenuItem::Enabled() const
{
    return action_->isEnabled();
}

void MenuItem::SetEnabled(bool enabled)
{
    action_->setEnabled(enabled);
}

void MenuItem::Append(MenuItem* item)
{
    if (!item)
        return;
    if (item->parentMenu_)
        item->parentMenu_->removeChild(item);
    item->setParent(this);
    item->parentMenu_ = this;
    items_.push_back(item);
    emit ItemsChanged();
}

MenuItem* MenuItem::Item(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return items_[std::size_t(index)];
}

MenuItem* MenuItem::Child(const QString& name) const
{
    for (MenuItem* item : items_)
        if (item->name_.compare(name, Qt::CaseInsensitive) == 0)
            return item;
    return nullptr;
}

MenuItem* MenuItem::FindItem(const QString& name) const
{
    for (MenuItem* item : items_) {
        if (item->name_.compare(name, Qt::CaseInsensitive) == 0)
            return item;
        if (MenuItem* found = item->FindItem(name))
            return found;
    }
    return nullptr;
}

void MenuItem::removeChild(MenuItem* item)
{
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end())
        return;
    items_.erase(it);
    item->parentMenu_ = nullptr;
    emit ItemsChanged();
}

void MenuItem::Close()
{
    if (parentMenu_)
        parentMenu_->removeChild(this);
    // The item may be closing from inside its own command; delete it afterwards.
    deleteLater();
}
