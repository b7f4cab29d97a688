#include "ListSeparator.h"

#include <QComboBox>

namespace ListSeparator {

void Add(QComboBox* list, const QVariant& tag)
{
    const int row = list->count();
    // Qt's separator row is disabled, so the combo box's own key and wheel
    // handling steps over it.
    list->insertSeparator(row);
    list->setItemData(row, tag);
}

} // namespace ListSeparator
