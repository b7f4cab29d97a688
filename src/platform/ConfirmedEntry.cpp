#include "ConfirmedEntry.h"

#include "ChangeEvents.h"
#include "KeyText.h"
#include "Prompts.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace ConfirmedEntry {

bool Confirms(const QEvent* event)
{
    if (event->type() == QEvent::KeyPress)
        return KeyText::Of(*static_cast<const QKeyEvent*>(event)) == QLatin1String("\r");
    return event->type() == QEvent::FocusOut
           && static_cast<const QFocusEvent*>(event)->reason() != Qt::PopupFocusReason;
}

std::optional<double> Take(QLineEdit* field, const QString& inUse, const Rule& rule)
{
    const QString text = field->text();
    if (std::optional<double> value = rule.read(text))
        return value;
    // The value in use shows before the message: the focus the message takes
    // confirms nothing more.
    ChangeEvents::SetText(field, inUse);
    if (!text.trimmed().isEmpty())
        Prompts::Current().MsgBox(rule.refused);
    return std::nullopt;
}

} // namespace ConfirmedEntry
