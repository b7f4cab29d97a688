#include "AppTestSupport.h"

#include "app/IntroWindow.h"
#include "platform/MenuBar.h"
#include "platform/MenuCommands.h"
#include "platform/MenuItem.h"

#include <QLabel>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace AppTest;

TEST(IntroWindow, BuiltHiddenWithBackdropTextsAndVersionLine)
{
    auto app = StartedApp();
    app->SetLongVersion(QStringLiteral("Harnveld 9.8.7"));
    auto* w = WindowBase::Create<IntroWindow>();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Harnveld"));
    EXPECT_EQ(w->Content()->size(), QSize(640, 440));
    EXPECT_FALSE(Harnveldrot().isNull());
    EXPECT_EQ(&Harnveldrot().constBits()[0], &Harnveldrot().constBits()[0]); // loaded once, shared

    struct Text {
        QLabel* label;
        QString text;
        QRect geometry;
        bool visible;
    } texts[] = {
        {w->StaticText1, QStringLiteral("Press any key to continue..."), QRect(200, 417, 240, 20), true},
        {w->StaticText2, QStringLiteral("Harnveld"), QRect(277, 339, 343, 78), true},
        {w->StaticText3, QStringLiteral("Version Harnveld 9.8.7"), QRect(26, 369, 150, 19), true},
        {w->StaticText4, w->StaticText4->text(), QRect(26, 389, 191, 20), true},
        {w->StaticText5, w->StaticText5->text(), QRect(26, 400, 180, 29), false},
    };
    for (const Text& t : texts) {
        SCOPED_TRACE(t.label->objectName().toStdString());
        EXPECT_EQ(t.label->text(), t.text);
        EXPECT_EQ(t.label->geometry(), t.geometry);
        EXPECT_EQ(t.label->isVisibleTo(w), t.visible);
    }
    EXPECT_EQ(w->StaticText2->font().pixelSize(), 68);
    EXPECT_TRUE(w->StaticText2->font().bold());
    EXPECT_TRUE(w->StaticText5->text().contains(QLatin1Char('\n')));
    w->close();
}

TEST(IntroWindow, AnyKeyClosesButAModifierAloneDoesNot)
{
    auto app = StartedApp();
    auto* w = WindowBase::Create<IntroWindow>();
    QPointer<IntroWindow> guard(w);
    QSignalSpy closed(w, &IntroWindow::Closed);
    ASSERT_TRUE(Activate(w));
    QTest::keyClick(w, Qt::Key_Shift);
    EXPECT_TRUE(w->isVisible());
    QTest::keyClick(w, Qt::Key_X);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(guard && guard->isVisible());
}

TEST(IntroWindow, AboutMovesTheLinesShowsTheCreditAndStaysOutOfTheWindowMenu)
{
    auto app = StartedApp();
    app->_AppleAboutHarnveld_Action();
    app->_AppleAboutHarnveld_Action();
    QList<IntroWindow*> abouts;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* i = qobject_cast<IntroWindow*>(w); i && i->isVisible())
            abouts << i;
    ASSERT_EQ(abouts.size(), 2); // each command opens a further one
    IntroWindow* a = abouts.first();
    EXPECT_EQ(a->StaticText3->y(), 357);
    EXPECT_EQ(a->StaticText4->y(), 373);
    EXPECT_TRUE(a->StaticText5->isVisible());
    EXPECT_EQ(app->MenuBar()->Child(QStringLiteral("WindowMenu"))->Count(), 0);
    // Close Window closes only the About box in front.
    ASSERT_TRUE(Activate(a));
    MenuCommands::Invoke(QStringLiteral("FileCloseWindow"));
    EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(abouts.last()->isVisible());
}
