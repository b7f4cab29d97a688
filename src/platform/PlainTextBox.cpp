#include "PlainTextBox.h"

#include <QMimeData>

bool PlainTextBox::HoldsText(const QMimeData* source)
{
    return source != nullptr && source->hasText() && !source->text().isEmpty();
}

bool PlainTextBox::canInsertFromMimeData(const QMimeData* source) const
{
    return HoldsText(source);
}

// Qt's own insertion reads past what an empty clipboard of the X server gives it
// and crashes; Ctrl+V, Shift+Insert, a middle click, a drop and the paste slot all
// end here.
void PlainTextBox::insertFromMimeData(const QMimeData* source)
{
    if (HoldsText(source))
        QPlainTextEdit::insertFromMimeData(source);
}
