#pragma once
#include "PropControls.h"

#include "model/CloseAnswer.h"
#include "model/RowPrint.h"
#include "platform/MenuItem.h"
#include "platform/WindowBase.h"

#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class ClassDB;
class ClassDiaCanvas;
class ClassProp;
class FocusPlace;
class Graphics;
class MainWindow;
class MyCombo;
class PropDiagram;
class QComboBox;

// The propeller editor of one main window. It edits the main window's own
// propeller object in place (not a copy): every committed edit is recomputed,
// drawn as the blade outline and passed on to the main window and the newest
// diagram window. Choosing, creating, copying, saving and deleting propellers go
// through the main window's database.
//
// Built hidden and shown at the end of its opening, through
// WindowBase::Create<PropDialog>(main); the main window then calls SelectMsg.
class PropDialog : public WindowBase {
    Q_OBJECT
public:
    // main must not be null (RuntimeException otherwise).
    explicit PropDialog(MainWindow* main);
    ~PropDialog() override;

    // --- State ---
    QPointer<MenuItem> mItem;
    // Row of Combo that holds the propeller shown; -1 while none is.
    int32_t ComboIndex = -1;
    // Set while the editor fills its own controls; edits are not taken meanwhile.
    bool inhibit = false;
    // The main window's propeller and database; null once the main window is gone.
    ClassProp* prop = nullptr;
    ClassDB* db = nullptr;
    QPointer<MainWindow> main;
    // The newest diagram window opened from this editor.
    QPointer<PropDiagram> propdgm;
    // "New" was chosen in the airfoil list: the new airfoil the airfoil editor
    // stores for it is taken, until that entry is dropped unsaved.
    bool NewProfile = false;
    // A field's text was taken into the propeller since the last commit.
    bool textchanged = false;

    // --- Controls (control arrays by index) ---
    std::array<PropControls::StaticT*, 18> StaticT{};
    MyCombo* Combo = nullptr;
    std::array<PropControls::PushB*, 3> PushB{};
    PropControls::Timer1* Timer1 = nullptr;
    std::array<PropControls::EditF*, 22> EditF{};
    QComboBox* PopupProfile = nullptr;
    ClassDiaCanvas* Canv = nullptr;
    // Over the blade outline: its place in the Tab order, which opens the diagram.
    FocusPlace* CanvPlace = nullptr;
    ClassDiaCanvas* Canv_pic = nullptr;
    std::array<PropControls::UpDown*, 2> UpDown{};

    // Whether Shift is held (a Shift-click on "New" copies); tests set their own.
    std::function<bool()> ShiftKeyDown;
    // The platform's line end, which EditF_KeyDown compares first.
    static const QString LineEnd;

    // --- Control events ---
    void Combo_TextChanged();
    void Combo_Change();
    void Combo_Open();
    void PushB_Action(int32_t index);
    void Timer1_Action();
    // The field handlers read the member that raised the event.
    bool EditF_KeyDown(PropControls::EditF* member, const QString& key);
    void EditF_LostFocus(PropControls::EditF* member);
    void EditF_TextChange(PropControls::EditF* member);
    void PopupProfile_Change();
    void PopupProfile_Open();
    void Canv_Paint(Graphics& g);
    void Canv_DoubleClick(int32_t x, int32_t y);
    void Canv_pic_DoubleClick(int32_t x, int32_t y);
    void UpDown_Down(int32_t index);
    void UpDown_Up(int32_t index);

    // --- Menu commands and window events ---
    bool _FileSave_Action();        // true
    bool _FileCloseWindow_Action(); // false
    bool _EditProfile_Action();     // false
    void Event_EnableMenuItems();
    bool Event_MouseDown(int32_t x, int32_t y); // false

    // --- Record workflow ---
    // Shows the propeller keyed id; 0 starts a new one.
    void SelectMsg(int32_t id);
    void Props2Combo();
    void Item2Dialog();
    void NewItem();
    // True when the propeller was written.
    bool SaveItem();
    void DeleteItem();
    // True when the caller may leave the propeller shown.
    bool CheckSaved();

    // --- Entry, outline and airfoil list ---
    // Takes a committed edit of field index into the geometry and tells the others.
    void EditF_read(int32_t index);
    bool SufficientData();
    void PlotProp(Graphics& g);
    void Profile2PopUp();
    // From the main window: the propeller's airfoil was shown by the airfoil editor.
    void ProfileChanged();
    // From the main window: airfoil a was stored as new (b = 0) or deleted (b shown
    // next in the airfoil editor; a propeller on a is left without an airfoil).
    void ProfileDBChanged(int32_t a, int32_t b);
    // The airfoil list is read again: key was stored or deleted (0: new airfoils).
    // The propeller's own airfoil is read again when it is key, and it is left
    // without one when its row is gone; neither is an edit.
    void AirfoilsChanged(int32_t key);
    // From the main window, after another window on the file saved or deleted a
    // propeller: the name list is read again, and shows the propeller as it stands
    // in the main window (edits kept; a new entry once its stored row is gone).
    void ListChanged();
    // The same, after the main window read the propeller shown anew (its row was
    // saved elsewhere, or deleted and the one before it loaded, or none is left).
    void ShowStored();
    // The new airfoil asked for with "New" will not come: the propeller keeps its own.
    void NewProfileDropped();
    // From the main window: the database can only be read from now on.
    void DatabaseReadOnly();
    // Whether the propeller shown has edits not saved (or that cannot be saved).
    bool HasEdits() const { return edited; }
    // From the main window, which has read the propeller (or, with edits, only its
    // airfoil) again after damage was found: the editor shows it as it now is.
    void StoredReadAgain();
    // From the main window, which has read the file again as it now stands after
    // another program wrote over it, and its propeller anew (with edits kept, made
    // it a new entry): the lists and the propeller shown follow, and so does every
    // diagram window of the editor.
    void FileReplaced();

    // --- Binding of array members (the builder and the template members) ---
    void BindPushB(PropControls::PushB* button);
    void BindEditF(PropControls::EditF* field);
    void BindUpDown(PropControls::UpDown* arrows);

    // Template settings of the arrays, shared by member 0 and Template().
    static void ApplyTemplate(PropControls::StaticT* label);
    static void ApplyTemplate(PropControls::PushB* button);
    static void ApplyTemplate(PropControls::EditF* field);
    static void ApplyTemplate(PropControls::UpDown* arrows);

protected:
    void CreateControls() override;
    void Event_Open() override;
    bool Event_CancelClose(bool appQuitting) override;
    void Event_Close() override;
    bool Event_AskBeforeClose() override;
    bool Event_PrepareClose() override;
    void Event_CloseCalledOff() override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Layout();
    void _CreateControls0();
    void AddMenuHandlers();
    void mainGone();

    void selectRow(int row);
    int rowOfPropeller(int32_t id) const;
    bool hasAirfoilRow(int32_t id) const;
    void setComboText(const QString& text);
    void step(int32_t index, double direction);
    // Brings the editor forward and asks "Save changes?"; nothing when there is
    // nothing to ask about.
    std::optional<int> askAboutChanges();
    // Carries out an answer to "Save changes?"; true when the propeller may be left.
    bool answerSave(int answer);
    // The save found the stored row changed or deleted (found) by another program:
    // the question whether to store the values shown as a new propeller instead.
    bool saveAsNew(const RowPrint::Found& found);
    // Whether "New" now copies the propeller shown (Shift, and a name to copy).
    bool copiesOnNew() const;
    // The main window shows the stored propeller as its row holds it, while the
    // propeller object keeps every value the editor shows.
    void showStoredInMain();
    // What keeps the propeller from being saved, empty when nothing does.
    QString unsavable() const;
    // The same as a sentence, as the question on leaving says it, a missing name first.
    QString saveRefusal() const;
    // What the grey Save's tip says: saveRefusal while there are edits to save.
    QString saveTip() const;
    // Said with the question before a stored propeller is replaced; empty at factor 1.
    QString chordFactorNote() const;
    // A value typed and not yet taken is taken as leaving its field would take it.
    void takeFocusedField();
    void clearEntry();
    // Takes each typed chord that the chord factor and the radius now allow.
    void takeTypedChords();
    // What field index stood for before its text was typed, and putting that back.
    void holdEntry(int index);
    void restoreEntry(int index);

    // The close question saved the propeller shown.
    bool savedOnClose = false;
    // The last question about unsaved changes was answered by a save that succeeded.
    bool savedByQuestion = false;
    // The propeller has been edited since it was last loaded or saved, whether
    // or not the edits can be saved.
    bool edited = false;
    // The stored propeller shown (in the editor and the main window) before the
    // new entry; the main window goes back to it when the new one is not saved.
    int32_t shownBeforeNew = 0;
    // "Save changes?" answered before windows close together, for the close.
    CloseAnswer closeAnswer_;
    // Shift as it was when "New" was clicked, while that click is handled.
    std::optional<bool> shiftAtClick;
    // Whether the new entry being begun is a copy, decided on the propeller as
    // shown before the question about its changes.
    std::optional<bool> copyOnNew_;
    // Per chord field: a chord in mm typed while the chord factor or the radius
    // gave no relative chord, waiting to be taken.
    std::array<std::optional<double>, 9> typedChord{};
    // Per field: what it stood for in the propeller before the text typed since the
    // record was shown or an entry committed; a text the field refuses puts it back.
    struct HeldEntry {
        double value = 0;
        double relative = 0; // a chord's relative chord
        std::optional<double> typed;
    };
    std::array<std::optional<HeldEntry>, 22> heldEntries_{};
};
