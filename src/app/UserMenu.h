#pragma once
#include "platform/MenuBar.h"

// The normal menu bar: File, Edit, Window, Help; the File menu ends with Quit.
class UserMenu : public MenuBar {
    Q_OBJECT
public:
    // The one bar of this kind, built on the first call; it lives as long as the application.
    static UserMenu* Instance();

private:
    UserMenu();
    void Untitled1();
    void Untitled2();
    void Untitled3();
    void Untitled4();
};
