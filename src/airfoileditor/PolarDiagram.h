#pragma once
#include "platform/CanvasPicture.h"
#include "platform/MenuItem.h"
#include "platform/WindowBase.h"

#include <QPointer>
#include <cstdint>
#include <memory>

class ClassDiaCanvas;
class ClassPolare;
class ClassProfile;
class Graphics;
class ProfDialog;
class QCheckBox;

// The polars of the airfoil an airfoil editor holds, as two charts: lift and drag
// over the angle of attack, and lift over drag. It follows the editor's changes and
// the point selected in its table, marks the measured points when asked, prints
// itself, and draws into a picture that painting only copies.
class PolarDiagram : public WindowBase {
    Q_OBJECT
public:
    static constexpr int CanvasWidth = 540;
    static constexpr int CanvasHeight = 420;

    // Takes the editor's airfoil record and its selected point; build through
    // WindowBase::Create, then show.
    explicit PolarDiagram(ProfDialog* editor);
    ~PolarDiagram() override;

    // --- State ---
    QPointer<ProfDialog> profdia;
    // The editor's record, kept alive for as long as this window draws it.
    std::shared_ptr<ClassProfile> prof;
    // The highlighted point: its row in polar res; -1 for none.
    int32_t point = -1;
    int32_t res = 0;
    QPointer<MenuItem> mItem;
    CanvasPicture canv_pict;
    bool ShowPoints = true;

    // --- Controls ---
    ClassDiaCanvas* Canv = nullptr;
    QCheckBox* CheckPoints = nullptr;

    // --- Redrawing ---
    // Draws both charts into canv_pict and sets the title; the canvas is not repainted.
    void ShowDia();
    // Clears g over the canvas's area and draws both charts.
    void DrawCharts(Graphics& g);
    void ShowPoint(int32_t res, int32_t point);
    void ProfileChanged();

    // --- Charts (Graphics, plot area left, top, width, height) ---
    void Plot_alpha(Graphics& g, int32_t x, int32_t y, int32_t w, int32_t h);
    void Plot_cw(Graphics& g, int32_t x, int32_t y, int32_t w, int32_t h);

    // --- Control events ---
    void Canv_Open();
    void Canv_Paint(Graphics& g);
    void CheckPoints_Open();
    void CheckPoints_Action();

    // --- Printing and menu commands (both return false) ---
    // The page: title and the charts' picture, fitted into g's area (points).
    void DrawPrintout(Graphics& g);
    bool _FilePrint_Action();
    bool _FileCloseWindow_Action();
    // That editor's Edit > Propeller; false.
    bool _EditPropeller_Action();
    // The editor of the airfoil drawn here comes forward; false.
    bool _EditProfile_Action();

protected:
    void CreateControls() override;
    void Event_Open() override;
    void Event_Close() override;

private:
    void Layout();
    void _CreateControls0();
    void AddMenuHandlers();
    void Event_EnableMenuItems();
    // The highlighted point's polar, or nullptr when (res, point) names no stored point.
    const ClassPolare* highlightedPolar() const;
};
