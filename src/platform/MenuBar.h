#pragma once
#include "MenuItem.h"

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QMainWindow;
class QMenu;
class QMenuBar;

// A menu bar model: its top-level menus and their items. Every window shows it
// through a QMenuBar of its own (InstallOn); all of those share the items'
// QActions and follow later changes of the model (entries added and removed).
class MenuBar : public QObject {
    Q_OBJECT
public:
    explicit MenuBar(QObject* parent = nullptr);

    void Append(MenuItem* menu); // takes ownership
    int Count() const { return int(menus_.size()); }
    MenuItem* Item(int index) const;
    // A top-level menu by name (case-blind), or nullptr.
    MenuItem* Child(const QString& name) const;
    // An item by name anywhere in the bar, or nullptr.
    MenuItem* FindItem(const QString& name) const;
    // Every item below the top-level menus, depth first.
    void ForEachItem(const std::function<void(MenuItem*)>& visit) const;

    // Builds a QMenuBar of this model and makes it the window's menu bar.
    QMenuBar* InstallOn(QMainWindow* window);
    // The model a window's menu bar was built from, or nullptr.
    static MenuBar* ModelOf(const QWidget* window);

    // The menus are brought up to date: items with AutoEnable are enabled where
    // canAct says they would act (every one without it), the others disabled; the
    // enable handlers may then change that (MenuCommands).
    void UpdateEnabled(const std::function<bool(const MenuItem*)>& canAct = {});

private:
    void fillMenu(QMenu* menu, MenuItem* model);

    std::vector<MenuItem*> menus_;
};
