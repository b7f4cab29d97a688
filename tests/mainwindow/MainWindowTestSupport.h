#pragma once
#include "ModelTestSupport.h"
#include "mainwindow/MainWindow.h"
#include "model/ClassDB.h"
#include "model/ClassProp.h"
#include "model/Globals.h"
#include "propeditor/PropDialog.h"

#include <QColor>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <sqlite3.h>


// A database in a folder of its own, filled through the data model, and main
// windows opened on it the way the application opens them.
namespace MainWindowTest {

struct Point {
    double alpha, ca, cw;
};

// The module state the application sets up at start: radius table and air density.
inline void SetUpGlobals()
{
    for (int i = 0; i <= 10; ++i)
        Globals::rR[std::size_t(i)] = i / 10.0;
    Globals::ToPrefs(QStringLiteral("rho"), QStringLiteral("1.225"));
}

// The two-polar airfoil of the interpolation's worked example, with a small picture.
inline int32_t AddAirfoil(ClassDB* db, const QString& name)
{
    ClassProfile prof(db);
    prof.name = name;
    prof.n_res = 2;
    prof.re[0] = 100000;
    prof.re[1] = 200000;
    const std::initializer_list<Point> polars[2] = {
        {{0, 0.2, 0.010}, {4, 0.6, 0.014}, {8, 1.0, 0.020}},
        {{0, 0.3, 0.008}, {4, 0.7, 0.011}, {8, 1.1, 0.016}},
    };
    QImage pic(ClassProfile::PicWidth, ClassProfile::PicHeight, QImage::Format_RGB32);
    pic.fill(Qt::white);
    {
        QPainter p(&pic);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x33, 0x66, 0x99));
        p.drawEllipse(QRectF(10, 14, 160, 12));
    }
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

// The 254 mm two-blade propeller of the calculation's golden values.
inline int32_t AddPropeller(ClassDB* db, const QString& name, int32_t profilId, int32_t rpm = 8000,
                            double tau = 0)
{
    static const double chords[9] = {0.14, 0.15, 0.15, 0.14, 0.13, 0.12, 0.10, 0.08, 0.06};
    static const double angles[9] = {38, 33, 28, 24, 21, 19, 17, 15, 12};
    ClassProp prop(db);
    prop.name = name;
    prop.Dia = 254;
    prop.Radius = 127;
    prop.Blattzahl = 2;
    prop.profil_id = profilId;
    prop.lastrpm = rpm;
    prop.tau = tau;
    for (int i = 0; i < 9; ++i) {
        prop.otr[std::size_t(i + 2)] = chords[i];
        prop.beta_u[std::size_t(i + 2)] = angles[i];
    }
    prop.Prop2DB();
    return prop.id;
}

class Database {
public:
    Database()
    {
        path = dir.filePath(QStringLiteral("Props.rpd"));
        ClassDB maker;
        maker.NewDB(path);
    }
    // A connection as the application hands it to a main window.
    std::unique_ptr<ClassDB> Open() const
    {
        auto db = std::make_unique<ClassDB>();
        if (db->OpenDB(path) != ClassDB::Opened)
            return nullptr;
        return db;
    }
    // Runs fill on a connection of its own, closed before any window opens.
    template <class F>
    void Fill(F fill) const
    {
        auto db = Open();
        fill(db.get());
        db->CloseDB();
    }

    QTemporaryDir dir;
    QString path;
};

// A main window on the database, with "prop" remembering propId.
inline MainWindow* OpenWindow(const Database& data, int32_t propId)
{
    Globals::ToPrefs(QStringLiteral("prop"), QString::number(propId));
    return WindowBase::Create<MainWindow>(data.Open());
}

// The propeller editor of w on its propeller, opened as Edit > Propeller opens
// it, once its loading has ended.
inline PropDialog* OpenPropEditor(MainWindow* w)
{
    w->ItemEditWindow(QStringLiteral("Props"), w->prop->id);
    auto* e = dynamic_cast<PropDialog*>(w->PropDia.data());
    EXPECT_TRUE(e && QTest::qWaitFor([e] { return !e->inhibit; }, 2000));
    return e;
}

// The texts of a list's rows, in order.
inline QStringList ListRows(const QComboBox* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

// The propeller's speed of rotation as another program reads the file now; -1
// where it cannot be read.
inline int ReadRpm(const QString& path, int32_t id)
{
    sqlite3* other = nullptr;
    sqlite3_stmt* stmt = nullptr;
    int rpm = -1;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &other, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(other, "select rpm from Props where myid=?", -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_bind_int(stmt, 1, id) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        rpm = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(other);
    return rpm;
}

// How many pixels of image lie near colour.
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

} // namespace MainWindowTest
