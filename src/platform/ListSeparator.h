#pragma once
#include <QVariant>

class QComboBox;

// A "-" row of a list: a separator line with no text that neither the mouse, the
// keys nor the wheel can choose. It keeps its row number and its row tag, so code
// can still find and select it by either.
namespace ListSeparator {

void Add(QComboBox* list, const QVariant& tag);

} // namespace ListSeparator
