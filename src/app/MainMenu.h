#pragma once
#include "platform/MenuBar.h"

// The developer menu bar: the normal menus plus the two folder imports, without Quit.
class MainMenu : public MenuBar {
    Q_OBJECT
public:
    // The one bar of this kind, built on the first call; it lives as long as the application.
    static MainMenu* Instance();

private:
    MainMenu();
    void Untitled1();
    void Untitled2();
    void Untitled3();
    void Untitled4();
};
