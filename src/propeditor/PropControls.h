#pragma once
#include "charts/LittleArrows.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>

// The propeller editor's control arrays and its timer. Every member knows its
// index; the editor binds one handler per event to all members of an array, and
// the handler reads the index of the member that raised the event.
//
// Template(window) makes member 0 with the array's template settings and binds it
// like the editor's own member 0. The window must be the propeller editor for the
// arrays that have handlers; any other window raises RuntimeException.
namespace PropControls {

class StaticT : public QLabel {
public:
    explicit StaticT(int32_t index, QWidget* parent = nullptr);
    static StaticT* Template(QWidget* window);
    int32_t Index = 0;
};

class PushB : public QPushButton {
public:
    explicit PushB(int32_t index, QWidget* parent = nullptr);
    static PushB* Template(QWidget* window);
    int32_t Index = 0;
};

// A one-line number field. KeyDown sees every key before the field handles it
// (KeyText::Of: "\r" for Return and the keypad's Enter); a true result swallows the key.
// LostFocus runs when the focus moves on inside the window, not when the window
// itself goes to the background or a popup opens. Text changes are bound through
// ChangeEvents. A number too long for the field is drawn shortened ("2.345…")
// while the field is not being edited, never cut (NumberFit).
class EditF : public QLineEdit {
public:
    explicit EditF(int32_t index, QWidget* parent = nullptr);
    static EditF* Template(QWidget* window);
    int32_t Index = 0;
    std::function<bool(const QString& key)> KeyDown;
    std::function<void()> LostFocus;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// The airfoil editor's pair of arrows, up above down, with an index; it never
// takes the focus.
class UpDown : public LittleArrows {
public:
    explicit UpDown(int32_t index, QWidget* parent = nullptr);
    static UpDown* Template(QWidget* window);
    int32_t Index = 0;
};

// The editor's one-shot timer, listed among the window's controls.
class Timer1 : public QTimer {
public:
    Timer1() = default;
    int32_t Index = 0;
    QPointer<QWidget> ownerWindow;

    void _SetWindow(QWidget* window) { ownerWindow = window; }
    QWidget* Window() const { return ownerWindow; }
    int32_t _Index() const { return Index; }
    void _SetIndex(int32_t index) { Index = index; }
};

} // namespace PropControls
