#pragma once
#include "propeditor/PropControls.h"

#include <QLabel>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

class QLineEdit;
class QPlainTextEdit;

// The airfoil editor's control arrays and its timer, built as the propeller
// editor's are. Every member knows its index; the editor binds one handler per
// event to all members of an array, and the handler reads the index of the member
// that raised the event.
//
// Template(window) makes member 0 with the array's template settings and, for
// EditF, binds it like the editor's own member 0; EditF's window must be the
// airfoil editor, any other window raises RuntimeException.
namespace ProfControls {

class StaticT : public QLabel {
public:
    explicit StaticT(int32_t index, QWidget* parent = nullptr);
    static StaticT* Template(QWidget* window);
    int32_t Index = 0;
};

// A field of one line, or of several lines with a vertical scroll bar (the
// comments). Text set from code runs the bound change handler as typing does.
class EditF : public QWidget {
public:
    explicit EditF(int32_t index, QWidget* parent = nullptr);
    static EditF* Template(QWidget* window);
    int32_t Index = 0;

    // Switching between one line and several empties the field.
    void SetMultiLine(bool multiLine);
    QLineEdit* LineField() const { return line_; }     // nullptr while multi-line
    QPlainTextEdit* TextBox() const { return lines_; } // nullptr while one line
    QString Text() const;
    void SetText(const QString& text);
    void BindTextChange(std::function<void()> handler);

private:
    void bindInner();

    QLineEdit* line_ = nullptr;
    QPlainTextEdit* lines_ = nullptr;
    std::function<void()> textChange_;
};

// The editor's one-shot timer, listed among the window's controls as the
// propeller editor's is.
class Timer1 : public PropControls::Timer1 {
};

} // namespace ProfControls
