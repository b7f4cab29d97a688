// The airfoil editor's window, its controls and its record workflow. The point
// table is in ProfDialogPoints.cpp, the picture well in ProfDialogPicture.cpp.
#include "ProfDialog.h"

#include "charts/LittleArrows.h"
#include "PolarDiagram.h"
#include "app/App.h"
#include "charts/ClassDiaCanvas.h"
#include "charts/FocusPlace.h"
#include "charts/MyCombo.h"
#include "mainwindow/MainWindow.h"
#include "model/ClassDB.h"
#include "model/ClassProfile.h"
#include "model/Globals.h"
#include "platform/ChangeEvents.h"
#include "platform/ExceptionBarrier.h"
#include "platform/GreyTip.h"
#include "platform/MenuCommands.h"
#include "platform/NumberText.h"
#include "platform/Prompts.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <span>
#include <vector>

namespace {

constexpr int kWidth = 448;
constexpr int kHeight = 440;

QFont pixelFont(int size)
{
    QFont font = QApplication::font();
    font.setPixelSize(size);
    return font;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, QRect geometry)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setFont(pixelFont(11));
    button->setAutoDefault(false);
    return button;
}

// Deletes the airfoil's polar rows of every Reynolds number that keep does not
// hold. False when a statement failed (the database wrapper showed why).
bool dropPolarRows(ClassDB& db, int32_t id, std::span<const double> keep)
{
    auto stored = db.ReadByKey(QStringLiteral("Polare"), {QStringLiteral("profil_id")}, {DbValue(id)});
    if (!stored)
        return false;
    std::vector<double> dropped;
    for (; !stored->Eof(); stored->MoveNext()) {
        const double re = stored->Field(QStringLiteral("Re")).DoubleValue();
        if (std::find(keep.begin(), keep.end(), re) == keep.end()
            && std::find(dropped.begin(), dropped.end(), re) == dropped.end())
            dropped.push_back(re);
    }
    for (double re : dropped)
        if (!db.DeletePolarRows(id, re))
            return false;
    return true;
}

// Commits the unit when all of it went well, else rolls it back; a failure that
// the database wrapper has not shown yet (the commit's own) is shown here.
bool endWrite(ClassDB& db, ClassDB::Transaction& transaction, bool ok, bool shown, const QString& failure)
{
    if (ok) {
        ok = transaction.Commit();
        shown = false;
    } else {
        transaction.Rollback();
    }
    if (!ok && !shown) {
        const QString why = db.ErrorMessage();
        Prompts::Current().MsgBox(failure + (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    }
    return ok;
}

} // namespace

ProfDialog::ProfDialog(MainWindow* mainWindow)
{
    main = mainWindow;
    db = mainWindow ? mainWindow->db.get() : nullptr;
    // The controls' opening code already uses these.
    prof = std::make_shared<ClassProfile>(db);
    IsOpen = false;
    ComboIndex = -1;
    Layout();
}

ProfDialog::~ProfDialog() = default;

ProfDialog* ProfDialog::Open(MainWindow* mainWindow)
{
    auto* editor = WindowBase::Create<ProfDialog>(mainWindow);
    editor->show();
    return editor;
}

void ProfDialog::Layout()
{
    setObjectName(QStringLiteral("ProfDialog"));
    SetFileTitle(QStringLiteral("Airfoil"), db && db->IsReadOnly());
    SetFixedContent(kWidth, kHeight, true, true);
}

// Nothing more can be stored: Save goes grey, and the title says why. Where no
// record can be read any more, none can be deleted or begun either; the airfoil
// shown stays as it was read.
void ProfDialog::DatabaseReadOnly()
{
    SetFileTitle(QStringLiteral("Airfoil"), db && db->IsReadOnly());
    if (db && db->IsReadOnly())
        PushSave->setEnabled(false);
    if (db && db->ReadsAsNothing()) {
        PushDelete->setEnabled(false);
        PushNew->setEnabled(false);
    }
}

// Damage was found: the airfoil shown as stored may have been read with rows
// missing or of another airfoil, and is read again past the indexes, on the polar
// slot shown. An airfoil with unsaved edits keeps them, as typed.
void ProfDialog::StoredReadAgain()
{
    if (edited_ || prof->id < 1)
        return;
    const int32_t slot = res_index;
    prof->DB2Profil(prof->id);
    Item2Dialog();
    if (slot > 0 && slot < prof->n_res) {
        res_index = slot;
        ShowPoints();
    }
}

// No key read before names the same airfoil now, so nothing shown is matched with
// a row of the file as it stands but what is read from it anew.
void ProfDialog::FileReplaced()
{
    if (ComboIndex < 0)
        return;
    const QString typed = Combo->currentText();
    const int32_t shown = prof->id;
    Profs2Combo();
    if (edited_) {
        prof->id = 0;
        prof->changedElsewhere.reset();
        ComboIndex = 0;
    } else {
        ComboIndex = shown >= 1 ? std::max(0, rowOfId(shown)) : 0;
    }
    Combo->LIndex = ComboIndex;
    {
        const QSignalBlocker block(Combo);
        Combo->setCurrentIndex(Combo->count() > 0 ? ComboIndex : -1);
        if (edited_)
            Combo->setEditText(typed);
    }
    PushDelete->setEnabled(ComboIndex > 0);
    PushNew->setEnabled(ComboIndex > 0);
    if (!edited_) {
        if (ComboIndex > 0) {
            StoredReadAgain();
        } else {
            clearRecord();
            PushSave->setEnabled(false);
        }
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* diagram = dynamic_cast<PolarDiagram*>(w); diagram && diagram->profdia == this)
            diagram->ProfileChanged();
    DatabaseReadOnly();
}

void ProfDialog::recordEdited()
{
    edited_ = true;
    PushSave->setEnabled(SufficientData());
}

void ProfDialog::CreateControls()
{
    _CreateControls0();
    AddMenuHandlers();
}

// --- Template settings and binding of the arrays ------------------------------------

void ProfDialog::ApplyTemplate(ProfControls::StaticT* label)
{
    label->Index = 0;
    label->setGeometry(91, 56, 40, 20);
    label->setText(QStringLiteral("Name"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setWordWrap(false);
    label->setFont(pixelFont(11));
    label->setVisible(false);
}

void ProfDialog::ApplyTemplate(ProfControls::EditF* field)
{
    field->Index = 0;
    field->setGeometry(136, 143, 40, 22);
    field->SetMultiLine(false);
    field->setFont(pixelFont(11));
}

void ProfDialog::BindEditF(ProfControls::EditF* field)
{
    // Setting the text from code raises the handler as typing does; it ignores both
    // while the editor fills its fields.
    field->BindTextChange([this, field] { EditF_TextChange(field); });
    // Return in a one-line field presses the default button, Add.
    if (QLineEdit* line = field->LineField()) {
        connect(line, &QLineEdit::returnPressed, this, ExceptionBarrier::Guard([this] {
                    if (PushAdd && PushAdd->isEnabled())
                        PushAdd_Action();
                }));
    }
}

// --- Controls -------------------------------------------------------------------------

void ProfDialog::_CreateControls0()
{
    QWidget* c = Content();
    auto guard = [](auto f) { return ExceptionBarrier::Guard(std::move(f)); };

    auto label = [&](int index, QRect geometry, const QString& text, Qt::Alignment align) {
        auto* l = new ProfControls::StaticT(index, c);
        ApplyTemplate(l);
        l->Index = index;
        l->setObjectName(QStringLiteral("StaticT_%1").arg(index));
        l->setText(text);
        l->setAlignment(align | Qt::AlignVCenter);
        l->setVisible(index != 0);
        // The labels were laid out for a narrower system font: a right-aligned text
        // that does not fit grows to the left, toward the free margin, rather than being cut.
        const int textWidth = QFontMetrics(l->font()).horizontalAdvance(text) + 2;
        if ((align & Qt::AlignRight) && textWidth > geometry.width())
            geometry.adjust(geometry.width() - textWidth, 0, 0, 0);
        l->setGeometry(geometry);
        StaticT[std::size_t(index)] = l;
    };
    auto field = [&](int index, QRect geometry, bool multiLine) {
        auto* f = new ProfControls::EditF(index, c);
        ApplyTemplate(f);
        f->Index = index;
        f->setObjectName(QStringLiteral("EditF_%1").arg(index));
        f->setGeometry(geometry);
        f->SetMultiLine(multiLine);
        BindEditF(f);
        EditF[std::size_t(index)] = f;
    };

    label(0, {91, 56, 40, 20}, QStringLiteral("Name"), Qt::AlignRight);

    Combo = new MyCombo(c);
    Combo->setObjectName(QStringLiteral("Combo"));
    Combo->setGeometry(136, 55, 196, 22);
    Combo->setFont(pixelFont(11));
    ChangeEvents::Bind(Combo, [this] { Combo_Change(); });
    connect(Combo->lineEdit(), &QLineEdit::textEdited, this, guard([this](const QString&) { Combo_TextChanged(); }));
    // Qt's editable combo box chooses the row whose text was typed once Return is
    // pressed or the box is left: another airfoil would be loaded in place of a name
    // being typed. A typed text is a name here, never a choice of row.
    disconnect(Combo->lineEdit(), &QLineEdit::editingFinished, Combo, nullptr);
    // Choosing the shown row again is no change of row, yet the list puts the row's
    // text back into the box: the name follows the text shown.
    connect(Combo, &QComboBox::activated, this, guard([this](int) { Combo_TextChanged(); }));
    OnControlOpen([this] { Combo_Open(); });

    field(1, {136, 85, 196, 50}, true);
    field(0, {136, 143, 40, 22}, false);
    for (int i = 2; i < FieldCount; ++i)
        field(i, {76 + 60 * (i - 2), 353, 60, 22}, false);

    PushDelete = makeButton(c, "PushDelete", QStringLiteral("Delete"), {24, 400, 72, 20});
    ChangeEvents::Bind(PushDelete, [this] { PushDelete_Action(); });
    PushNew = makeButton(c, "PushNew", QStringLiteral("New"), {256, 400, 50, 20});
    PushNew->setToolTip(QStringLiteral("Shift-click to copy this entry"));
    ChangeEvents::Bind(PushNew, [this] { PushNew_Action(); });
    PushSave = makeButton(c, "PushSave", QStringLiteral("Save"), {344, 400, 84, 20});
    PushSave->setEnabled(false);
    GreyTip::Install(PushSave, [this] { return saveTip(); });
    ChangeEvents::Bind(PushSave, [this] { PushSave_Action(); });

    Timer1 = new ProfControls::Timer1();
    Timer1->setParent(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->_SetWindow(this);
    Timer1->_SetIndex(0);
    Timer1->setSingleShot(true);
    Timer1->setInterval(2);
    connect(Timer1, &QTimer::timeout, this, [this] { ExceptionBarrier::Run([this] { Timer1_Action(); }); });

    label(1, {61, 144, 70, 20}, QStringLiteral("Delta Beta [°]"), Qt::AlignRight);
    label(2, {51, 88, 80, 20}, QStringLiteral("Comments"), Qt::AlignRight);

    Canv = new ClassDiaCanvas(c);
    Canv->setObjectName(QStringLiteral("Canv"));
    Canv->setGeometry(135, 10, 180, 40);
    Canv->setToolTip(QStringLiteral("Double-click to open polar diagram"));
    Canv->DropObject = [this](const QString& path) { Canv_DropObject(path); };
    Canv->DoubleClick = [this](int32_t x, int32_t y) { Canv_DoubleClick(x, y); };
    OnControlOpen([this] { Canv_Open(); });
    CanvPlace = new FocusPlace(Canv);
    CanvPlace->setObjectName(QStringLiteral("CanvPlace"));
    CanvPlace->setGeometry(Canv->rect());
    CanvPlace->setToolTip(QStringLiteral("Return or Space opens the polar diagram"));
    CanvPlace->Chosen = [this] { Canv_DoubleClick(Canv->width() / 2, Canv->height() / 2); };

    box = new QTableWidget(0, BoxColumns, c);
    box->setObjectName(QStringLiteral("box"));
    box->setGeometry(136, 174, 196, 180);
    box->setFont(pixelFont(11));
    OnControlOpen([this] { box_Open(); });
    connect(box, &QTableWidget::itemSelectionChanged, this, guard([this] { box_Change(); }));

    label(4, {12, 355, 60, 20}, QStringLiteral("Re number"), Qt::AlignRight);
    label(5, {344, 331, 80, 20}, QStringLiteral(" points"), Qt::AlignLeft);
    label(3, {362, 174, 48, 20}, QStringLiteral(" of "), Qt::AlignLeft);

    LittleArrows1 = new LittleArrows(c);
    LittleArrows1->setObjectName(QStringLiteral("LittleArrows1"));
    LittleArrows1->setGeometry(344, 174, 13, 23);
    LittleArrows1->Up = [this] { LittleArrows1_Up(); };
    LittleArrows1->Down = [this] { LittleArrows1_Down(); };

    PushAdd = makeButton(c, "PushAdd", QStringLiteral("Add"), {344, 353, 84, 20});
    PushAdd->setEnabled(false);
    PushAdd->setDefault(true);
    ChangeEvents::Bind(PushAdd, [this] { PushAdd_Action(); });
    PushRemove = makeButton(c, "PushRemove", QStringLiteral("Remove"), {344, 258, 84, 20});
    PushRemove->setEnabled(false);
    ChangeEvents::Bind(PushRemove, [this] { PushRemove_Action(); });

    // Tab goes as the eye reads: name, comments, delta beta, the points, the polar
    // arrows and Remove, the row that adds one, then the buttons below, and round
    // to the picture above the name. The window opens on the name. The fields take
    // the focus through the line or text box inside them.
    auto focusOf = [](QWidget* w) { return w->focusProxy() ? w->focusProxy() : w; };
    QWidget* const tabOrder[] = {Combo,    EditF[1], EditF[0], box,        LittleArrows1, PushRemove, EditF[2],
                                 EditF[3], EditF[4], EditF[5], PushAdd,    PushDelete,    PushNew,    PushSave,
                                 CanvPlace};
    for (std::size_t k = 1; k < std::size(tabOrder); ++k)
        QWidget::setTabOrder(focusOf(tabOrder[k - 1]), focusOf(tabOrder[k]));
}

void ProfDialog::AddMenuHandlers()
{
    MenuCommands::Bind(this, QStringLiteral("FileSave"), [this] { return _FileSave_Action(); });
    MenuCommands::Bind(this, QStringLiteral("FileCloseWindow"), [this] { return _FileCloseWindow_Action(); });
    MenuCommands::Bind(this, QStringLiteral("EditPropeller"), [this] { return _EditPropeller_Action(); });
    MenuCommands::BindEnableMenuItems(this, [this] { Event_EnableMenuItems(); });
}

QLineEdit* ProfDialog::Field(int index) const
{
    return index >= 0 && index < FieldCount ? EditF[std::size_t(index)]->LineField() : nullptr;
}

QString ProfDialog::FieldText(int index) const
{
    return index >= 0 && index < FieldCount ? EditF[std::size_t(index)]->Text() : QString();
}

void ProfDialog::SetFieldText(int index, const QString& text)
{
    if (index >= 0 && index < FieldCount)
        EditF[std::size_t(index)]->SetText(text);
}

// --- Window events -----------------------------------------------------------

void ProfDialog::Event_Open()
{
    App::InstallMenuBar(this);
    PushSave->setEnabled(false);
    mItem = App::AddWindowItemFor(this);
}

// Save stays a command while the airfoil has edits that the Save button refuses
// (a name deleted, too few points): the command then says which entry stops it.
// Edit > Propeller is the main window's, and goes with it.
void ProfDialog::Event_EnableMenuItems()
{
    if (MenuItem* item = FileSave())
        item->SetEnabled(PushSave->isEnabled() || (edited_ && !(db && db->IsReadOnly())));
    GreyUnless(QStringLiteral("EditPropeller"), mainExists());
}

// Unsaved changes are asked about, a stored airfoil's as a new one's: the record
// is the editor's own, and its edits would go with the window.
bool ProfDialog::Event_CancelClose(bool appQuitting)
{
    Q_UNUSED(appQuitting);
    return !CheckSaved();
}

void ProfDialog::Event_Close()
{
    // The main window keeps a newer editor's reference if it has one.
    if (main && main->profdia == this)
        main->profdia = nullptr;
    // A new airfoil that goes unsaved with the window is one no propeller may wait for.
    if (showsNewEntry() && mainExists())
        SendNewProfileDropped();
    if (Globals::WindowExists(poldgm))
        poldgm->close();
    if (mItem)
        mItem->Close();
}

bool ProfDialog::_FileSave_Action()
{
    PushSave_Action();
    return true;
}

bool ProfDialog::_FileCloseWindow_Action()
{
    close();
    return false;
}

bool ProfDialog::_EditPropeller_Action()
{
    if (mainExists())
        main->_EditPropeller_Action();
    return false;
}

// --- Calls into the main window ------------------------------------------------

bool ProfDialog::mainExists() const
{
    return Globals::WindowExists(main);
}

void ProfDialog::SendProfileChanged(int32_t id)
{
    if (main)
        main->ProfileChanged(id);
}

void ProfDialog::SendProfileDBChanged(int32_t a, int32_t b)
{
    if (main)
        main->ProfileDBChanged(a, b);
}

void ProfDialog::SendNewProfileDropped()
{
    if (main)
        main->NewProfileDropped();
}

bool ProfDialog::showsNewEntry() const
{
    return ComboIndex == 0 && prof->id == 0;
}

bool ProfDialog::ShiftKeyDown() const
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

// --- Choosing an airfoil --------------------------------------------------------

void ProfDialog::SelectMsg(int32_t id)
{
    // Asked while the list's handler runs (a notification of ours came back through
    // the main window): the selection waits until that handler has finished, or it
    // would change the list without loading the row.
    if (ChangeEvents::IsRunning(Combo)) {
        QTimer::singleShot(0, this, ExceptionBarrier::Guard([this, id] { SelectMsg(id); }));
        return;
    }
    // Quiet toward the main window, which asked, until the airfoil shown anew has
    // settled; where none is (the one asked for is shown, or its unsaved changes
    // kept it), the editor's own saves are told again at once.
    const bool wasOpen = IsOpen;
    IsOpen = false;
    if (id != prof->id)
        Globals::SetToTag(Combo, id);
    if (!Timer1->isActive())
        IsOpen = wasOpen;
    // A new airfoil asked for and not begun (the airfoil shown kept its unsaved
    // changes) is no request that a later new airfoil answers.
    if (id == 0 && !showsNewEntry() && mainExists())
        SendNewProfileDropped();
    BringToFront(this);
}

void ProfDialog::Combo_Open()
{
    Profs2Combo();
    Globals::SetComboToTag(Combo, prof->id);
}

void ProfDialog::Profs2Combo()
{
    // The rebuild is no choice of the user's: no change handler runs.
    const QSignalBlocker block(Combo);
    Combo->clear();
    auto rows = db ? db->GetRecordSet(QStringLiteral("select myid,name from Profile order by name"))
                   : std::optional<RecordSet>();
    if (!rows)
        return;
    Combo->addItem(QString(), 0);
    const QString nameField = QStringLiteral("name");
    const QString idField = QStringLiteral("myid");
    for (; !rows->Eof(); rows->MoveNext())
        Combo->addItem(Globals::CleanName(rows->Field(nameField).StringValue()), rows->Field(idField).IntegerValue());
}

int ProfDialog::rowOfId(int32_t id) const
{
    for (int row = 0; row < Combo->count(); ++row)
        if (Combo->itemData(row).toInt() == id)
            return row;
    return -1;
}

// Runs for every row chosen by the user and at once for every row chosen from code
// outside it; the rows it selects itself raise no second run (the change relay holds
// it off), so each path does its own bookkeeping.
void ProfDialog::Combo_Change()
{
    if (Combo->count() == 0)
        return;
    if (Combo->currentIndex() >= 0)
        Combo->LIndex = Combo->currentIndex();

    if (Combo->LIndex == ComboIndex) {
        if (!PushDelete->isEnabled()) {
            // A new airfoil chosen again: just stored, or still unsaved (nothing to load).
            if (prof->id < 1)
                return;
            prof->DB2Profil(prof->id);
            ChangeEvents::SetListIndex(Combo, Globals::IndexFromComboTag(Combo, prof->id));
            Combo->LIndex = Combo->currentIndex();
            PushDelete->setEnabled(true);
            PushNew->setEnabled(true);
            if (mainExists())
                SendProfileDBChanged(prof->id, 0);
        } else {
            ChangeEvents::SetListIndex(Combo, Combo->LIndex);
            prof->DB2Profil(prof->id);
        }
        Item2Dialog();
        ComboIndex = Combo->LIndex;
        return;
    }

    // The row chosen is taken by its airfoil: a save in the question below rebuilds
    // the list, and the same number may then belong to another airfoil.
    const int32_t chosenId = Combo->itemData(Combo->LIndex).toInt();
    const bool wasNew = showsNewEntry();
    showShownRow();
    addRowGoes_ = Combo->LIndex <= 0 && !copiesOnNew();
    const bool leave = CheckSaved();
    addRowGoes_ = true;
    // A new airfoil left without being stored: whoever waits for it waits no more.
    const bool dropped = leave && wasNew && prof->id == 0;
    if (leave && Combo->itemData(Combo->LIndex).toInt() != chosenId) {
        const int row = rowOfId(chosenId);
        if (row >= 0)
            Combo->LIndex = row;
    }
    if (leave && Combo->LIndex > 0) {
        ChangeEvents::SetListIndex(Combo, Combo->LIndex);
        ComboIndex = Combo->LIndex;
        prof->DB2Profil(Combo->itemData(Combo->currentIndex()).toInt());
        Item2Dialog();
        PushDelete->setEnabled(true);
        PushNew->setEnabled(true);
        if (dropped && mainExists())
            SendNewProfileDropped();
    } else if (leave) {
        ChangeEvents::SetListIndex(Combo, 0);
        ComboIndex = 0;
        NewItem();
        PushDelete->setEnabled(false);
        PushNew->setEnabled(false);
    } else {
        // The airfoil stays as the user left it: fields, table and name as typed.
        ChangeEvents::SetListIndex(Combo, ComboIndex);
        Combo->LIndex = ComboIndex;
        Combo->setEditText(prof->name);
        recordEdited();
    }
}

// A question about unsaved changes is about the airfoil shown: the list goes
// back to its row and name until the answer says what comes next.
void ProfDialog::showShownRow()
{
    if (PushSave->isEnabled())
        Combo->ShowRow(ComboIndex, prof->name);
}

void ProfDialog::Combo_TextChanged()
{
    if (Combo->currentIndex() != ComboIndex)
        return;
    // A change of letter case alone is a rename too.
    const QString text = Combo->currentText();
    if (text == prof->name)
        return;
    prof->name = text;
    recordEdited();
}

void ProfDialog::Item2Dialog()
{
    inhibit = true;
    Combo->setEditText(prof->name);
    deltaBetaHeld_.reset();
    // Every digit: a rounded text would be a value nobody entered.
    SetFieldText(0, StoredText(prof->delta_beta));
    SetFieldText(1, prof->Rem1);
    res_index = 0;
    ShowPoints();
    Canv->SetBackdrop(prof->pic);
    if (Globals::WindowExists(poldgm))
        poldgm->ProfileChanged();
    if (IsOpen && mainExists())
        SendProfileChanged(prof->id);
    PushSave->setEnabled(false);
    edited_ = false;
    // inhibit stays set until the events of this showing have passed.
    Timer1->start();
}

void ProfDialog::Timer1_Action()
{
    Combo->setEditText(prof->name);
    inhibit = false;
    IsOpen = true;
}

void ProfDialog::EditF_TextChange(ProfControls::EditF* field)
{
    if (inhibit)
        return;
    switch (field->Index) {
    case 0: {
        // A text that is no number is kept as typed and taken nowhere: the airfoil
        // has the delta beta it had before the typing, and Save says why it stops.
        if (!deltaBetaHeld_)
            deltaBetaHeld_ = prof->delta_beta;
        const std::optional<double> deltaBeta = NumberText::Entry(field->Text());
        prof->delta_beta = deltaBeta ? *deltaBeta : *deltaBetaHeld_;
        recordEdited();
        break;
    }
    case 1:
        prof->Rem1 = field->Text();
        recordEdited();
        break;
    case 2:
        // A stored polar's new Reynolds number reaches the record only at the next
        // write-back, but it is an edit: without Save it could not be stored, and
        // another airfoil would be chosen without a question. The text that showing
        // the polar puts in is no edit.
        if (res_index >= 0 && res_index < prof->n_res
            && field->Text() != StoredText(prof->re[std::size_t(res_index)]))
            recordEdited();
        if (res_index >= prof->n_res)
            newSlotRe_ = field->Text();
        showAdd();
        break;
    case 3:
    case 4:
    case 5:
        showAdd();
        break;
    default:
        break;
    }
}

// --- New, copy, save and delete -----------------------------------------------------

void ProfDialog::PushNew_Action()
{
    // The question about unsaved changes may come between the click and the new
    // airfoil; Shift counts as it was at the click.
    shiftAtClick = ShiftKeyDown();
    ChangeEvents::SetListIndex(Combo, 0);
    shiftAtClick.reset();
}

// New with Shift held copies the airfoil shown, unless it has no name.
bool ProfDialog::copiesOnNew() const
{
    return (shiftAtClick ? *shiftAtClick : ShiftKeyDown()) && !prof->name.isEmpty();
}

void ProfDialog::NewItem()
{
    inhibit = true;
    const bool copy = copiesOnNew();
    prof->id = 0;
    prof->changedElsewhere.reset();
    if (copy) {
        prof->name += QStringLiteral(" copy");
        Combo->setEditText(prof->name);
    } else {
        clearRecord();
    }
    PushSave->setEnabled(false);
    edited_ = false;
    inhibit = false;
}

// A new airfoil starts empty: nothing of the airfoil shown before, not even its
// hidden second remark, may be stored with it.
void ProfDialog::clearRecord()
{
    const bool wasInhibited = inhibit;
    inhibit = true;
    prof->id = 0;
    Combo->setEditText(QString());
    prof->name.clear();
    for (int i = 0; i < FieldCount; ++i)
        SetFieldText(i, QString());
    newSlotRe_.clear();
    res_index = 0;
    prof->n_res = 0;
    ShowPoints();
    prof->SetPic(QImage());
    Canv->SetBackdrop(QImage());
    prof->delta_beta = 0;
    deltaBetaHeld_.reset();
    prof->Rem1.clear();
    prof->Rem2.clear();
    inhibit = wasInhibited;
}

bool ProfDialog::SufficientData() const
{
    // Nothing can be stored in a read-only file: Save stays off and nothing is asked.
    if (db && db->IsReadOnly())
        return false;
    if (prof->n_res < 2)
        return false;
    if (prof->name.isEmpty())
        return false;
    if (!NumberText::Entry(FieldText(0)))
        return false;
    if (!tableRefusal().isEmpty())
        return false;
    for (int k : {0, 1}) {
        const ClassPolare* polar = prof->Polare[std::size_t(k)].get();
        if (polar == nullptr || polar->n_points <= 4)
            return false;
    }
    return true;
}

void ProfDialog::PushSave_Action()
{
    if (!SaveItem())
        return;
    // A stored airfoil goes back to its own row, which a new name may have moved.
    if (PushDelete->isEnabled()) {
        const int row = rowOfId(prof->id);
        if (row >= 0)
            ComboIndex = row;
    }
    ChangeEvents::SetListIndex(Combo, ComboIndex);
}

bool ProfDialog::SaveItem()
{
    if (db && db->RefuseWrite())
        return false;
    // The polars as the table shows them, before they are checked; a table that
    // holds a text that is no number is not taken, and says where.
    GetPoints();
    if (const QString why = refusal(); !why.isEmpty()) {
        Prompts::Current().MsgBox(why);
        return false;
    }
    // A row another window saved or deleted since it was read here is not written
    // over without a word; that question stands for the one about modifying.
    if (prof->changedElsewhere) {
        if (!WindowNews::AskSaveOver(QStringLiteral("airfoil"), prof->name, *prof->changedElsewhere))
            return false;
    } else if (prof->id != 0
               && !Globals::AskModifyAbout(QStringLiteral("airfoil"), prof->name, Combo->itemText(rowOfId(prof->id)))) {
        return false;
    }
    sortPolars();
    std::optional<RowPrint::Found> instead;
    if (!writeRecord(&instead))
        return instead && saveAsNew(*instead);
    prof->changedElsewhere.reset();
    if (main)
        main->TellOthers(QStringLiteral("Profile"), prof->id, RecordNews::Change::Saved);
    edited_ = false;
    Profs2Combo();
    return true;
}

QString ProfDialog::refusal() const
{
    if (prof->name.isEmpty())
        return QStringLiteral("You cannot leave the name field empty");
    if (FieldText(0).trimmed().isEmpty())
        return QStringLiteral("Please enter the delta beta value");
    if (!NumberText::Entry(FieldText(0)))
        return QStringLiteral("The delta beta value needs a number");
    if (prof->n_res < 2)
        return QStringLiteral("Enter polar data for at least two Re numbers");
    // Two airfoils of one name could not be told apart in any list; the entry
    // stays unsaved, to be renamed or asked about when it is left.
    if (prof->id == 0 && db && db->FindName(QStringLiteral("Profile"), prof->name) > 0)
        return prof->name + QStringLiteral(" ") + QStringLiteral(" is already registered");
    if (const QString why = tableRefusal(); !why.isEmpty())
        return why;
    // A propeller on this airfoil needs a Reynolds number above 0 in every polar.
    if (const int unusable = prof->FirstUnusableRe(); unusable >= 0)
        return QStringLiteral("Polar %1 of %2 needs a Re number above 0").arg(unusable + 1).arg(prof->n_res);
    // The interpolation needs five points in each of the first two polars.
    for (int k : {0, 1}) {
        const ClassPolare* polar = prof->Polare[std::size_t(k)].get();
        if (polar == nullptr || polar->n_points <= 4)
            return QStringLiteral("Polar %1 of %2 needs at least 5 points").arg(k + 1).arg(prof->n_res);
    }
    // A polar's rows are found by its Reynolds number: two polars under one number
    // would share their rows, and the second would overwrite the first.
    const int polars = std::clamp(prof->n_res, 0, int32_t(ClassProfile::MaxPolars));
    for (int k = 1; k < polars; ++k) {
        const auto first = prof->re.begin();
        if (std::find(first, first + k, prof->re[std::size_t(k)]) != first + k)
            return QStringLiteral("Each polar needs a Re number of its own");
    }
    return QString();
}

// The interpolation takes the polars in ascending order of Reynolds number. The
// polar shown and its selected point move with their polar.
void ProfDialog::sortPolars()
{
    const int row = BoxListIndex();
    const auto moved = prof->SortPolars();
    const int n = std::clamp(prof->n_res, 0, int32_t(ClassProfile::MaxPolars));
    if (std::is_sorted(moved.begin(), moved.begin() + n))
        return;
    if (res_index >= 0 && res_index < n)
        res_index = moved[std::size_t(res_index)];
    // The table refilled from the record has the same rows; selecting the row again
    // tells the diagram where its point is now.
    ShowPoints();
    if (row >= 0 && row < box->rowCount())
        box->selectRow(row);
}

// Another program changed or deleted the stored airfoil since it was read here,
// and nothing was written over it: the values shown may go in as a new airfoil,
// under a name of their own. Either way the windows show the file as it now stands.
bool ProfDialog::saveAsNew(const RowPrint::Found& found)
{
    const int32_t key = prof->id;
    const QString newName = WindowNews::NameForNew(*db, QStringLiteral("Profile"), prof->name);
    const bool save = WindowNews::AskSaveAsNew(QStringLiteral("airfoil"), prof->name, found, newName);
    if (save) {
        // A new airfoil from here on, as after New: its save tells the windows so.
        prof->id = 0;
        prof->changedElsewhere.reset();
        prof->name = newName;
        ComboIndex = 0;
        Combo->LIndex = 0;
        {
            const QSignalBlocker block(Combo);
            Combo->setCurrentIndex(0);
            Combo->setEditText(newName);
        }
        PushDelete->setEnabled(false);
        PushNew->setEnabled(false);
    }
    const bool saved = save && SaveItem();
    // A key freed by the other program may be the new airfoil's now.
    if (main && !(saved && prof->id == key))
        main->FoundChanged(QStringLiteral("Profile"), key, found.gone);
    return saved;
}

// The airfoil row and its polars as one unit: a failure anywhere leaves the file
// and the record's keys as they were, and is never reported as a success. Rows
// that are no longer those read here are not written: instead tells what the file
// holds.
bool ProfDialog::writeRecord(std::optional<RowPrint::Found>* instead)
{
    if (db == nullptr)
        return false;
    const int32_t idBefore = prof->id;
    std::array<std::array<int32_t, ClassPolare::MaxPoints>, ClassProfile::MaxPolars> keysBefore{};
    for (int k = 0; k < ClassProfile::MaxPolars; ++k)
        if (prof->Polare[std::size_t(k)])
            keysBefore[std::size_t(k)] = prof->Polare[std::size_t(k)]->id;

    const int polars = std::clamp(prof->n_res, 0, int32_t(ClassProfile::MaxPolars));
    ClassDB::Transaction transaction(*db);
    bool ok = transaction.Begun();
    bool shown = false;
    if (ok) {
        *instead = prof->StoredInstead();
        ok = !*instead && !db->Error();
        shown = true; // a read that failed was told; a row not as read is asked about
    }
    if (ok) {
        prof->Profil2DB();
        ok = prof->id > 0;
        shown = !ok; // the database wrapper showed its text
    }
    for (int k = 0; ok && k < polars; ++k) {
        auto& polar = prof->Polare[std::size_t(k)];
        if (!polar)
            polar = std::make_unique<ClassPolare>(db);
        ok = polar->Polare2DB(prof->id, prof->re[std::size_t(k)]);
        shown = !ok;
    }
    // Rows under Reynolds numbers the airfoil no longer holds (a polar removed, or
    // its number changed) would otherwise stay in the file for good.
    if (ok) {
        ok = dropPolarRows(*db, prof->id, std::span<const double>(prof->re.data(), std::size_t(polars)));
        shown = !ok;
    }
    if (endWrite(*db, transaction, ok, shown, QStringLiteral("The airfoil could not be saved"))) {
        prof->StoredWithPolars();
        return true;
    }
    prof->id = idBefore;
    for (int k = 0; k < ClassProfile::MaxPolars; ++k)
        if (prof->Polare[std::size_t(k)])
            prof->Polare[std::size_t(k)]->id = keysBefore[std::size_t(k)];
    return false;
}

void ProfDialog::PushDelete_Action()
{
    DeleteItem();
}

void ProfDialog::DeleteItem()
{
    if (db && db->RefuseWrite())
        return;
    if (!Globals::KillConfirm(propellersUsing(prof->id)))
        return;
    const int32_t d = prof->id;
    const int r = Combo->currentIndex();
    std::optional<RowPrint::Found> instead;
    if (!deleteRecord(d, &instead)) {
        if (instead) {
            const int row = rowOfId(d);
            const QString name = row >= 0 ? Combo->itemText(row) : prof->name; // as read
            const QString what = WindowNews::ChangedByAnotherProgram(QStringLiteral("airfoil"), name, *instead);
            if (main)
                main->FoundChanged(QStringLiteral("Profile"), d, false);
            Prompts::Current().MsgBox(QStringLiteral("The airfoil was not deleted. ") + what);
        }
        return;
    }
    if (main)
        main->TellOthers(QStringLiteral("Profile"), d, RecordNews::Change::Deleted);
    // The deleted airfoil's edits are not asked about when the next one is shown.
    PushSave->setEnabled(false);
    edited_ = false;
    Profs2Combo();
    if (Combo->count() == 0) {
        // The list could not be read again (the database showed why): show nothing stored.
        ComboIndex = 0;
        clearRecord();
        PushDelete->setEnabled(false);
        PushNew->setEnabled(false);
    } else {
        // Loaded even when the row has the deleted airfoil's number; the blank row
        // (a new airfoil) when no airfoil is left.
        ComboIndex = -1;
        ChangeEvents::SetListIndex(Combo, std::min(std::max(1, r - 1), Combo->count() - 1));
    }
    if (mainExists())
        SendProfileDBChanged(d, prof->id);
    PushSave->setEnabled(false);
}

// Stored propellers keep the key of an airfoil deleted under them and have no
// airfoil from then on: the question before the deletion names them, a few by
// name and the rest by number. Empty when none uses it.
QString ProfDialog::propellersUsing(int32_t id) const
{
    constexpr int kNamed = 5;
    auto rows = db && id > 0 ? db->GetRecordSet(QStringLiteral("select Name from Props where Profil_id=? order by Name"),
                                                {DbValue(id)})
                             : std::optional<RecordSet>();
    if (!rows)
        return QString();
    QStringList names;
    int count = 0;
    for (; !rows->Eof(); rows->MoveNext()) {
        if (count++ >= kNamed)
            continue;
        names << QLatin1Char('"') + Globals::NameInQuestion(rows->Field(QStringLiteral("Name")).StringValue())
                     + QLatin1Char('"');
    }
    if (count == 0)
        return QString();
    if (count == 1)
        return QStringLiteral("The propeller %1 uses this airfoil and will be left without one.").arg(names.front());
    QString list = names.mid(0, names.size() - 1).join(QStringLiteral(", "));
    if (count > kNamed)
        list += QStringLiteral(", %1 and %2 more").arg(names.back(), QString::number(count - kNamed));
    else
        list += QStringLiteral(" and ") + names.back();
    return QStringLiteral("The propellers %1 use this airfoil and will be left without one.").arg(list);
}

// Every polar row of the airfoil, also those of Reynolds numbers it no longer
// holds, goes with its airfoil row, or nothing goes.
bool ProfDialog::deleteRecord(int32_t id, std::optional<RowPrint::Found>* instead)
{
    if (db == nullptr || id < 1)
        return false;
    ClassDB::Transaction transaction(*db);
    bool ok = transaction.Begun();
    bool shown = false;
    // Another program's airfoil under the key, or its changes, are not deleted
    // unseen; one already gone is not there to delete either.
    if (ok && id == prof->id) {
        *instead = prof->StoredInstead();
        if (*instead && (*instead)->gone)
            instead->reset();
        ok = !*instead && !db->Error();
        shown = true;
    }
    if (ok) {
        ok = dropPolarRows(*db, id, {});
        shown = !ok;
    }
    if (ok) {
        db->DeleteEntry(QStringLiteral("Profile"), id);
        ok = !db->Error();
        shown = !ok;
    }
    return endWrite(*db, transaction, ok, shown, QStringLiteral("The airfoil could not be deleted"));
}

bool ProfDialog::CheckSaved()
{
    const std::optional<int> answer = closeAnswer_.TakeOr([this] { return askAboutChanges(); });
    return !answer || answerSave(*answer);
}

std::optional<int> ProfDialog::askAboutChanges()
{
    if (IsBuilt())
        BringToFront(this);
    const QString kind = QStringLiteral("airfoil");
    const bool typed = addRowGoes_ && pointTyped();
    if (PushSave->isEnabled() && !typed)
        return Globals::AskSaveAbout(kind, prof->name);
    // Nothing can be stored in a read-only file, as its title says.
    if (!(edited_ || typed) || db == nullptr || db->IsReadOnly())
        return std::nullopt;
    // The question is about the airfoil as Save would take it.
    GetPoints();
    QString why = saveRefusal();
    if (why.isEmpty() && typed) {
        // Where it cannot be added, dropping it is all that is left to offer.
        const QString full = addRefusal();
        why = full.isEmpty()
            ? QStringLiteral("A point typed below the table is not added: add it, or empty its fields.")
            : QStringLiteral("A point typed below the table cannot be added. ") + full + QLatin1Char('.');
    }
    if (why.isEmpty())
        return Globals::AskSaveAbout(kind, prof->name);
    const int row = prof->id >= 1 ? rowOfId(prof->id) : -1;
    const QString name = row >= 1 ? Combo->itemText(row) : prof->name;
    return Globals::AskDiscardAbout(kind, name, why) ? Globals::DontSaveAnswer : Globals::CancelAnswer;
}

QString ProfDialog::saveRefusal() const
{
    QString why = refusal();
    if (!why.isEmpty() && !why.endsWith(QLatin1Char('.')))
        why += QLatin1Char('.');
    return why;
}

// Edits that Save cannot take are told before the airfoil is left; nothing is
// told of a file that can only be read, as its title says so.
QString ProfDialog::saveTip() const
{
    if (!edited_ || db == nullptr || db->IsReadOnly())
        return QString();
    return saveRefusal();
}

// The point typed below the table is the editor's: it stays while other airfoils
// are shown, and goes when the editor closes or begins an empty airfoil.
bool ProfDialog::pointTyped() const
{
    for (int i = 3; i <= 5; ++i)
        if (!FieldText(i).trimmed().isEmpty())
            return true;
    return !newSlotRe_.trimmed().isEmpty();
}

bool ProfDialog::answerSave(int answer)
{
    switch (answer) {
    case Globals::SaveAnswer: {
        const bool wasNew = prof->id == 0;
        if (!SaveItem())
            return false;
        // A save made through the question is announced like one by the button: the
        // main window and the propeller editor take the airfoil as it is now stored.
        if (mainExists()) {
            if (wasNew)
                SendProfileDBChanged(prof->id, 0);
            else
                SendProfileChanged(prof->id);
        }
        return true;
    }
    case Globals::CancelAnswer:
        return false;
    default:
        return true;
    }
}

bool ProfDialog::Event_AskBeforeClose()
{
    return closeAnswer_.Ask([this] { return askAboutChanges(); });
}

bool ProfDialog::Event_PrepareClose()
{
    return closeAnswer_.Prepare([this](int answer) { return answerSave(answer); });
}

void ProfDialog::Event_CloseCalledOff()
{
    closeAnswer_.Forget();
}
