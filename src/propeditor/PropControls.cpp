#include "PropControls.h"
#include "PropDialog.h"

#include "platform/ExceptionBarrier.h"
#include "platform/KeyText.h"
#include "platform/NumberFit.h"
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

// Member 0 of an array with handlers, bound like the editor's own member 0.
template <class Member>
Member* boundTemplate(QWidget* window, const QString& name, void (PropDialog::*bind)(Member*))
{
    auto* editor = qobject_cast<PropDialog*>(window);
    if (editor == nullptr)
        throw RuntimeException(QStringLiteral("NilObjectException"));
    auto* member = new Member(0, editor->Content());
    PropDialog::ApplyTemplate(member);
    (editor->*bind)(member);
    member->setObjectName(name);
    member->show();
    return member;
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
    return boundTemplate(window, QStringLiteral("PushB"), &PropDialog::BindPushB);
}

EditF::EditF(int32_t index, QWidget* parent)
    : QLineEdit(parent)
    , Index(index)
{
    NumberFit::Install(this);
}

EditF* EditF::Template(QWidget* window)
{
    return boundTemplate(window, QStringLiteral("EditF"), &PropDialog::BindEditF);
}

void EditF::keyPressEvent(QKeyEvent* event)
{
    const QString key = KeyText::Of(*event);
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
    return boundTemplate(window, QStringLiteral("UpDown"), &PropDialog::BindUpDown);
}

} // namespace PropControls
