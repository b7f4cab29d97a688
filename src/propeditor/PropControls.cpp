#include "PropControls.h"
#include "PropDialog.h"

#include "platform/ExceptionBarrier.h"
#include "platform/RuntimeException.h"

#include <QKeyEvent>

namespace PropControls {
namespace {

// Template members live where the window keeps its controls.
QWidget* controlParent(QWidget* window)
{
    if (auto* w = qobject_cast<WindowBase*>(window))
        return w->Content();
    return window;
}

PropDialog* editorOf(QWidget* window)
{
    auto* editor = qobject_cast<PropDialog*>(window);
    if (editor == nullptr)
        throw RuntimeException(QStringLiteral("NilObjectException"));
    return editor;
}

} // namespace

StaticT::StaticT(int32_t index, QWidget* parent)
    : QLabel(parent)
    , Index(index)
{
}

StaticT* StaticT::Template(QWidget* window)
{
    auto* label = new StaticT(0, controlParent(window));
    PropDialog::ApplyTemplate(label);
    label->setObjectName(QStringLiteral("StaticT"));
    label->show();
    return label;
}

PushB::PushB(int32_t index, QWidget* parent)
    : QPushButton(parent)
    , Index(index)
{
}

PushB* PushB::Template(QWidget* window)
{
    PropDialog* editor = editorOf(window);
    auto* button = new PushB(0, editor->Content());
    PropDialog::ApplyTemplate(button);
    editor->BindPushB(button);
    button->setObjectName(QStringLiteral("PushB"));
    button->show();
    return button;
}

EditF::EditF(int32_t index, QWidget* parent)
    : QLineEdit(parent)
    , Index(index)
{
}

EditF* EditF::Template(QWidget* window)
{
    PropDialog* editor = editorOf(window);
    auto* field = new EditF(0, editor->Content());
    PropDialog::ApplyTemplate(field);
    editor->BindEditF(field);
    field->setObjectName(QStringLiteral("EditF"));
    field->show();
    return field;
}

void EditF::keyPressEvent(QKeyEvent* event)
{
    // Qt gives the keypad's Enter the text of Return; the handler tells them apart.
    const QString key = event->key() == Qt::Key_Enter ? QString(QChar(3)) : event->text();
    if (!key.isEmpty() && KeyDown) {
        bool consumed = false;
        ExceptionBarrier::Run([&] { consumed = KeyDown(key); });
        if (consumed) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

// The focus leaves a field also when the window goes to the background, when a
// popup or a modal question opens; none of those is leaving the field, and a
// commit then would run in the middle of whatever opened the question.
void EditF::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return;
    if (LostFocus)
        ExceptionBarrier::Run(LostFocus);
}

UpDown::UpDown(int32_t index, QWidget* parent)
    : LittleArrows(parent)
    , Index(index)
{
    setFocusPolicy(Qt::NoFocus);
}

UpDown* UpDown::Template(QWidget* window)
{
    PropDialog* editor = editorOf(window);
    auto* arrows = new UpDown(0, editor->Content());
    PropDialog::ApplyTemplate(arrows);
    editor->BindUpDown(arrows);
    arrows->setObjectName(QStringLiteral("UpDown"));
    arrows->show();
    return arrows;
}

} // namespace PropControls
