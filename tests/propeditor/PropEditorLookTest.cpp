// The editor and its diagram window as the user sees them. With HARNVELD_SCREENSHOT
// set (a path prefix) both are also shown and captured from the screen as
// <prefix>-editor.png, <prefix>-diagram.png and <prefix>-combined.png.
#include "PropEditorTestSupport.h"

#include <QCheckBox>
#include <QScreen>
#include <gtest/gtest.h>

using namespace PropEditorTest;

namespace {
bool capture(QWidget* w, const QString& path)
{
    w->raise();
    w->activateWindow();
    if (!QTest::qWaitForWindowExposed(w))
        return false;
    QTest::qWait(300);
    return w->screen()->grabWindow(w->winId()).save(path);
}
} // namespace

TEST(PropEditorLook, EditorAndDiagramWindow)
{
    Fixture f;
    Globals::ToPrefs(QStringLiteral("Combined"), QStringLiteral("False"));
    MainWindow* w = OpenShownWindow(f.data, f.alpha);
    PropDialog* e = OpenEditor(w, f.alpha);
    ASSERT_TRUE(Loaded(e));
    e->move(40, 40);
    const QImage editor = e->Content()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(editor.size(), QSize(540, 440));
    // The blade outline and the airfoil picture.
    EXPECT_GT(CountColor(editor.copy(363, 94, 140, 256), qRgb(0xCC, 0xCC, 0xCC), 8), 1500);
    EXPECT_GT(CountColor(editor.copy(340, 52, 180, 40), qRgb(0x33, 0x66, 0x99), 20), 6000);

    e->Canv_DoubleClick(0, 0);
    PropDiagram* d = e->propdgm;
    ASSERT_NE(d, nullptr);
    const QImage charts = d->Content()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(CountColor(charts, qRgb(0, 0, 0xFF), 30), 50);      // blade angle
    EXPECT_GT(CountColor(charts, qRgb(0xCC, 0, 0), 30), 50);      // chord
    EXPECT_GT(CountColor(charts, qRgb(0, 0x99, 0), 30), 50);      // pitch
    EXPECT_GT(CountColor(charts, qRgb(0x7F, 0, 0x7F), 30), 50);   // pitch ratio
    EXPECT_GT(CountColor(charts, qRgb(0xCC, 0xCC, 0xCC), 0), 1000); // grids

    const QString shot = qEnvironmentVariable("HARNVELD_SCREENSHOT");
    if (shot.isEmpty())
        return;
    EXPECT_TRUE(capture(e, shot + QStringLiteral("-editor.png")));
    EXPECT_TRUE(capture(d, shot + QStringLiteral("-diagram.png")));
    d->CombinedDia->click();
    EXPECT_TRUE(capture(d, shot + QStringLiteral("-combined.png")));
}
