/*
 * Keeps the top-level menus of a menu bar model and builds a QMenuBar from them for each window.
 * fillMenu turns a model menu into a QMenu, nesting submenus and adding each item's own QAction.
 * It refills whenever the model signals ItemsChanged. The QMenuBar carries a property pointing
 * back to its model, which is how ModelOf finds it. UpdateEnabled walks every item to set its
 * enabled state, and it runs each time a menu is about to show.
 */
#include "MenuBar.h"
#include "MenuCommands.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {
const char* const ModelProperty = "harnveldMenuModel";
}

MenuBar::MenuBar(QObject* parent)
    : QObject(parent)
{
}

void MenuBar::Append(MenuItem* menu)
{
    if (!menu)
        return;
    // The bar becomes the menu's parent, so the menu is deleted along with the bar.
    menu->setParent(this);
    menus_.push_back(menu);
}

MenuItem* MenuBar::Item(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return menus_[std::size_t(index)];
}

MenuItem* MenuBar::Child(const QString& name) const
{
    for (MenuItem* menu : menus_)
        if (menu->Name().compare(name, Qt::CaseInsensitive) == 0)
            return menu;
    return nullptr;
}

MenuItem* MenuBar::FindItem(const QString& name) const
{
    // Each top-level menu's own name is checked before the items below it, and then the search
    // moves to the next menu, so the first match in bar order wins.
    for (MenuItem* menu : menus_) {
        if (menu->Name().compare(name, Qt::CaseInsensitive) == 0)
            return menu;
        if (MenuItem* found = menu->FindItem(name))
            return found;
    }
    return nullptr;
}

void MenuBar::ForEachItem(const std::function<void(MenuItem*)>& visit) const
{
    // An item is visited before its children; the top-level menus themselves are never passed to
    // visit.
    std::function<void(MenuItem*)> walk = [&](MenuItem* menu) {
        for (int i = 0; i < menu->Count(); ++i) {
            MenuItem* item = menu->Item(i);
            visit(item);
            walk(item);
        }
    };
    for (MenuItem* menu : menus_)
        walk(menu);
}

void MenuBar::fillMenu(QMenu* menu, MenuItem* model)
{
    // Old submenus go with their entries; the shared actions belong to the model.
    for (QMenu* sub : menu->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        sub->deleteLater();
    menu->clear();
    for (int i = 0; i < model->Count(); ++i) {
        MenuItem* item = model->Item(i);
        // Only Menu items become submenus; every other kind, separators included, is added as the
        // item's shared action.
        if (item->ItemKind() == MenuItem::Kind::Menu) {
            QMenu* sub = menu->addMenu(item->Text());
            sub->setObjectName(item->Name());
            fillMenu(sub, item);
            // The old submenu is the connection's context, so when a refill deletes it, its
            // connection goes with it and no refill reaches a dead menu.
            connect(item, &MenuItem::ItemsChanged, sub, [this, item, sub] { fillMenu(sub, item); });
        } else {
            menu->addAction(item->Action());
        }
    }
}

QMenuBar* MenuBar::InstallOn(QMainWindow* window)
{
    auto* bar = new QMenuBar(window);
    bar->setProperty(ModelProperty, QVariant::fromValue<QObject*>(this));
    // A bar inside the window on every desktop, so each window shows its own.
    bar->setNativeMenuBar(false);
    for (MenuItem* model : menus_) {
        QMenu* menu = bar->addMenu(model->Text());
        menu->setObjectName(model->Name());
        fillMenu(menu, model);
        // Entries come and go (the Window menu); each window's menu follows.
        connect(model, &MenuItem::ItemsChanged, menu, [this, model, menu] { fillMenu(menu, model); });
        // Each time a menu opens, the enable pass runs first, so what the menu shows is current.
        connect(menu, &QMenu::aboutToShow, this, [this] { MenuCommands::RunEnableMenuItems(this); });
    }
    window->setMenuBar(bar);
    MenuCommands::WatchShortcuts();
    return bar;
}

MenuBar* MenuBar::ModelOf(const QWidget* window)
{
    if (!window)
        return nullptr;
    auto* qmain = qobject_cast<const QMainWindow*>(window);
    if (!qmain)
        return nullptr;
    QMenuBar* bar = qobject_cast<QMenuBar*>(qmain->menuWidget());
    if (!bar)
        return nullptr;
    // Gives nullptr when the window is not a QMainWindow, has no QMenuBar, or its bar was not
    // built by InstallOn.
    return qobject_cast<MenuBar*>(bar->property(ModelProperty).value<QObject*>());
}

void MenuBar::UpdateEnabled(const std::function<bool(const MenuItem*)>& canAct)
{
    ForEachItem([&canAct](MenuItem* item) {
        // Separators and submenus keep their state; every other item is enabled only with
        // AutoEnable set and, when canAct is given, its approval.
        if (item->ItemKind() != MenuItem::Kind::Separator && item->ItemKind() != MenuItem::Kind::Menu)
            item->SetEnabled(item->AutoEnable() && (!canAct || canAct(item)));
    });
}
