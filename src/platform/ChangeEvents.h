#pragma once
#include <QString>
#include <functional>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QWidget;

// Setting a control's value from code raises its change handler at once, except
// while that handler is already running. Qt emits only on real changes and has no
// such rule, so handlers are bound here and values set through these setters.
// User input reaches the same handler through textEdited, a new current row and clicked.
namespace ChangeEvents {

void Bind(QLineEdit* edit, std::function<void()> handler);
void Bind(QComboBox* combo, std::function<void()> handler);
void Bind(QAbstractButton* button, std::function<void()> handler);

// Runs the control's bound handler unless it is running (inside the exception barrier).
void Raise(QWidget* control);
bool IsRunning(QWidget* control);

void SetText(QLineEdit* edit, const QString& text);
void SetListIndex(QComboBox* combo, int index);
void SetValue(QAbstractButton* button, bool checked);

} // namespace ChangeEvents
