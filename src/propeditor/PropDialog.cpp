#include "PropDialog.h"
#include "PropDiagram.h"

#include "app/App.h"
#include "charts/ClassDiaCanvas.h"
#include "charts/FocusPlace.h"
#include "charts/MyCombo.h"
#include "charts/NamePopup.h"
#include "mainwindow/MainWindow.h"
#include "model/ClassDB.h"
#include "model/ClassProp.h"
#include "model/Globals.h"
#include "platform/ChangeEvents.h"
#include "platform/ExceptionBarrier.h"
#include "platform/GreyTip.h"
#include "platform/ListSeparator.h"
#include "platform/Graphics.h"
#include "platform/MenuCommands.h"
#include "platform/NumberText.h"
#include "platform/Prompts.h"
#include "platform/RuntimeException.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 440;
constexpr int kFirst = ClassProp::FirstStation;
constexpr int kLast = ClassProp::LastStation;

// Field indices.
constexpr int kDiameter = 0;
constexpr int kBlades = 1;
constexpr int kFirstChord = 2;
constexpr int kLastChord = 10;
constexpr int kFirstAngle = 11;
constexpr int kLastAngle = 19;
constexpr int kChordFactor = 20;
constexpr int kAdjust = 21;
// Buttons.
constexpr int kDelete = 0;
constexpr int kNew = 1;
constexpr int kSave = 2;

// The blade outline.
constexpr uint32_t LightGrey = 0xCCCCCC;
constexpr uint32_t DarkGrey = 0x333333;
constexpr uint32_t White = 0xFFFFFF;
constexpr double BladePixels = 220;
constexpr double CentreX = 70;
constexpr double HubY = 21;
constexpr double Pi = 3.141592653589793;
// Geometry far off the canvas is kept within what the painter handles; nothing
// that lands on the canvas is moved by it.
constexpr int32_t FarPixel = 1 << 24;

QFont pixelFont(int size)
{
    QFont font = QApplication::font();
    font.setPixelSize(size);
    return font;
}

int32_t farClamp(int32_t v)
{
    return std::clamp(v, -FarPixel, FarPixel);
}

// The relative chord of a chord in mm; none while the factor or the radius is 0.
std::optional<double> relativeChord(double chord, const ClassProp& p)
{
    const double relative = chord / p.tf / p.Radius;
    if (!std::isfinite(relative))
        return std::nullopt;
    return relative;
}

// What a field's text stands for, taken whole; none for a text it refuses. The
// number of blades is a whole number: a fraction is refused, never cut.
std::optional<double> entryOf(int index, const QString& text)
{
    if (index == kBlades) {
        if (const std::optional<int32_t> blades = NumberText::WholeEntry(text))
            return double(*blades);
        return std::nullopt;
    }
    return NumberText::Entry(text);
}

// A chord in mm is computed from the stored relative chord: it is shown with the
// digits the computation is sure of, in the user's number format.
QString chordText(double chord)
{
    return NumberText::Local(NumberText::StrComputed(chord));
}

struct Step {
    int field;
    double step;
    double lowest;
    double highest;
};
// UpDown 0 steps the chord factor, 1 the blade-angle adjustment.
constexpr Step Steps[2] = {{kChordFactor, 0.01, 0.5, 2}, {kAdjust, 0.5, -10, 10}};

} // namespace

#ifdef Q_OS_WIN
const QString PropDialog::LineEnd = QStringLiteral("\r\n");
#else
const QString PropDialog::LineEnd = QStringLiteral("\n");
#endif

PropDialog::PropDialog(MainWindow* mainWindow)
{
    if (mainWindow == nullptr)
        throw RuntimeException(QStringLiteral("NilObjectException"));
    // The controls' opening code loads into the main window's propeller already.
    main = mainWindow;
    db = mainWindow->db.get();
    prop = mainWindow->prop.get();
    ComboIndex = -1;
    ShiftKeyDown = [] { return QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier); };
    // The propeller and the database die with the main window; an editor left
    // behind must not reach them.
    connect(mainWindow, &QObject::destroyed, this, [this] { mainGone(); });
    Layout();
}

PropDialog::~PropDialog()
{
    // A focused field loses the focus while the window is taken apart; nothing may
    // reach the half-destroyed editor then.
    for (PropControls::EditF* field : EditF) {
        if (field) {
            field->KeyDown = nullptr;
            field->LostFocus = nullptr;
        }
    }
    if (Timer1)
        Timer1->stop();
}

void PropDialog::mainGone()
{
    // The main window is being taken apart: not even its address is used from now on.
    main.clear();
    if (Timer1)
        Timer1->stop();
    prop = nullptr;
    db = nullptr;
    close();
}

void PropDialog::Layout()
{
    setObjectName(QStringLiteral("PropDialog"));
    SetFileTitle(QStringLiteral("Propeller"), db && db->IsReadOnly());
    SetFixedContent(kWidth, kHeight, true, true);
}

// Nothing more can be stored: Save goes grey, and the title says why. Where no
// record can be read any more, none can be deleted or begun either; the
// propeller shown stays as it was read.
void PropDialog::DatabaseReadOnly()
{
    SetFileTitle(QStringLiteral("Propeller"), db && db->IsReadOnly());
    if (db && db->IsReadOnly())
        PushB[kSave]->setEnabled(false);
    if (db && db->ReadsAsNothing()) {
        PushB[kDelete]->setEnabled(false);
        PushB[kNew]->setEnabled(false);
    }
}

// The fields show the propeller as read again; fields with edits keep what was
// typed, and only the outline and the diagram follow the airfoil read again.
void PropDialog::StoredReadAgain()
{
    if (prop == nullptr)
        return;
    if (!edited) {
        Item2Dialog();
        return;
    }
    Canv->Refresh();
    if (Globals::WindowExists(propdgm))
        propdgm->PropChanged();
}

// Typed text stays as typed: only the rows are read again. A stored propeller
// whose row is gone with edits kept is a new entry now; closed unsaved, it gives
// way to the one a delete here would have shown.
void PropDialog::ListChanged()
{
    if (prop == nullptr || ComboIndex < 0)
        return;
    const int shownRow = ComboIndex;
    const QString typed = Combo->currentText();
    Props2Combo();
    if (Combo->count() == 0)
        return; // the list could not be read (the database showed why)
    const int row = prop->id >= 1 ? std::max(0, rowOfPropeller(prop->id)) : 0;
    // The propeller a new entry gives way to may be gone too; its key may be
    // taken by a propeller stored later, which is not the one shown before.
    if (shownBeforeNew > 0 && rowOfPropeller(shownBeforeNew) < 0)
        shownBeforeNew = 0;
    if (row == 0 && shownRow > 0)
        shownBeforeNew = Combo->itemData(std::min(std::max(1, shownRow - 1), Combo->count() - 1)).toInt();
    ComboIndex = row;
    Combo->LIndex = row;
    {
        const QSignalBlocker block(Combo);
        Combo->setCurrentIndex(row);
        Combo->setEditText(typed);
    }
    PushB[kDelete]->setEnabled(row > 0);
    PushB[kNew]->setEnabled(row > 0);
}

// No key read before names the same record now: the stored propeller a new entry
// would give way to on closing is forgotten.
void PropDialog::FileReplaced()
{
    if (prop == nullptr || ComboIndex < 0)
        return;
    {
        // A list that cannot be read keeps nothing of the file it was read from.
        const QSignalBlocker block(PopupProfile);
        PopupProfile->clear();
    }
    AirfoilsChanged(0);
    if (edited) {
        ListChanged();
        Canv->Refresh();
    } else {
        ShowStored();
    }
    shownBeforeNew = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* diagram = dynamic_cast<PropDiagram*>(w); diagram && diagram->propdia == this)
            diagram->PropChanged();
    DatabaseReadOnly();
}

void PropDialog::ShowStored()
{
    if (prop == nullptr || ComboIndex < 0)
        return;
    ListChanged();
    if (ComboIndex > 0) {
        Item2Dialog();
        return;
    }
    // No propeller is left: the editor shows a new, empty one.
    shiftAtClick = false;
    NewItem();
    shiftAtClick.reset();
}

void PropDialog::CreateControls()
{
    _CreateControls0();
    AddMenuHandlers();
}

// --- Template settings and binding of the arrays ------------------------------------

void PropDialog::ApplyTemplate(PropControls::StaticT* label)
{
    label->Index = 0;
    label->setGeometry(79, 22, 40, 20);
    label->setText(QStringLiteral("Name"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setWordWrap(false);
    label->setFont(pixelFont(11));
}

void PropDialog::ApplyTemplate(PropControls::PushB* button)
{
    button->Index = 0;
    button->setGeometry(20, 400, 72, 20);
    button->setText(QStringLiteral("Delete"));
    button->setFont(pixelFont(11));
    button->setAutoDefault(false);
    button->setDefault(false);
}

void PropDialog::ApplyTemplate(PropControls::EditF* field)
{
    field->Index = 0;
    field->setGeometry(123, 98, 40, 22);
    field->setText(QString());
    field->setFont(pixelFont(11));
    field->setFrame(true);
    field->setReadOnly(false);
    field->setEchoMode(QLineEdit::Normal);
    field->setMaxLength(32767);
    field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void PropDialog::ApplyTemplate(PropControls::UpDown* arrows)
{
    arrows->Index = 0;
    arrows->setGeometry(168, 359, 13, 23);
    arrows->setFocusPolicy(Qt::NoFocus);
}

void PropDialog::BindPushB(PropControls::PushB* button)
{
    ChangeEvents::Bind(button, [this, button] { PushB_Action(button->Index); });
}

void PropDialog::BindEditF(PropControls::EditF* field)
{
    ChangeEvents::Bind(field, [this, field] { EditF_TextChange(field); });
    field->KeyDown = [this, field](const QString& key) { return EditF_KeyDown(field, key); };
    field->LostFocus = [this, field] { EditF_LostFocus(field); };
}

void PropDialog::BindUpDown(PropControls::UpDown* arrows)
{
    arrows->Up = [this, arrows] { UpDown_Up(arrows->Index); };
    arrows->Down = [this, arrows] { UpDown_Down(arrows->Index); };
}

// --- Controls -------------------------------------------------------------------------

void PropDialog::_CreateControls0()
{
    QWidget* c = Content();

    auto label = [&](int index, QRect geometry, const QString& text, Qt::Alignment align) {
        auto* l = new PropControls::StaticT(index, c);
        ApplyTemplate(l);
        l->Index = index;
        l->setObjectName(QStringLiteral("StaticT_%1").arg(index));
        l->setText(text);
        l->setAlignment(align | Qt::AlignVCenter);
        // A text wider than its place in this font grows away from the edge it is
        // aligned to, instead of being cut.
        const int need = l->sizeHint().width();
        if (need > geometry.width()) {
            if (align & Qt::AlignRight)
                geometry.setLeft(geometry.right() + 1 - need);
            else
                geometry.setWidth(need);
        }
        l->setGeometry(geometry);
        StaticT[std::size_t(index)] = l;
    };
    auto button = [&](int index, QRect geometry, const QString& caption) {
        auto* b = new PropControls::PushB(index, c);
        ApplyTemplate(b);
        b->Index = index;
        b->setObjectName(QStringLiteral("PushB_%1").arg(index));
        b->setGeometry(geometry);
        b->setText(caption);
        BindPushB(b);
        PushB[std::size_t(index)] = b;
    };
    auto field = [&](int index, QRect geometry) {
        auto* f = new PropControls::EditF(index, c);
        ApplyTemplate(f);
        f->Index = index;
        f->setObjectName(QStringLiteral("EditF_%1").arg(index));
        f->setGeometry(geometry);
        BindEditF(f);
        EditF[std::size_t(index)] = f;
    };
    auto arrows = [&](int index, QRect geometry) {
        auto* a = new PropControls::UpDown(index, c);
        ApplyTemplate(a);
        a->Index = index;
        a->setObjectName(QStringLiteral("UpDown_%1").arg(index));
        a->setGeometry(geometry);
        BindUpDown(a);
        UpDown[std::size_t(index)] = a;
    };

    label(0, {79, 22, 40, 20}, QStringLiteral("Name"), Qt::AlignRight);

    Combo = new MyCombo(c);
    Combo->setObjectName(QStringLiteral("Combo"));
    Combo->setGeometry(123, 20, 210, 22);
    Combo->setFont(pixelFont(11));
    Combo->ctext.clear();
    Combo->LIndex = 0;
    Combo->ChangedOne = false;
    ChangeEvents::Bind(Combo, [this] { Combo_Change(); });
    // Typing is the user's; code sets the text through setComboText.
    connect(Combo->lineEdit(), &QLineEdit::textEdited, this,
            ExceptionBarrier::Guard([this](const QString&) { Combo_TextChanged(); }));
    // Qt's editable combo box chooses the row whose text was typed once Return is
    // pressed or the box is left: another propeller would be loaded in place of a
    // name being typed. A typed text is a name here, never a choice of row.
    disconnect(Combo->lineEdit(), &QLineEdit::editingFinished, Combo, nullptr);
    // Choosing the row already selected is no change of row, yet the list puts
    // the row's text back into the box: the name follows the text shown.
    connect(Combo, &QComboBox::activated, this, ExceptionBarrier::Guard([this](int) { Combo_TextChanged(); }));

    button(kDelete, {20, 400, 72, 20}, QStringLiteral("Delete"));
    button(kNew, {287, 400, 50, 20}, QStringLiteral("New"));
    PushB[kNew]->setToolTip(QStringLiteral("Shift-click to copy this entry"));
    button(kSave, {447, 400, 72, 20}, QStringLiteral("Save"));
    PushB[kSave]->setEnabled(false);
    GreyTip::Install(PushB[kSave], [this] { return saveTip(); });
    // A click on Save leaves the field being typed in where it is: taking the
    // field as the focus left it would run before the click and could grey Save
    // under the pointer, and the click would go unheard. Save takes it itself.
    PushB[kSave]->setFocusPolicy(Qt::TabFocus);

    Timer1 = new PropControls::Timer1();
    Timer1->setParent(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->_SetWindow(this);
    Timer1->_SetIndex(0);
    Timer1->setSingleShot(true);
    Timer1->setInterval(2);
    Timer1->stop();
    connect(Timer1, &QTimer::timeout, this, [this] { ExceptionBarrier::Run([this] { Timer1_Action(); }); });

    field(kDiameter, {123, 98, 40, 22});
    label(1, {0, 98, 119, 20}, QStringLiteral("Diameter [mm]"), Qt::AlignRight);
    field(kBlades, {293, 98, 40, 22});
    label(2, {210, 98, 80, 20}, QStringLiteral("Blades"), Qt::AlignRight);
    label(3, {123, 129, 80, 20}, QStringLiteral("Chord [mm]"), Qt::AlignLeft);
    label(4, {253, 129, 80, 20}, QStringLiteral("Blade angle [°]"), Qt::AlignRight);
    for (int i = kFirstChord; i <= kLastChord; ++i)
        field(i, {123, 149 + 22 * (i - 2), 60, 22});
    for (int i = kFirstAngle; i <= kLastAngle; ++i)
        field(i, {273, 149 + 22 * (i - 11), 60, 22});
    for (int i = 5; i <= 13; ++i)
        label(i, {39, 149 + 22 * (i - 5), 80, 20}, QStringLiteral("%1%").arg((i - 3) * 10), Qt::AlignRight);

    PopupProfile = new QComboBox(c);
    PopupProfile->setObjectName(QStringLiteral("PopupProfile"));
    PopupProfile->setGeometry(123, 60, 166, 20);
    PopupProfile->setFont(pixelFont(11));
    NamePopup::Install(PopupProfile);
    ChangeEvents::Bind(PopupProfile, [this] { PopupProfile_Change(); });
    label(14, {39, 58, 80, 20}, QStringLiteral("Airfoil"), Qt::AlignRight);

    Canv = new ClassDiaCanvas(c);
    Canv->setObjectName(QStringLiteral("Canv"));
    Canv->setGeometry(363, 94, 140, 256);
    Canv->setToolTip(QStringLiteral("Double-click to open propeller diagram"));
    Canv->Paint = [this](Graphics& g) { Canv_Paint(g); };
    Canv->DoubleClick = [this](int32_t x, int32_t y) { Canv_DoubleClick(x, y); };
    CanvPlace = new FocusPlace(Canv);
    CanvPlace->setObjectName(QStringLiteral("CanvPlace"));
    CanvPlace->setGeometry(Canv->rect());
    CanvPlace->setToolTip(QStringLiteral("Return or Space opens the propeller diagram"));
    CanvPlace->Chosen = [this] { Canv_DoubleClick(Canv->width() / 2, Canv->height() / 2); };

    Canv_pic = new ClassDiaCanvas(c);
    Canv_pic->setObjectName(QStringLiteral("Canv_pic"));
    Canv_pic->setGeometry(340, 52, 180, 40);
    Canv_pic->setToolTip(QStringLiteral("Double-click to open profile window"));
    Canv_pic->DoubleClick = [this](int32_t x, int32_t y) { Canv_pic_DoubleClick(x, y); };

    field(kAdjust, {293, 359, 40, 22});
    label(15, {190, 359, 100, 20}, QStringLiteral("Blade angle adjust"), Qt::AlignRight);
    field(kChordFactor, {123, 359, 40, 22});
    label(16, {39, 359, 80, 20}, QStringLiteral("Chord Factor"), Qt::AlignRight);
    arrows(0, {168, 359, 13, 23});
    arrows(1, {338, 359, 13, 23});
    label(17, {39, 129, 80, 20}, QStringLiteral("% of radius"), Qt::AlignRight);

    // Tab goes as the eye reads: the name and airfoil, diameter, blades and the
    // blade outline beside them, each station's chord and angle, factor and
    // adjustment, then the buttons.
    std::vector<QWidget*> tabOrder{Combo, PopupProfile, EditF[kDiameter], EditF[kBlades], CanvPlace};
    for (int i = kFirstChord; i <= kLastChord; ++i) {
        tabOrder.push_back(EditF[std::size_t(i)]);
        tabOrder.push_back(EditF[std::size_t(i + 9)]);
    }
    tabOrder.insert(tabOrder.end(), {EditF[kChordFactor], EditF[kAdjust], PushB[kDelete], PushB[kNew], PushB[kSave]});
    for (std::size_t k = 1; k < tabOrder.size(); ++k)
        QWidget::setTabOrder(tabOrder[k - 1], tabOrder[k]);

    // The airfoil list is filled first, so the first propeller loaded (and a new
    // entry's "not registered") finds its row there.
    OnControlOpen([this] { PopupProfile_Open(); });
    OnControlOpen([this] { Combo_Open(); });
}

void PropDialog::AddMenuHandlers()
{
    MenuCommands::Bind(this, QStringLiteral("FileSave"), [this] { return _FileSave_Action(); });
    MenuCommands::Bind(this, QStringLiteral("FileCloseWindow"), [this] { return _FileCloseWindow_Action(); });
    MenuCommands::Bind(this, QStringLiteral("EditProfile"), [this] { return _EditProfile_Action(); });
    MenuCommands::BindEnableMenuItems(this, [this] { Event_EnableMenuItems(); });
}

// --- Window events ----------------------------------------------------------------------

void PropDialog::Event_Open()
{
    App::InstallMenuBar(this);
    PushB[kSave]->setEnabled(false);
    mItem = App::AddWindowItemFor(this);
    show();
}

// The command saves what the button saves: a field holding a text that Save
// refuses greys both. Edit > Airfoil is the main window's, and goes with it.
void PropDialog::Event_EnableMenuItems()
{
    if (MenuItem* save = FileSave())
        save->SetEnabled(PushB[kSave]->isEnabled());
    GreyUnless(QStringLiteral("EditProfile"), Globals::WindowExists(main));
}

bool PropDialog::Event_MouseDown(int32_t x, int32_t y)
{
    Q_UNUSED(x);
    Q_UNUSED(y);
    return false;
}

void PropDialog::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    bool consumed = false;
    ExceptionBarrier::Run([&] { consumed = Event_MouseDown(p.x(), p.y()); });
    if (!consumed)
        WindowBase::mousePressEvent(event);
}

// Unsaved edits are asked about, whether the propeller is stored or not: the main
// window computes the propeller object that the editor edits, and edits left in it
// unwritten would be computed as if stored, and dropped without a word when the
// propeller is next loaded.
bool PropDialog::Event_CancelClose(bool appQuitting)
{
    Q_UNUSED(appQuitting);
    if (prop == nullptr)
        return false;
    const bool leave = CheckSaved();
    savedOnClose = leave && savedByQuestion;
    return !leave;
}

void PropDialog::Event_Close()
{
    if (Globals::WindowExists(main) && main->PropDia == this)
        main->PropDia = nullptr;
    // What the main window computes once the editor is gone is stored: a new
    // propeller left unsaved gives way to the one shown before it (the main window
    // was never told of it), and edits of a stored one that Save could not take (a
    // field left empty, no airfoil) are dropped as "Don't save" drops them.
    int32_t restore = 0;
    if (prop != nullptr)
        restore = prop->id == 0 ? shownBeforeNew : (edited ? prop->id : 0);
    bool restored = false;
    if (restore > 0) {
        // The speed of rotation is the main window's own, as its field shows it.
        const int32_t rpm = prop->lastrpm;
        prop->DB2Prop(restore);
        prop->lastrpm = rpm;
        edited = false;
        restored = true;
    }
    // A save clears the main window's list selection, and only showing the
    // propeller in the editor selects it again; the closing editor shows nothing
    // more, so the main window is told here, after it has let go of the editor.
    if ((savedOnClose || restored) && Globals::WindowExists(main))
        main->PropChanged();
    if (Globals::WindowExists(propdgm))
        propdgm->close();
    if (mItem)
        mItem->Close();
}

bool PropDialog::_FileSave_Action()
{
    if (SaveItem())
        selectRow(ComboIndex);
    return true;
}

bool PropDialog::_FileCloseWindow_Action()
{
    close();
    return false;
}

bool PropDialog::_EditProfile_Action()
{
    if (Globals::WindowExists(main))
        main->ItemEditWindow(QStringLiteral("Profile"), prop->prof.id);
    return false;
}

// --- Field editing ----------------------------------------------------------------------

void PropDialog::EditF_TextChange(PropControls::EditF* member)
{
    const int32_t index = member->Index;
    if (inhibit || prop == nullptr || index < 0 || index >= int32_t(EditF.size()))
        return;
    edited = true;
    if (!heldEntries_[std::size_t(index)])
        holdEntry(index);
    // A text that is no number for this field is kept as typed and taken nowhere:
    // the propeller has the value it had before the typing ("260" of "260abc" was
    // taken on the way). Save goes grey at once: the question on leaving says
    // which entry stops a save.
    const std::optional<double> entry = entryOf(index, member->text());
    if (!entry) {
        restoreEntry(index);
        PushB[kSave]->setEnabled(false);
        return;
    }
    const double v = *entry;
    if (index == kDiameter) {
        prop->Dia = v;
        prop->Radius = prop->Dia / 2;
    } else if (index == kBlades) {
        prop->Blattzahl = NumberText::ToInt32(v);
    } else if (index <= kLastChord) {
        const auto i = std::size_t(index);
        prop->t[i] = v;
        // A chord factor or radius of 0 gives no relative chord: the chord typed is
        // kept as shown and taken once both allow, never replaced by the old one.
        std::optional<double>& typed = typedChord[std::size_t(index - kFirstChord)];
        if (const auto relative = relativeChord(v, *prop)) {
            prop->otr[i] = *relative;
            typed.reset();
        } else {
            typed = v;
        }
    } else if (index <= kLastAngle) {
        prop->beta_u[std::size_t(index - 9)] = v;
    } else if (index == kChordFactor) {
        prop->tf = v;
    } else {
        prop->tau = v;
    }
    textchanged = true;
    // Save turns on with a commit, and off at once where a save would refuse.
    if (!SufficientData())
        PushB[kSave]->setEnabled(false);
}

void PropDialog::holdEntry(int index)
{
    HeldEntry held;
    const auto i = std::size_t(index);
    if (index == kDiameter) {
        held.value = prop->Dia;
    } else if (index == kBlades) {
        held.value = prop->Blattzahl;
    } else if (index <= kLastChord) {
        held.value = prop->t[i];
        held.relative = prop->otr[i];
        held.typed = typedChord[std::size_t(index - kFirstChord)];
    } else if (index <= kLastAngle) {
        held.value = prop->beta_u[i - 9];
    } else {
        held.value = index == kChordFactor ? prop->tf : prop->tau;
    }
    heldEntries_[i] = held;
}

void PropDialog::restoreEntry(int index)
{
    const auto i = std::size_t(index);
    const HeldEntry& held = *heldEntries_[i];
    if (index == kDiameter) {
        prop->Dia = held.value;
        prop->Radius = prop->Dia / 2;
    } else if (index == kBlades) {
        prop->Blattzahl = NumberText::ToInt32(held.value);
    } else if (index <= kLastChord) {
        prop->t[i] = held.value;
        prop->otr[i] = held.relative;
        typedChord[std::size_t(index - kFirstChord)] = held.typed;
    } else if (index <= kLastAngle) {
        prop->beta_u[i - 9] = held.value;
    } else {
        (index == kChordFactor ? prop->tf : prop->tau) = held.value;
    }
}

bool PropDialog::EditF_KeyDown(PropControls::EditF* member, const QString& key)
{
    const bool commit = key == LineEnd || key == QStringLiteral("\n")
                        || (key == QStringLiteral("\r") && NumberText::IsNumeric(member->text()));
    if (commit)
        EditF_read(member->Index);
    return false;
}

void PropDialog::EditF_LostFocus(PropControls::EditF* member)
{
    if (textchanged && NumberText::IsNumeric(member->text()))
        EditF_read(member->Index);
}

void PropDialog::step(int32_t index, double direction)
{
    if (index < 0 || index > 1)
        return;
    const Step& s = Steps[index];
    PropControls::EditF* f = EditF[std::size_t(s.field)];
    double v = NumberText::Entry(f->text()).value_or(0) + direction * s.step;
    v = std::min(v, s.highest);
    v = std::max(v, s.lowest);
    ChangeEvents::SetText(f, NumberText::Str(v));
    EditF_read(s.field);
}

void PropDialog::UpDown_Up(int32_t index)
{
    step(index, 1);
}

void PropDialog::UpDown_Down(int32_t index)
{
    step(index, -1);
}

void PropDialog::takeTypedChords()
{
    for (int i = kFirstChord; i <= kLastChord; ++i) {
        std::optional<double>& typed = typedChord[std::size_t(i - kFirstChord)];
        if (!typed)
            continue;
        if (const auto relative = relativeChord(*typed, *prop)) {
            prop->t[std::size_t(i)] = *typed;
            prop->otr[std::size_t(i)] = *relative;
            typed.reset();
        }
    }
}

void PropDialog::EditF_read(int32_t index)
{
    if (!inhibit && prop != nullptr) {
        takeTypedChords();
        prop->calc_beta();
        if (index == kDiameter || index == kChordFactor) {
            // The blade keeps its shape: the relative chords stay as they are, to the
            // last bit, and the fields show the chords in mm in use for the new
            // diameter or chord factor. What is shown is not taken back: dividing it
            // by the radius and the factor again need not give the same relative
            // chord, and nobody typed it.
            for (int i = kFirstChord; i <= kLastChord; ++i) {
                PropControls::EditF* field = EditF[std::size_t(i)];
                // A chord still waiting for a radius, or a text that is no number,
                // stays as typed.
                if (typedChord[std::size_t(i - kFirstChord)] || !NumberText::Entry(field->text()))
                    continue;
                const QSignalBlocker block(field);
                field->setText(chordText(prop->t[std::size_t(i)]));
            }
        }
        Canv->Refresh();
        PushB[kSave]->setEnabled(SufficientData());
        if (prop->id >= 1 && Globals::WindowExists(main))
            main->PropChanged();
        if (Globals::WindowExists(propdgm))
            propdgm->PropChanged();
    }
    textchanged = false;
    heldEntries_.fill(std::nullopt);
}

bool PropDialog::SufficientData()
{
    // Nothing can be stored in a read-only file: Save stays off and nothing is asked.
    if (db->IsReadOnly())
        return false;
    return unsavable().isEmpty();
}

// Said as the end of "The propeller was not saved: ...".
QString PropDialog::unsavable() const
{
    auto taken = [this](int index) { return entryOf(index, EditF[std::size_t(index)]->text()).has_value(); };
    for (int i = kFirst; i <= kLast; ++i) {
        for (const int field : {i, i + 9}) {
            if (!taken(field))
                return QStringLiteral("the %1 at %2% needs a number")
                    .arg(field == i ? QStringLiteral("chord") : QStringLiteral("blade angle"))
                    .arg(i * 10);
        }
    }
    if (prop == nullptr || prop->name.isEmpty())
        return QStringLiteral("it needs a name");
    if (!taken(kDiameter) || !(prop->Dia > 0))
        return QStringLiteral("the diameter needs a number above 0");
    // The number of blades is held in 32 bits: the message says the range it takes.
    if (!taken(kBlades) || !(prop->Blattzahl > 0))
        return QStringLiteral("the number of blades needs a whole number from 1 to %1")
            .arg(std::numeric_limits<int32_t>::max());
    if (!taken(kChordFactor) || !(prop->tf > 0))
        return QStringLiteral("the chord factor needs a number above 0");
    if (!taken(kAdjust))
        return QStringLiteral("the blade angle adjust needs a number");
    if (prop->prof.id <= 0)
        return QStringLiteral("it needs an airfoil");
    return QString();
}

// --- Airfoil list --------------------------------------------------------------------------

void PropDialog::Profile2PopUp()
{
    auto rows = db->GetRecordSet(QStringLiteral("select myid,name from Profile order by name"));
    if (!rows)
        return; // the database's message was shown; the list keeps its rows
    const QSignalBlocker block(PopupProfile);
    PopupProfile->clear();
    PopupProfile->addItem(QStringLiteral("not registered"), 0);
    for (; !rows->Eof(); rows->MoveNext())
        PopupProfile->addItem(Globals::CleanName(rows->Field(QStringLiteral("name")).StringValue()),
                              rows->Field(QStringLiteral("myid")).IntegerValue());
    ListSeparator::Add(PopupProfile, 0);
    PopupProfile->addItem(QStringLiteral("New"), 0);
    // Qt selects the first row added; the caller selects.
    PopupProfile->setCurrentIndex(-1);
}

void PropDialog::PopupProfile_Open()
{
    Profile2PopUp();
    Globals::SetToTag(PopupProfile, hasAirfoilRow(prop->profil_id) ? prop->profil_id : 0);
}

void PropDialog::PopupProfile_Change()
{
    const int i = PopupProfile->currentIndex();
    if (i < 0 || prop == nullptr)
        return;
    if (i == PopupProfile->count() - 1) {
        // "New" is a command: the list stays on the propeller's airfoil.
        Globals::SetToTag(PopupProfile, prop->profil_id);
        NewProfile = true;
        if (Globals::WindowExists(main))
            main->ItemEditWindow(QStringLiteral("Profile"), 0);
        return;
    }
    const int32_t before = prop->profil_id;
    prop->profil_id = PopupProfile->itemData(i).toInt();
    prop->profil_id = prop->prof.DB2Profil(prop->profil_id);
    if (prop->profil_id == 0)
        prop->prof.pic = QImage();
    Canv_pic->SetBackdrop(prop->prof.pic);
    NewProfile = false;
    if (inhibit)
        return;
    prop->calc_beta();
    Canv->Refresh();
    // The airfoil shown again (the airfoil editor showed or stored it) is no edit
    // of the propeller: there is nothing new to save, nor to ask about on closing.
    const bool changed = prop->profil_id != before;
    edited = edited || changed;
    PushB[kSave]->setEnabled((changed || PushB[kSave]->isEnabled()) && SufficientData());
    if (Globals::WindowExists(main) && prop->id >= 1)
        main->PropChanged();
    if (Globals::WindowExists(propdgm))
        propdgm->PropChanged();
}

void PropDialog::ProfileChanged()
{
    Globals::SetToTag(PopupProfile, prop->prof.id);
}

bool PropDialog::hasAirfoilRow(int32_t id) const
{
    for (int row = 0; row < PopupProfile->count(); ++row)
        if (PopupProfile->itemData(row).toInt() == id)
            return true;
    return false;
}

// The airfoil the airfoil editor shows after a deletion is none of the
// propeller's: its deletion said that it leaves its propellers without one.
void PropDialog::ProfileDBChanged(int32_t a, int32_t b)
{
    Q_UNUSED(b);
    AirfoilsChanged(a);
    if (prop != nullptr && NewProfile && a >= 1 && a != prop->prof.id && hasAirfoilRow(a))
        Globals::SetToTag(PopupProfile, a);
}

// An airfoil that no row carries (it was just deleted) is never looked up: the
// list's fallback would hand the propeller whatever airfoil stands in its middle.
void PropDialog::AirfoilsChanged(int32_t key)
{
    if (prop == nullptr)
        return;
    const bool wasInhibited = inhibit;
    inhibit = true;
    Profile2PopUp();
    inhibit = wasInhibited;
    const int32_t own = prop->prof.id;
    if (own >= 1 && !hasAirfoilRow(own)) {
        // Not the user's choice: no edit, and nothing new to save.
        prop->profil_id = 0;
        Globals::SetToTag(PopupProfile, 0);
    } else if (own >= 1 && own == key) {
        Globals::SetToTag(PopupProfile, own);
    } else {
        const QSignalBlocker block(PopupProfile);
        PopupProfile->setCurrentIndex(Globals::IndexFromTag(PopupProfile, own));
    }
}

void PropDialog::NewProfileDropped()
{
    NewProfile = false;
}

// --- Outline -------------------------------------------------------------------------------

void PropDialog::Canv_Paint(Graphics& g)
{
    PlotProp(g);
}

void PropDialog::PlotProp(Graphics& g)
{
    g.PenWidth = 1;
    g.PenHeight = 1;
    if (prop == nullptr || !(prop->Radius > 0))
        return;
    const double s = BladePixels / prop->Radius;
    double vx[20];
    double vy[20];
    vx[0] = CentreX;
    vy[0] = HubY;
    for (int i = kFirst; i <= kLast; ++i) {
        const auto k = std::size_t(i);
        const double h = s * prop->t[k] / 2;
        const double y = HubY + s * (prop->Radius * Globals::rR[k]);
        vx[i - 1] = CentreX - h;
        vy[i - 1] = y;
        vx[20 - i] = CentreX + h;
        vy[20 - i] = y;
    }
    vx[19] = CentreX;
    vy[19] = HubY;

    std::vector<QPoint> polygon;
    polygon.reserve(20);
    for (int j = 0; j < 20; ++j)
        polygon.emplace_back(farClamp(NumberText::Round32(vx[j])), farClamp(NumberText::Round32(vy[j])));
    g.ForeColor = LightGrey;
    g.FillPolygon(polygon);

    g.FillOval(55, 6, 30, 30);
    g.ForeColor = DarkGrey;
    g.FillOval(65, 16, 10, 10);
    g.ForeColor = White;
    g.DrawOval(55, 6, 30, 30);

    g.ForeColor = DarkGrey;
    for (int i = kFirst; i <= kLast; ++i) {
        const auto k = std::size_t(i);
        const int32_t xl = NumberText::ToInt32(vx[i - 1]);
        const int32_t yl = NumberText::ToInt32(vy[i - 1]);
        const int32_t xr = NumberText::ToInt32(vx[20 - i]);
        g.DrawLine(farClamp(xl), farClamp(yl), farClamp(xr), farClamp(yl));
        const int32_t yt = NumberText::ToInt32(yl - s * prop->t[k] * std::sin(prop->beta[k] * Pi / 180));
        g.DrawLine(farClamp(xl), farClamp(yl), farClamp(xr), farClamp(yt));
    }
}

void PropDialog::Canv_DoubleClick(int32_t x, int32_t y)
{
    Q_UNUSED(x);
    Q_UNUSED(y);
    PropDiagram* diagram = WindowBase::Create<PropDiagram>(this);
    propdgm = diagram;
    diagram->show();
}

void PropDialog::Canv_pic_DoubleClick(int32_t x, int32_t y)
{
    Q_UNUSED(x);
    Q_UNUSED(y);
    if (Globals::WindowExists(main))
        main->ItemEditWindow(QStringLiteral("Profile"), prop->prof.id);
}

// --- Record workflow ---------------------------------------------------------------------------

void PropDialog::selectRow(int row)
{
    ChangeEvents::SetListIndex(Combo, row);
}

int PropDialog::rowOfPropeller(int32_t id) const
{
    for (int row = 0; row < Combo->count(); ++row)
        if (Combo->itemData(row).toInt() == id)
            return row;
    return -1;
}

void PropDialog::setComboText(const QString& text)
{
    {
        const QSignalBlocker block(Combo);
        Combo->setEditText(text);
    }
    Combo_TextChanged();
}

void PropDialog::Props2Combo()
{
    {
        const QSignalBlocker block(Combo);
        Combo->clear();
    }
    auto rows = db->GetRecordSet(QStringLiteral("select myid,name from Props order by name"));
    if (!rows)
        return; // the database's message was shown; the list stays empty
    const QSignalBlocker block(Combo);
    Combo->addItem(QString(), 0);
    for (; !rows->Eof(); rows->MoveNext())
        Combo->addItem(Globals::CleanName(rows->Field(QStringLiteral("name")).StringValue()),
                       rows->Field(QStringLiteral("myid")).IntegerValue());
    Combo->setCurrentIndex(-1);
}

void PropDialog::Combo_Open()
{
    Props2Combo();
    Globals::SetComboToTag(Combo, prop->id);
}

// The propeller asked for may be the one shown (Edit > Propeller, the main
// window's picture): it is the very object being edited, and choosing its row
// again would reload it over unsaved changes without a question. It stays as the
// user left it, a new entry as well, and the editor comes to the front.
void PropDialog::SelectMsg(int32_t id)
{
    const bool shown = prop != nullptr && prop->id == id && ComboIndex >= 0 && Combo->currentIndex() == ComboIndex
                       && Combo->itemData(ComboIndex).toInt() == id;
    if (!shown) {
        Globals::SetComboToTag(Combo, id);
        return;
    }
    if (IsBuilt())
        BringToFront(this);
}

void PropDialog::Combo_TextChanged()
{
    if (prop == nullptr || Combo->currentIndex() != ComboIndex)
        return;
    // A change of letter case alone is a rename too.
    const QString text = Combo->currentText();
    if (text == prop->name)
        return;
    prop->name = text;
    if (!inhibit) {
        edited = true;
        PushB[kSave]->setEnabled(SufficientData());
    }
}

void PropDialog::Combo_Change()
{
    if (Combo->count() == 0 || prop == nullptr)
        return;
    if (Combo->currentIndex() >= 0)
        Combo->LIndex = Combo->currentIndex();

    if (Combo->LIndex == ComboIndex) {
        // The shown row chosen again.
        if (!PushB[kDelete]->isEnabled()) {
            // Shown as new: after a save this makes it the stored propeller.
            prop->DB2Prop(prop->id);
            Globals::SetComboToTag(Combo, prop->id);
            Combo->LIndex = Combo->currentIndex();
            // A propeller still not stored stays a new entry.
            const bool stored = prop->id >= 1;
            PushB[kDelete]->setEnabled(stored);
            PushB[kNew]->setEnabled(stored);
        } else {
            selectRow(Combo->LIndex);
            prop->DB2Prop(prop->id);
        }
        Item2Dialog();
        ComboIndex = Combo->LIndex;
        return;
    }

    // Another row: the question may save, which rebuilds the list, so the chosen
    // row is found again by its propeller afterwards.
    const int chosenRow = Combo->LIndex;
    const int32_t chosenId = chosenRow >= 0 && chosenRow < Combo->count() ? Combo->itemData(chosenRow).toInt() : 0;
    // A question about unsaved changes is about the propeller shown: the list
    // shows its row and name until the answer says what comes next.
    Combo->ShowRow(ComboIndex, prop->name);
    // A copy takes the propeller as the fields show it, whatever the question
    // does with the one shown: its name as typed decides whether there is one.
    copyOnNew_ = chosenRow <= 0 && copiesOnNew();
    const bool leave = CheckSaved();
    if (leave) {
        Combo->LIndex = chosenRow > 0 ? std::max(0, rowOfPropeller(chosenId)) : 0;
        if (Combo->LIndex > 0) {
            selectRow(Combo->LIndex);
            ComboIndex = Combo->LIndex;
            prop->DB2Prop(Combo->itemData(Combo->currentIndex()).toInt());
            Item2Dialog();
            PushB[kDelete]->setEnabled(true);
            PushB[kNew]->setEnabled(true);
        } else {
            selectRow(0);
            ComboIndex = Combo->LIndex;
            NewItem();
            PushB[kDelete]->setEnabled(false);
            PushB[kNew]->setEnabled(false);
        }
    }
    copyOnNew_.reset();
    if (!leave) {
        // The propeller stays as the user left it: every field as typed (a text
        // that is no number too), and its name in the box.
        selectRow(ComboIndex);
        Combo->LIndex = ComboIndex;
        setComboText(prop->name);
        edited = true;
        PushB[kSave]->setEnabled(SufficientData());
    }
}

void PropDialog::Item2Dialog()
{
    inhibit = true;
    edited = false;
    typedChord.fill(std::nullopt);
    heldEntries_.fill(std::nullopt);
    setComboText(prop->name);
    // Every field shows its value with all the digits it needs: a rounded text
    // would be a value nobody entered, stored as soon as its field is edited.
    ChangeEvents::SetText(EditF[kDiameter], NumberText::StrExact(prop->Dia));
    ChangeEvents::SetText(EditF[kBlades], NumberText::Str(qint64(prop->Blattzahl)));
    Globals::SetToTag(PopupProfile, prop->prof.id);
    for (int i = kFirst; i <= kLast; ++i) {
        const auto k = std::size_t(i);
        ChangeEvents::SetText(EditF[k], chordText(prop->t[k]));
        ChangeEvents::SetText(EditF[k + 9], NumberText::Local(NumberText::StrExact(prop->beta_u[k])));
    }
    ChangeEvents::SetText(EditF[kChordFactor], NumberText::StrExact(prop->tf));
    ChangeEvents::SetText(EditF[kAdjust], NumberText::StrExact(prop->tau));
    prop->calc_beta();
    Canv->Refresh();
    if (Globals::WindowExists(propdgm))
        propdgm->PropChanged();
    if (Globals::WindowExists(main))
        main->PropChanged();
    PushB[kSave]->setEnabled(false);
    Timer1->start();
}

void PropDialog::Timer1_Action()
{
    if (prop == nullptr)
        return;
    setComboText(prop->name);
    inhibit = false;
}

void PropDialog::PushB_Action(int32_t index)
{
    switch (index) {
    case kDelete:
        DeleteItem();
        break;
    case kNew:
        // The question about unsaved changes may come between the click and the
        // new entry; Shift counts as it was at the click.
        shiftAtClick = ShiftKeyDown && ShiftKeyDown();
        selectRow(0);
        shiftAtClick.reset();
        break;
    case kSave:
        if (SaveItem())
            selectRow(ComboIndex);
        break;
    default:
        break;
    }
}

// The propeller takes the values the cleared fields stand for, so nothing the
// user cannot see (the last propeller's diameter, blades or chord factor) goes
// into the new one.
void PropDialog::clearEntry()
{
    prop->name.clear();
    prop->Dia = 0;
    prop->Radius = 0;
    prop->Blattzahl = 0;
    prop->tf = 1.0;
    prop->tau = 0;
    for (ClassProp::Stations* a : {&prop->otr, &prop->beta_u, &prop->t, &prop->tr, &prop->beta, &prop->H, &prop->HD})
        a->fill(0);
    typedChord.fill(std::nullopt);
    heldEntries_.fill(std::nullopt);
}

bool PropDialog::copiesOnNew() const
{
    return (shiftAtClick ? *shiftAtClick : ShiftKeyDown && ShiftKeyDown()) && !prop->name.isEmpty();
}

// A copy holds what the fields show: the values taken from them, and a text a
// field refuses, which keeps Save grey for the copy as it did for the original.
void PropDialog::NewItem()
{
    const bool copy = copyOnNew_.value_or(copiesOnNew());
    inhibit = true;
    if (prop->id >= 1)
        shownBeforeNew = prop->id;
    prop->id = 0;
    prop->changedElsewhere.reset();
    if (copy) {
        prop->name += QStringLiteral(" copy");
        setComboText(prop->name);
    } else {
        setComboText(QString());
        prop->name.clear();
        for (PropControls::EditF* f : EditF)
            ChangeEvents::SetText(f, QString());
        ChangeEvents::SetText(EditF[kChordFactor], QStringLiteral("1"));
        ChangeEvents::SetText(EditF[kAdjust], QStringLiteral("0"));
        clearEntry();
        ChangeEvents::SetListIndex(PopupProfile, 0);
    }
    inhibit = false;
    Canv->Refresh();
    PushB[kSave]->setEnabled(false);
    // A new entry has nothing to save until it is edited.
    edited = false;
}

// Save is greyed while a field holds a text it refuses; a save reached all the
// same (the question on leaving, a call from another window) stores nothing and
// says which entry stops it.
bool PropDialog::SaveItem()
{
    if (db->RefuseWrite())
        return false;
    takeFocusedField();
    if (const QString why = prop->name.isEmpty() ? QStringLiteral("it needs a name") : unsavable(); !why.isEmpty()) {
        Prompts::Current().MsgBox(QStringLiteral("The propeller was not saved: ") + why + QStringLiteral("."));
        return false;
    }
    if (prop->id == 0) {
        if (db->FindName(QStringLiteral("Props"), prop->name) > 0) {
            // The refused propeller is still unsaved: Save stays as it was, so leaving
            // it asks like for any other unsaved entry instead of dropping it.
            Prompts::Current().MsgBox(prop->name + QStringLiteral(" ") + QStringLiteral(" is already registered"));
            return false;
        }
    }
    // A row another window saved or deleted since it was read here is not written
    // over without a word; that question stands for the one about modifying.
    if (prop->changedElsewhere) {
        if (!WindowNews::AskSaveOver(QStringLiteral("propeller"), prop->name, *prop->changedElsewhere,
                                     chordFactorNote()))
            return false;
    } else if (prop->id != 0
               && !Globals::AskModifyAbout(QStringLiteral("propeller"), prop->name,
                                           Combo->itemText(rowOfPropeller(prop->id)), chordFactorNote())) {
        return false;
    }
    // A save from the menu comes with no commit: it stores the chords as shown.
    takeTypedChords();
    // A failed write has shown the database's message; it is not a save, and a
    // stored propeller keeps its key.
    const int32_t key = prop->id;
    prop->Prop2DB();
    if (prop->id == 0) {
        prop->id = key;
        if (const std::optional<RowPrint::Found> found = db->NotAsRead())
            return saveAsNew(*found);
        return false;
    }
    if (Globals::WindowExists(main))
        main->DBchanged();
    if (main)
        main->TellOthers(QStringLiteral("Props"), prop->id, RecordNews::Change::Saved);
    Props2Combo();
    // The rebuilt list may hold the saved propeller in another row.
    ComboIndex = rowOfPropeller(prop->id);
    // Stored as shown: nothing is left to ask about, whoever shows the next record.
    PushB[kSave]->setEnabled(false);
    edited = false;
    return true;
}

// Another program changed or deleted the stored propeller since it was read here,
// and nothing was written over it: the values shown may go in as a new propeller,
// under a name of their own. Either way the windows show the file as it now stands.
bool PropDialog::saveAsNew(const RowPrint::Found& found)
{
    const int32_t key = prop->id;
    const QString newName = WindowNews::NameForNew(*db, QStringLiteral("Props"), prop->name);
    if (!WindowNews::AskSaveAsNew(QStringLiteral("propeller"), prop->name, found, newName)) {
        if (Globals::WindowExists(main))
            main->FoundChanged(QStringLiteral("Props"), key, found.gone);
        return false;
    }
    if (!found.gone)
        shownBeforeNew = key;
    prop->id = 0;
    prop->changedElsewhere.reset();
    if (newName != prop->name) {
        prop->name = newName;
        setComboText(newName);
    }
    const bool saved = SaveItem();
    // A key freed by the other program may be the new propeller's now.
    if (Globals::WindowExists(main) && !(saved && prop->id == key))
        main->FoundChanged(QStringLiteral("Props"), key, found.gone);
    return saved;
}

// The chord factor lives only in this session: a save that replaces a stored
// propeller while it is not 1 says what is kept of the chords shown.
QString PropDialog::chordFactorNote() const
{
    if (prop == nullptr || prop->tf == 1)
        return QString();
    const QString factor = NumberText::Local(NumberText::StrExact(prop->tf));
    return QStringLiteral("The chord factor %1 is not stored: the chords are stored as at chord factor 1, "
                          "the chords shown divided by %1.")
        .arg(factor);
}

// The question names the propeller as it is stored, which is what goes.
void PropDialog::DeleteItem()
{
    if (db->RefuseWrite())
        return;
    const QString name = Globals::NameInQuestion(Combo->itemText(rowOfPropeller(prop->id)));
    if (!Globals::KillConfirm(QStringLiteral("The propeller \"%1\" will be deleted.").arg(name)))
        return;
    const int r = Combo->currentIndex();
    const int32_t deleted = prop->id;
    db->DeleteEntry(QStringLiteral("Props"), prop->id, prop->storedPrint);
    if (const std::optional<RowPrint::Found> found = db->NotAsRead()) {
        // What another program stored under that key is not deleted unseen.
        const QString what = WindowNews::ChangedByAnotherProgram(QStringLiteral("propeller"), name, *found);
        if (Globals::WindowExists(main))
            main->FoundChanged(QStringLiteral("Props"), deleted, false);
        Prompts::Current().MsgBox(QStringLiteral("The propeller was not deleted. ") + what);
        return;
    }
    if (db->Error())
        return; // the database's message was shown; the propeller is still there
    if (main)
        main->TellOthers(QStringLiteral("Props"), deleted, RecordNews::Change::Deleted);
    // Nothing is left to save, and nothing may be asked about the deleted one.
    PushB[kSave]->setEnabled(false);
    edited = false;
    Props2Combo();
    if (Globals::WindowExists(main))
        main->DBchanged();
    // No row shows the deleted propeller any more: the neighbour selected next
    // is always another row, never the shown one chosen again.
    ComboIndex = -1;
    int next = std::max(1, r - 1);
    if (next >= Combo->count())
        next = Combo->count() - 1;
    selectRow(next);
    Globals::ToPrefs(QStringLiteral("prop"), QString::number(prop->id));
    PushB[kSave]->setEnabled(false);
}

void PropDialog::takeFocusedField()
{
    if (auto* field = dynamic_cast<PropControls::EditF*>(focusWidget()))
        EditF_LostFocus(field);
}

bool PropDialog::CheckSaved()
{
    savedByQuestion = false;
    const std::optional<int> answer = closeAnswer_.TakeOr([this] { return askAboutChanges(); });
    return !answer || answerSave(*answer);
}

std::optional<int> PropDialog::askAboutChanges()
{
    // While the window is still being built it is shown once built.
    if (IsBuilt())
        BringToFront(this);
    // Closing the editor or choosing in another window leaves no field, yet the
    // propeller is left: the question below knows of a value typed and not taken.
    takeFocusedField();
    const QString kind = QStringLiteral("propeller");
    if (PushB[kSave]->isEnabled())
        return Globals::AskSaveAbout(kind, prop->name);
    // Nothing can be stored in a read-only file, as its title says.
    if (!edited || db == nullptr || db->IsReadOnly())
        return std::nullopt;
    const QString why = saveRefusal();
    if (why.isEmpty())
        return Globals::AskSaveAbout(kind, prop->name);
    // The edits cannot be saved as they stand: the question says why, in Save's
    // words, about the propeller as it is stored.
    const int row = prop->id >= 1 ? rowOfPropeller(prop->id) : -1;
    const QString name = row >= 1 ? Combo->itemText(row) : prop->name;
    return Globals::AskDiscardAbout(kind, name, why) ? Globals::DontSaveAnswer : Globals::CancelAnswer;
}

QString PropDialog::saveRefusal() const
{
    const QString why = prop == nullptr || prop->name.isEmpty() ? QStringLiteral("it needs a name") : unsavable();
    if (why.isEmpty())
        return QString();
    return why.left(1).toUpper() + why.mid(1) + QLatin1Char('.');
}

// Edits that Save cannot take are told before the propeller is left; nothing is
// told of a file that can only be read, as its title says so.
QString PropDialog::saveTip() const
{
    if (!edited || prop == nullptr || db == nullptr || db->IsReadOnly())
        return QString();
    return saveRefusal();
}

bool PropDialog::answerSave(int answer)
{
    switch (answer) {
    case Globals::SaveAnswer:
        savedByQuestion = SaveItem();
        return savedByQuestion;
    case Globals::CancelAnswer:
        return false;
    case Globals::SavedAnswer:
        savedByQuestion = true;
        return true;
    default:
        // Nothing is left to ask about, whoever shows the next record.
        PushB[kSave]->setEnabled(false);
        // A new propeller has no row to go back to, and the main window was never
        // told of it: what the caller shows next tells the main window (a closing
        // editor gives it back the propeller it showed before).
        if (prop->id == 0)
            return true;
        edited = false;
        if (copyOnNew_.value_or(false)) {
            // The edits are the copy's: only the stored row drops them.
            showStoredInMain();
            return true;
        }
        prop->DB2Prop(prop->id);
        if (Globals::WindowExists(main))
            main->PropChanged();
        return true;
    }
}

// The main window computes the propeller object, which holds the copy's values
// from now on; until the copy is saved it shows the propeller it was made from,
// as that is stored, just as it does while any new entry is being made.
void PropDialog::showStoredInMain()
{
    if (!Globals::WindowExists(main))
        return;
    prop->KeepAcross([this] {
        prop->DB2Prop(prop->id);
        main->PropChanged();
    });
}

bool PropDialog::Event_AskBeforeClose()
{
    return prop == nullptr || closeAnswer_.Ask([this] { return askAboutChanges(); });
}

bool PropDialog::Event_PrepareClose()
{
    return closeAnswer_.Prepare([this](int answer) { return answerSave(answer); });
}

void PropDialog::Event_CloseCalledOff()
{
    closeAnswer_.Forget();
}
