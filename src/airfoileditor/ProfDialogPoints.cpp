// The airfoil editor's point table: one polar at a time, written back into the
// record when the user steps, adds, removes or saves.
#include "ProfDialog.h"

#include "charts/LittleArrows.h"
#include "PolarDiagram.h"
#include "model/ClassProfile.h"
#include "model/Globals.h"
#include "platform/ExceptionBarrier.h"
#include "platform/NumberFit.h"
#include "platform/NumberText.h"
#include "platform/PainterGraphics.h"
#include "platform/Prompts.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kColumnWidth = 60;
// Numbers stand with their decimal point this far left of the cell's right edge.
constexpr int kDecimalOffset = 32;

// Cells edited in place report every keystroke and the end of the edit; numbers are
// drawn aligned on their decimal point, between thin vertical lines.
class PointCellDelegate : public QStyledItemDelegate {
public:
    PointCellDelegate(ProfDialog* dialog, QTableWidget* table)
        : QStyledItemDelegate(table)
        , dialog_(dialog)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        const QPersistentModelIndex cell(index);
        QPointer<ProfDialog> dialog = dialog_;
        QObject::connect(edit, &QLineEdit::textEdited, edit, ExceptionBarrier::Guard([dialog, cell](const QString& text) {
                             if (!dialog || !cell.isValid())
                                 return;
                             // The cell holds what is typed, keystroke by keystroke.
                             QTableWidgetItem* item = dialog->box->item(cell.row(), cell.column());
                             if (!item) {
                                 item = new QTableWidgetItem;
                                 dialog->box->setItem(cell.row(), cell.column(), item);
                             }
                             item->setText(text);
                             dialog->box_CellTextChange(cell.row(), cell.column());
                         }));
        return edit;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // The cell changes with every keystroke; writing it back would move the cursor.
        auto* edit = qobject_cast<QLineEdit*>(editor);
        const QString text = index.data(Qt::EditRole).toString();
        if (edit && edit->text() != text)
            edit->setText(text);
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        QStyledItemDelegate::destroyEditor(editor, index);
        // The table re-sorts after the view has finished closing the editor.
        const int row = index.row();
        const int column = index.column();
        QPointer<ProfDialog> dialog = dialog_;
        QTimer::singleShot(0, dialog_, ExceptionBarrier::Guard([dialog, row, column] {
                               if (dialog)
                                   dialog->box_CellLostFocus(row, column);
                           }));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : nullptr;
        if (style)
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        const Placed placed = place(opt.font, opt.rect, text);
        const QRect r = opt.rect;
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                              : QPalette::Text));
        painter->drawText(QRect(placed.x, r.top(), std::max(0, r.right() - placed.x), r.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, placed.shown);
        QPen separator(QColor(0xCC, 0xCC, 0xCC));
        PainterGraphics::SetLineWidth(separator, 1, PainterGraphics::RatioOf(*painter));
        painter->setPen(separator);
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->restore();
    }

    // A cell too narrow for its number shows the whole of it when it hovers.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        if (event != nullptr && event->type() == QEvent::ToolTip) {
            const QString text = index.data(Qt::DisplayRole).toString();
            if (NumberFit::ShowWholeText(event, view, text, place(option.font, option.rect, text).shown))
                return true;
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

private:
    struct Placed {
        int x;         // left edge of the text
        QString shown; // the text as drawn
    };

    // Numbers stand on their decimal point. One too long for that moves left as far
    // as it must, and one too long for the cell is shortened, never cut at the edge,
    // and then stands as the shortened text would: a typed 0.0000123 where its
    // stored text 1.23e-5 stands. Blanks typed around a number would move it off
    // the line: it stands bare.
    static Placed place(const QFont& font, const QRect& r, const QString& typed)
    {
        const QString text = NumberText::SplitNumber(typed.trimmed()) ? typed.trimmed() : typed;
        const QFontMetrics metrics(font);
        const int left = r.left() + 2;
        // The thin line at the right edge belongs to the cell.
        const int right = r.right() - 1;
        const QString shown = NumberFit::Shown(text, metrics, right - left);
        qsizetype point = shown.indexOf(QLocale().decimalPoint());
        if (point < 0)
            point = shown.indexOf(QLatin1Char('.'));
        if (point < 0)
            point = shown.size();
        int x = std::max(left, r.right() - kDecimalOffset - metrics.horizontalAdvance(shown.left(point)));
        x = std::max(left, std::min(x, right - metrics.horizontalAdvance(shown)));
        return {x, shown};
    }

    ProfDialog* dialog_;
};

} // namespace

QString ProfDialog::SortKey(double alpha)
{
    return NumberText::Format(alpha + 1000, QStringLiteral("-00000.000"));
}

QString ProfDialog::StoredText(double value)
{
    return std::isfinite(value) ? NumberText::StrExact(value) : QString();
}

void ProfDialog::box_Open()
{
    box->setHorizontalHeaderLabels({QStringLiteral("ca"), QStringLiteral("cw"), QStringLiteral("alpha"), QString()});
    // A heading in a larger desktop font widens its column rather than lose letters.
    for (int c = 0; c < box->columnCount(); ++c)
        box->setColumnWidth(c, c == KeyColumn ? 0 : std::max(kColumnWidth, box->horizontalHeader()->sectionSizeHint(c)));
    box->setColumnHidden(KeyColumn, true);
    box->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A heading click never sorts: the rows keep the order of their angles.
    box->horizontalHeader()->setSectionsClickable(false);
    box->setSortingEnabled(false);
    box->verticalHeader()->hide();
    // Rows as high as their text, as in a plain list.
    const int rowHeight = QFontMetrics(box->font()).height() + 4;
    box->verticalHeader()->setMinimumSectionSize(rowHeight);
    box->verticalHeader()->setDefaultSectionSize(rowHeight);
    box->setShowGrid(false);
    box->setItemDelegate(new PointCellDelegate(this, box));
    box->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                         | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    box->setSelectionBehavior(QAbstractItemView::SelectRows);
    box->setSelectionMode(QAbstractItemView::SingleSelection);
    box->setDragEnabled(false);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Columns widened for their headings may outgrow the table.
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    box->setFocusPolicy(Qt::StrongFocus);
    // Tab leaves the table for the next control, as it leaves any other; a cell
    // being edited still hands on to the next cell.
    box->setTabKeyNavigation(false);
}

bool ProfDialog::box_SortColumn(int column)
{
    Q_UNUSED(column);
    return !Sorting;
}

QString ProfDialog::cellText(int row, int column) const
{
    const QTableWidgetItem* item = box->item(row, column);
    return item ? item->text() : QString();
}

void ProfDialog::setCell(int row, int column, const QString& text)
{
    if (QTableWidgetItem* item = box->item(row, column))
        item->setText(text);
    else
        box->setItem(row, column, new QTableWidgetItem(text));
}

void ProfDialog::showRowCount()
{
    StaticT[5]->setText(QString::number(box->rowCount()) + QStringLiteral(" points"));
}

void ProfDialog::showSlot()
{
    StaticT[3]->setText(QString::number(res_index + 1) + QStringLiteral(" of ") + QString::number(prof->n_res));
}

// Every stored polar, and the New slot after them while there is room for one.
int ProfDialog::lastReachableSlot() const
{
    return std::min(ClassProfile::MaxPolars - 1, std::clamp(prof->n_res, 0, int32_t(ClassProfile::MaxPolars)));
}

// At the last slot the down arrow would only show the same slot again.
void ProfDialog::showArrows()
{
    LittleArrows1->DownButton()->setEnabled(res_index < lastReachableSlot());
}

int ProfDialog::BoxListIndex() const
{
    int row = -1;
    for (const QModelIndex& index : box->selectionModel()->selectedIndexes())
        if (row < 0 || index.row() < row)
            row = index.row();
    return row;
}

// Add needs a number in the Re field and in the three point fields, room in the
// polar (33 points) and a polar slot to put it in (six).
bool ProfDialog::addAllowed() const
{
    for (int i = 2; i <= 5; ++i)
        if (!NumberText::IsNumeric(FieldText(i)))
            return false;
    return addRefusal().isEmpty() && res_index >= 0 && res_index < ClassProfile::MaxPolars;
}

QString ProfDialog::addRefusal() const
{
    if (box->rowCount() < ClassPolare::MaxPoints)
        return QString();
    return QStringLiteral("Polar %1 of %2 holds %3 points, as many as a polar can hold")
        .arg(res_index + 1)
        .arg(std::max(prof->n_res, res_index + 1))
        .arg(ClassPolare::MaxPoints);
}

void ProfDialog::showAdd()
{
    PushAdd->setEnabled(addAllowed());
    PushAdd->setToolTip(PushAdd->isEnabled() ? QString() : addRefusal());
}

// Rows removed, refilled or sorted end or move a selection without a word from the
// table; the buttons and the diagram hear of it all the same.
void ProfDialog::selectionMaybeChanged()
{
    if (BoxListIndex() != lastReportedRow_ || PushRemove->isEnabled() != (BoxListIndex() >= 0))
        box_Change();
}

void ProfDialog::BoxUpdate()
{
    const bool wasInhibited = inhibit;
    inhibit = true;
    if (box->rowCount() > 0) {
        Sorting = true;
        box->sortItems(KeyColumn, Qt::AscendingOrder);
        Sorting = false;
        // The selected row may have moved.
        selectionMaybeChanged();
    }
    showRowCount();
    inhibit = wasInhibited;
}

void ProfDialog::ShowPoints()
{
    box->setRowCount(0);
    selectionMaybeChanged();
    const int32_t n_res = std::clamp(prof->n_res, 0, int32_t(ClassProfile::MaxPolars));
    const ClassPolare* polar = res_index >= 0 && res_index < n_res ? prof->Polare[std::size_t(res_index)].get() : nullptr;
    if (res_index >= n_res) {
        StaticT[3]->setText(QStringLiteral("New"));
        // A Re number typed for a polar not begun is still there when the slot is
        // shown again.
        SetFieldText(2, newSlotRe_);
    } else {
        showSlot();
        SetFieldText(2, StoredText(prof->re[std::size_t(res_index)]));
        const int points = polar ? std::clamp(polar->n_points, 0, ClassPolare::MaxPoints) : 0;
        box->setRowCount(points);
        for (int i = 0; i < points; ++i) {
            const std::size_t k = std::size_t(i);
            setCell(i, 0, StoredText(polar->ca[k]));
            setCell(i, 1, StoredText(polar->cw[k]));
            setCell(i, 2, StoredText(polar->alpha[k]));
            setCell(i, 3, SortKey(polar->alpha[k]));
        }
    }
    showRowCount();
    showArrows();
    // The Re field may have been set while the editor fills its fields: Add follows it anyway.
    showAdd();
    if (Globals::WindowExists(poldgm))
        poldgm->ProfileChanged();
}

QString ProfDialog::tableRefusal() const
{
    const int k = res_index;
    const int n = box->rowCount();
    if (k < 0 || k >= ClassProfile::MaxPolars || n == 0)
        return QString();
    const int polars = std::max(prof->n_res, k + 1);
    static const char* const columns[3] = {"ca", "cw", "alpha"};
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            if (!NumberText::Entry(cellText(i, c)))
                return QStringLiteral("The %1 of point %2 in polar %3 of %4 needs a number")
                    .arg(QLatin1String(columns[c]))
                    .arg(i + 1)
                    .arg(k + 1)
                    .arg(polars);
    if (!NumberText::Entry(FieldText(2)))
        return QStringLiteral("Polar %1 of %2 needs a Re number above 0").arg(k + 1).arg(polars);
    return QString();
}

bool ProfDialog::GetPoints()
{
    const int k = res_index;
    if (k < 0 || k >= ClassProfile::MaxPolars)
        return true;
    const int n = box->rowCount();
    auto& polars = prof->Polare;
    if (n == 0) {
        if (k < prof->n_res) {
            // The emptied polar goes; the record changes, the file only at the next save.
            for (int i = k; i < prof->n_res - 1; ++i) {
                polars[std::size_t(i)] = std::move(polars[std::size_t(i + 1)]);
                prof->re[std::size_t(i)] = prof->re[std::size_t(i + 1)];
            }
            prof->n_res -= 1;
            polars[std::size_t(prof->n_res)].reset();
            res_index = prof->n_res;
            ShowPoints();
        }
        return true;
    }
    if (k > prof->n_res)
        return true;
    // A text that is no number never becomes one: the polar keeps what it had.
    if (!tableRefusal().isEmpty())
        return false;
    if (k == prof->n_res) {
        // A fresh polar: one left in the slot may still carry another polar's row keys.
        polars[std::size_t(k)] = std::make_unique<ClassPolare>(db);
        prof->n_res = k + 1;
        newSlotRe_.clear();
    }
    auto& polar = polars[std::size_t(k)];
    if (!polar)
        polar = std::make_unique<ClassPolare>(db);
    // Never more points than the polar holds.
    const int points = std::min(n, ClassPolare::MaxPoints);
    for (int i = 0; i < points; ++i) {
        const std::size_t p = std::size_t(i);
        polar->ca[p] = *NumberText::Entry(cellText(i, 0));
        polar->cw[p] = *NumberText::Entry(cellText(i, 1));
        polar->alpha[p] = *NumberText::Entry(cellText(i, 2));
    }
    prof->re[std::size_t(k)] = *NumberText::Entry(FieldText(2));
    polar->n_points = points;
    showSlot();
    showArrows();
    return true;
}

void ProfDialog::box_CellTextChange(int row, int column)
{
    if (column == 2)
        setCell(row, KeyColumn, SortKey(NumberText::Entry(cellText(row, 2)).value_or(0)));
    recordEdited();
}

void ProfDialog::box_CellLostFocus(int row, int column)
{
    Q_UNUSED(row);
    Q_UNUSED(column);
    BoxUpdate();
}

void ProfDialog::box_Change()
{
    const int row = BoxListIndex();
    lastReportedRow_ = row;
    PushRemove->setEnabled(row >= 0);
    if (Globals::WindowExists(poldgm))
        poldgm->ShowPoint(res_index, row);
}

// A polar that holds a text that is no number is not left: its table would be
// filled from the record again, and the text lost.
void ProfDialog::LittleArrows1_Up()
{
    if (!GetPoints()) {
        Prompts::Current().MsgBox(tableRefusal());
        return;
    }
    res_index = std::max(0, res_index - 1);
    ShowPoints();
}

void ProfDialog::LittleArrows1_Down()
{
    if (!GetPoints()) {
        Prompts::Current().MsgBox(tableRefusal());
        return;
    }
    res_index = std::min(lastReachableSlot(), res_index + 1);
    ShowPoints();
}

void ProfDialog::PushAdd_Action()
{
    if (!addAllowed())
        return;
    const int row = box->rowCount();
    box->insertRow(row);
    // The cells show the numbers taken as the table shows every stored number: a
    // decimal comma typed is the point there.
    for (int c = 0; c < 3; ++c)
        setCell(row, c, NumberText::StrExact(NumberText::Entry(FieldText(3 + c)).value_or(0)));
    setCell(row, KeyColumn, SortKey(NumberText::Entry(FieldText(5)).value_or(0)));
    BoxUpdate();
    for (int i : {3, 4, 5})
        SetFieldText(i, QString());
    EditF[3]->setFocus();
    GetPoints();
    showAdd();
    recordEdited();
    if (Globals::WindowExists(poldgm))
        poldgm->ProfileChanged();
}

void ProfDialog::PushRemove_Action()
{
    const int row = BoxListIndex();
    if (row < 0)
        return;
    const int column = std::clamp(box->currentColumn(), 0, 2);
    box->removeRow(row);
    // Nothing stays selected: a second click must not take the next row unseen.
    box->clearSelection();
    box->setCurrentItem(nullptr);
    selectionMaybeChanged();
    BoxUpdate();
    GetPoints();
    // A point typed for a full polar can go in now.
    showAdd();
    recordEdited();
    // Remove goes grey with nothing selected. The keys stay with the points, on the
    // cell now in the removed one's place, framed and not marked, or, where no
    // point is left, go to the fields of a new one.
    if (box->rowCount() > 0) {
        const QModelIndex cell = box->model()->index(std::min(row, box->rowCount() - 1), column);
        box->selectionModel()->setCurrentIndex(cell, QItemSelectionModel::NoUpdate);
        box->setFocus(Qt::OtherFocusReason);
    } else {
        EditF[3]->setFocus(Qt::OtherFocusReason);
    }
    if (Globals::WindowExists(poldgm))
        poldgm->ProfileChanged();
}
