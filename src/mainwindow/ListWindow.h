#pragma once
#include "platform/MenuItem.h"
#include "platform/WindowBase.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class MainWindow;
class QPushButton;
class QTableWidget;
class Graphics;
struct PerformanceResults;

// The result table of one calculation: eight formatted columns, one row per point
// of the sweep. It keeps copies of what it was given, so it stays as it is after
// the main window recalculates or closes, until the file they came from is found
// replaced by another program (Withdraw). It prints the table, saves it as a CSV
// file and copies a row; the main window it came from, while open, takes its
// Edit > Propeller and Airfoil.
class ListWindow : public WindowBase {
    Q_OBJECT
public:
    static constexpr int Columns = 8;
    static constexpr int MaxRows = 300;

    // Builds the window, titled with the propeller, its airfoil and the rpm the
    // results were computed at, and shows it (empty until PopulateBox).
    static ListWindow* Open(const QString& prpname, const QString& prfname, int32_t rpm);

    QPointer<MenuItem> mItem;
    // The main window that opened the table; null when it has gone.
    QPointer<MainWindow> main;
    QString prpname;
    QString prfname;
    int32_t rpm = 0;

    QTableWidget* box = nullptr;
    QPushButton* PushButton1 = nullptr;

    // Replaces the rows by one per point 0 ... count - 1.
    void PopulateBox(const PerformanceResults& results);
    // The table keeps no row, name or speed, and its title says why; nothing is
    // left to print, save or copy.
    void Withdraw(const QString& why);
    // Prints the table; always false.
    bool _FilePrint_Action();
    bool _FileCloseWindow_Action(); // false
    // The selected row's cells, tab-separated, to the clipboard; true.
    bool _EditCopy_Action();
    // The main window's own commands, while it is open; false.
    bool _EditPropeller_Action();
    bool _EditProfile_Action();
    // Asks for a file and writes the table to it as CSV.
    void SaveCSV();

    // The title for these three values.
    static QString TitleFor(const QString& prpname, const QString& prfname, int32_t rpm);
    // The text of one cell: value in the column's mask (a value other than 0 that
    // the mask rounds to 0 with its significant digits), with the decimal separator
    // that the preference "DecDelimiter" chooses ("0" a comma, "1" a point; the
    // locale's without a choice). A cell too narrow for it shows it shortened, never
    // cut, with the whole text as its tip; the text itself stays whole.
    static QString CellText(int column, double value);
    // A name made fit to suggest as a file name: no path separators.
    static QString SafeFileName(const QString& name);
    // The CSV text of the table (heading line and one line per row).
    QByteArray CsvText() const;
    // Draws the printout: the first page on g, further pages after newPage
    // (which returns false when the surface has no further page). A cell's number
    // too wide for its column is shortened as on screen.
    void DrawPrintout(Graphics& g, const std::function<bool()>& newPage) const;

protected:
    ListWindow(const QString& prpname, const QString& prfname, int32_t rpm);
    friend class WindowBase;

    void CreateControls() override;
    void Event_Open() override;
    void Event_Close() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Layout();
    void _CreateControls0();
    void box_Open();
    void PushButton1_Action();
    void AddMenuHandlers();
    void Event_EnableMenuItems();
    void placeControls();

    // The decimal separator the cells were made with.
    QString decimalPoint_;
};
