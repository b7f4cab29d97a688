// A look at the editor and its polar diagram: both windows grabbed after a real
// airfoil was loaded and a point selected. HARNVELD_SCREENSHOT_DIR=<folder> writes
// them as airfoileditor.png and polardiagram.png.
#include "AirfoilEditorTestSupport.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <gtest/gtest.h>
#include <cmath>

using namespace AirfoilTest;

TEST(AirfoilEditorLook, GrabEditorAndDiagram)
{
    Database data;
    int32_t id = 0;
    data.Fill([&](ClassDB* db) {
        // A second airfoil, with AddAirfoil's two polars, stored alongside the one under test.
        AddAirfoil(db, QStringLiteral("Clark Y"), 2);
        ClassProfile prof(db);
        prof.name = QStringLiteral("NACA 4412");
        prof.delta_beta = -1.5;
        prof.Rem1 = QStringLiteral("Measured in the small tunnel, smooth surface.");
        prof.n_res = 3;
        QImage pic(ClassProfile::PicWidth, ClassProfile::PicHeight, QImage::Format_RGB32);
        pic.fill(Qt::white);
        {
            // A filled closed outline, two cubic curves from (8,24) out to (172,22) and back,
            // painted onto the white picture.
            QPainter p(&pic);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(QColor(0x33, 0x66, 0x99));
            p.setPen(Qt::NoPen);
            QPainterPath outline;
            outline.moveTo(8, 24);
            outline.cubicTo(30, 4, 90, 6, 172, 22);
            outline.cubicTo(100, 26, 40, 30, 8, 24);
            p.drawPath(outline);
        }
        prof.SetPic(pic);
        for (int k = 0; k < 3; ++k)
            prof.re[std::size_t(k)] = 60000.0 * (k + 1);
        prof.Profil2DB();
        for (int k = 0; k < 3; ++k) {
            ClassPolare polar(db);
            for (int j = 0; j < 12; ++j) {
                // Twelve points, alpha from -6 to 16 in steps of 2.
                const double alpha = -6 + 2 * j;
                const auto i = std::size_t(polar.n_points++);
                polar.alpha[i] = alpha;
                // ca rises 0.095 per degree from 0.4 at alpha 0 and falls off above 10 degrees: at
                // 16 it is 1.92 times (1 - 0.36), about 1.229, plus 0.04 for each polar further
                // up.
                polar.ca[i] = (0.4 + 0.095 * alpha) * (1 - std::pow(std::max(0.0, alpha - 10) / 10, 2)) + 0.04 * k;
                // cw is a parabola lowest at alpha 2, 0.011 less 0.0012 per polar; at -6 it is
                // 0.027 for the first polar.
                polar.cw[i] = 0.011 - 0.0012 * k + 0.00025 * (alpha - 2) * (alpha - 2);
            }
            // Stored after Profil2DB, so prof.id is already set.
            polar.Polare2DB(prof.id, prof.re[std::size_t(k)]);
        }
        id = prof.id;
    });
    MainWindow* main = ShownMain(data);
    Globals::ToPrefs(QStringLiteral("ShowPoints"), QStringLiteral("True"));
    Editor* e = EditAirfoil(main, id);
    e->LittleArrows1_Down();
    e->box->selectRow(4);
    // The next check expects this double click on the canvas to have opened the polar diagram.
    e->Canv_DoubleClick(0, 0);
    ASSERT_TRUE(e->poldgm);
    // The short wait lets queued layout and paint events run before the windows are grabbed.
    QTest::qWait(50);

    const QPixmap editor = e->grab();
    const QPixmap diagram = e->poldgm->grab();
    EXPECT_FALSE(editor.isNull());
    EXPECT_FALSE(diagram.isNull());
    const QString dir = qEnvironmentVariable("HARNVELD_SCREENSHOT_DIR");
    // The images are written only when the folder is named; the grab checks run every time.
    if (!dir.isEmpty()) {
        EXPECT_TRUE(editor.save(QDir(dir).filePath(QStringLiteral("airfoileditor.png"))));
        EXPECT_TRUE(diagram.save(QDir(dir).filePath(QStringLiteral("polardiagram.png"))));
    }
}
