#pragma once
#include "TestSupport.h"
#include "mainwindow/MainWindowTestSupport.h"
#include "charts/MyCombo.h"
#include "mainwindow/MainWindow.h"
#include "model/ClassDB.h"
#include "model/ClassProp.h"
#include "model/Globals.h"
#include "platform/ChangeEvents.h"
#include "propeditor/PropDiagram.h"
#include "propeditor/PropDialog.h"

#include <QColor>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <initializer_list>
#include <memory>
#include <ostream>

// A database in a folder of its own, filled through the data model; main windows
// opened on it as the application opens them, and the propeller editor opened on a
// main window as the main window opens it.
namespace PropEditorTest {

using MainWindowTest::Database;
using MainWindowTest::Point;
using MainWindowTest::SetUpGlobals;

// A two-polar airfoil with a small picture of one colour.
inline int32_t AddAirfoil(ClassDB* db, const QString& name, double deltaBeta = 0, QRgb color = qRgb(0x33, 0x66, 0x99))
{
    ClassProfile prof(db);
    prof.name = name;
    prof.delta_beta = deltaBeta;
    prof.n_res = 2;
    prof.re[0] = 100000;
    prof.re[1] = 200000;
    const std::initializer_list<Point> polars[2] = {
        {{0, 0.2, 0.010}, {4, 0.6, 0.014}, {8, 1.0, 0.020}},
        {{0, 0.3, 0.008}, {4, 0.7, 0.011}, {8, 1.1, 0.016}},
    };
    QImage pic(ClassProfile::PicWidth, ClassProfile::PicHeight, QImage::Format_RGB32);
    pic.fill(color);
    prof.SetPic(pic);
    prof.Profil2DB();
    for (int k = 0; k < 2; ++k) {
        auto polar = std::make_unique<ClassPolare>(db);
        for (const Point& pt : polars[k]) {
            const auto j = std::size_t(polar->n_points++);
            polar->alpha[j] = pt.alpha;
            polar->ca[j] = pt.ca;
            polar->cw[j] = pt.cw;
        }
        polar->Polare2DB(prof.id, prof.re[std::size_t(k)]);
    }
    return prof.id;
}

// A 254 mm two-blade propeller.
inline int32_t AddPropeller(ClassDB* db, const QString& name, int32_t profilId, double dia = 254, double tau = 0)
{
    static const double chords[9] = {0.14, 0.15, 0.15, 0.14, 0.13, 0.12, 0.10, 0.08, 0.06};
    static const double angles[9] = {38, 33, 28, 24, 21, 19, 17, 15, 12};
    ClassProp prop(db);
    prop.name = name;
    prop.Dia = dia;
    prop.Radius = dia / 2;
    prop.Blattzahl = 2;
    prop.profil_id = profilId;
    prop.lastrpm = 8000;
    prop.tau = tau;
    for (int i = 0; i < 9; ++i) {
        prop.otr[std::size_t(i + 2)] = chords[i];
        prop.beta_u[std::size_t(i + 2)] = angles[i];
    }
    prop.Prop2DB();
    return prop.id;
}

// A shown main window on the database, with "prop" remembering propId.
inline MainWindow* OpenShownWindow(const Database& data, int32_t propId)
{
    MainWindow* w = MainWindowTest::OpenWindow(data, propId);
    w->show();
    return w;
}

// What the main window's ItemEditWindow("Props", id) does.
inline PropDialog* OpenEditor(MainWindow* main, int32_t id)
{
    if (!Globals::WindowExists(main->PropDia))
        main->PropDia = WindowBase::Create<PropDialog>(main);
    auto* editor = static_cast<PropDialog*>(main->PropDia.data());
    editor->SelectMsg(id);
    return editor;
}

// Waits for the one-shot timer that ends the loading of a record.
inline bool Loaded(PropDialog* e)
{
    return QTest::qWaitFor([e] { return !e->inhibit; }, 2000);
}

// Types text into a field as the user would (after selecting what it holds).
inline void Type(QLineEdit* field, const QString& text)
{
    field->selectAll();
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    else
        QTest::keyClicks(field, text);
}

// Types text and presses Return.
inline void Enter(QLineEdit* field, const QString& text)
{
    Type(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

inline QStringList Rows(const QComboBox* list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->itemText(i) + QLatin1Char('=') + list->itemData(i).toString();
    return rows;
}

inline int CountColor(const QImage& image, QRgb color, int tolerance = 40)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qRed(color)) <= tolerance && std::abs(qGreen(p) - qGreen(color)) <= tolerance
                && std::abs(qBlue(p) - qBlue(color)) <= tolerance)
                ++n;
        }
    return n;
}

// Two airfoils and three propellers (sorted: "Alpha", "Bravo", "Charlie").
struct Fixture {
    Database data;
    int32_t foil = 0, other = 0, alpha = 0, bravo = 0, charlie = 0;
    explicit Fixture(bool withPropellers = true)
    {
        SetUpGlobals();
        data.Fill([&](ClassDB* db) {
            foil = AddAirfoil(db, QStringLiteral("Foil"));
            other = AddAirfoil(db, QStringLiteral("Other"), 2.0, qRgb(0xCC, 0x22, 0x22));
            if (withPropellers) {
                charlie = AddPropeller(db, QStringLiteral("Charlie"), foil, 300);
                alpha = AddPropeller(db, QStringLiteral("Alpha"), foil);
                bravo = AddPropeller(db, QStringLiteral("Bravo"), other, 200, 1);
            }
        });
    }
};

} // namespace PropEditorTest
