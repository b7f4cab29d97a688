#include "platform/NumberFit.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

const QChar Ellipsis(0x2026);

QFontMetrics metrics()
{
    QFont font = QApplication::font();
    font.setPixelSize(11);
    return QFontMetrics(font);
}

// At every width from none to the whole text's: the whole text once it fits;
// before that its whole digits, as many of its decimals as fit (never a bare point),
// an ellipsis and its exponent, within the width; where even that does not fit, the
// ellipsis alone. A wider place never shows fewer digits.
void expectShortenedVisibly(const QString& text, qsizetype wholeDigits, const QString& exponent = QString())
{
    const QFontMetrics m = metrics();
    const QString mantissa = text.left(text.size() - exponent.size());
    const int whole = m.horizontalAdvance(text);
    qsizetype kept = -1;
    for (int width = 0; width <= whole + 2; ++width) {
        const QString shown = NumberFit::Shown(text, m, width);
        if (width >= whole) {
            EXPECT_EQ(shown, text) << width;
            continue;
        }
        if (shown == Ellipsis) {
            EXPECT_LT(width, m.horizontalAdvance(text.left(wholeDigits) + Ellipsis + exponent));
            EXPECT_LT(kept, 0) << width;
            continue;
        }
        ASSERT_TRUE(shown.endsWith(Ellipsis + exponent)) << shown.toStdString() << " at " << width;
        const QString stem = shown.left(shown.size() - exponent.size() - 1);
        EXPECT_TRUE(mantissa.startsWith(stem)) << shown.toStdString();
        EXPECT_GE(stem.size(), wholeDigits) << shown.toStdString();
        EXPECT_FALSE(stem.endsWith(QLatin1Char('.')) || stem.endsWith(QLatin1Char(','))) << shown.toStdString();
        EXPECT_LE(m.horizontalAdvance(shown), width) << shown.toStdString();
        EXPECT_GE(stem.size(), kept) << width;
        kept = stem.size();
    }
}

} // namespace

TEST(NumberFit, ANumberIsWholeOrShortenedVisiblyAndKeepsItsSize)
{
    struct Case {
        const char* text;
        qsizetype wholeDigits; // with the sign
        const char* exponent;
    };
    const Case cases[] = {
        {"0.12859", 1, ""}, {"0.123456789", 1, ""}, {"-12.3456789", 3, ""}, {"21.336000000000002", 2, ""},
        {"123456.5", 6, ""}, {"1234567", 7, ""},
        // The exponent says how large the number is: it stays.
        {"1.2345678e+7", 1, "e+7"}, {"-2.5e-12", 2, "e-12"},
    };
    for (const Case& c : cases)
        expectShortenedVisibly(QString::fromLatin1(c.text), c.wholeDigits, QString::fromLatin1(c.exponent));

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    expectShortenedVisibly(QStringLiteral("0,123456789"), 1);
    QLocale::setDefault(QLocale::c());

    // Text that is no number is shortened at its end.
    const QFontMetrics m = metrics();
    const QString word = QStringLiteral("not registered");
    const QString shown = NumberFit::Shown(word, m, m.horizontalAdvance(word) / 2);
    EXPECT_TRUE(shown.endsWith(Ellipsis));
    EXPECT_TRUE(word.startsWith(shown.chopped(1)));
}
