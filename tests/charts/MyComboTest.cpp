#include "charts/MyCombo.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {
void fill(MyCombo& combo)
{
    combo.addItem(QString(), 0);
    combo.addItem(QStringLiteral("Alpha"), 11);
    combo.addItem(QStringLiteral("Beta"), 12);
    combo.addItem(QStringLiteral("Betamax"), 13);
}
} // namespace

TEST(MyCombo, StartsEditableWithItsFieldsAtRest)
{
    MyCombo combo;
    EXPECT_TRUE(combo.isEditable());
    EXPECT_EQ(combo.LIndex, 0);
    EXPECT_TRUE(combo.ctext.isEmpty());
    EXPECT_FALSE(combo.ChangedOne);
    EXPECT_EQ(combo.insertPolicy(), QComboBox::NoInsert);
}

// While the user types, Qt keeps the selected row; LIndex is the editors' and stays as it is.
TEST(MyCombo, TypingKeepsTheSelectedRowAndLIndex)
{
    MyCombo combo;
    fill(combo);
    combo.show();
    combo.setCurrentIndex(1);
    combo.LIndex = 1;
    QSignalSpy activated(&combo, &QComboBox::activated);

    combo.lineEdit()->selectAll();
    QTest::keyClicks(combo.lineEdit(), QStringLiteral("Bet"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("Bet")); // no completion to "Beta"
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(combo.LIndex, 1);

    // Return on a new name adds no row and keeps the selection.
    QTest::keyClick(combo.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(combo.count(), 4);
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(activated.count(), 0);
    EXPECT_EQ(combo.itemText(1), QStringLiteral("Alpha"));

    // Return on the exact name of another row selects that row, as a choice would; the
    // name in another case is just a new name.
    combo.lineEdit()->selectAll();
    QTest::keyClicks(combo.lineEdit(), QStringLiteral("beta"));
    QTest::keyClick(combo.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(activated.count(), 0);
    combo.lineEdit()->selectAll();
    QTest::keyClicks(combo.lineEdit(), QStringLiteral("Beta"));
    QTest::keyClick(combo.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(activated.count(), 1);
    EXPECT_EQ(combo.LIndex, 1);
}
