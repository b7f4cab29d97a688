#include "ListWindow.h"
#include "MainWindow.h"
#include "PerformanceResults.h"

#include "app/App.h"
#include "app/PrinterSetup.h"
#include "model/Globals.h"
#include "platform/ExceptionBarrier.h"
#include "platform/FileReplace.h"
#include "platform/MenuCommands.h"
#include "platform/NumberFit.h"
#include "platform/NumberText.h"
#include "platform/PrintSurface.h"
#include "platform/Prompts.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <algorithm>
#include <array>
#include <functional>
#include <optional>

namespace {

constexpr int kContentWidth = 640;
constexpr int kContentHeight = 400;

const std::array<const char*, ListWindow::Columns> kMasks = {
    "###.00", "#####.0000", "#####.0000", "###.00", "#######.000", "#######.0", "#####.0", "######",
};
// The list box is created with these; box_Open renames column 4 on screen.
const std::array<const char*, ListWindow::Columns> kInitialHeadings = {
    "J", "CT", "CP", "eta", "S [N]", "P [W]", "v [m/s]", "Re 0.7",
};
const std::array<const char*, ListWindow::Columns> kPrintedHeadings = kInitialHeadings;

// Printout, in the printing surface's points.
constexpr int kTabStep = 50;
constexpr int kHeadingY = 112;
constexpr int kFirstRowY = 124;
constexpr int kRowStep = 12;
// Further pages carry only the heading row and the rows.
constexpr int kNextHeadingY = 32;
constexpr int kNextFirstRowY = 44;
// Room below a row's baseline for its descenders.
constexpr int kRowDescent = 3;

#ifdef Q_OS_WIN
const char* const kLineEnd = "\r\n";
#else
const char* const kLineEnd = "\n";
#endif

QFont controlFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(11);
    return font;
}

double columnValue(const PerformanceResults& r, int column, int i)
{
    const std::size_t k = std::size_t(i);
    switch (column) {
    case 0: return r.J[k];
    case 1: return r.ks[k];
    case 2: return r.kp[k];
    case 3: return r.eta[k];
    case 4: return r.S[k];
    case 5: return r.P[k];
    case 6: return r.vl[k];
    default: return r.Re07[k];
    }
}

// The decimal separator of the cells: the one the preference "DecDelimiter" chooses
// ("0" a comma, "1" a point, read as the Preferences window reads them), the
// locale's without a choice or with a code that names no separator.
QString chosenDecimalPoint()
{
    const QString key = QStringLiteral("DecDelimiter");
    if (Globals::FromPrefs(key).isEmpty())
        return QLocale().decimalPoint();
    switch (Globals::PrefsCode(key, 2)) {
    case 0: return QStringLiteral(",");
    case 1: return QStringLiteral(".");
    default: return QLocale().decimalPoint();
    }
}

// A cell too narrow for its number shows it shortened as NumberFit does, never
// cut at the edge, and the whole of it as its tip; the cell's text stays whole.
class FittedCellDelegate : public QStyledItemDelegate {
public:
    FittedCellDelegate(QTableWidget* table, const QString* decimalPoint)
        : QStyledItemDelegate(table)
        , decimalPoint_(decimalPoint)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text = shown(opt);
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        if (event != nullptr && event->type() == QEvent::ToolTip) {
            QStyleOptionViewItem opt = option;
            initStyleOption(&opt, index);
            if (NumberFit::ShowWholeText(event, view, opt.text, shown(opt)))
                return true;
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

private:
    // The text as it fits where the style draws it, inside its margins.
    QString shown(const QStyleOptionViewItem& opt) const
    {
        const QWidget* widget = opt.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const int width = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).width() - 2 * margin;
        if (!advances_ || advances_->Font() != opt.font)
            advances_.emplace(opt.font);
        return NumberFit::Shown(opt.text, std::cref(*advances_), width, *decimalPoint_);
    }

    const QString* decimalPoint_;
    // A table paints hundreds of numbers in its one font.
    mutable std::optional<NumberFit::Advances> advances_;
};

QString csvField(const QString& text, const QString& delimiter)
{
    // RFC 4180: a field that holds the delimiter (a decimal comma in a comma-separated
    // file, a heading's blank in a blank-separated one) is quoted, so each line still
    // reads as eight fields.
    const bool quote = (!delimiter.isEmpty() && text.contains(delimiter)) || text.contains(QLatin1Char('"'))
                       || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!quote)
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

ListWindow* ListWindow::Open(const QString& prpname, const QString& prfname, int32_t rpm)
{
    ListWindow* w = WindowBase::Create<ListWindow>(prpname, prfname, rpm);
    w->show();
    return w;
}

ListWindow::ListWindow(const QString& prpname, const QString& prfname, int32_t rpm)
    : prpname(prpname)
    , prfname(prfname)
    , rpm(rpm)
{
    setWindowTitle(TitleFor(prpname, prfname, rpm));
    App::InstallMenuBar(this);
    Layout();
}

QString ListWindow::TitleFor(const QString& prpname, const QString& prfname, int32_t rpm)
{
    return prpname + QStringLiteral(" - ") + prfname + QStringLiteral(" - ") + NumberText::Str(qint64(rpm))
        + QStringLiteral("rpm");
}

void ListWindow::Layout()
{
    setObjectName(QStringLiteral("ListWindow"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMinimizeButtonHint);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    const int barHeight = menuWidget() ? menuWidget()->sizeHint().height() : 0;
    resize(kContentWidth, kContentHeight + barHeight);
    Content()->resize(kContentWidth, kContentHeight);
    Content()->installEventFilter(this);
}

void ListWindow::CreateControls()
{
    _CreateControls0();
    AddMenuHandlers();
}

void ListWindow::_CreateControls0()
{
    QWidget* c = Content();
    box = new QTableWidget(0, Columns, c);
    box->setObjectName(QStringLiteral("box"));
    box->setFont(controlFont());
    QStringList headings;
    for (const char* h : kInitialHeadings)
        headings << QString::fromLatin1(h);
    box->setHorizontalHeaderLabels(headings);
    box->verticalHeader()->hide();
    // Rows as high as the text needs, like a plain list.
    const int rowHeight = QFontMetrics(box->font()).height() + 4;
    box->verticalHeader()->setMinimumSectionSize(rowHeight);
    box->verticalHeader()->setDefaultSectionSize(rowHeight);
    // Equal columns over the width, none of them resizable by the user.
    box->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    box->horizontalHeader()->setSectionsClickable(false);
    box->setSortingEnabled(false);
    box->setShowGrid(false);
    box->setEditTriggers(QAbstractItemView::NoEditTriggers);
    box->setSelectionBehavior(QAbstractItemView::SelectRows);
    box->setSelectionMode(QAbstractItemView::SingleSelection);
    box->setDragEnabled(false);
    // Tab leaves the table for the button, as in every other control; the arrow
    // keys walk the rows.
    box->setTabKeyNavigation(false);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setItemDelegate(new FittedCellDelegate(box, &decimalPoint_));
    OnControlOpen([this] { box_Open(); });

    PushButton1 = new QPushButton(QStringLiteral("Save as csv file"), c);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    PushButton1->setFont(controlFont());
    PushButton1->setAutoDefault(false);
    PushButton1->setDefault(false);
    connect(PushButton1, &QPushButton::clicked, this, ExceptionBarrier::Guard([this](bool) { PushButton1_Action(); }));
    placeControls();
}

void ListWindow::placeControls()
{
    // The table follows all four edges; the button keeps its distance from the
    // right and bottom edges.
    const int w = Content()->width();
    const int h = Content()->height();
    if (box)
        box->setGeometry(20, 20, std::max(0, w - 40), std::max(0, h - 80));
    if (PushButton1)
        PushButton1->setGeometry(w - 219, h - 40, 180, 20);
}

bool ListWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Content() && event->type() == QEvent::Resize)
        placeControls();
    return WindowBase::eventFilter(watched, event);
}

void ListWindow::box_Open()
{
    for (int c = 0; c < box->columnCount(); ++c)
        if (QTableWidgetItem* heading = box->horizontalHeaderItem(c))
            heading->setTextAlignment(Qt::AlignCenter);
    box->horizontalHeaderItem(4)->setText(QStringLiteral("Thr [N]"));
}

void ListWindow::PushButton1_Action()
{
    SaveCSV();
}

void ListWindow::AddMenuHandlers()
{
    MenuCommands::Bind(this, QStringLiteral("FilePrint"), [this] { return _FilePrint_Action(); });
    MenuCommands::Bind(this, QStringLiteral("FileCloseWindow"), [this] { return _FileCloseWindow_Action(); });
    MenuCommands::Bind(this, QStringLiteral("EditCopy"), [this] { return _EditCopy_Action(); });
    MenuCommands::Bind(this, QStringLiteral("EditPropeller"), [this] { return _EditPropeller_Action(); });
    MenuCommands::Bind(this, QStringLiteral("EditProfile"), [this] { return _EditProfile_Action(); });
    MenuCommands::BindEnableMenuItems(this, [this] { Event_EnableMenuItems(); });
}

// Copy needs a row, and Print a table with rows; the editors are the main
// window's, and go with it.
void ListWindow::Event_EnableMenuItems()
{
    GreyUnless(QStringLiteral("EditCopy"), box->selectionModel() && box->selectionModel()->hasSelection());
    GreyUnless(QStringLiteral("FilePrint"), box->rowCount() > 0);
    GreyUnless(QStringLiteral("EditPropeller"), Globals::WindowExists(main));
    GreyUnless(QStringLiteral("EditProfile"), Globals::WindowExists(main));
}

bool ListWindow::_FileCloseWindow_Action()
{
    close();
    return false;
}

bool ListWindow::_EditCopy_Action()
{
    QStringList lines;
    const auto rows = box->selectionModel() ? box->selectionModel()->selectedRows() : QModelIndexList();
    for (const QModelIndex& row : rows) {
        QStringList cells;
        for (int c = 0; c < box->columnCount(); ++c) {
            const QTableWidgetItem* item = box->item(row.row(), c);
            cells << (item ? item->text() : QString());
        }
        lines << cells.join(QLatin1Char('\t'));
    }
    if (!lines.isEmpty())
        QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
    return true;
}

bool ListWindow::_EditPropeller_Action()
{
    if (Globals::WindowExists(main))
        main->_EditPropeller_Action();
    return false;
}

bool ListWindow::_EditProfile_Action()
{
    if (Globals::WindowExists(main))
        main->_EditProfile_Action();
    return false;
}

void ListWindow::Event_Open()
{
    App::InstallMenuBar(this);
    mItem = App::AddWindowItemFor(this);
}

void ListWindow::Event_Close()
{
    if (mItem)
        mItem->Close();
}

QString ListWindow::CellText(int column, double value)
{
    const QString mask = QString::fromLatin1(kMasks[std::size_t(std::clamp(column, 0, Columns - 1))]);
    // The choice names the separator itself, so it holds under any locale; without
    // a choice the user's own separator is kept.
    return NumberText::FormatSignificant(value, mask, chosenDecimalPoint());
}

void ListWindow::PopulateBox(const PerformanceResults& results)
{
    // The arrays hold at most MaxRows valid points; a count beyond that is no result.
    const int rows = std::clamp(int(results.count), 0, std::min(MaxRows, PerformanceResults::Size));
    box->setRowCount(0);
    // A number shortened to a power of ten keeps the table's separator.
    decimalPoint_ = chosenDecimalPoint();
    box->setRowCount(rows);
    for (int i = 0; i < rows; ++i) {
        for (int c = 0; c < Columns; ++c) {
            auto* item = new QTableWidgetItem(CellText(c, columnValue(results, c, i)));
            item->setTextAlignment(Qt::AlignCenter);
            box->setItem(i, c, item);
        }
    }
    // The first row is the current one and marked from the start, as the arrow
    // keys would mark it: the keyboard sees where it is before its first step.
    box->setCurrentCell(rows > 0 ? 0 : -1, rows > 0 ? 0 : -1);
}

// The results were computed from records of a file that another program has
// since written over: its names now stand for other records, and a table that
// named them could be taken for the file's.
void ListWindow::Withdraw(const QString& why)
{
    prpname.clear();
    prfname.clear();
    rpm = 0;
    box->setRowCount(0);
    PushButton1->setEnabled(false);
    setWindowTitle(why);
}

// --- printing ----------------------------------------------------------------

bool ListWindow::_FilePrint_Action()
{
    if (box->rowCount() == 0)
        return false;
    PrinterSetup::Print(
        [this](PrintSurface& surface) { DrawPrintout(surface.g(), [&surface] { return surface.NewPage(); }); },
        QStringLiteral("The result table could not be printed."));
    return false;
}

void ListWindow::DrawPrintout(Graphics& g, const std::function<bool()>& newPage) const
{
    auto rightAligned = [&g](const QString& text, int column, int y) {
        g.DrawString(text, kTabStep * (column + 1) - NumberText::ToInt32(g.StringWidth(text)), y);
    };
    // A cell's number fits its column with a blank's room to the one before it,
    // so that two numbers never run into one.
    const NumberFit::Measure measure = [&g](const QString& text) { return g.StringWidth(text); };
    auto cell = [&](const QString& text, int column, int y) {
        rightAligned(NumberFit::Shown(text, measure, kTabStep - g.StringWidth(QStringLiteral(" ")), decimalPoint_),
                     column, y);
    };
    auto headings = [&](int y) {
        g.TextSize = 9;
        g.Bold = true;
        for (int c = 0; c < Columns; ++c)
            rightAligned(QString::fromLatin1(kPrintedHeadings[std::size_t(c)]), c, y);
        g.Bold = false;
    };

    // Long names are shortened to the page, with as much margin on the right as on
    // the left.
    const double room = g.Width() - 40;
    g.Bold = true;
    g.TextSize = 14;
    g.DrawString(NumberFit::CutAtEnd(prpname, g, room), 20, 32);
    g.Bold = false;
    g.TextSize = 10;
    const QString profile = QStringLiteral("Profile ");
    g.DrawString(profile + NumberFit::CutAtEnd(prfname, g, room - g.StringWidth(profile)), 20, 56);
    g.DrawString(NumberText::Str(qint64(rpm)) + QStringLiteral("rpm"), 20, 80);
    headings(kHeadingY);

    // Rows that do not fit go on to further pages; every page takes at least one
    // row, so a tiny page cannot stall the printout.
    int y = kFirstRowY;
    int firstRowY = kFirstRowY;
    for (int i = 0; i < box->rowCount(); ++i) {
        if (y != firstRowY && y + kRowDescent > g.Height()) {
            if (!newPage())
                return;
            headings(kNextHeadingY);
            y = firstRowY = kNextFirstRowY;
        }
        for (int c = 0; c < Columns; ++c) {
            const QTableWidgetItem* item = box->item(i, c);
            cell(item ? item->text() : QString(), c, y);
        }
        y += kRowStep;
    }
}

// --- CSV export ----------------------------------------------------------------

QString ListWindow::SafeFileName(const QString& name)
{
    QString safe = name;
    for (QChar& ch : safe)
        if (ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch.unicode() < 0x20 || ch.unicode() == 0x7f)
            ch = QLatin1Char('_');
    return safe;
}

QByteArray ListWindow::CsvText() const
{
    const QString delimiter = Globals::Delimiter;
    QString text;
    const int columns = box->columnCount();
    for (int c = 0; c < columns; ++c) {
        const QTableWidgetItem* heading = box->horizontalHeaderItem(c);
        text += csvField(heading ? heading->text() : QString(), delimiter);
        if (c < columns - 1)
            text += delimiter;
    }
    text += QLatin1String(kLineEnd);
    for (int r = 0; r < box->rowCount(); ++r) {
        for (int c = 0; c < columns; ++c) {
            const QTableWidgetItem* item = box->item(r, c);
            text += csvField(item ? item->text() : QString(), delimiter);
            if (c < columns - 1)
                text += delimiter;
        }
        text += QLatin1String(kLineEnd);
    }
    return text.toUtf8();
}

void ListWindow::SaveCSV()
{
    if (box->rowCount() == 0)
        return;
    FileDialogSpec spec;
    spec.title = QStringLiteral("Export prop data");
    spec.initialFolder = App::ProgramFolder();
    spec.suggestedName = SafeFileName(prpname) + QStringLiteral(".csv");
    spec.defaultSuffix = QStringLiteral("csv");
    const QString path = Prompts::Current().SaveFile(spec);
    if (path.isEmpty())
        return;

    FileReplace::Save(path, CsvText());
}
