#include "MyCombo.h"
#include "NamePopup.h"

#include "model/Globals.h"

#include <QSignalBlocker>
#include <QValidator>

namespace {

// A name is one line: a tab or a line end typed or pasted into it is a blank.
class NameValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override
    {
        Q_UNUSED(pos);
        input = Globals::CleanName(input);
        return Acceptable;
    }
};

} // namespace

MyCombo::MyCombo(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(true);
    // A typed name is a rename or a new entry, never a new row of the list.
    setInsertPolicy(QComboBox::NoInsert);
    // Inline completion would turn a name being typed into an existing one.
    setCompleter(nullptr);
    setValidator(new NameValidator(this));
    NamePopup::Install(this);
}

void MyCombo::ShowRow(int row, const QString& text)
{
    if (row < 0 || row >= count())
        return;
    const QSignalBlocker block(this);
    setCurrentIndex(row);
    setEditText(text);
}
