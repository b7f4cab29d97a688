/*
 * Builds the airfoil editor's array members. StaticT is a label that carries its index. EditF
 * wraps one inner editor, either a one-line edit or a scrolling text box, in a layout with no
 * margins. EditF keeps one change handler and binds it again to whichever inner editor exists, so
 * switching modes or binding again still leads from typing to that handler. The Template functions
 * make member 0 with ProfDialog's template settings, inside the window's content area.
 */
#include "ProfControls.h"
#include "ProfDialog.h"

#include "platform/ChangeEvents.h"
#include "platform/ExceptionBarrier.h"
#include "platform/NumberFit.h"
#include "platform/PlainTextBox.h"
#include "platform/RuntimeException.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace ProfControls {

StaticT::StaticT(int32_t index, QWidget* parent)
    : QLabel(parent)
    , Index(index)
{
}

StaticT* StaticT::Template(QWidget* window)
{
    // Template members live where the window keeps its controls.
    auto* base = qobject_cast<WindowBase*>(window);
    // A window that is not a WindowBase holds the label directly.
    auto* label = new StaticT(0, base ? base->Content() : window);
    ProfDialog::ApplyTemplate(label);
    label->setObjectName(QStringLiteral("StaticT"));
    return label;
}

EditF::EditF(int32_t index, QWidget* parent)
    : QWidget(parent)
    , Index(index)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    SetMultiLine(false);
}

EditF* EditF::Template(QWidget* window)
{
    auto* editor = qobject_cast<ProfDialog*>(window);
    if (editor == nullptr)
        throw RuntimeException(QStringLiteral("NilObjectException"));
    auto* field = new EditF(0, editor->Content());
    ProfDialog::ApplyTemplate(field);
    editor->BindEditF(field);
    field->setObjectName(QStringLiteral("EditF"));
    field->show();
    return field;
}

void EditF::SetMultiLine(bool multiLine)
{
    // Asking for the same mode while an inner editor exists keeps it and its text. The
    // constructor's first call has neither, so it always builds one.
    if (multiLine == (lines_ != nullptr) && (line_ || lines_))
        return;
    // Deleting the old inner editor takes its text and its connections with it.
    delete line_;
    delete lines_;
    line_ = nullptr;
    lines_ = nullptr;
    QWidget* inner = nullptr;
    if (multiLine) {
        lines_ = new PlainTextBox(this);
        lines_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        lines_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        lines_->setTabChangesFocus(true);
        inner = lines_;
    } else {
        line_ = new QLineEdit(this);
        NumberFit::Install(line_);
        inner = line_;
    }
    layout()->addWidget(inner);
    setFocusProxy(inner);
    // The new inner editor gets the stored handler, because the earlier binding went to the
    // deleted widget.
    bindInner();
}

QString EditF::Text() const
{
    return line_ ? line_->text() : lines_->toPlainText();
}

void EditF::SetText(const QString& text)
{
    if (line_) {
        ChangeEvents::SetText(line_, text);
    } else if (lines_->toPlainText() != text) {
        lines_->setPlainText(text);
    } else if (textChange_) {
        ExceptionBarrier::Run(textChange_);
    }
}

void EditF::BindTextChange(std::function<void()> handler)
{
    textChange_ = std::move(handler);
    bindInner();
}

void EditF::bindInner()
{
    if (line_) {
        ChangeEvents::Bind(line_, [this] {
            // Checked at each event, since the constructor binds the inner editor before any
            // handler is given.
            if (textChange_)
                textChange_();
        });
    } else {
        // Drops this object's earlier connections from the box, so a second BindTextChange does
        // not run the handler twice.
        lines_->disconnect(this);
        connect(lines_, &QPlainTextEdit::textChanged, this, [this] {
            if (textChange_)
                ExceptionBarrier::Run(textChange_);
        });
    }
}

} // namespace ProfControls
