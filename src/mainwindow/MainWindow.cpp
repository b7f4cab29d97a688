#include "MainWindow.h"

#include "FolderImport.h"
#include "ListWindow.h"
#include "PerformanceCalculation.h"
#include "airfoileditor/ProfDialog.h"
#include "propeditor/PropDialog.h"
#include "app/App.h"
#include "charts/ClassDiaCanvas.h"
#include "charts/ClassDiagram.h"
#include "charts/FocusPlace.h"
#include "charts/NamePopup.h"
#include "model/ClassDB.h"
#include "model/ClassProp.h"
#include "model/Globals.h"
#include "platform/ChangeEvents.h"
#include "platform/ConfirmedEntry.h"
#include "platform/ExceptionBarrier.h"
#include "platform/KeyText.h"
#include "platform/ListSeparator.h"
#include "platform/MenuCommands.h"
#include "platform/MenuItem.h"
#include "platform/NumberFit.h"
#include "platform/NumberText.h"
#include "platform/PainterGraphics.h"
#include "platform/PrintSurface.h"
#include "platform/Prompts.h"
#include "app/PrinterSetup.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

namespace {

constexpr uint32_t Black = 0x000000;
constexpr uint32_t Blue = 0x0000FF;
constexpr uint32_t Red = 0xCC0000;
constexpr uint32_t Green = 0x009900;
constexpr uint32_t GridGrey = 0xCCCCCC;

constexpr double RpmPerPixel = 50;
constexpr double LowestDragRpm = 1000;
constexpr double HighestDragRpm = 80000;
constexpr int32_t RpmOfANewPropeller = 4000;
// A drag that stops moving this long has paused (or ended): its speed is stored.
constexpr int RpmStoreDelayMs = 300;

// The large diagram's plot area and the thumbnails' column.
constexpr int32_t LargeX = 184, LargeY = 36, LargeW = 420, LargeH = 300;
constexpr int32_t IconX = 20, IconW = 120, IconH = 80;
constexpr int32_t IconY[3] = {36, 146, 256};
constexpr int32_t IconTitleSize = 10;
// The titles of the four diagrams, large or as thumbnails.
const char* const DiagramTitles[4] = {"Thrust, Power, Efficiency", "Real, ideal efficiency", "Coefficient CT, CT parts",
                                      "Coefficient CP, CP parts"};

const QString HintText = QStringLiteral("Select a profile for this propeller");

QFont pixelFont(int size)
{
    QFont font = QApplication::font();
    font.setPixelSize(size);
    return font;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, QRect geometry, Qt::Alignment align,
                  int textSize = 11)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setFont(pixelFont(textSize));
    label->setAlignment(align | Qt::AlignVCenter);
    return label;
}

// The top of an axis for values: their largest; 1 for a result without points, so
// that its diagrams still show their grid, scales and titles.
double maxOf(const PerformanceResults::Array& values, int32_t count)
{
    return count > 0 ? Globals::GetMax(values, count) : 1.0;
}

} // namespace

const QString MainWindow::LineEnd = QStringLiteral("\n");

MainWindow::MainWindow(std::unique_ptr<ClassDB> database)
    : db(std::move(database))
    , news_(*this)
    , computedRho_(std::numeric_limits<double>::quiet_NaN())
{
    // The controls' opening code already uses the database and the propeller.
    IsOpen = false;
    prop = std::make_unique<ClassProp>(db.get());
    rpmStore_.setSingleShot(true);
    rpmStore_.setInterval(RpmStoreDelayMs);
    connect(&rpmStore_, &QTimer::timeout, this, ExceptionBarrier::Guard([this] {
                if (!storeRpm())
                    showStoredRpm();
            }));
    Layout();
}

MainWindow::~MainWindow()
{
    // A window deleted without closing (the program ending) still closes its file.
    // The editors work on this window's propeller and database, so they go first,
    // while both still exist; then the propeller, which refers to the database.
    storeRpm();
    news_.Stop();
    if (db) {
        db->BecameReadOnly = nullptr;
        db->DamageFound = nullptr;
        db->Replaced = nullptr;
    }
    delete PropDia.data();
    delete profdia.data();
    prop.reset();
    if (db)
        db->CloseDB();
}

void MainWindow::Layout()
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Harnveld"));
    SetFixedContent(640, 440, true, true);
}

void MainWindow::CreateControls()
{
    _CreateControls0();
    AddMenuHandlers();
}

void MainWindow::_CreateControls0()
{
    QWidget* c = Content();

    canv = new ClassDiaCanvas(c);
    canv->setObjectName(QStringLiteral("canv"));
    canv->setGeometry(0, 0, 640, 364);
    canv->ValueDragged = [this](int32_t dx, int32_t dy) { canv_ValueDragged(dx, dy); };
    canv->MouseClick = [this](int32_t x, int32_t y) { canv_MouseClick(x, y); };
    canv->Paint = [this](Graphics& g) { canv_Paint(g); };
    OnControlOpen([this] { canv_Open(); });
    // The thumbnails follow in the Tab order, top to bottom, with room for the
    // focus frame around each. They are there once the diagrams are drawn.
    for (std::size_t slot = 0; slot < Thumbnail.size(); ++slot) {
        auto* thumb = new FocusPlace(canv);
        thumb->setObjectName(QStringLiteral("Thumbnail_%1").arg(slot));
        thumb->setGeometry(IconX - 4, IconY[slot] - 4, IconW + 8, IconH + 8);
        thumb->setToolTip(QStringLiteral("Return or Space shows this diagram large"));
        thumb->Chosen = [this, slot] { Thumbnail_Action(int32_t(slot)); };
        thumb->hide();
        Thumbnail[slot] = thumb;
    }

    PopupProp = new QComboBox(c);
    PopupProp->setObjectName(QStringLiteral("PopupProp"));
    PopupProp->setGeometry(212, 379, 200, 20);
    PopupProp->setFont(pixelFont(11));
    NamePopup::Install(PopupProp);
    ChangeEvents::Bind(PopupProp, [this] { PopupProp_Change(); });
    OnControlOpen([this] { PopupProp_Open(); });

    EditF_n = new QLineEdit(QStringLiteral("10000"), c);
    EditF_n->setObjectName(QStringLiteral("EditF_n"));
    EditF_n->setGeometry(464, 379, 48, 22);
    EditF_n->setFont(pixelFont(11));
    EditF_n->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EditF_n->installEventFilter(this);
    NumberFit::Install(EditF_n);
    ChangeEvents::Bind(EditF_n, [this] { EditF_n_TextChange(); });
    OnControlOpen([this] { EditF_n_Open(); });

    StaticText2 = makeLabel(c, "StaticText2", QStringLiteral("H/D"), {256, 404, 50, 16}, Qt::AlignLeft);
    StaticText3 = makeLabel(c, "StaticText3", QStringLiteral("n[rpm]"), {417, 379, 44, 20}, Qt::AlignRight);

    BevelButton1 = new QPushButton(QStringLiteral("Result table"), c);
    BevelButton1->setObjectName(QStringLiteral("BevelButton1"));
    BevelButton1->setGeometry(528, 379, 92, 20);
    BevelButton1->setFont(pixelFont(11));
    BevelButton1->setAutoDefault(false);
    ChangeEvents::Bind(BevelButton1, [this] { BevelButton1_Action(); });

    canv_pic = new ClassDiaCanvas(c);
    canv_pic->setObjectName(QStringLiteral("canv_pic"));
    canv_pic->setGeometry(18, 364, 180, 40);
    canv_pic->setToolTip(QStringLiteral("Double-click to open propeller window"));
    canv_pic->DoubleClick = [this](int32_t x, int32_t y) { canv_pic_DoubleClick(x, y); };

    StaticText1 = makeLabel(c, "StaticText1", QStringLiteral("Profilename"), {18, 404, 180, 16}, Qt::AlignHCenter);
    // A long airfoil name keeps its start and its end, which tell it from others.
    NumberFit::InstallName(StaticText1);
    StaticText4 = makeLabel(c, "StaticText4", QStringLiteral("P/D"), {212, 404, 22, 16}, Qt::AlignLeft);
    StaticText5 = makeLabel(c, "StaticText5", QStringLiteral("0.7"), {235, 408, 20, 16}, Qt::AlignLeft, 9);
    StaticText6 = makeLabel(c, "StaticText6", QStringLiteral("tau"), {326, 404, 180, 16}, Qt::AlignLeft);
    StaticText7 = makeLabel(c, "StaticText7", QString(), {510, 404, 120, 16}, Qt::AlignLeft);
    // Pitch ratio and blade-angle adjustment are shown shortened, never cut.
    NumberFit::Install(StaticText2);
    NumberFit::Install(StaticText6);
    NumberFit::Install(StaticText7);
}

void MainWindow::AddMenuHandlers()
{
    MenuCommands::Bind(this, QStringLiteral("EditImportProfile"), [this] { return _EditImportProfile_Action(); });
    MenuCommands::Bind(this, QStringLiteral("EditImportProps"), [this] { return _EditImportProps_Action(); });
    MenuCommands::Bind(this, QStringLiteral("EditPropeller"), [this] { return _EditPropeller_Action(); });
    MenuCommands::Bind(this, QStringLiteral("EditProfile"), [this] { return _EditProfile_Action(); });
    MenuCommands::Bind(this, QStringLiteral("FilePrint"), [this] { return _FilePrint_Action(); });
    MenuCommands::Bind(this, QStringLiteral("FileCloseWindow"), [this] { return _FileCloseWindow_Action(); });
    MenuCommands::BindEnableMenuItems(this, [this] { Event_EnableMenuItems(); });
}

// Without a propeller there is nothing to print, as there is no result table.
void MainWindow::Event_EnableMenuItems()
{
    GreyUnless(QStringLiteral("FilePrint"), listed(prop->id));
}

// --- Lifecycle ------------------------------------------------------------

void MainWindow::Event_Open()
{
    App::InstallMenuBar(this);
    showTitle();
    // After the title: the entry keeps the title it was made with.
    mItem = App::AddWindowItemFor(this);
    IsOpen = true;
    if (db) {
        db->BecameReadOnly = [this] { DatabaseReadOnly(); };
        // It may come in the middle of a read: the windows read again once it is over.
        db->DamageFound = [this] {
            QTimer::singleShot(0, this, ExceptionBarrier::Guard([this] { DatabaseDamaged(); }));
        };
        db->Replaced = [this] {
            QTimer::singleShot(0, this, ExceptionBarrier::Guard([this] { DatabaseReplaced(); }));
        };
        news_.Listen(db->DatabaseFile());
    }
    // Selecting the remembered propeller loads, computes and shows it.
    Globals::SetToTag(PopupProp, NumberText::Val(Globals::FromPrefs(QStringLiteral("prop"))));
    // None loaded ("New" on an empty file opens the editor): no placeholder stays.
    if (prop->id < 1)
        Result2Display();
}

void MainWindow::showTitle()
{
    SetFileTitle(QStringLiteral("Harnveld: ") + (db ? db->DisplayName() : QString()), db && db->IsReadOnly());
}

// The damage was told once; from now on the titles say why nothing is saved.
void MainWindow::DatabaseReadOnly()
{
    showTitle();
    if (PropDialog* editor = propEditor())
        editor->DatabaseReadOnly();
    if (auto* editor = dynamic_cast<ProfDialog*>(profdia.data()))
        editor->DatabaseReadOnly();
}

// An index of a damaged file may have left rows out of what was read through it (a
// polar short of points) or led to another row. What was shown as stored is read
// again; what the user typed and has not saved stays as typed: the propeller
// editor's propeller keeps its fields (its airfoil is read again), the airfoil
// editor's airfoil all of it, and the speed of rotation the field's text. The
// lists are read by scanning their tables, past every index already.
void MainWindow::DatabaseDamaged()
{
    if (!db || !db->IsOpen())
        return;
    PropDialog* editor = propEditor();
    if (prop->id < 1 || (editor && editor->HasEdits())) {
        reloadAirfoil();
    } else {
        const int32_t rpm = prop->lastrpm;
        prop->DB2Prop(prop->id);
        prop->lastrpm = rpm;
    }
    if (editor)
        editor->StoredReadAgain();
    if (auto* airfoils = dynamic_cast<ProfDialog*>(profdia.data()))
        airfoils->StoredReadAgain();
    if (IsOpen)
        Result2Display();
}

void MainWindow::DatabaseReplaced()
{
    ShowFileAsItStands();
    TellOthers(QString(), 0, RecordNews::Change::Replaced);
}

// A key of the file as it now stands may name another record than the one read
// under it before, so nothing read before is shown with what is read now: the
// propeller shown is loaded again under its key, with its own name, values and
// speed of rotation, as choosing it does, and where the key is gone nothing of a
// propeller is shown. Edits typed in an editor cannot be stored in the file and
// belong to none of its rows: they stay as typed, as a new record, as after a
// delete in another window (their airfoil read again under its key), and this
// window shows the record the file now holds under their key, as it shows the
// stored propeller while any new one is made.
void MainWindow::ShowFileAsItStands()
{
    if (!db || !db->IsOpen())
        return;
    PropDialog* editor = propEditor();
    // Beside a new propeller in the editor, the stored one the window shows.
    const int32_t shown = prop->id >= 1 ? prop->id : PopupProp->currentData().toInt();
    if (!Prop2Popup()) {
        // What reads as nothing names no other records: every window keeps what
        // it read, and only what needs the file goes grey.
        if (db->ReadsAsNothing()) {
            DatabaseReadOnly();
            return;
        }
        // A list that cannot be read keeps nothing of the file it was read from.
        const QSignalBlocker block(PopupProp);
        PopupProp->clear();
    }
    int32_t besideEdits = 0;
    if (editor && editor->HasEdits()) {
        besideEdits = shown;
        prop->id = 0;
        prop->changedElsewhere.reset();
        reloadAirfoil();
    } else if (listed(prop->id)) {
        loadPropeller(prop->id);
    } else {
        prop->id = 0;
        prop->name.clear();
        Globals::ToPrefs(QStringLiteral("prop"), QStringLiteral("0"));
    }
    showListRow();
    if (editor)
        editor->FileReplaced();
    if (auto* airfoils = dynamic_cast<ProfDialog*>(profdia.data()); airfoils && Globals::WindowExists(profdia))
        airfoils->FileReplaced();
    const QString withdrawn = QStringLiteral("No results: ") + db->ReplacedText();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* table = dynamic_cast<ListWindow*>(w); table && table->main == this)
            table->Withdraw(withdrawn);
    if (listed(besideEdits))
        showStoredBesideEdits(besideEdits);
    else if (IsOpen)
        Result2Display();
}

// The propeller object keeps every value the editor shows, which its next
// computation takes again.
void MainWindow::showStoredBesideEdits(int32_t key)
{
    prop->KeepAcross([&] {
        loadPropeller(key);
        showListRow();
        if (IsOpen)
            Result2Display();
    });
}

// The editors work on this window's propeller and database, so none may outlive
// them: an editor that refuses to close (its record unsaved) keeps this window,
// and with it the database, open. Both are asked before either closes, so a
// Cancel at the second finds the first as it was.
bool MainWindow::Event_CancelClose(bool appQuitting)
{
    Q_UNUSED(appQuitting);
    return !WindowBase::CloseTogether({PropDia, profdia});
}

void MainWindow::Event_Close()
{
    storeRpm();
    news_.Stop();
    if (db)
        db->CloseDB();
    if (mItem)
        mItem->Close();
}

bool MainWindow::_FileCloseWindow_Action()
{
    close();
    return false;
}

// --- Canvas -----------------------------------------------------------------

void MainWindow::canv_Open()
{
    canv_pict.Fit(canv);
}

// Painting only copies the picture: uncovering the window never recomputes.
void MainWindow::canv_Paint(Graphics& g)
{
    if (IsOpen)
        canv_pict.Show(g);
}

void MainWindow::canv_ValueDragged(int32_t dx, int32_t dy)
{
    Q_UNUSED(dx);
    if (dy == 0)
        return;
    // Whole revolutions, as the field takes them.
    double r = std::trunc(NumberText::Entry(EditF_n->text()).value_or(0)) + double(dy) * RpmPerPixel;
    r = std::min(std::max(LowestDragRpm, r), HighestDragRpm);
    // The field's change handler stores lastrpm before the calculation reads it.
    ChangeEvents::SetText(EditF_n, NumberText::Str(r));
    // A step computes and draws and never waits for the disk.
    const QScopedValueRollback step(dragStep_, true);
    Result2Display();
}

int32_t MainWindow::DiagramAfterClick(int32_t selected, int32_t x, int32_t y)
{
    if (x < IconX || x > IconX + IconW)
        return -1;
    if (y >= IconY[0] && y <= IconY[0] + IconH)
        return selected == 0 ? 1 : 0;
    if (y >= IconY[1] && y <= IconY[1] + IconH)
        return (selected == 0 || selected == 1) ? 2 : 1;
    if (y >= IconY[2] && y <= IconY[2] + IconH)
        return selected == 3 ? 2 : 3;
    return -1;
}

void MainWindow::canv_MouseClick(int32_t x, int32_t y)
{
    showLarge(DiagramAfterClick(diagramselect, x, y));
}

void MainWindow::Thumbnail_Action(int32_t slot)
{
    const int32_t s = std::clamp(slot, 0, 2);
    showLarge(DiagramAfterClick(diagramselect, IconX + IconW / 2, IconY[s] + IconH / 2));
}

void MainWindow::showLarge(int32_t chosen)
{
    if (chosen < 0)
        return;
    diagramselect = chosen;
    Globals::ToPrefs(QStringLiteral("diagram"), QString::number(diagramselect));
    if (IsOpen)
        Result2Display();
}

// --- Speed of rotation -------------------------------------------------------

void MainWindow::EditF_n_Open()
{
    ChangeEvents::SetText(EditF_n, QString::number(prop->lastrpm));
}

namespace {

// A speed of rotation is a whole number of revolutions per minute, above 0.
const ConfirmedEntry::Rule RpmRule{[](const QString& text) -> std::optional<double> {
                                       const std::optional<int32_t> rpm = NumberText::WholeEntry(text);
                                       if (rpm && *rpm >= 1)
                                           return *rpm;
                                       return std::nullopt;
                                   },
                                   QStringLiteral("The speed of rotation needs a whole number above 0.")};

} // namespace

// Typing stores a speed the field takes, and computes nothing; any other text
// waits for its confirmation, which shows the speed in use again.
void MainWindow::EditF_n_TextChange()
{
    const std::optional<double> rpm = RpmRule.read(EditF_n->text());
    if (!rpm)
        return;
    Globals::ToPrefs(QStringLiteral("n"), EditF_n->text());
    prop->lastrpm = NumberText::ToInt32(*rpm);
    // A propeller loaded for news from another window comes with the speed as
    // stored: nothing of it is this window's to store later.
    if (!news_.Showing())
        rpmToStore_ = true;
}

// Return computes the speed typed, again if need be.
bool MainWindow::EditF_n_KeyDown(const QString& key)
{
    if (key != LineEnd && key != QStringLiteral("\n") && key != QStringLiteral("\r"))
        return false;
    if (takeRpm())
        Result2Display();
    return true;
}

// Leaving the field computes the speed typed when it is not the one shown.
void MainWindow::EditF_n_Confirm()
{
    if (EditF_n->text() != rpmInUse() && takeRpm())
        Result2Display();
}

// The row takes the speed inside a unit of writes of its own, which commits at
// once: no lock of the file outlives the call. A write the file did not take
// (another program holds it, or it turned read-only) was told by the database.
bool MainWindow::storeRpm()
{
    rpmStore_.stop();
    if (!heldRpm_)
        return true;
    const PropRpm held = *std::exchange(heldRpm_, std::nullopt);
    // Read-only since the speed was computed: told as the file turned so.
    if (!db || !db->IsOpen() || db->IsReadOnly())
        return true;
    // Only into the row this window read: one that another program changed since
    // takes nothing, and the window shows the file as it stands.
    const bool shown = held.id == prop->id;
    if (db->SetEntry(QStringLiteral("Props"), QStringLiteral("rpm"), held.id, DbValue(held.rpm),
                     shown ? &prop->storedPrint : nullptr)) {
        storedRpm_ = held;
        return true;
    }
    if (const std::optional<RowPrint::Found> found = db->NotAsRead()) {
        rpmNotStored(*found);
        return true;
    }
    return !shown || held.rpm != prop->lastrpm;
}

// A speed the file did not take is not shown as in force. The row is read as the
// file holds it now; where another program keeps even readers out, the speed it
// held when this window last read or stored it stands in.
void MainWindow::showStoredRpm()
{
    std::optional<int32_t> rpm;
    const bool show = db->SetShowErrors(false);
    const auto row = db->ReadByKey(QStringLiteral("Props"), {QStringLiteral("myid")}, {DbValue(prop->id)}, true);
    db->SetShowErrors(show);
    if (row && !row->Eof())
        rpm = row->Field(QStringLiteral("rpm")).IntegerValue();
    else if (storedRpm_ && storedRpm_->id == prop->id)
        rpm = storedRpm_->rpm;
    if (!rpm || *rpm < 1)
        return;
    storedRpm_ = PropRpm{prop->id, *rpm};
    ChangeEvents::SetText(EditF_n, QString::number(*rpm));
    rpmToStore_ = false; // it is the stored one
    Result2Display();
}

QString MainWindow::rpmInUse() const
{
    return QString::number(results.rpm >= 1 ? results.rpm : prop->lastrpm);
}

// An empty or refused text computes and stores nothing: the field shows the speed
// of the results again.
bool MainWindow::takeRpm()
{
    return ConfirmedEntry::Take(EditF_n, rpmInUse(), RpmRule).has_value();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Another window, or a question it asks, takes the focus without the field
    // being left: the speed is not computed in the middle of that.
    if (watched == EditF_n && event->type() == QEvent::FocusOut && ConfirmedEntry::Confirms(event)
        && static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason)
        ExceptionBarrier::Run([this] { EditF_n_Confirm(); });
    if (watched == EditF_n && event->type() == QEvent::KeyPress) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        const QString key = KeyText::Of(*keyEvent);
        if (key.isEmpty())
            return false;
        bool consumed = false;
        ExceptionBarrier::Run([&] { consumed = EditF_n_KeyDown(key); });
        return consumed;
    }
    return WindowBase::eventFilter(watched, event);
}

// --- Propeller choice ---------------------------------------------------------

void MainWindow::PopupProp_Open()
{
    Prop2Popup();
}

void MainWindow::PopupProp_Change()
{
    const int i = PopupProp->currentIndex();
    const int n = PopupProp->count();
    if (i < 0)
        return;
    if (i == n - 1) {
        // "New" is a command, not a propeller: the list stays on the current one.
        Globals::SetToTag(PopupProp, prop->id);
        ItemEditWindow(QStringLiteral("Props"), 0);
        return;
    }
    const int32_t chosen = NumberText::ToInt32(PopupProp->itemData(i).toDouble());
    // The editor edits this very propeller: its unsaved changes are asked about
    // before another propeller is loaded over them, never after.
    if (chosen != prop->id) {
        if (PropDialog* editor = propEditor()) {
            // The list shows the propeller asked about until the answer.
            {
                const QSignalBlocker block(PopupProp);
                PopupProp->setCurrentIndex(Globals::IndexFromTag(PopupProp, prop->id));
            }
            const bool leave = editor->CheckSaved();
            const QSignalBlocker block(PopupProp);
            PopupProp->setCurrentIndex(Globals::IndexFromTag(PopupProp, leave ? chosen : prop->id));
            if (!leave)
                return;
        }
    }
    loadPropeller(chosen);
    if (IsOpen)
        Result2Display();
    if (Globals::WindowExists(PropDia))
        ItemEditWindow(QStringLiteral("Props"), prop->id);
    if (Globals::WindowExists(profdia))
        ItemEditWindow(QStringLiteral("Profile"), prop->prof.id);
}

// Each click opens one more table; the title names the rpm the shown results
// were computed at, not the field's text, which may have been typed since.
void MainWindow::BevelButton1_Action()
{
    // Grey without results: a table would hold nothing but its headings.
    if (results.count < 1)
        return;
    if (ListWindow* table = ListWindow::Open(resultsName_, resultsAirfoil_, results.rpm)) {
        table->main = this;
        table->PopulateBox(results);
    }
}

// --- Calculation and display --------------------------------------------------

void MainWindow::werte()
{
    const double rho = NumberText::Val(Globals::FromPrefs(QStringLiteral("rho")));
    results = CalculatePerformance(*prop, rho);
    computedRho_ = rho;
    resultsName_ = prop->name;
    resultsAirfoil_ = prop->prof.name;
}

// Only a confirmed density reaches the results shown, and only where they came
// from another. The propeller and the rpm
// stay; result tables already open keep the numbers they were opened with.
void MainWindow::DensityChanged()
{
    if (!IsOpen || !db || !db->IsOpen() || std::isnan(computedRho_))
        return;
    if (NumberText::Val(Globals::FromPrefs(QStringLiteral("rho"))) == computedRho_)
        return;
    Result2Display();
}

// What is shown is the propeller of the list: without one (none stored, the "-"
// row, one just deleted or still being made in the editor) the window shows nothing
// of a propeller, neither results nor labels nor the airfoil hint.
void MainWindow::Result2Display()
{
    // Without a propeller and its airfoil no thumbnail is drawn: there is nothing
    // for the keyboard to choose, and no frame to draw around an empty place.
    const bool thumbnails = listed(prop->id) && prop->prof.id >= 1;
    for (FocusPlace* thumb : Thumbnail)
        thumb->setVisible(thumbnails);
    if (!listed(prop->id)) {
        StaticText1->setText(QString());
        StaticText2->setText(QString());
        StaticText6->setText(QString());
        StaticText7->setText(QString());
        // Plain setText raises no change handler: "n" and the propeller keep their speed.
        EditF_n->setText(QString());
        EditF_n->setEnabled(false);
        ClearResults();
        return;
    }
    EditF_n->setEnabled(true);
    const QString bladeAngle = QStringLiteral("Blade angle adjust ") + NumberText::Str(prop->tau) + QStringLiteral("°");
    StaticText7->setText(ChordFactorText(prop->tf));
    if (prop->prof.id >= 1) {
        werte();
        // A result without points, or with too few for a curve, still shows its
        // diagrams' frames, and why they hold no curve.
        canv_pict.Draw([this](Graphics& g) {
            DiaShow(g);
            DrawNoResult(g, NoResultText());
        });
        BevelButton1->setEnabled(results.count >= 1);
        canv_pic->SetBackdrop(prop->prof.pic);
        StaticText1->setText(prop->prof.name);
        StaticText2->setText(NumberText::FormatSignificant(prop->HD[7], QStringLiteral("##.00")));
        StaticText6->setText(bladeAngle);
        // Only a speed set here is stored, once computed: a redraw for another
        // reason (news from another window on the file, another diagram chosen)
        // leaves the row with what another window may have stored since.
        // A read-only file was told once at open; every display would fail again.
        // A field without a number computes nothing, and the row keeps the speed
        // last computed (0 would read back as a propeller that never had one).
        if (rpmToStore_ && !news_.Showing() && !db->IsReadOnly() && prop->lastrpm >= 1) {
            heldRpm_ = PropRpm{prop->id, prop->lastrpm};
            rpmToStore_ = false;
        }
        canv->Refresh();
        // A drag's speed reaches the file once the drag ends or pauses; any other
        // showing stores what is held at once.
        if (dragStep_) {
            if (heldRpm_)
                rpmStore_.start();
        } else if (!storeRpm()) {
            showStoredRpm();
        }
        return;
    }
    StaticText1->setText(QString());
    StaticText2->setText(QString());
    StaticText6->setText(bladeAngle);
    ClearResults();
    canv->DrawOnScreen([this](Graphics& g) { DrawProfileHint(g, canv->width(), canv->height()); });
}

// The row is no longer the propeller shown: nothing goes into it, and the window
// shows the file as it now stands. Edits typed in the editor stay, and its Save
// asks; without them the propeller shown changes, which is said.
void MainWindow::rpmNotStored(const RowPrint::Found& found)
{
    const PropDialog* editor = propEditor();
    const bool told = !(editor && editor->HasEdits());
    const QString what = WindowNews::ChangedByAnotherProgram(QStringLiteral("propeller"), prop->name, found);
    news_.FoundChanged(QStringLiteral("Props"), prop->id, found.gone);
    if (told)
        Prompts::Current().MsgBox(QStringLiteral("The speed of rotation was not stored. ") + what);
}

// The results are computed with the chords times the factor, which is never
// stored: while it is not 1 the window says so, or its numbers would pass for
// those of the stored propeller.
QString MainWindow::ChordFactorText(double factor)
{
    if (factor == 1)
        return QString();
    return QStringLiteral("Chord factor ") + NumberText::Str(factor);
}

QString MainWindow::NoResultText() const
{
    // The result table lists such points all the same.
    if (results.count >= 1 && results.count < ClassDiagram::FewestCurvePoints)
        return QStringLiteral("Only %1 at %2 rpm: too few to draw a curve.")
            .arg(results.count == 1 ? QStringLiteral("1 point") : QStringLiteral("%1 points").arg(results.count),
                 NumberText::Str(qint64(results.rpm)));
    using Empty = PerformanceResults::Empty;
    switch (results.empty) {
    case Empty::NoThrust:
        return QStringLiteral("The propeller gives no positive thrust at %1 rpm.").arg(NumberText::Str(qint64(results.rpm)));
    case Empty::NoSpeed: return QStringLiteral("No result: the speed of rotation is not above 0.");
    case Empty::NoSize: return QStringLiteral("No result: the propeller needs a diameter and blades.");
    case Empty::NoPolars: return QStringLiteral("No result: the airfoil has no polar points.");
    case Empty::NoAir: return QStringLiteral("No result: the air density must be above 0.");
    default: return QString();
    }
}

void MainWindow::DrawNoResult(Graphics& g, const QString& text)
{
    if (text.isEmpty())
        return;
    g.ForeColor = 0xFF0000;
    g.Bold = true;
    g.Italic = false;
    g.Underline = false;
    g.TextSize = 12;
    // In the middle of the large diagram's plot, on white where it crosses the grid.
    const double plotWidth = diagramselect == 0 ? LargeW - 40 : LargeW;
    const double width = g.StringWidth(text);
    const int32_t x = NumberText::ToInt32(LargeX + std::max(0.0, (plotWidth - width) / 2));
    const int32_t y = LargeY + LargeH / 2;
    const int32_t top = NumberText::ToInt32(std::floor(y - g.CapHeight())) - 3;
    const int32_t bottom = y + NumberText::ToInt32(std::ceil(g.Descent())) + 3;
    g.ClearRect(x - 4, top, NumberText::ToInt32(std::ceil(width)) + 8, bottom - top);
    g.DrawString(text, x, y);
}

void MainWindow::DrawProfileHint(Graphics& g, int32_t width, int32_t height)
{
    g.ForeColor = 0xFF0000;
    g.Bold = true;
    g.TextSize = 12;
    const int32_t x = NumberText::ToInt32((width - g.StringWidth(HintText)) / 2);
    const int32_t y = NumberText::ToInt32(height / 2.0);
    g.DrawString(HintText, x, y);
}

// The picture is cleared too: a propeller without results must not show the
// diagrams of the one before as its own.
void MainWindow::ClearResults()
{
    results.count = 0;
    results.rpm = prop->lastrpm;
    BevelButton1->setEnabled(false);
    canv_pict.Clear();
    canv->Clear();
    canv_pic->Clear();
}

void MainWindow::DiaShow(Graphics& g)
{
    g.ClearRect(0, 0, canv->width(), canv->height());
    // The thumbnails come after the large diagram; its labels keep clear of their column.
    ClassDiagram::Reserve(g, ThumbnailColumn(g));
    const int32_t selected = std::clamp(diagramselect, 0, 3);
    switch (selected) {
    case 0: Plot_S(g, LargeX, LargeY, LargeW, LargeH); break;
    case 1: Plot_Eta(g, LargeX, LargeY, LargeW, LargeH); break;
    case 2: Plot_ks(g, LargeX, LargeY, LargeW, LargeH); break;
    default: Plot_kp(g, LargeX, LargeY, LargeW, LargeH); break;
    }
    int slot = 0;
    for (int32_t k = 0; k < 4; ++k) {
        if (k == selected)
            continue;
        const int32_t y = IconY[slot++];
        switch (k) {
        case 0: Plot_S_Icon(g, IconX, y, IconW, IconH); break;
        case 1: Plot_Eta_Icon(g, IconX, y, IconW, IconH); break;
        case 2: Plot_ks_icon(g, IconX, y, IconW, IconH); break;
        default: Plot_kp_icon(g, IconX, y, IconW, IconH); break;
        }
    }
}

QRectF MainWindow::ThumbnailColumn(Graphics& g)
{
    g.TextSize = IconTitleSize;
    g.Bold = false;
    g.Italic = false;
    g.Underline = false;
    // A title is centred over its thumbnail and may be wider.
    double right = IconX + IconW + 1;
    for (const char* title : DiagramTitles) {
        const double width = g.StringWidth(QString::fromLatin1(title));
        right = std::max(right, NumberText::ToInt32((IconX + IconW / 2.0) - width / 2) + width);
    }
    return QRectF(0, 0, right, std::max(g.Height(), IconY[2] + IconH + 1));
}

int32_t MainWindow::Stringwidth(const QString& text, int32_t size)
{
    // Measured on a picture like the one the diagrams are drawn into, so the
    // width is that of the labels drawn.
    if (measure_.isNull())
        measure_ = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    if (measure_.isNull())
        return 0;
    PainterGraphics g(&measure_);
    g.TextSize = size;
    return NumberText::ToInt32(g.StringWidth(text));
}

int32_t MainWindow::ThirdAxisOffset(int32_t labelWidth)
{
    return std::clamp(labelWidth + 10, 40, 50);
}

void MainWindow::Plot_S(Graphics& g, int32_t x, int32_t y, int32_t w, int32_t h)
{
    ClassDiagram* d = canv ? canv->dia.get() : nullptr;
    if (!d)
        return;
    const PerformanceResults& r = results;
    d->Placement(x, y, w - 40, h);
    d->scaleX(0, maxOf(r.vl, r.count), 0);
    d->scaleY(0, 1.0, 10);
    d->SetScaleY(1, 0, maxOf(r.S, r.count));
    d->SetScaleY(2, 0, maxOf(r.P, r.count));
    d->SetScaleY(3, 0, 1.0);
    // The efficiency axis stands clear of the power labels: beyond the top one, and where
    // a wider one would reach its ticks, beyond that one as far as the offset goes.
    int32_t offset = ThirdAxisOffset(Stringwidth(NumberText::Str(d->maxY2Val), 11));
    g.TextSize = 11;
    g.Bold = false;
    double widest = 0;
    for (const QString& label : d->YScaleTexts(2))
        widest = std::max(widest, g.StringWidth(label));
    if (4 + widest + ClassDiagram::LabelGapX > offset - 2)
        offset = std::max(offset, ThirdAxisOffset(NumberText::ToInt32(std::ceil(widest))));
    d->Y3Pos = d->baseX + d->sizeX + offset;
    // Drawn after the power labels, which must not reach it.
    d->ReserveYAxis(g, d->Y3Pos, 3, 2);
    d->DrawGrid(g, GridGrey, 1);
    d->DrawTitle(g, 0, 0, Black, 14, true, false, false, QString::fromLatin1(DiagramTitles[0]));
    d->DrawXTitle(g, Black, 12, 0, 0, true, false, false, QStringLiteral("v [m/s]"));
    d->DrawXAxis(g, 0, Black, 2);
    d->DrawXScale(g, 0, Black, 11);
    d->DrawYTitle(g, 0, 0, Blue, 12, true, false, false, QStringLiteral("Thrust [N]"));
    d->DrawYAxis(g, 0, Blue, 1, 2);
    d->DrawYScale(g, 0, Blue, 11, 1);
    d->DrawYTitle(g, d->Y2Pos, 0, Red, 12, true, false, false, QStringLiteral("P [W]"));
    d->DrawYAxis(g, d->Y2Pos, Red, 2, 2);
    d->DrawYScale(g, d->Y2Pos, Red, 11, 2);
    d->DrawYAxis(g, d->Y3Pos, Green, 3, 2);
    d->DrawYScale(g, d->Y3Pos, Green, 11, 3);
    d->DrawYTitle(g, d->Y3Pos, 0, Green, 12, true, false, false, QStringLiteral("Eta"));
    if (r.count > 0) {
        d->Plot(g, Blue, 2, 0, r.vl, r.S, r.count, 1);
        d->Plot(g, Red, 2, 0, r.vl, r.P, r.count, 2);
        d->Plot(g, Green, 2, 0, r.vl, r.eta, r.count, 3);
    }
}

void MainWindow::Plot_Eta(Graphics& g, int32_t x, int32_t y, int32_t w, int32_t h)
{
    ClassDiagram* d = canv ? canv->dia.get() : nullptr;
    if (!d)
        return;
    const PerformanceResults& r = results;
    d->Placement(x, y, w, h);
    d->scaleX(0, maxOf(r.J, r.count), 0);
    d->scaleY(0, 1.0, 10);
    d->DrawGrid(g, GridGrey, 1);
    d->DrawTitle(g, 0, 0, Black, 14, true, false, false, QString::fromLatin1(DiagramTitles[1]));
    d->DrawXAxis(g, 0, Black, 2);
    d->DrawXScale(g, 0, Black, 11);
    d->DrawXTitle(g, Black, 12, 0, 0, true, false, false, QStringLiteral("J"));
    d->DrawYAxis(g, 0, Green, 1, 2);
    d->DrawYAxis(g, d->Y2Pos, Green, 2, 2);
    d->DrawYScale(g, 0, Green, 11, 1);
    d->DrawYTitle(g, 0, 0, Green, 12, true, false, false, QStringLiteral("Eta"));
    if (r.count > 0) {
        d->Plot(g, Green, 2, 0, r.J, r.eta, r.count, 1);
        d->Plot(g, Green, 2, 1, r.J, r.etaid, r.count, 1);
        const int32_t left = d->baseX;
        const int32_t top = d->baseY - d->sizeY;
        d->DrawLegend(g, Green, 10, left + 20, top + 20, 0, QStringLiteral("real"));
        d->DrawLegend(g, Green, 10, left + 20, top + 32, 1, QStringLiteral("ideal"));
    }
}

namespace {

using Array = PerformanceResults::Array;

// The thrust and the power coefficient diagrams differ only in their data, colours,
// texts and in the order of the X scale and axis.
struct Coefficient {
    const char* title;
    uint32_t titleColor;
    uint32_t color;
    const char* axisTitle;
    const char* totalLegend;
    const Array& scaleTo; // what Y axis 1 is scaled to
    const Array& total;
    const Array& lift;
    const Array& drag;
    bool scaleBeforeAxis;
};

void coefficientDiagram(ClassDiagram& d, Graphics& g, const PerformanceResults& r, const Coefficient& c, int32_t x,
                        int32_t y, int32_t w, int32_t h)
{
    d.Placement(x, y, w, h);
    d.scaleX(0, maxOf(r.J, r.count), 0);
    d.scaleY(0, maxOf(c.scaleTo, r.count), 0);
    d.DrawGrid(g, GridGrey, 1);
    d.DrawTitle(g, 0, 0, c.titleColor, 14, true, false, false, QString::fromLatin1(c.title));
    d.DrawXTitle(g, Black, 12, 0, 0, true, false, false, QStringLiteral("J"));
    if (c.scaleBeforeAxis) {
        d.DrawXScale(g, 0, Black, 11);
        d.DrawXAxis(g, 0, Black, 2);
    } else {
        d.DrawXAxis(g, 0, Black, 2);
        d.DrawXScale(g, 0, Black, 11);
    }
    d.DrawYTitle(g, 0, 0, c.color, 12, true, false, false, QString::fromLatin1(c.axisTitle));
    d.DrawYAxis(g, 0, c.color, 1, 2);
    d.DrawYAxis(g, d.Y2Pos, c.color, 2, 2);
    d.DrawYScale(g, 0, c.color, 11, 1);
    if (r.count > 0) {
        d.Plot(g, c.color, 2, 0, r.J, c.total, r.count, 1);
        d.Plot(g, c.color, 2, 1, r.J, c.lift, r.count, 1);
        d.Plot(g, c.color, 2, 2, r.J, c.drag, r.count, 1);
        const int32_t right = d.baseX + d.sizeX;
        const int32_t top = d.baseY - d.sizeY;
        d.DrawLegend(g, c.color, 10, right - 90, top + 20, 0, QString::fromLatin1(c.totalLegend));
        d.DrawLegend(g, c.color, 10, right - 90, top + 32, 1, QStringLiteral("cf part"));
        d.DrawLegend(g, c.color, 10, right - 90, top + 44, 2, QStringLiteral("cd part"));
    }
}

} // namespace

void MainWindow::Plot_ks(Graphics& g, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (ClassDiagram* d = canv ? canv->dia.get() : nullptr) {
        const PerformanceResults& r = results;
        coefficientDiagram(*d, g, r,
                           {DiagramTitles[2], Blue, Blue, "CT", "CT total", r.ks1, r.ks, r.ks1, r.ks2, true},
                           x, y, w, h);
    }
}

void MainWindow::Plot_kp(Graphics& g, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (ClassDiagram* d = canv ? canv->dia.get() : nullptr) {
        const PerformanceResults& r = results;
        coefficientDiagram(*d, g, r,
                           {DiagramTitles[3], Black, Red, "CP", "CP total", r.kp, r.kp, r.kp1, r.kp2, false},
                           x, y, w, h);
    }
}

// --- Thumbnails ---------------------------------------------------------------

namespace {

// What tells the four thumbnails apart; the sequence is the same for all.
struct Icon {
    const char* title;
    uint32_t titleColor;
    uint32_t axis1Color;
    uint32_t axis2Color;
};

void iconFrame(ClassDiagram& d, Graphics& g, const Icon& icon)
{
    d.DrawGrid(g, GridGrey, 1);
    d.DrawTitle(g, 0, 0, icon.titleColor, IconTitleSize, false, false, false, QString::fromLatin1(icon.title));
    d.DrawXAxis(g, 0, Black, 0);
    d.DrawYAxis(g, 0, icon.axis1Color, 1, 0);
    d.DrawYAxis(g, d.Y2Pos, icon.axis2Color, 2, 0);
}

// A thumbnail over the advance ratio: Y axis 1 from 0 to yMax in parts chosen by the
// engine, the curves in the axis colour, the i-th in line style i.
void iconOverJ(ClassDiagram& d, Graphics& g, const PerformanceResults& r, const Icon& icon, double yMax,
               std::initializer_list<const Array*> curves, int32_t x, int32_t y, int32_t w, int32_t h)
{
    d.Placement(x, y, w, h);
    d.scaleX(0, maxOf(r.J, r.count), 0);
    d.scaleY(0, yMax, 0);
    iconFrame(d, g, icon);
    if (r.count > 0) {
        int32_t style = 0;
        for (const Array* curve : curves)
            d.Plot(g, icon.axis1Color, 1, style++, r.J, *curve, r.count, 1);
    }
}

} // namespace

void MainWindow::Plot_S_Icon(Graphics& g, int32_t x, int32_t y, int32_t w, int32_t h)
{
    ClassDiagram* d = canv ? canv->dia.get() : nullptr;
    if (!d)
        return;
    const PerformanceResults& r = results;
    d->Placement(x, y, w, h);
    d->scaleX(0, maxOf(r.vl, r.count), 0);
    d->scaleY(0, 1, 10);
    d->SetScaleY(1, 0, maxOf(r.S, r.count));
    d->SetScaleY(2, 0, maxOf(r.P, r.count));
    d->SetScaleY(3, 0, 1);
    iconFrame(*d, g, {DiagramTitles[0], Black, Blue, Red});
    if (r.count > 0) {
        d->Plot(g, Blue, 1, 0, r.vl, r.S, r.count, 1);
        d->Plot(g, Red, 1, 0, r.vl, r.P, r.count, 2);
        d->Plot(g, Green, 1, 0, r.vl, r.eta, r.count, 3);
    }
}

void MainWindow::Plot_Eta_Icon(Graphics& g, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (ClassDiagram* d = canv ? canv->dia.get() : nullptr) {
        const PerformanceResults& r = results;
        iconOverJ(*d, g, r, {DiagramTitles[1], Black, Green, Green}, 1, {&r.eta, &r.etaid}, x, y, w, h);
    }
}

void MainWindow::Plot_ks_icon(Graphics& g, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (ClassDiagram* d = canv ? canv->dia.get() : nullptr) {
        const PerformanceResults& r = results;
        iconOverJ(*d, g, r, {DiagramTitles[2], Blue, Blue, Blue}, maxOf(r.ks, r.count),
                  {&r.ks, &r.ks1, &r.ks2}, x, y, w, h);
    }
}

void MainWindow::Plot_kp_icon(Graphics& g, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (ClassDiagram* d = canv ? canv->dia.get() : nullptr) {
        const PerformanceResults& r = results;
        iconOverJ(*d, g, r, {DiagramTitles[3], Black, Red, Red}, maxOf(r.kp, r.count),
                  {&r.kp, &r.kp1, &r.kp2}, x, y, w, h);
    }
}

// --- Propeller list and editors -------------------------------------------------

bool MainWindow::Prop2Popup()
{
    auto rows = db->GetRecordSet(QStringLiteral("select myid,name from Props order by name"));
    if (!rows)
        return false; // the database's message was shown; the list keeps its rows
    const QSignalBlocker block(PopupProp);
    PopupProp->clear();
    for (; !rows->Eof(); rows->MoveNext())
        PopupProp->addItem(Globals::CleanName(rows->Field(QStringLiteral("name")).StringValue()),
                           rows->Field(QStringLiteral("myid")).IntegerValue());
    ListSeparator::Add(PopupProp, 0);
    PopupProp->addItem(QStringLiteral("New"), 0);
    // Qt selects the first row added; the caller decides what is selected.
    PopupProp->setCurrentIndex(-1);
    return true;
}

void MainWindow::DBchanged()
{
    Prop2Popup();
    // The propeller shown was deleted: nothing of it stays on screen.
    if (IsOpen && prop->id >= 1 && !listed(prop->id))
        Result2Display();
}

bool MainWindow::listed(int32_t id) const
{
    if (id < 1)
        return false;
    for (int row = 0; row < PopupProp->count(); ++row)
        if (PopupProp->itemData(row).toLongLong() == id)
            return true;
    return false;
}

void MainWindow::PropChanged()
{
    const int i = PopupProp->currentIndex();
    if (i < 0 || PopupProp->itemData(i).toDouble() != double(prop->id))
        Globals::SetToTag(PopupProp, prop->id);
    if (IsOpen)
        Result2Display();
}

void MainWindow::ItemEditWindow(const QString& table, int32_t id)
{
    if (table.compare(QLatin1String("Props"), Qt::CaseInsensitive) == 0) {
        // Stored only once built, so the main window treats it as not open meanwhile.
        if (!Globals::WindowExists(PropDia))
            PropDia = WindowBase::Create<PropDialog>(this);
        if (PropDialog* editor = propEditor())
            editor->SelectMsg(id);
    } else if (table.compare(QLatin1String("Profile"), Qt::CaseInsensitive) == 0) {
        if (!Globals::WindowExists(profdia))
            profdia = ProfDialog::Open(this);
        if (auto* editor = dynamic_cast<ProfDialog*>(profdia.data()))
            editor->SelectMsg(id);
    }
}

PropDialog* MainWindow::propEditor() const
{
    return Globals::WindowExists(PropDia) ? dynamic_cast<PropDialog*>(PropDia.data()) : nullptr;
}

void MainWindow::ProfileChanged(int32_t profid)
{
    if (profid != prop->prof.id)
        return;
    if (PropDialog* editor = propEditor())
        editor->ProfileChanged();
    // The airfoil editor may have stored new polars or a new offset: the results
    // follow the airfoil as stored now, also when no propeller editor reloads it.
    reloadAirfoil();
    if (IsOpen)
        Result2Display();
}

void MainWindow::ProfileDBChanged(int32_t a, int32_t b)
{
    if (PropDialog* editor = propEditor())
        editor->ProfileDBChanged(a, b);
    // The propeller's own airfoil was deleted: no result may go on from its polars.
    if (a > 0 && a == prop->prof.id
        && db->ReadByKey(QStringLiteral("Profile"), {QStringLiteral("myid")}, {DbValue(a)}, true)
               .value_or(RecordSet())
               .Eof()) {
        reloadAirfoil();
        if (IsOpen)
            Result2Display();
    }
}

void MainWindow::NewProfileDropped()
{
    if (PropDialog* editor = propEditor())
        editor->NewProfileDropped();
}

// An airfoil that no longer loads leaves the propeller without one, as loading
// the propeller does: its key must not select another airfoil in the editor's list.
void MainWindow::reloadAirfoil()
{
    prop->profil_id = prop->prof.DB2Profil(prop->prof.id);
    prop->calc_beta();
}

void MainWindow::loadPropeller(int32_t id)
{
    // The speed held for the propeller shown goes before another is read over it.
    storeRpm();
    prop->DB2Prop(id);
    storedRpm_ = PropRpm{prop->id, prop->lastrpm};
    if (prop->lastrpm == 0)
        prop->lastrpm = RpmOfANewPropeller;
    ChangeEvents::SetText(EditF_n, QString::number(prop->lastrpm));
    Globals::ToPrefs(QStringLiteral("prop"), QString::number(prop->id));
}

void MainWindow::showListRow()
{
    const QSignalBlocker block(PopupProp);
    PopupProp->setCurrentIndex(Globals::IndexFromTag(PopupProp, prop->id));
}

// --- News from the other windows on this file ----------------------------------------

void MainWindow::TellOthers(const QString& table, int32_t key, RecordNews::Change change)
{
    news_.Tell(table, key, change);
}

void MainWindow::FoundChanged(const QString& table, int32_t key, bool gone)
{
    news_.FoundChanged(table, key, gone);
}

bool MainWindow::_EditPropeller_Action()
{
    ItemEditWindow(QStringLiteral("Props"), prop->id);
    return false;
}

bool MainWindow::_EditProfile_Action()
{
    ItemEditWindow(QStringLiteral("Profile"), prop->prof.id);
    return false;
}

void MainWindow::canv_pic_DoubleClick(int32_t x, int32_t y)
{
    Q_UNUSED(x);
    Q_UNUSED(y);
    ItemEditWindow(QStringLiteral("Props"), prop->id);
}

// The imported records show up where lists are next rebuilt; the import itself
// refreshes nothing here, so the window keeps showing what it shows. The other
// windows on the file are told at the end, and read their lists again.
bool MainWindow::_EditImportProfile_Action()
{
    if (FolderImport* import = FolderImport::Run(this, db.get(), FolderImport::Kind::Profiles))
        connect(import, &FolderImport::Finished, this, ExceptionBarrier::Guard([this] {
                    TellOthers(QStringLiteral("Profile"), 0, RecordNews::Change::Saved);
                }));
    return false;
}

bool MainWindow::_EditImportProps_Action()
{
    if (FolderImport* import = FolderImport::Run(this, db.get(), FolderImport::Kind::Props))
        connect(import, &FolderImport::Finished, this, ExceptionBarrier::Guard([this] {
                    TellOthers(QStringLiteral("Props"), 0, RecordNews::Change::Saved);
                }));
    return false;
}

bool MainWindow::_FilePrint_Action()
{
    if (!listed(prop->id))
        return false;
    PrinterSetup::Print([this](PrintSurface& surface) { DrawPrintout(surface.g()); },
                        QStringLiteral("The diagrams could not be printed."));
    return false;
}

void MainWindow::DrawPrintout(Graphics& g)
{
    // Nothing of a propeller that is gone: its name and airfoil stay in prop.
    if (!listed(prop->id))
        return;
    // Long names are shortened so that the page keeps every number of the heading,
    // with as much margin on the right as on the left.
    const double room = g.Width() - 40;
    g.Bold = true;
    g.TextSize = 14;
    g.DrawString(NumberFit::CutAtEnd(prop->name, g, room), 20, 32);
    g.Bold = false;
    g.TextSize = 10;
    const QString before = EditF_n->text() + QStringLiteral("rpm    Profile ");
    QString after = QStringLiteral("    H/D0.7 ") + StaticText2->text() + QStringLiteral("    ") + StaticText6->text();
    if (!StaticText7->text().isEmpty())
        after += QStringLiteral("    ") + StaticText7->text();
    const double nameRoom = room - g.StringWidth(before) - g.StringWidth(after);
    g.DrawString(before + NumberFit::CutAtEnd(prop->prof.name, g, nameRoom) + after, 20, 56);
    // At most 80 % of the canvas size, smaller when the printable area is.
    const double cw = canv->width();
    const double ch = canv->height();
    const double s = 0.8 * std::min({1.0, g.Width() / cw, g.Height() / ch});
    g.DrawPicture(canv_pict.Plain(), 20, 64, NumberText::ToInt32(s * cw), NumberText::ToInt32(s * ch));
}
