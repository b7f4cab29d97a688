#pragma once
#include "platform/MenuItem.h"
#include "platform/WindowBase.h"

#include <QPointer>
#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// The preferences: air density, CSV field delimiter and decimal separator of the
// result table. Every change goes straight into the in-memory preferences; there
// is no OK or Cancel. At most one such window exists.
class Preferences : public WindowBase {
    Q_OBJECT
public:
    // The open Preferences window, or a new one (built hidden) when none is open.
    static Preferences* Instance();
    bool _FileCloseWindow_Action(); // false

    QPointer<MenuItem> mItem;

    QLineEdit* EditF_rho = nullptr;
    QLabel* StaticText1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    std::array<QRadioButton*, 4> RadioDelim{};
    QGroupBox* GroupBox2 = nullptr;
    std::array<QRadioButton*, 2> RadioDec{};
    QLabel* StaticText2 = nullptr;

    void EditF_rho_Open();
    void RadioDelim_Action(int index);
    void RadioDelim_Open(int index);
    void RadioDec_Open(int index);
    void RadioDec_Action(int index);
    // The density typed is confirmed (Return, leaving the field, closing the
    // window): stored, and every main window follows it; an empty or unfinished
    // text shows the density in use again.
    void EditF_rho_Confirm();

protected:
    Preferences();
    friend class WindowBase;

    void CreateControls() override;
    void Event_Open() override;
    void Event_Close() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Layout();
    void _CreateControls0();
    void AddMenuHandlers();
};
