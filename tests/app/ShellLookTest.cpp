/*
 * Opens the app, then shows the intro, about and preferences windows in turn, grabbing each as an
 * image that must be non-null and at least 300 pixels wide; each image is saved under its name
 * only when the screenshot directory is set.
 */
#include "AppTestSupport.h"
#include "TestSupport.h"
#include "app/App.h"
#include "app/IntroWindow.h"
#include "app/Preferences.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

// The shell's windows as the user meets them. With HARNVELD_SCREENSHOT_DIR set,
// each is saved there as a PNG for a look.
TEST(ShellLook, IntroAboutAndPreferencesRender)
{
    App app;
    app.Event_Open();
    const QString dir = qEnvironmentVariable("HARNVELD_SCREENSHOT_DIR");
    auto look = [&dir](QWidget* w, const char* name) {
        w->show();
        const QImage image = w->grab().toImage();
        EXPECT_FALSE(image.isNull()) << name;
        EXPECT_GE(image.width(), 300) << name;
        if (!dir.isEmpty())
            image.save(QDir(dir).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
    };

    IntroWindow* intro = WindowBase::Create<IntroWindow>();
    look(intro, "intro");
    EXPECT_FALSE(app._AppleAboutHarnveld_Action());
    // The about window is found as any top-level IntroWindow other than intro, so every such
    // window is grabbed as "about".
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != intro && qobject_cast<IntroWindow*>(w))
            look(w, "about");
    look(Preferences::Instance(), "preferences");
}
