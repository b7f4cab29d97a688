#pragma once
#include <QObject>
#include <QString>
#include <vector>

class QAction;

// One entry of a menu model: a menu, a command or a separator. Its QAction is the
// one shared by every window's menu bar built from the model. Handlers never
// belong to an item: they are bound to its Name (MenuCommands).
class MenuItem : public QObject {
    Q_OBJECT
public:
    enum class Kind { Item, Separator, Menu, Prefs, Quit, AppleMenu };
    // What a command does when no handler is bound to its name.
    enum class Fallback { None, Quit, Cut, Copy, Paste };

    // shortcut is written "Cmd+S": Cmd is the platform's command modifier.
    MenuItem(const QString& name, const QString& text, const QString& shortcut = QString(),
             Kind kind = Kind::Item, bool autoEnable = true);
    ~MenuItem() override;

    QString Name() const { return name_; }
    Kind ItemKind() const { return kind_; }
    // The caption as Qt takes it: "&" marks the mnemonic, "&&" shows an ampersand.
    QString Text() const { return text_; }
    void SetText(const QString& text);
    QString KeyboardShortcut() const { return shortcut_; }
    void SetKeyboardShortcut(const QString& shortcut);
    bool AutoEnable() const { return autoEnable_; }
    void SetAutoEnable(bool on) { autoEnable_ = on; }
    bool Enabled() const;
    void SetEnabled(bool enabled);
    void Enable() { SetEnabled(true); }
    Fallback ItemFallback() const { return fallback_; }
    void SetFallback(Fallback fallback) { fallback_ = fallback; }

    QAction* Action() const { return action_; }

    // The items of a menu, in order.
    void Append(MenuItem* item); // takes ownership
    int Count() const { return int(items_.size()); }
    MenuItem* Item(int index) const;
    // The direct child with that name (case-blind), or nullptr.
    MenuItem* Child(const QString& name) const;
    // The item with that name anywhere below this one, or nullptr.
    MenuItem* FindItem(const QString& name) const;
    MenuItem* ParentMenu() const { return parentMenu_; }

    // Removes the item from its menu; the item is deleted later.
    void Close();

    // The item's own action when chosen; true consumes the command before any
    // handler bound to the name sees it.
    virtual bool Event_Action() { return false; }
    // True when Event_Action acts by itself, whoever binds the name: such an item
    // is never greyed for want of a handler.
    virtual bool HasOwnAction() const { return false; }

    // "Cmd+S" as a key sequence text of Qt ("Ctrl+S").
    static QString ToQtShortcut(const QString& shortcut);

signals:
    // The list of items of this menu changed.
    void ItemsChanged();

private:
    void removeChild(MenuItem* item);

    QString name_;
    QString text_;
    QString shortcut_;
    Kind kind_;
    bool autoEnable_;
    Fallback fallback_ = Fallback::None;
    QAction* action_ = nullptr;
    MenuItem* parentMenu_ = nullptr;
    std::vector<MenuItem*> items_;
};
