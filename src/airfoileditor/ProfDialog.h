#pragma once
#include "ProfControls.h"
#include "model/CloseAnswer.h"
#include "model/RecordNews.h"
#include "model/RowPrint.h"
#include "platform/MenuItem.h"
#include "platform/WindowBase.h"

#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class ClassDB;
class ClassDiaCanvas;
class ClassProfile;
class FocusPlace;
class LittleArrows;
class MainWindow;
class MyCombo;
class PolarDiagram;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The airfoil editor of one main window: choosing, creating, copying, renaming,
// editing, checking, saving and deleting the airfoils of the main window's
// database, the points of each polar in a table, the airfoil's picture, and the
// polar diagram windows opened from the picture. It edits a record of its own,
// never the airfoil of the main window's propeller, and tells the main window
// what it shows, stores and deletes.
class ProfDialog : public WindowBase {
    Q_OBJECT
public:
    static constexpr int FieldCount = 6;
    static constexpr int LabelCount = 6;
    // The point table's columns: ca, cw, alpha and the hidden sort key.
    static constexpr int BoxColumns = 4;
    static constexpr int KeyColumn = 3;

    // Keeps main and takes its database; build through WindowBase::Create, or
    // Open, which also shows the window.
    explicit ProfDialog(MainWindow* main);
    ~ProfDialog() override;
    static ProfDialog* Open(MainWindow* main);

    // Shows the airfoil keyed id (0: a new one) unless it is shown already, then
    // brings the window to the front.
    void SelectMsg(int32_t id);
    // From the main window: the database can only be read from now on.
    void DatabaseReadOnly();
    // From the main window: damage was found; the airfoil shown is read again
    // unless it has unsaved edits.
    void StoredReadAgain();
    // From the main window: another program wrote over the file. The list is read
    // again, and the airfoil shown anew under its key (a new, empty one where the
    // key is gone); unsaved edits stay as typed, as a new airfoil. Every polar
    // diagram window of the editor follows.
    void FileReplaced();
    // The airfoil shown has been edited since it was loaded or saved.
    bool HasEdits() const { return edited_; }
    // A new, empty airfoil is shown.
    void clearRecord();
    // The row of Combo that holds the airfoil keyed id; -1 for none.
    int rowOfId(int32_t id) const;

    // --- State ---
    QPointer<MenuItem> mItem;
    // The row of Combo that holds the airfoil shown; 0 for a new airfoil.
    int32_t ComboIndex = -1;
    // Set while the editor fills its own controls; the field handlers then do nothing.
    bool inhibit = false;
    // The airfoil shown; shared with the polar diagram windows, which draw it.
    std::shared_ptr<ClassProfile> prof;
    ClassDB* db = nullptr;
    QPointer<MainWindow> main;
    // The newest polar diagram window opened here, while it is open.
    QPointer<PolarDiagram> poldgm;
    // The polar slot shown in the table; prof->n_res is the slot of a new polar.
    int32_t res_index = 0;
    bool Sorting = false;
    // False from construction, and from a SelectMsg that shows another airfoil, until
    // the airfoil shown has settled.
    bool IsOpen = false;

    // --- Controls ---
    std::array<ProfControls::StaticT*, LabelCount> StaticT{};
    MyCombo* Combo = nullptr;
    // 0 delta beta, 1 comments (multi-line), 2 Reynolds number, 3 ca, 4 cw, 5 alpha
    // of a new point.
    std::array<ProfControls::EditF*, FieldCount> EditF{};
    QLineEdit* Field(int index) const; // nullptr for the comments
    QPushButton* PushDelete = nullptr;
    QPushButton* PushNew = nullptr;
    QPushButton* PushSave = nullptr;
    ProfControls::Timer1* Timer1 = nullptr;
    ClassDiaCanvas* Canv = nullptr;
    // Over the picture: its place in the Tab order, which opens the polar diagram.
    FocusPlace* CanvPlace = nullptr;
    QTableWidget* box = nullptr;
    LittleArrows* LittleArrows1 = nullptr;
    QPushButton* PushAdd = nullptr;
    QPushButton* PushRemove = nullptr;

    // A field's text, and setting it from code (its change handler runs).
    QString FieldText(int index) const;
    void SetFieldText(int index, const QString& text);

    // --- Record workflow ---
    void Combo_Open();
    void Combo_Change();
    void Combo_TextChanged();
    // The field that raised the change; its Index tells which it is.
    void EditF_TextChange(ProfControls::EditF* field);
    void PushDelete_Action();
    void PushNew_Action();
    void PushSave_Action();
    void Timer1_Action();
    void Profs2Combo();
    void Item2Dialog();
    void NewItem();
    bool SaveItem();
    void DeleteItem();
    // True when the airfoil shown may be left; asks when Save is enabled.
    bool CheckSaved();
    bool SufficientData() const;

    // --- Point table ---
    void box_Open();
    // True refuses the sort: only the editor's own sort is let through.
    bool box_SortColumn(int column);
    void box_CellTextChange(int row, int column);
    void box_CellLostFocus(int row, int column);
    void box_Change();
    void LittleArrows1_Up();
    void LittleArrows1_Down();
    void PushAdd_Action();
    void PushRemove_Action();
    void ShowPoints();
    void BoxUpdate();
    // False, with the record left as it was, when a cell or the Re field of the
    // polar shown holds a text that is no number.
    bool GetPoints();
    // The selected row of the table, -1 for none.
    int BoxListIndex() const;
    // The hidden key that orders the rows by angle.
    static QString SortKey(double alpha);
    // What a field or cell shows of a stored number: nothing for one that is no
    // finite number (another program may store infinities), which Save then asks for.
    static QString StoredText(double value);

    // --- Picture well ---
    void Canv_Open();
    // path: the dropped file, empty when the drop carried none.
    void Canv_DropObject(const QString& path);
    void Canv_DoubleClick(int32_t x, int32_t y);
    // Whether the well takes a file of this name (the picture file types).
    static bool IsPictureFile(const QString& path);
    // The largest picture file the well reads.
    static constexpr qint64 MaxPictureFileBytes = 64 * 1024 * 1024;

    // --- Binding of array members (the builder and the template members) ---
    void BindEditF(ProfControls::EditF* field);
    // Template settings of the arrays, shared by member 0 and Template().
    static void ApplyTemplate(ProfControls::StaticT* label);
    static void ApplyTemplate(ProfControls::EditF* field);

    // --- Menu commands ---
    bool _FileSave_Action();
    bool _FileCloseWindow_Action();
    // The main window's own command, while it is open; false.
    bool _EditPropeller_Action();

protected:
    void CreateControls() override;
    void Event_Open() override;
    bool Event_CancelClose(bool appQuitting) override;
    void Event_Close() override;
    bool Event_AskBeforeClose() override;
    bool Event_PrepareClose() override;
    void Event_CloseCalledOff() override;

    // The calls into the main window, made only while it is open.
    virtual void SendProfileChanged(int32_t id);
    virtual void SendProfileDBChanged(int32_t a, int32_t b);
    // The new airfoil asked for (SelectMsg(0)) will not come: its entry was left
    // or closed unsaved, or never shown.
    virtual void SendNewProfileDropped();
    // Whether Shift is held now (New then copies the airfoil).
    virtual bool ShiftKeyDown() const;

private:
    void Layout();
    void _CreateControls0();
    void AddMenuHandlers();
    void Event_EnableMenuItems();
    bool mainExists() const;
    // A new airfoil, never stored, is shown.
    bool showsNewEntry() const;
    void sortPolars();
    bool writeRecord(std::optional<RowPrint::Found>* instead);
    bool deleteRecord(int32_t id, std::optional<RowPrint::Found>* instead);
    bool saveAsNew(const RowPrint::Found& found);
    QString propellersUsing(int32_t id) const;
    void showShownRow();
    // Brings the editor forward and asks "Save changes?"; nothing when there is
    // nothing to ask about.
    std::optional<int> askAboutChanges();
    // Carries out an answer to "Save changes?"; true when the airfoil may be left.
    bool answerSave(int answer);
    QString cellText(int row, int column) const;
    void setCell(int row, int column, const QString& text);
    void showRowCount();
    void showSlot();
    int lastReachableSlot() const;
    void showArrows();
    bool addAllowed() const;
    // Why no point can be added to the polar shown whatever is typed; empty when one can.
    QString addRefusal() const;
    // Add follows addAllowed, and its tooltip says what keeps it grey.
    void showAdd();
    // Save's words for a cell or Re field of the polar shown that holds no number;
    // empty when every one does.
    QString tableRefusal() const;
    // Save's words for what keeps the airfoil from being saved, the table as
    // last written back; empty when nothing does.
    QString refusal() const;
    // The same as the question on leaving says it, a sentence.
    QString saveRefusal() const;
    // What the grey Save's tip says: saveRefusal while there are edits to save.
    QString saveTip() const;
    // A point (or a new polar's Re number) typed and not added.
    bool pointTyped() const;
    bool copiesOnNew() const;
    void selectionMaybeChanged();
    // The user changed the airfoil shown: Save follows, where it can store it.
    void recordEdited();

    int lastReportedRow_ = -1;
    // The delta beta before the text typed since the airfoil was shown.
    std::optional<double> deltaBetaHeld_;
    // The Re number typed into the New slot, shown again when a New slot is.
    QString newSlotRe_;
    // Leaving the airfoil shown empties the fields of a point typed and not added
    // (the editor closes, or begins an empty airfoil).
    bool addRowGoes_ = true;
    // The airfoil shown has been edited since it was loaded or saved, whether or
    // not the file can store the edits.
    bool edited_ = false;
    // "Save changes?" answered before windows close together, for the close.
    CloseAnswer closeAnswer_;
    // Shift as it was when "New" was clicked, while that click is handled.
    std::optional<bool> shiftAtClick;
};
