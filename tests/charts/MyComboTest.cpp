#include "charts/MyCombo.h"
#include "charts/NamePopup.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QStyleOptionViewItem>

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

// A name of 300 characters opens the popup of a name list no wider than its bound
// (on the screen, under the list), and the name is drawn shortened in its middle.
TEST(NamePopup, ALongNameKeepsThePopupNarrowAndIsShortenedInItsMiddle)
{
    const QString name = QStringLiteral("Start ") + QString(288, QLatin1Char('m')) + QStringLiteral(" end");
    MyCombo editors;
    QComboBox plain;
    NamePopup::Install(&plain);
    for (QComboBox* list : {static_cast<QComboBox*>(&editors), &plain}) {
        SCOPED_TRACE(list == &plain ? "plain list" : "editor's list");
        list->addItem(QStringLiteral("Short"), 1);
        list->addItem(name, 2);
        list->insertSeparator(2);
        list->addItem(QStringLiteral("New"), 0);
        list->setGeometry(100, 100, 200, 20);
        list->show();
        list->showPopup();
        QWidget* popup = list->view()->window();
        ASSERT_TRUE(QTest::qWaitFor([popup] { return popup->isVisible(); }, 1000));
        const int most = NamePopup::MaxWidth(list);
        EXPECT_LT(most, list->fontMetrics().horizontalAdvance(name) / 2);
        EXPECT_LE(popup->width(), most);
        EXPECT_GE(popup->width(), list->width());
        // The whole name is the tip of its shortened row; a short name needs none.
        auto* popupNames = qobject_cast<NamePopup*>(list->itemDelegate());
        ASSERT_TRUE(popupNames);
        for (int row : {0, 1}) {
            const QModelIndex index = list->model()->index(row, 0);
            QStyleOptionViewItem option;
            option.initFrom(list->view());
            option.rect = list->view()->visualRect(index);
            option.widget = list->view();
            QHelpEvent tip(QEvent::ToolTip, option.rect.center(), list->view()->mapToGlobal(option.rect.center()));
            EXPECT_EQ(popupNames->helpEvent(&tip, list->view(), option, index), row == 1) << option.rect.width() << " " << list->view()->width();
        }
        // The separator row stays a thin line.
        EXPECT_LT(list->view()->visualRect(list->model()->index(2, 0)).height(),
                  list->view()->visualRect(list->model()->index(0, 0)).height());
        list->hidePopup();
    }
}
