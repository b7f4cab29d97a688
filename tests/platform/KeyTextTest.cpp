#include "platform/KeyText.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

// Return and the keypad's Enter are one key to the fields, whatever text the
// platform gives them; other keys keep their own.
TEST(KeyText, TheKeypadsEnterIsReturn)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        QString expected;
    };
    const Case cases[] = {
        {Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), QStringLiteral("\r")},
        {Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r"), QStringLiteral("\r")},
        {Qt::Key_Enter, Qt::KeypadModifier, QString(QChar(3)), QStringLiteral("\r")},
        {Qt::Key_Enter, Qt::KeypadModifier, QString(), QStringLiteral("\r")},
        {Qt::Key_5, Qt::KeypadModifier, QStringLiteral("5"), QStringLiteral("5")},
        {Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), QStringLiteral("a")},
        {Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"), QStringLiteral("\t")},
        {Qt::Key_Shift, Qt::ShiftModifier, QString(), QString()},
    };
    for (const Case& c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.text);
        EXPECT_EQ(KeyText::Of(event), c.expected) << c.key;
    }
}
