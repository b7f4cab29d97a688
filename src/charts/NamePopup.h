#pragma once
#include <QStyledItemDelegate>

class QComboBox;

// The popup of a list of names (propellers, airfoils): a long name no longer opens
// it as wide as the screen. The popup is at most MaxWidth wide, and a name that
// does not fit is shortened in its middle, as the label under the airfoil's
// picture shows it, with the whole name as its tool tip.
class NamePopup : public QStyledItemDelegate {
    Q_OBJECT
public:
    static void Install(QComboBox* list);
    // The widest the popup of list opens: 40 average characters of its font, or
    // the list's own width where that is wider.
    static int MaxWidth(const QComboBox* list);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit NamePopup(QComboBox* list);
    QStyleOptionViewItem fitted(const QStyleOptionViewItem& option) const;
    QString shown(const QStyleOptionViewItem& option) const;
    void fitPopup(QWidget* popup) const;

    QComboBox* list_;
};
