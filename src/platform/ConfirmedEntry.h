#pragma once
#include <QString>
#include <functional>
#include <optional>

class QEvent;
class QLineEdit;

// A number field whose typed text counts only once it is confirmed, as the air
// density and the speed of rotation do: what it takes goes on, and a text it
// cannot take never stands for a value nobody chose.
namespace ConfirmedEntry {

// True when event confirms what was typed into a field: Return or the keypad's
// Enter, or the focus leaving it other than for a popup or menu (which give it back).
bool Confirms(const QEvent* event);

// How a field reads a confirmed text: its number, or none for a text it refuses;
// refused is said then, naming the entry ("The air density needs a number above 0").
struct Rule {
    std::function<std::optional<double>(const QString&)> read;
    QString refused;
};

// The number the confirmed text of field stands for. An empty text, or one that
// rule refuses (said first), gives none, and the field shows inUse again.
std::optional<double> Take(QLineEdit* field, const QString& inUse, const Rule& rule);

} // namespace ConfirmedEntry
