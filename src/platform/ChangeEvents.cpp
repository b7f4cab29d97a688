/*
 * Ties each control's change handler to a relay object kept as a direct child of the control and
 * found again by its object name; user signals and the setters both fire through it. The setters
 * block the control's own signals while they change the value, then raise the handler once
 * themselves, so a value set from code calls the handler once even when it is unchanged. The
 * relay's running flag keeps a handler from starting again inside itself, as when it sets its own
 * control.
 */
#include "ChangeEvents.h"
#include "ExceptionBarrier.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace ChangeEvents {
namespace {

// Lives as a child of its control and holds the control's change handler.
class ChangeRelay : public QObject {
public:
    ChangeRelay(QWidget* control, std::function<void()> handler)
        : QObject(control)
        , handler_(std::move(handler))
    {
        setObjectName(QStringLiteral("ChangeRelay"));
    }

    void Fire()
    {
        // A handler that sets its own control's value comes back here with running_ set and is
        // skipped.
        if (running_ || !handler_)
            return;
        running_ = true;
        ExceptionBarrier::Run(handler_);
        running_ = false;
    }
    bool Running() const { return running_; }

private:
    std::function<void()> handler_;
    bool running_ = false;
};

ChangeRelay* relayOf(QWidget* control)
{
    return control ? control->findChild<ChangeRelay*>(QStringLiteral("ChangeRelay"), Qt::FindDirectChildrenOnly) : nullptr;
}

ChangeRelay* install(QWidget* control, std::function<void()> handler)
{
    // Binding again replaces the old relay; deleting it also drops the connections it received, so
    // only the new handler fires.
    delete relayOf(control);
    return new ChangeRelay(control, std::move(handler));
}

} // namespace

void Bind(QLineEdit* edit, std::function<void()> handler)
{
    ChangeRelay* relay = install(edit, std::move(handler));
    QObject::connect(edit, &QLineEdit::textEdited, relay, [relay] { relay->Fire(); });
}

void Bind(QComboBox* combo, std::function<void()> handler)
{
    ChangeRelay* relay = install(combo, std::move(handler));
    // Choosing the row that is already selected is no change; code sets the row
    // through SetListIndex, which blocks this signal and raises the handler itself.
    QObject::connect(combo, &QComboBox::currentIndexChanged, relay, [relay] { relay->Fire(); });
}

void Bind(QAbstractButton* button, std::function<void()> handler)
{
    ChangeRelay* relay = install(button, std::move(handler));
    QObject::connect(button, &QAbstractButton::clicked, relay, [relay] { relay->Fire(); });
}

void Raise(QWidget* control)
{
    if (ChangeRelay* relay = relayOf(control))
        relay->Fire();
}

bool IsRunning(QWidget* control)
{
    ChangeRelay* relay = relayOf(control);
    return relay && relay->Running();
}

void SetText(QLineEdit* edit, const QString& text)
{
    {
        const QSignalBlocker block(edit);
        edit->setText(text);
    }
    Raise(edit);
}

void SetListIndex(QComboBox* combo, int index)
{
    {
        const QSignalBlocker block(combo);
        // An index at or past the count selects no row (-1).
        combo->setCurrentIndex(index < combo->count() ? index : -1);
    }
    Raise(combo);
}

void SetValue(QAbstractButton* button, bool checked)
{
    {
        const QSignalBlocker block(button);
        button->setChecked(checked);
    }
    Raise(button);
}

} // namespace ChangeEvents
