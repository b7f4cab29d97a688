#include "MyCombo.h"

MyCombo::MyCombo(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(true);
    // A typed name is a rename or a new entry, never a new row of the list.
    setInsertPolicy(QComboBox::NoInsert);
    // Inline completion would turn a name being typed into an existing one.
    setCompleter(nullptr);
}
