#include "AppTestSupport.h"
#include "TestSupport.h"

#include "app/Preferences.h"
#include "model/Globals.h"
#include "platform/MenuBar.h"
#include "platform/MenuCommands.h"

#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace AppTest;

namespace {

QString selected(const Preferences* p)
{
    QString s;
    for (QRadioButton* b : p->RadioDelim)
        s += b->isChecked() ? QLatin1Char('x') : QLatin1Char('.');
    s += QLatin1Char('|');
    for (QRadioButton* b : p->RadioDec)
        s += b->isChecked() ? QLatin1Char('x') : QLatin1Char('.');
    return s;
}

// On the indicator: a radio button takes clicks only on its indicator and caption.
void click(QRadioButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

QString pref(const char* key)
{
    return Globals::FromPrefs(QString::fromLatin1(key));
}

} // namespace

TEST(Preferences, FreshDefaultsAndOneWindowListedInTheWindowMenu)
{
    auto app = StartedApp();
    MenuCommands::Invoke(QStringLiteral("FilePreferences"));
    Preferences* p = Preferences::Instance();
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(p->Content()->size(), QSize(388, 218));
    EXPECT_EQ(p->EditF_rho->text(), QStringLiteral("1.225"));
    EXPECT_EQ(selected(p), QStringLiteral("x...|.x"));
    EXPECT_EQ(Globals::Delimiter, QStringLiteral(";"));
    MenuItem* windows = app->MenuBar()->Child(QStringLiteral("WindowMenu"));
    ASSERT_EQ(windows->Count(), 1);
    EXPECT_EQ(windows->Item(0)->Text(), QStringLiteral("Preferences"));

    MenuCommands::Invoke(QStringLiteral("FilePreferences"));
    EXPECT_EQ(Preferences::Instance(), p);
    EXPECT_EQ(windows->Count(), 1);
    p->close();
    EXPECT_EQ(windows->Count(), 0);
}

TEST(Preferences, DelimiterAndDecimalSeparatorNeverBothComma)
{
    struct Case {
        const char* delimiter;
        const char* decimal;
        int clickDelim; // -1: none
        int clickDec;
        const char* shown;
        const char* storedDelimiter;
        const char* storedDecimal;
        const char* delimiterInUse;
    } cases[] = {
        {"0", "0", 3, -1, "...x|.x", "3", "1", ","},  // "," as delimiter forces "."
        {"3", "1", -1, 0, "x...|x.", "0", "0", ";"},  // "," as decimal switches the delimiter to ";"
        {"1", "1", -1, 0, ".x..|x.", "1", "0", " "},  // other delimiters stay
        {"0", "0", 2, -1, "..x.|x.", "2", "0", "\t"}, // tab leaves the decimal choice alone
        {"3", "0", -1, -1, "...x|.x", "3", "1", ","},  // an edited file is set right at open
        {"7", "2", -1, -1, "....|..", "7", "2", ";"},  // out of range: nothing selected, nothing stored
        {"0.5", "1.5", -1, -1, "....|..", "0.5", "1.5", ";"}, // a fraction is no code either
    };
    auto app = StartedApp();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.delimiter) + "/" + c.decimal);
        Globals::ToPrefs(QStringLiteral("Delimiter"), QString::fromLatin1(c.delimiter));
        Globals::ToPrefs(QStringLiteral("DecDelimiter"), QString::fromLatin1(c.decimal));
        Globals::Delimiter = QStringLiteral(";");
        Preferences* p = Preferences::Instance();
        p->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(p));
        if (c.clickDelim >= 0)
            click(p->RadioDelim[std::size_t(c.clickDelim)]);
        if (c.clickDec >= 0)
            click(p->RadioDec[std::size_t(c.clickDec)]);
        EXPECT_EQ(selected(p), QString::fromLatin1(c.shown));
        EXPECT_EQ(pref("Delimiter"), QString::fromLatin1(c.storedDelimiter));
        EXPECT_EQ(pref("DecDelimiter"), QString::fromLatin1(c.storedDecimal));
        EXPECT_EQ(Globals::Delimiter, QString::fromLatin1(c.delimiterInUse));
        p->close();
    }
}

// Typing stores nothing; Return, the keypad's Enter, leaving the field and closing
// the window store the density the field shows. An empty or unfinished text, or
// one that is no positive density, shows the density in use again and stores nothing.
TEST(Preferences, OnlyAConfirmedDensityIsStoredAndABadOneShowsTheDensityInUse)
{
    auto app = StartedApp();
    Globals::ToPrefs(QStringLiteral("rho"), QStringLiteral("1.3"));
    Preferences* p = Preferences::Instance();
    p->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p));
    QLineEdit* rho = p->EditF_rho;
    EXPECT_EQ(rho->text(), QStringLiteral("1.3"));
    rho->setFocus();
    rho->selectAll();
    QTest::keyClicks(rho, QStringLiteral("1.25"));
    EXPECT_EQ(pref("rho"), QStringLiteral("1.3"));
    QTest::keyClick(rho, Qt::Key_Return);
    EXPECT_EQ(pref("rho"), QStringLiteral("1.25"));
    // Only "1", the separator and up to four digits can be typed.
    QTest::keyClicks(rho, QStringLiteral("6789x"));
    EXPECT_EQ(rho->text(), QStringLiteral("1.2567"));
    EXPECT_EQ(pref("rho"), QStringLiteral("1.25"));
    QTest::keyClick(rho, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(pref("rho"), QStringLiteral("1.2567"));

    // A context menu takes the focus only for a while: its Paste goes into the text.
    rho->clear();
    QFocusEvent toMenu(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(rho, &toMenu);
    EXPECT_EQ(rho->text(), QString());

    using TestSupport::Confirm;
    // Texts the mask refuses still reach the field as a stored value of another shape.
    for (const char* bad : {"", " ", "1e", "-", "1.2.3", "0", "-1.2", "1e999", "abc", "1.2x"}) {
        for (const Confirm confirm : TestSupport::EveryConfirm) {
            SCOPED_TRACE(std::string("\"") + bad + "\" " + std::to_string(int(confirm)));
            p = Preferences::Instance();
            p->show();
            rho = p->EditF_rho;
            rho->setText(QString::fromLatin1(bad));
            TestSupport::ConfirmField(rho, confirm, p);
            EXPECT_EQ(pref("rho"), QStringLiteral("1.2567"));
            if (confirm != Confirm::CloseWindow)
                EXPECT_EQ(rho->text(), QStringLiteral("1.2567"));
            else
                EXPECT_EQ(Preferences::Instance()->EditF_rho->text(), QStringLiteral("1.2567"));
        }
    }
    // A finished number stands as the number it is.
    p = Preferences::Instance();
    p->EditF_rho->setText(QStringLiteral("1."));
    QTest::keyClick(p->EditF_rho, Qt::Key_Return);
    EXPECT_EQ(p->EditF_rho->text(), QStringLiteral("1"));
    EXPECT_EQ(pref("rho"), QStringLiteral("1"));
    p->close();

    // A value of another shape from the file shows unchanged and is not altered
    // by leaving the field as it is.
    for (const char* stored : {"0.9", "abc"}) {
        Globals::ToPrefs(QStringLiteral("rho"), QString::fromLatin1(stored));
        p = Preferences::Instance();
        QTest::keyClick(p->EditF_rho, Qt::Key_Return);
        p->close();
        EXPECT_EQ(pref("rho"), QString::fromLatin1(stored));
    }
}

// A density from the file with more digits than the field holds is shown
// shortened at its end, never cut at its start, and whole as the field's tip.
TEST(Preferences, ALongDensityIsShortenedVisibly)
{
    auto app = StartedApp();
    Globals::ToPrefs(QStringLiteral("rho"), QStringLiteral("1.2345678"));
    Preferences* p = Preferences::Instance();
    QLineEdit* rho = p->EditF_rho;
    EXPECT_EQ(rho->text(), QStringLiteral("1.234568"));
    const auto painted = TestSupport::PaintedTexts(rho);
    ASSERT_EQ(painted.size(), 1u);
    const QString shown = painted[0].text;
    EXPECT_TRUE(shown.startsWith(QStringLiteral("1.23")) && shown.endsWith(QChar(0x2026))) << shown.toStdString();
    const QPoint inside(rho->width() / 2, rho->height() / 2);
    QHelpEvent tip(QEvent::ToolTip, inside, rho->mapToGlobal(inside));
    QApplication::sendEvent(rho, &tip);
    EXPECT_TRUE(tip.isAccepted());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("1.234568"));
    QToolTip::hideText();
    // Left as it was shown, it keeps every digit it had.
    QTest::keyClick(rho, Qt::Key_Return);
    p->close();
    EXPECT_EQ(pref("rho"), QStringLiteral("1.2345678"));
}

TEST(Preferences, CommaDecimalSeparatorShowsAndReadsTheLocalForm)
{
    auto app = StartedApp();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Preferences* p = Preferences::Instance();
    EXPECT_EQ(p->EditF_rho->text(), QStringLiteral("1,225"));
    QLineEdit* rho = p->EditF_rho;
    rho->setFocus();
    rho->selectAll();
    QTest::keyClicks(rho, QStringLiteral("1,25"));
    QTest::keyClick(rho, Qt::Key_Return);
    EXPECT_EQ(pref("rho"), QStringLiteral("1.25"));
    EXPECT_EQ(rho->text(), QStringLiteral("1,25"));
    p->close();
    QLocale::setDefault(QLocale::c());
}

TEST(Preferences, ChoicesSurviveTheWindowAndReachTheFileAtQuit)
{
    auto app = StartedApp();
    Preferences* p = Preferences::Instance();
    p->show();
    click(p->RadioDelim[1]);
    p->close();
    p = Preferences::Instance();
    EXPECT_EQ(selected(p), QStringLiteral(".x..|.x"));
    p->close();
    app->Event_Close();
    QFile file(Globals::PrefsFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QStringLiteral("Delimiter=1;")));
}

// Tab goes as the screen reads: the density, then the two groups of choices.
TEST(Preferences, TabFollowsTheScreen)
{
    auto app = StartedApp();
    Preferences* p = Preferences::Instance();
    ASSERT_TRUE(Activate(p));
    const QStringList order = TestSupport::TabOrder(p->EditF_rho);
    ASSERT_GE(order.size(), 3);
    EXPECT_EQ(order[0], QStringLiteral("EditF_rho"));
    EXPECT_TRUE(order[1].startsWith(QStringLiteral("RadioDelim_"))) << order.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(order.last().startsWith(QStringLiteral("RadioDec_"))) << order.join(QLatin1Char(' ')).toStdString();
    p->close();
}
