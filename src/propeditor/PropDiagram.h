#pragma once
#include "model/ClassProp.h"
#include "platform/CanvasPicture.h"
#include "platform/MenuItem.h"
#include "platform/WindowBase.h"

#include <QPointer>
#include <QString>
#include <cstdint>

class ClassDiaCanvas;
class Graphics;
class PropDialog;
class QCheckBox;

// Blade angle, relative chord, pitch and pitch ratio of the editor's propeller over
// the radius: four charts, or one chart with four Y axes (the preference
// "Combined", shared by every such window). The charts are drawn into a picture
// that the canvas only copies. Only the editor's newest diagram window follows
// its edits; every one can be printed.
//
// The window reads the propeller only through its editor and only while the
// editor is open; it keeps a copy of what it drew last, so it can redraw and
// print after the editor (and the propeller) have gone.
class PropDiagram : public WindowBase {
    Q_OBJECT
public:
    // Built hidden next to the editor, through WindowBase::Create; the editor shows it.
    explicit PropDiagram(PropDialog* propdia);
    ~PropDiagram() override;

    // The values the charts are drawn from: a copy of the propeller's name and
    // its four derived station arrays (entries 2 ... 10).
    struct Values {
        bool valid = false; // false: no propeller yet, nothing to plot
        QString name;
        ClassProp::Stations beta{};
        ClassProp::Stations tr{};
        ClassProp::Stations H{};
        ClassProp::Stations HD{};
    };

    // --- State ---
    QPointer<PropDialog> propdia;
    QPointer<MenuItem> mItem;
    CanvasPicture canv_pict;
    Values shown;

    // --- Controls ---
    ClassDiaCanvas* Canv = nullptr;
    QCheckBox* CombinedDia = nullptr;

    // --- Events and commands ---
    void Canv_Paint(Graphics& g);
    void Canv_Open();
    void CombinedDia_Action();
    void CombinedDia_Open();
    bool _FilePrint_Action();       // false
    bool _FileCloseWindow_Action(); // false
    // The editor of the propeller drawn here comes forward; false.
    bool _EditPropeller_Action();
    // That editor's Edit > Airfoil; false.
    bool _EditProfile_Action();

    // Redraws the charts into canv_pict from the propeller and sets the title.
    void ShowDia();
    // ShowDia, then the canvas shows the new picture.
    void PropChanged();
    // Copies the values to draw from a propeller.
    void TakeValues(const ClassProp& prop);
    // Clears g over the canvas's area and draws the layout the preference chooses.
    void DrawCharts(Graphics& g);
    static bool CombinedPreferred();

    // --- Charts: each into g within the plot rectangle ---
    void Plot_BladeAngle(Graphics& g, int32_t left, int32_t top, int32_t width, int32_t height);
    void Plot_Chord(Graphics& g, int32_t left, int32_t top, int32_t width, int32_t height);
    void Plot_Pitch(Graphics& g, int32_t left, int32_t top, int32_t width, int32_t height);
    void Plot_relPitch(Graphics& g, int32_t left, int32_t top, int32_t width, int32_t height);
    void Plot_Combined(Graphics& g, int32_t left, int32_t top, int32_t width, int32_t height);

    // The printed page: the title and the picture fitted into g's area (points).
    void DrawPrintout(Graphics& g);

protected:
    void CreateControls() override;
    void Event_Open() override;
    void Event_Close() override;

private:
    void Layout();
    void _CreateControls0();
    void AddMenuHandlers();
    void Event_EnableMenuItems();
    void plotSingle(Graphics& g, int32_t left, int32_t top, int32_t width, int32_t height,
                    const ClassProp::Stations& values, uint32_t chartColor, uint32_t scaleColor,
                    const QString& yTitle, const QString& title);
};
