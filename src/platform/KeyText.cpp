#include "KeyText.h"

#include <QKeyEvent>

namespace KeyText {

// Qt gives the keypad's Enter Return's text on some systems and character 3 on
// others; a field told apart by it would take one key for a commit and not the other.
QString Of(const QKeyEvent& event)
{
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
        return QStringLiteral("\r");
    return event.text();
}

} // namespace KeyText
