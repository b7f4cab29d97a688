#pragma once
#include "PerformanceResults.h"
#include "WindowNews.h"
#include "model/RecordNews.h"
#include "platform/CanvasPicture.h"
#include "platform/MenuItem.h"
#include "platform/WindowBase.h"

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QTimer>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class ClassDB;
class ClassDiaCanvas;
class FocusPlace;
class ClassProp;
class PropDialog;
class Graphics;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The window of one open database file. It owns the database connection and
// closes it when it closes; several main windows, each on its own database, may
// be open at once. It shows the chosen propeller's performance at the speed of
// rotation typed or dragged, as one large diagram and three thumbnails.
class MainWindow : public WindowBase {
    Q_OBJECT
public:
    // db is open (ClassDB::OpenDB gave 1); the window owns it from now on. Built
    // hidden, through WindowBase::Create.
    explicit MainWindow(std::unique_ptr<ClassDB> db);
    ~MainWindow() override;

    // --- State ---
    // The last calculation: the thirteen result arrays, count (0 = no result)
    // and the rpm they were computed at.
    PerformanceResults results;
    std::unique_ptr<ClassDB> db;
    // The current propeller, on db; empty (id 0) until one is selected.
    std::unique_ptr<ClassProp> prop;
    // This window's Window-menu entry; nullptr when the bar has no Window menu.
    QPointer<MenuItem> mItem;
    // The diagram drawn large: 0 thrust/power/efficiency, 1 efficiency, 2 CT, 3 CP.
    int32_t diagramselect = 0;
    // False until the Open event has registered the window.
    bool IsOpen = false;
    // What canv shows: the diagrams of the last result, white without one.
    CanvasPicture canv_pict;
    // The editors opened from this window; null or closed when there is none.
    QPointer<WindowBase> PropDia;
    QPointer<WindowBase> profdia;

    // --- Controls ---
    ClassDiaCanvas* canv = nullptr;
    // Over the three thumbnails of canv, top to bottom: their places in the Tab order.
    std::array<FocusPlace*, 3> Thumbnail{};
    QComboBox* PopupProp = nullptr;
    QLineEdit* EditF_n = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* StaticText3 = nullptr;
    QPushButton* BevelButton1 = nullptr;
    ClassDiaCanvas* canv_pic = nullptr;
    QLabel* StaticText1 = nullptr;
    QLabel* StaticText4 = nullptr;
    QLabel* StaticText5 = nullptr;
    QLabel* StaticText6 = nullptr;
    // The chord factor in force, beside the blade angle adjust; empty at 1.
    QLabel* StaticText7 = nullptr;

    // --- Control events ---
    void canv_ValueDragged(int32_t dx, int32_t dy);
    void canv_MouseClick(int32_t x, int32_t y);
    // Return or Space on the thumbnail in slot 0 ... 2: it is drawn large, as
    // after a click on it.
    void Thumbnail_Action(int32_t slot);
    void canv_Paint(Graphics& g);
    void canv_Open();
    void PopupProp_Change();
    void PopupProp_Open();
    // key: the character typed (KeyText::Of: "\r" for Return and the keypad's Enter);
    // true consumes it.
    bool EditF_n_KeyDown(const QString& key);
    // The speed typed is confirmed by leaving the field: computed, or, when the
    // field holds no speed, the speed in use shown again.
    void EditF_n_Confirm();
    void EditF_n_TextChange();
    void EditF_n_Open();
    void BevelButton1_Action();
    void canv_pic_DoubleClick(int32_t x, int32_t y);

    // --- Menu commands (all return false) ---
    bool _EditImportProfile_Action();
    bool _EditImportProps_Action();
    bool _EditPropeller_Action();
    bool _EditProfile_Action();
    bool _FilePrint_Action();
    bool _FileCloseWindow_Action();

    // --- Calculation and display ---
    // Computes prop at its lastrpm into results.
    void werte();
    // The air density was confirmed in the preferences: results computed with
    // another one are computed again.
    void DensityChanged();
    // Recomputes and shows the current propeller; without one in the list, shows
    // nothing of a propeller.
    void Result2Display();
    void ClearResults();
    // Clears g to the canvas's size and draws the large diagram and three thumbnails
    // (without result points: their grids, scales and titles).
    void DiaShow(Graphics& g);
    void Plot_S(Graphics& g, int32_t x, int32_t y, int32_t w, int32_t h);
    void Plot_Eta(Graphics& g, int32_t x, int32_t y, int32_t w, int32_t h);
    void Plot_ks(Graphics& g, int32_t x, int32_t y, int32_t w, int32_t h);
    void Plot_kp(Graphics& g, int32_t x, int32_t y, int32_t w, int32_t h);
    void Plot_S_Icon(Graphics& g, int32_t x, int32_t y, int32_t w, int32_t h);
    void Plot_Eta_Icon(Graphics& g, int32_t x, int32_t y, int32_t w, int32_t h);
    void Plot_ks_icon(Graphics& g, int32_t x, int32_t y, int32_t w, int32_t h);
    void Plot_kp_icon(Graphics& g, int32_t x, int32_t y, int32_t w, int32_t h);
    // The printed page: title, information line and the diagram picture, fitted
    // into g's area (points of the printable area).
    void DrawPrintout(Graphics& g);
    // The column of the thumbnails with their titles, which the large diagram's labels
    // keep clear of.
    static QRectF ThumbnailColumn(Graphics& g);
    // Width in whole pixels of text at a text size, in the diagrams' font.
    int32_t Stringwidth(const QString& text, int32_t size);
    // Distance of the efficiency axis from the plot's right edge for a top power
    // label of that width.
    static int32_t ThirdAxisOffset(int32_t labelWidth);
    // The hint shown over the canvas for a stored propeller without an airfoil.
    static void DrawProfileHint(Graphics& g, int32_t width, int32_t height);
    // What the window and its printout say of a chord factor: empty for 1.
    static QString ChordFactorText(double factor);
    // Why the last calculation gave no result point, or too few to draw a curve
    // through; empty when its curves are drawn.
    QString NoResultText() const;
    // text in the middle of the large diagram, where its curves would be.
    void DrawNoResult(Graphics& g, const QString& text);
    // The diagram that a press at (x, y) makes large from selected; -1 for none.
    static int32_t DiagramAfterClick(int32_t selected, int32_t x, int32_t y);

    // --- Propeller list and editors ---
    // False when the list could not be read (the database said why): it keeps its rows.
    bool Prop2Popup();
    void DBchanged();
    void PropChanged();
    // table "Props" or "Profile" (any letter case); id 0 is a new entry.
    void ItemEditWindow(const QString& table, int32_t id);
    void ProfileChanged(int32_t profid);
    void ProfileDBChanged(int32_t a, int32_t b);
    // The airfoil editor will not store the new airfoil it was asked for.
    void NewProfileDropped();
    // The file was found damaged after the open and can only be read from now on.
    void DatabaseReadOnly();
    // Damage was found after the open: what this window and its editors show is
    // read again past the indexes.
    void DatabaseDamaged();
    // Another program wrote over the file in place, which this window's connection
    // found: ShowFileAsItStands, and the other windows on the file are told.
    void DatabaseReplaced();
    // This window, its editors and its result tables show the file as it now
    // stands: lists read again, records read again under their keys, or nothing
    // shown where a key is gone; unsaved edits stay as typed, as a new record.
    void ShowFileAsItStands();
    // Tells the other windows on this file that the record keyed key of table
    // ("Props" or "Profile"; key 0: new records of an import) was saved or deleted
    // here, or (Replaced) that the file was found replaced.
    void TellOthers(const QString& table, int32_t key, RecordNews::Change change);
    // A write here found the record keyed key of table changed or deleted (gone) by
    // another program since it was read: WindowNews::FoundChanged.
    void FoundChanged(const QString& table, int32_t key, bool gone);
    // The open propeller editor, or nullptr.
    PropDialog* propEditor() const;
    // Reads the propeller's airfoil again as stored (id 0 when it is gone).
    void reloadAirfoil();
    // Loads the propeller keyed id with its speed of rotation, as choosing it does.
    void loadPropeller(int32_t id);
    // Selects the current propeller's row of the list, running no change handler.
    void showListRow();

    // The platform's line end, which EditF_n_KeyDown compares first.
    static const QString LineEnd;

protected:
    void CreateControls() override;
    void Event_Open() override;
    bool Event_CancelClose(bool appQuitting) override;
    void Event_Close() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Layout();
    void _CreateControls0();
    void showTitle();
    // Draws the diagram chosen (0 ... 3) large; nothing for -1.
    void showLarge(int32_t chosen);
    // Whether the propeller list holds the stored propeller id.
    bool listed(int32_t id) const;
    void AddMenuHandlers();
    void Event_EnableMenuItems();
    // The speed of the results shown, as the rpm field shows it.
    QString rpmInUse() const;
    // The speed in the rpm field, taken when it is one; else the field shows rpmInUse.
    bool takeRpm();
    // Stores the speed held for the file now; false when it was the speed shown
    // and the file did not take it (the database told why).
    bool storeRpm();
    // Computes the propeller shown at the speed its row holds.
    void showStoredRpm();
    // Shows the stored propeller keyed key as choosing it does, while the editor
    // keeps its edits of the propeller as a new one.
    void showStoredBesideEdits(int32_t key);
    // The speed was not stored, as the row is no longer the one shown.
    void rpmNotStored(const RowPrint::Found& found);

    // The other windows on this file, from the Open event until the file closes.
    WindowNews news_;
    QImage measure_; // the scratch picture Stringwidth measures on
    // The speed of rotation was set here (typed, dragged, or loaded with a
    // propeller) and is not stored yet.
    bool rpmToStore_ = false;
    // A speed of rotation for a propeller's row.
    struct PropRpm {
        int32_t id;
        int32_t rpm;
    };
    // Computed and not yet stored: a drag's, until it ends or pauses.
    std::optional<PropRpm> heldRpm_;
    // The speed the row held when this window last read or stored it.
    std::optional<PropRpm> storedRpm_;
    QTimer rpmStore_;
    bool dragStep_ = false;
    // The air density of the last calculation; NaN before the first.
    double computedRho_;
    // The propeller and airfoil the last calculation was made for, as its table names them.
    QString resultsName_;
    QString resultsAirfoil_;
};
