#include "WindowMenuItem.h"

#include "platform/WindowBase.h"

WindowMenuItem::WindowMenuItem(QWidget* w)
    : MenuItem(QString(), QString(), QString(), MenuItem::Kind::Item, true)
    , win(w)
{
    QString title = w ? w->windowTitle() : QString();
    // A single "&" would mark a mnemonic and vanish from the caption.
    title.replace(QLatin1String("&"), QLatin1String("&&"));
    SetText(title);
}

bool WindowMenuItem::Event_Action()
{
    if (win)
        WindowBase::BringToFront(win);
    return true;
}
