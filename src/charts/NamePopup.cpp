#include "NamePopup.h"

#include "platform/NumberFit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <algorithm>

namespace {

constexpr int MaxCharacters = 40;

// The separator rows that ListSeparator puts into a list, drawn as Qt's own
// delegates draw them.
bool isSeparator(const QModelIndex& index)
{
    return index.data(Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator");
}

} // namespace

NamePopup::NamePopup(QComboBox* list)
    : QStyledItemDelegate(list)
    , list_(list)
{
}

void NamePopup::Install(QComboBox* list)
{
    if (list == nullptr)
        return;
    auto* popup = new NamePopup(list);
    list->setItemDelegate(popup);
    list->view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view's frame is made with the view: Qt sets its width just before it shows.
    if (QWidget* frame = list->view()->parentWidget())
        frame->installEventFilter(popup);
}

int NamePopup::MaxWidth(const QComboBox* list)
{
    return std::max(list->width(), list->fontMetrics().averageCharWidth() * MaxCharacters);
}

// A row as wide as its name would widen the list past the popup: the row ends
// where the popup's viewport does.
QStyleOptionViewItem NamePopup::fitted(const QStyleOptionViewItem& option) const
{
    QStyleOptionViewItem opt = option;
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        opt.rect.setRight(std::min(opt.rect.right(), view->viewport()->width() - 1));
    return opt;
}

QString NamePopup::shown(const QStyleOptionViewItem& option) const
{
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const int width = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget).width() - 2 * margin;
    return NumberFit::ShownName(option.text, option.fontMetrics, width);
}

void NamePopup::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (isSeparator(index)) {
        QStyleOption line;
        line.rect = option.rect;
        if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
            line.rect.setWidth(view->viewport()->width());
        list_->style()->drawPrimitive(QStyle::PE_IndicatorToolBarSeparator, &line, painter, list_);
        return;
    }
    QStyleOptionViewItem opt = fitted(option);
    initStyleOption(&opt, index);
    opt.text = shown(opt);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}

QSize NamePopup::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (isSeparator(index)) {
        const int frame = list_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, list_);
        return QSize(frame, frame);
    }
    QSize hint = QStyledItemDelegate::sizeHint(option, index);
    hint.setWidth(std::min(hint.width(), MaxWidth(list_)));
    return hint;
}

bool NamePopup::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                          const QModelIndex& index)
{
    if (event != nullptr && event->type() == QEvent::ToolTip && !isSeparator(index)) {
        QStyleOptionViewItem opt = fitted(option);
        initStyleOption(&opt, index);
        if (NumberFit::ShowWholeText(event, view, opt.text, shown(opt)))
            return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

bool NamePopup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show)
        if (auto* popup = qobject_cast<QWidget*>(watched))
            fitPopup(popup);
    return QStyledItemDelegate::eventFilter(watched, event);
}

// Qt widens the popup to its longest name and then moves it left to keep it on
// the screen; the narrower popup goes back under the list where there is room.
void NamePopup::fitPopup(QWidget* popup) const
{
    const int most = MaxWidth(list_);
    if (popup->width() <= most)
        return;
    QRect frame = popup->geometry();
    int left = list_->mapToGlobal(QPoint(0, 0)).x();
    if (const QScreen* screen = list_->screen())
        left = std::clamp(left, screen->availableGeometry().left(),
                          std::max(screen->availableGeometry().left(), screen->availableGeometry().right() + 1 - most));
    frame.setLeft(left);
    frame.setWidth(most);
    popup->setGeometry(frame);
}
