#include "PropDiagram.h"
#include "PropDialog.h"

#include "app/App.h"
#include "app/PrinterSetup.h"
#include "charts/ClassDiaCanvas.h"
#include "charts/ClassDiagram.h"
#include "mainwindow/MainWindow.h"
#include "model/Globals.h"
#include "platform/ChangeEvents.h"
#include "platform/MenuCommands.h"
#include "platform/NumberFit.h"
#include "platform/NumberText.h"
#include "platform/PrintSurface.h"
#include "platform/Prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QLayout>
#include <QPalette>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr uint32_t Grey = 0xCCCCCC;
constexpr uint32_t Black = 0x000000;
constexpr uint32_t Blue = 0x0000FF;
constexpr uint32_t DarkRed = 0xCC0000;
constexpr uint32_t Green = 0x009900;
constexpr uint32_t Purple = 0x7F007F;

constexpr int kWidth = 540;
constexpr int kHeight = 420;
constexpr int kFirst = ClassProp::FirstStation;
constexpr int kLast = ClassProp::LastStation;
constexpr int kStations = kLast - kFirst + 1;
// The printout shows the picture at three quarters of its size at most.
constexpr double kPrintScale = 0.75;

QFont pixelFont(int size)
{
    QFont font = QApplication::font();
    font.setPixelSize(size);
    return font;
}

// One curve: r/R 0.2 ... 1.0 and the nine station values, with the largest of 0 and them.
struct Curve {
    std::vector<double> x;
    std::vector<double> y;
    double max = 0;
    bool finite = true;
};

Curve curveOf(const PropDiagram::Values& v, const ClassProp::Stations& values)
{
    Curve c;
    if (!v.valid)
        return c;
    for (int i = kFirst; i <= kLast; ++i) {
        c.x.push_back(double(i) / 10.0);
        const double y = values[std::size_t(i)];
        c.y.push_back(y);
        if (y > c.max)
            c.max = y;
        c.finite = c.finite && std::isfinite(y);
    }
    return c;
}

// A curve is drawn only on an axis that got a scale, and only when every point is a
// number: the engine would otherwise join a point that is not to the corner of the
// picture, or draw a flat line on an axis without values.
bool plottable(const Curve& c, const ClassDiagram& d, int32_t axis)
{
    return int(c.y.size()) == kStations && c.finite && d.sizeY > 0 && d.YFactor(axis) > 0;
}

} // namespace

PropDiagram::PropDiagram(PropDialog* editor)
    : propdia(editor)
{
    if (editor) {
        move(editor->pos() + QPoint(392, -4));
        if (editor->prop)
            TakeValues(*editor->prop);
    }
    setWindowTitle(QStringLiteral("Propeller Diagram"));
    Layout();
}

PropDiagram::~PropDiagram() = default;

void PropDiagram::Layout()
{
    setObjectName(QStringLiteral("PropDiagram"));
    SetFixedContent(kWidth, kHeight, true, true);
}

void PropDiagram::CreateControls()
{
    _CreateControls0();
    AddMenuHandlers();
}

void PropDiagram::_CreateControls0()
{
    Canv = new ClassDiaCanvas(Content());
    Canv->setObjectName(QStringLiteral("Canv"));
    Canv->setGeometry(0, 0, kWidth, kHeight);
    Canv->Paint = [this](Graphics& g) { Canv_Paint(g); };
    OnControlOpen([this] { Canv_Open(); });

    CombinedDia = new QCheckBox(QStringLiteral("Combined diagram"), Canv);
    CombinedDia->setObjectName(QStringLiteral("CombinedDia"));
    CombinedDia->setGeometry(196, 389, 180, 20);
    CombinedDia->setFont(pixelFont(11));
    CombinedDia->setChecked(true);
    ChangeEvents::Bind(CombinedDia, [this] { CombinedDia_Action(); });
    OnControlOpen([this] { CombinedDia_Open(); });
}

void PropDiagram::AddMenuHandlers()
{
    MenuCommands::Bind(this, QStringLiteral("FilePrint"), [this] { return _FilePrint_Action(); });
    MenuCommands::Bind(this, QStringLiteral("FileCloseWindow"), [this] { return _FileCloseWindow_Action(); });
    MenuCommands::Bind(this, QStringLiteral("EditPropeller"), [this] { return _EditPropeller_Action(); });
    MenuCommands::Bind(this, QStringLiteral("EditProfile"), [this] { return _EditProfile_Action(); });
    MenuCommands::BindEnableMenuItems(this, [this] { Event_EnableMenuItems(); });
}

// The editor commands go through the editor drawn here, while it is open.
void PropDiagram::Event_EnableMenuItems()
{
    const bool editorOpen = Globals::WindowExists(propdia);
    GreyUnless(QStringLiteral("EditPropeller"), editorOpen);
    GreyUnless(QStringLiteral("EditProfile"), editorOpen && Globals::WindowExists(propdia->main));
}

bool PropDiagram::_EditPropeller_Action()
{
    if (Globals::WindowExists(propdia))
        BringToFront(propdia);
    return false;
}

bool PropDiagram::_EditProfile_Action()
{
    if (Globals::WindowExists(propdia))
        propdia->_EditProfile_Action();
    return false;
}

// The Window-menu entry takes the title the window has now: the propeller's name
// when the checkbox's opening redrew, else "Propeller Diagram".
void PropDiagram::Event_Open()
{
    App::InstallMenuBar(this);
    KeepOnScreen(propdia);
    mItem = App::AddWindowItemFor(this);
    ShowDia();
}

// Only the window the editor follows clears the editor's reference: an older
// window closing must not cut the editor off from the newer one.
void PropDiagram::Event_Close()
{
    if (Globals::WindowExists(propdia) && propdia->propdgm == this)
        propdia->propdgm = nullptr;
    if (mItem)
        mItem->Close();
}

bool PropDiagram::_FileCloseWindow_Action()
{
    close();
    return false;
}

void PropDiagram::Canv_Open()
{
    canv_pict.Fit(Canv);
}

// Painting only copies the picture: covering and uncovering never redraw the charts.
void PropDiagram::Canv_Paint(Graphics& g)
{
    canv_pict.Show(g);
}

bool PropDiagram::CombinedPreferred()
{
    return Globals::FromPrefs(QStringLiteral("combined")).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

// The checkbox starts on; turning it off here is a change of its state, and the
// change handler then stores the choice and draws, before the window's Open.
void PropDiagram::CombinedDia_Open()
{
    const bool on = CombinedPreferred();
    if (CombinedDia->isChecked() != on)
        ChangeEvents::SetValue(CombinedDia, on);
}

void PropDiagram::CombinedDia_Action()
{
    Globals::ToPrefs(QStringLiteral("Combined"),
                     CombinedDia->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
    ShowDia();
    Canv->Refresh();
}

void PropDiagram::PropChanged()
{
    ShowDia();
    Canv->Refresh();
}

void PropDiagram::TakeValues(const ClassProp& prop)
{
    shown.valid = true;
    shown.name = prop.name;
    shown.beta = prop.beta;
    shown.tr = prop.tr;
    shown.H = prop.H;
    shown.HD = prop.HD;
}

// The propeller belongs to the main window; it is read only while the editor
// that shares it is open. Afterwards the window draws what it drew last.
void PropDiagram::ShowDia()
{
    if (Globals::WindowExists(propdia) && propdia->prop)
        TakeValues(*propdia->prop);
    setWindowTitle(shown.name);
    canv_pict.Draw([this](Graphics& g) { DrawCharts(g); });
}

void PropDiagram::DrawCharts(Graphics& g)
{
    g.ClearRect(0, 0, Canv->width(), Canv->height());
    if (!Canv->dia)
        return;
    Canv->dia->minDiaParts = 6;
    Canv->dia->maxDiaParts = 10;
    if (CombinedPreferred()) {
        Plot_Combined(g, 90, 36, 360, 300);
    } else {
        Plot_BladeAngle(g, 50, 36, 200, 126);
        Plot_Chord(g, 50, 228, 200, 126);
        Plot_Pitch(g, 300, 36, 200, 126);
        Plot_relPitch(g, 300, 228, 200, 126);
    }
}

void PropDiagram::plotSingle(Graphics& g, int32_t left, int32_t top, int32_t width, int32_t height,
                             const ClassProp::Stations& values, uint32_t chartColor, uint32_t scaleColor,
                             const QString& yTitle, const QString& title)
{
    ClassDiagram* d = Canv ? Canv->dia.get() : nullptr;
    if (!d)
        return;
    d->Placement(left, top, width, height);
    const Curve c = curveOf(shown, values);
    d->scaleX(0.2, 1.0, 0);
    d->scaleY(0, c.max, 0);
    d->DrawGrid(g, Grey, 1);
    d->DrawXAxis(g, d->LBaseY, Black, 2);
    d->DrawXScale(g, d->LBaseY, Black, 10);
    d->DrawXTitle(g, Black, 11, 0, d->LBaseY + 28, true, false, false, QStringLiteral("Radius x"));
    d->DrawYAxis(g, d->Y0Pos, Black, 1, 2);
    d->DrawYScale(g, d->Y0Pos, scaleColor, 10, 1);
    d->DrawYTitle(g, d->Y0Pos, 0, scaleColor, 11, true, false, false, yTitle);
    d->DrawTitle(g, 0, 0, chartColor, 12, true, false, false, title);
    if (plottable(c, *d, 1))
        d->Plot(g, chartColor, 1, 0, c.x, c.y, kStations, 1);
}

void PropDiagram::Plot_BladeAngle(Graphics& g, int32_t left, int32_t top, int32_t width, int32_t height)
{
    plotSingle(g, left, top, width, height, shown.beta, Blue, Black, QStringLiteral("beta [°]"),
               QStringLiteral("Blade Angle"));
}

void PropDiagram::Plot_Chord(Graphics& g, int32_t left, int32_t top, int32_t width, int32_t height)
{
    plotSingle(g, left, top, width, height, shown.tr, DarkRed, DarkRed, QStringLiteral("Ch/R"),
               QStringLiteral("Relative Chord"));
}

void PropDiagram::Plot_Pitch(Graphics& g, int32_t left, int32_t top, int32_t width, int32_t height)
{
    plotSingle(g, left, top, width, height, shown.H, Green, Green, QStringLiteral("P [mm]"), QStringLiteral("Pitch"));
}

void PropDiagram::Plot_relPitch(Graphics& g, int32_t left, int32_t top, int32_t width, int32_t height)
{
    plotSingle(g, left, top, width, height, shown.HD, Purple, Purple, QStringLiteral("P/D"),
               QStringLiteral("Relative Pitch"));
}

void PropDiagram::Plot_Combined(Graphics& g, int32_t left, int32_t top, int32_t width, int32_t height)
{
    ClassDiagram* d = Canv ? Canv->dia.get() : nullptr;
    if (!d)
        return;
    d->Placement(left, top, width, height);
    // Axis k: blade angle, relative chord, pitch, pitch ratio.
    const std::array<Curve, 4> curves = {curveOf(shown, shown.beta), curveOf(shown, shown.tr), curveOf(shown, shown.H),
                                         curveOf(shown, shown.HD)};
    static const std::array<uint32_t, 4> colors = {Blue, DarkRed, Green, Purple};
    static const std::array<const char*, 4> titles = {"beta [°]", "Ch/R", "P [mm]", "P/D"};

    d->scaleX(0.2, 1.0, 0);
    d->scaleY(0, curves[1].max, 0);
    d->SetScaleY(0, 0, curves[0].max);
    d->SetScaleY(2, 0, curves[2].max);
    d->SetScaleY(3, 0, curves[3].max);

    d->Y1Pos = d->LBaseX;
    d->Y0Pos = d->Y1Pos - 50;
    d->Y2Pos = d->Y1Pos + d->sizeX;
    d->Y3Pos = d->Y2Pos + 50;
    // The pitch labels run toward the pitch ratio axis, which is drawn after them.
    d->ReserveYAxis(g, d->Y3Pos, 3, 2);

    d->DrawGrid(g, Grey, 1);
    d->DrawXAxis(g, d->LBaseY, Black, 2);
    d->DrawXScale(g, d->LBaseY, Black, 10);
    d->DrawXTitle(g, Black, 11, 0, d->LBaseY + 28, true, false, false, QStringLiteral("Radius x"));

    const std::array<int32_t, 4> positions = {d->Y0Pos, d->Y1Pos, d->Y2Pos, d->Y3Pos};
    for (int32_t k = 0; k < 4; ++k) {
        const auto i = std::size_t(k);
        d->DrawYAxis(g, positions[i], colors[i], k, 2);
        d->DrawYScale(g, positions[i], colors[i], 10, k);
        d->DrawYTitle(g, positions[i], 0, colors[i], 11, true, false, false, QString::fromUtf8(titles[i]));
    }
    d->DrawTitle(g, 0, 0, Black, 12, true, false, false, QStringLiteral("Blade Angle, Chord, Pitch"));
    for (int32_t k = 0; k < 4; ++k) {
        const Curve& c = curves[std::size_t(k)];
        if (plottable(c, *d, k))
            d->Plot(g, colors[std::size_t(k)], 1, 0, c.x, c.y, kStations, k);
    }
}

bool PropDiagram::_FilePrint_Action()
{
    PrinterSetup::Print([this](PrintSurface& surface) { DrawPrintout(surface.g()); },
                        QStringLiteral("The diagram could not be printed."));
    return false;
}

void PropDiagram::DrawPrintout(Graphics& g)
{
    g.ForeColor = Black;
    g.Bold = true;
    g.TextSize = 14;
    // A long name is shortened to the page, not run past its edge.
    g.DrawString(NumberFit::CutAtEnd(windowTitle(), g, g.Width() - 40), 20, 32);
    g.Bold = false;
    if (canv_pict.IsNull())
        return;
    const double cw = Canv->width();
    const double ch = Canv->height();
    double f = std::min(g.Width() / cw, g.Height() / ch);
    f = std::min(1.0, f);
    f = f * kPrintScale;
    g.DrawPicture(canv_pict.Plain(), 20, 56, NumberText::ToInt32(f * cw), NumberText::ToInt32(f * ch));
}
