#pragma once
#include "platform/MenuItem.h"

#include <QPointer>
#include <QWidget>

// A Window-menu entry: it remembers one window and brings it to the front.
class WindowMenuItem : public MenuItem {
    Q_OBJECT
public:
    // The caption is the window's title now, each "&" doubled; it never follows later titles.
    explicit WindowMenuItem(QWidget* w);

    QPointer<QWidget> win;

    bool Event_Action() override;
    bool HasOwnAction() const override { return true; }
};
