#include "MyCombo.h"

#include <QSignalBlocker>

MyCombo::MyCombo(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(true);
    // A typed name is a rename or a new entry, never a new row of the list.
    setInsertPolicy(QComboBox::NoInsert);
    // Inline completion would turn a name being typed into an existing one.
    setCompleter(nullptr);
}

void MyCombo::ShowRow(int row, const QString& text)
{
    if (row < 0 || row >= count())
        return;
    const QSignalBlocker block(this);
    setCurrentIndex(row);
    setEditText(text);
}
