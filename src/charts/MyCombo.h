#pragma once
#include <QComboBox>
#include <QString>
#include <cstdint>

// The editors' name list: an editable combo box with three fields of the editors' own.
// Typing keeps the selected row (currentIndex), as Qt does; LIndex is the row the
// editors last took as chosen. A control character typed or pasted into the name
// becomes a blank.
class MyCombo : public QComboBox {
    Q_OBJECT
public:
    explicit MyCombo(QWidget* parent = nullptr);

    // Shows row with text, raising no change; nothing for a row not in the list.
    void ShowRow(int row, const QString& text);

    QString ctext;
    int32_t LIndex = 0;
    bool ChangedOne = false;
};
