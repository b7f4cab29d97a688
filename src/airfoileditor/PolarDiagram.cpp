// The polar diagram window: its canvas, the points switch, redrawing and printing.
// The two charts are in PolarDiagramCharts.cpp.
#include "PolarDiagram.h"

#include "ProfDialog.h"
#include "app/App.h"
#include "app/PrinterSetup.h"
#include "charts/ClassDiaCanvas.h"
#include "charts/ClassDiagram.h"
#include "mainwindow/MainWindow.h"
#include "model/ClassProfile.h"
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

namespace {

const QString kTitle = QStringLiteral("Polar Diagram");

// The plot areas: lift over drag on the left, lift and drag over the angle on the right.
constexpr int32_t kTop = 28, kHeight = 300;
constexpr int32_t kCwLeft = 48, kCwWidth = 180;
constexpr int32_t kAlphaLeft = 268, kAlphaWidth = 220;

bool showPointsPreference()
{
    return Globals::FromPrefs(QStringLiteral("ShowPoints")).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

} // namespace

PolarDiagram::PolarDiagram(ProfDialog* editor)
    : profdia(editor)
    , prof(editor ? editor->prof : nullptr)
{
    if (!prof)
        prof = std::make_shared<ClassProfile>(nullptr);
    if (editor) {
        move(editor->pos() + QPoint(332, -4));
        point = editor->BoxListIndex();
        res = editor->res_index;
    }
    setWindowTitle(kTitle);
    Layout();
}

PolarDiagram::~PolarDiagram() = default;

void PolarDiagram::Layout()
{
    setObjectName(QStringLiteral("PolarDiagram"));
    SetFixedContent(CanvasWidth, CanvasHeight, true, true);
}

void PolarDiagram::CreateControls()
{
    _CreateControls0();
    AddMenuHandlers();
}

void PolarDiagram::_CreateControls0()
{
    Canv = new ClassDiaCanvas(Content());
    Canv->setObjectName(QStringLiteral("Canv"));
    Canv->setGeometry(0, 0, CanvasWidth, CanvasHeight);
    Canv->Paint = [this](Graphics& g) { Canv_Paint(g); };
    OnControlOpen([this] { Canv_Open(); });

    CheckPoints = new QCheckBox(QStringLiteral("Show wind tunnel data points"), Canv);
    CheckPoints->setObjectName(QStringLiteral("CheckPoints"));
    CheckPoints->setGeometry(198, 392, 200, 20);
    QFont font = QApplication::font();
    font.setPixelSize(11);
    CheckPoints->setFont(font);
    CheckPoints->setChecked(true);
    ChangeEvents::Bind(CheckPoints, [this] { CheckPoints_Action(); });
    OnControlOpen([this] { CheckPoints_Open(); });
}

void PolarDiagram::AddMenuHandlers()
{
    MenuCommands::Bind(this, QStringLiteral("FilePrint"), [this] { return _FilePrint_Action(); });
    MenuCommands::Bind(this, QStringLiteral("FileCloseWindow"), [this] { return _FileCloseWindow_Action(); });
    MenuCommands::Bind(this, QStringLiteral("EditPropeller"), [this] { return _EditPropeller_Action(); });
    MenuCommands::Bind(this, QStringLiteral("EditProfile"), [this] { return _EditProfile_Action(); });
    MenuCommands::BindEnableMenuItems(this, [this] { Event_EnableMenuItems(); });
}

// The editor commands go through the editor drawn here, while it is open.
void PolarDiagram::Event_EnableMenuItems()
{
    const bool editorOpen = Globals::WindowExists(profdia);
    GreyUnless(QStringLiteral("EditPropeller"), editorOpen && Globals::WindowExists(profdia->main));
    GreyUnless(QStringLiteral("EditProfile"), editorOpen);
}

bool PolarDiagram::_EditPropeller_Action()
{
    if (Globals::WindowExists(profdia))
        profdia->_EditPropeller_Action();
    return false;
}

bool PolarDiagram::_EditProfile_Action()
{
    if (Globals::WindowExists(profdia))
        BringToFront(profdia);
    return false;
}

// The Window-menu entry takes the title of this moment: the charts are drawn after it.
void PolarDiagram::Event_Open()
{
    App::InstallMenuBar(this);
    KeepOnScreen(profdia);
    mItem = App::AddWindowItemFor(this);
    ShowDia();
}

void PolarDiagram::Event_Close()
{
    // A newer diagram window stays the editor's.
    if (profdia && profdia->poldgm == this)
        profdia->poldgm = nullptr;
    if (mItem)
        mItem->Close();
}

bool PolarDiagram::_FileCloseWindow_Action()
{
    close();
    return false;
}

void PolarDiagram::Canv_Open()
{
    canv_pict.Fit(Canv, QImage::Format_RGB32);
}

// Painting only copies: covering and uncovering the window never redraws the charts.
void PolarDiagram::Canv_Paint(Graphics& g)
{
    canv_pict.Show(g);
}

void PolarDiagram::CheckPoints_Open()
{
    // Only a change of state is an action of the switch.
    const bool on = showPointsPreference();
    if (CheckPoints->isChecked() != on)
        ChangeEvents::SetValue(CheckPoints, on);
}

void PolarDiagram::CheckPoints_Action()
{
    Globals::ToPrefs(QStringLiteral("ShowPoints"), CheckPoints->isChecked() ? QStringLiteral("True")
                                                                            : QStringLiteral("False"));
    ShowDia();
    Canv->Refresh();
}

void PolarDiagram::ShowDia()
{
    ShowPoints = showPointsPreference();
    setWindowTitle(prof->name + QStringLiteral(" ") + kTitle);
    canv_pict.Draw([this](Graphics& g) { DrawCharts(g); });
}

void PolarDiagram::DrawCharts(Graphics& g)
{
    g.ClearRect(0, 0, Canv->width(), Canv->height());
    if (Canv->dia) {
        Canv->dia->minDiaParts = 6;
        Canv->dia->maxDiaParts = 10;
    }
    // The lift labels of the angle chart run toward the lift-over-drag chart, which is
    // drawn after it: its plot area and the ticks of its right axis stay clear.
    ClassDiagram::Reserve(g, QRectF(kCwLeft, kTop, kCwWidth + 3, kHeight + 1));
    Plot_alpha(g, kAlphaLeft, kTop, kAlphaWidth, kHeight);
    Plot_cw(g, kCwLeft, kTop, kCwWidth, kHeight);
}

void PolarDiagram::ShowPoint(int32_t polar, int32_t row)
{
    res = polar;
    point = row;
    ShowDia();
    Canv->Refresh();
}

void PolarDiagram::ProfileChanged()
{
    ShowDia();
    Canv->Refresh();
}

// --- Printing ---------------------------------------------------------------------

bool PolarDiagram::_FilePrint_Action()
{
    PrinterSetup::Print([this](PrintSurface& surface) { DrawPrintout(surface.g()); },
                        QStringLiteral("The polar diagram could not be printed."));
    return false;
}

void PolarDiagram::DrawPrintout(Graphics& g)
{
    g.Bold = true;
    g.TextSize = 14;
    // A long name is shortened to the page, not run past its edge.
    g.DrawString(NumberFit::CutAtEnd(windowTitle(), g, g.Width() - 40), 20, 32);
    g.Bold = false;
    // The canvas's picture as it stands, at most 80 % of its size.
    const double cw = Canv->width();
    const double ch = Canv->height();
    const double f = std::min(1.0, std::min(g.Width() / cw, g.Height() / ch)) * 0.8;
    g.DrawPicture(canv_pict.Plain(), 20, 56, NumberText::ToInt32(f * cw), NumberText::ToInt32(f * ch));
}
