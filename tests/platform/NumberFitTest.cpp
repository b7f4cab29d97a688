#include "platform/NumberFit.h"
#include "platform/NumberText.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <string>

namespace {

const QChar Ellipsis(0x2026);

QFontMetrics metrics()
{
    QFont font = QApplication::font();
    font.setPixelSize(11);
    return QFontMetrics(font);
}

// What a shown text is made of, from its end: a power of ten, an ellipsis, digits.
struct ShownParts {
    QString sign;
    QString digits; // without the decimal point
    bool ellipsis = false;
    QString exponent;
};

// A form with one whole digit and a power of ten ("-1.40…e+9", "8e+7"); none for any other text.
std::optional<ShownParts> powerForm(const QString& shown)
{
    static const QRegularExpression form(QStringLiteral("^([-+]?)([0-9])(?:[.,]([0-9]+))?(\u2026)?(e[-+][0-9]+)$"));
    const QRegularExpressionMatch m = form.match(shown);
    if (!m.hasMatch())
        return std::nullopt;
    return ShownParts{m.captured(1), m.captured(2) + m.captured(3), m.hasCaptured(4), m.captured(5)};
}

// The significant digits a shown text holds: from its first digit that is not 0 up
// to its power of ten.
qsizetype significantCount(const QString& text)
{
    const qsizetype power = text.indexOf(QRegularExpression(QStringLiteral("[eE]")));
    const QString mantissa = power < 0 ? text : text.left(power);
    const qsizetype first = mantissa.indexOf(QRegularExpression(QStringLiteral("[1-9]")));
    if (first < 0)
        return 0;
    return std::count_if(mantissa.begin() + first, mantissa.end(), [](QChar c) { return c.isDigit(); });
}

struct Number {
    const char* text;
    qsizetype wholeDigits;  // with the sign
    const char* exponent;   // as the text writes it
    const char* digits;     // significant, without the 0s that end them
    const char* power;      // the exponent of its form with one whole digit
};

// At every width from none to the whole text's: the whole text once it fits;
// before that either its whole digits, some of its decimals (never a bare point,
// and for a number below 1 at least its first significant digit), an ellipsis and
// its exponent, or one whole digit, more of its first digits and its power of ten,
// within the width, never its first digit alone cut short; where not even two
// digits and their power fit, and no whole digits, its first digit rounded with
// its power of ten, written short where need be; where not even that fits, the
// ellipsis alone. A wider place never shows fewer significant digits.
void expectShortenedVisibly(const Number& number)
{
    const QString text = QString::fromLatin1(number.text);
    const QString exponent = QString::fromLatin1(number.exponent);
    const QString significant = QString::fromLatin1(number.digits);
    const QString power = QString::fromLatin1(number.power);
    SCOPED_TRACE(number.text);
    const QFontMetrics m = metrics();
    const QString mantissa = text.left(text.size() - exponent.size());
    const bool hasPoint = mantissa.contains(QLatin1Char('.')) || mantissa.contains(QLatin1Char(','));
    const QString sign = text.startsWith(QLatin1Char('-')) ? QStringLiteral("-") : QString();
    // The narrowest forms that keep all whole digits and a significant one, and
    // that keep two digits (or every one, where it has fewer) with their power.
    const qsizetype firstSignificant = mantissa.indexOf(QRegularExpression(QStringLiteral("[1-9]")));
    qsizetype fewest = std::max(number.wholeDigits, firstSignificant + 1);
    // Before its own power of ten, two significant digits at least.
    while (!exponent.isEmpty() && fewest < mantissa.size() && significantCount(mantissa.left(fewest)) < 2)
        ++fewest;
    const int wholeDigitsFit = hasPoint ? m.horizontalAdvance(text.left(fewest) + Ellipsis + exponent)
                                        : std::numeric_limits<int>::max();
    const QString first = sign + significant.left(1);
    const QString point = mantissa.contains(QLatin1Char(','))   ? QStringLiteral(",")
                          : mantissa.contains(QLatin1Char('.')) ? QStringLiteral(".")
                                                                : QLocale().decimalPoint();
    const QString twoDigits = significant.size() == 1
        ? first + power
        : first + point + significant.mid(1, 1) + (significant.size() > 2 ? Ellipsis : QString()) + power;
    const int powerFits = m.horizontalAdvance(twoDigits);
    const int whole = m.horizontalAdvance(text);
    const bool up = significant.size() > 1 && significant.at(1) >= QLatin1Char('5');
    const int firstRounded = significant.at(0).digitValue() + (up ? 1 : 0);
    const int magnitude = QStringView(power).mid(1).toInt();
    const QString rounded = firstRounded == 10 ? sign + QStringLiteral("1") + NumberText::ExponentText(magnitude + 1)
                                               : sign + QString::number(firstRounded) + power;
    const QString roundedShort = QString(rounded).remove(QLatin1Char('+'));
    qsizetype kept = -1;
    for (int width = 0; width <= whole + 2; ++width) {
        const QString shown = NumberFit::Shown(text, m, width);
        SCOPED_TRACE(shown.toStdString() + " at " + std::to_string(width));
        if (width >= whole) {
            EXPECT_EQ(shown, text);
            continue;
        }
        if (shown == Ellipsis) {
            EXPECT_LT(width, std::min({wholeDigitsFit, powerFits, m.horizontalAdvance(roundedShort)}));
            EXPECT_LT(kept, 0);
            continue;
        }
        // (A number of one significant digit has that form whole, taken below.)
        if ((shown == rounded && significant.size() > 1) || (shown == roundedShort && shown != rounded)) {
            EXPECT_LT(width, std::min(wholeDigitsFit, powerFits));
            EXPECT_TRUE(shown == rounded || m.horizontalAdvance(rounded) > width);
            EXPECT_LE(m.horizontalAdvance(shown), width);
            kept = 1;
            continue;
        }
        EXPECT_LE(m.horizontalAdvance(shown), width);
        EXPECT_GE(significantCount(shown), kept);
        kept = significantCount(shown);
        const QString stem = shown.left(shown.size() - exponent.size() - 1);
        if (shown.endsWith(Ellipsis + exponent) && mantissa.startsWith(stem) && stem.size() >= fewest) {
            // Shortened in its decimals only.
            EXPECT_FALSE(stem.endsWith(QLatin1Char('.')) || stem.endsWith(QLatin1Char(',')));
            continue;
        }
        // One whole digit and its power of ten, with its first digits.
        const std::optional<ShownParts> parts = powerForm(shown);
        ASSERT_TRUE(parts);
        EXPECT_EQ(parts->sign, sign);
        EXPECT_EQ(parts->exponent, power);
        EXPECT_TRUE(significant.startsWith(parts->digits));
        EXPECT_EQ(parts->ellipsis, parts->digits != significant);
        EXPECT_TRUE(!parts->ellipsis || parts->digits.size() >= 2);
    }
}

} // namespace

TEST(NumberFit, ANumberIsWholeOrShortenedVisiblyAndKeepsItsSize)
{
    const Number numbers[] = {
        {"0.12859", 1, "", "12859", "e-1"},
        {"0.123456789", 1, "", "123456789", "e-1"},
        {"-12.3456789", 3, "", "123456789", "e+1"},
        {"21.336000000000002", 2, "", "21336000000000002", "e+1"},
        {"123456.5", 6, "", "1234565", "e+5"},
        // Whole digits too many for the place: a power of ten says how large it is.
        {"1234567", 7, "", "1234567", "e+6"},
        {"12345678", 8, "", "12345678", "e+7"},
        {"1404717334.5", 10, "", "14047173345", "e+9"},
        {"-1959039.513", 8, "", "1959039513", "e+6"},
        {"80000000.0", 8, "", "8", "e+7"},
        // The exponent says how large the number is: it stays.
        {"1.2345678e+7", 1, "e+7", "12345678", "e+7"},
        {"-2.5e-12", 2, "e-12", "25", "e-12"},
        {"123.45e+6", 3, "e+6", "12345", "e+8"},
        // Below 1: cut decimals keep a significant digit, else a power of ten shows it.
        {"0.0000123", 1, "", "123", "e-5"},
        {"-0.000345", 2, "", "345", "e-4"},
        {"0.00005", 1, "", "5", "e-5"},
        {"0.0000012345e-3", 1, "e-3", "12345", "e-9"},
    };
    for (const Number& n : numbers)
        expectShortenedVisibly(n);

    // A decimal comma, the user's or a table's, is a decimal point too.
    expectShortenedVisibly({"1404717334,5", 10, "", "14047173345", "e+9"});
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    expectShortenedVisibly({"0,123456789", 1, "", "123456789", "e-1"});
    expectShortenedVisibly({"33808096", 8, "", "33808096", "e+7"});
    QLocale::setDefault(QLocale::c());

    // The power of ten takes the point it is given, or the text's own.
    const QFontMetrics m = metrics();
    const int narrow = m.horizontalAdvance(QStringLiteral("3.38\u2026e+8"));
    EXPECT_EQ(NumberFit::Shown(QStringLiteral("338080961"), m, narrow), QStringLiteral("3.38\u2026e+8"));
    EXPECT_EQ(NumberFit::Shown(QStringLiteral("338080961"), m, narrow, QStringLiteral(",")), QStringLiteral("3,38\u2026e+8"));
    EXPECT_EQ(NumberFit::Shown(QStringLiteral("3380809,6"), m, narrow, QStringLiteral(".")), QStringLiteral("3,38\u2026e+6"));

    // Blanks around a number are no part of it: it is fitted as the bare number is.
    for (const char* padded : {"12345678 ", " 12345678", "1404717334.5 ", " -0.0000123\t"}) {
        const QString text = QString::fromLatin1(padded);
        for (int width = 0; width < m.horizontalAdvance(text); ++width)
            EXPECT_EQ(NumberFit::Shown(text, m, width), NumberFit::Shown(text.trimmed(), m, width)) << padded << " at " << width;
    }

    // Text that is no number is shortened at its end.
    const QString word = QStringLiteral("not registered");
    const QString shown = NumberFit::Shown(word, m, m.horizontalAdvance(word) / 2);
    EXPECT_TRUE(shown.endsWith(Ellipsis));
    EXPECT_TRUE(word.startsWith(shown.chopped(1)));
}

// In a field's font: the form that shows the most significant digits, where a
// shortened decimal form would show fewer; of two with as many, the decimal one.
TEST(NumberFit, TheFormWithTheMostSignificantDigitsIsShown)
{
    const QFontMetrics m = metrics();
    struct Case {
        const char* text;
        int width;
        const char* shown;
    };
    const Case cases[] = {
        {"0.00812", 42, "8.12e-3"},     // not "0.008…"
        {"0.000345", 49, "3.45e-4"},    // not "0.0003…"
        {"0.0000123", 49, "1.23e-5"},   // not "0.00001…"
        {"-0.0000123", 52, "-1.23e-5"},
        {"0.0081234", 53, "8.12\u2026e-3"},  // not "0.0081…"
        {"0.0081234", 56, "8.1234e-3"},
        {"0.00812345678", 56, "0.00812\u2026"}, // "8.12…e-3" fits too, and shows no more
        {"0.1285934", 49, "0.1285\u2026"},
        {"1404717334.5", 72, "1.4047\u2026e+9"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        const QString shown = QString::fromUtf8(c.shown);
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width));
        // What the case stands for in this font.
        ASSERT_GT(m.horizontalAdvance(text), c.width);
        ASSERT_LE(m.horizontalAdvance(shown), c.width);
        EXPECT_EQ(NumberFit::Shown(text, m, c.width), shown);
    }
}

// A printout measures with its own surface: the same rule at its widths.
TEST(NumberFit, AnyMeasureAndItsWidths)
{
    const NumberFit::Measure chars = [](const QString& text) { return 4.5 * double(text.size()); };
    struct Case {
        const char* text;
        double width;
        const char* shown;
    };
    const Case cases[] = {
        {"1404717334.5", 54, "1404717334.5"}, {"1404717334.5", 49.5, "1404717334\u2026"},
        {"1404717334.5", 45.5, "1.4047\u2026e+9"}, {"1959039.513", 45.5, "1959039.5\u2026"},
        {"33808096", 31.5, "3.3\u2026e+7"},
        // Narrower: the first digit rounded, never cut short alone ("3…e+7", "9…e+10"),
        // then its power written short.
        {"33808096", 31, "3e+7"}, {"33808096", 22.5, "3e+7"}, {"33808096", 22, "3e+7"}, {"36808096", 18, "4e+7"},
        {"99999999999", 27, "1e+11"}, {"99999999999", 22.5, "1e+11"}, {"99999999999", 22, "1e11"},
        {"9.9999999989e+20", 36, "9.9\u2026e+20"}, {"9.9999999989e+20", 27, "1e+21"},
        {"-9.6e-10", 22.5, "-1e-9"}, {"99999999999", 17.5, "\u2026"}, {"33808096", 13, "\u2026"},
        {"NaN", 10, "N\u2026"}, {"-INF", 0, "\u2026"},
        // The form with the most significant digits; of two with as many, the decimal one.
        {"0.0000123", 36, "1.23e-5"}, {"0.0000123", 31.5, "1.23e-5"}, {"-0.0000123", 36, "-1.23e-5"},
        {"0.0000123", 27, "1e-5"}, {"0.0000123", 22, "1e-5"}, {"0.0000123", 17.5, "\u2026"}, {"0.000345", 31.5, "3.45e-4"},
        {"0.000345", 27, "3e-4"}, {"0.0081234", 36, "0.00812\u2026"}, {"0.0081234", 31.5, "0.0081\u2026"},
        {"-0.0081234", 40.5, "-0.00812\u2026"}, {"0.12859", 27, "0.128\u2026"}, {"12.3456789", 36, "12.3456\u2026"},
        {"123456.78", 31.5, "123456\u2026"}, {"123456.78", 31, "1e+5"},
        {"0.5", 9, "\u2026"}, {"0.000", 18, "0.0\u2026"},
        // Blanks around a number are no part of it.
        {"12345678 ", 36, "12345678"}, {" 12345678", 31.5, "1.2\u2026e+7"},
        {"1404717334.5 ", 54, "1404717334.5"}, {"\t1404717334.5 ", 49.5, "1404717334\u2026"}, {" 12 ", 18, " 12 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberFit::Shown(QString::fromLatin1(c.text), chars, c.width), QString::fromUtf8(c.shown)) << c.text << " " << c.width;
}

// A table's numbers are measured from their characters' advances: as wide as the
// font draws them, and any other text as drawn.
TEST(NumberFit, AdvancesMeasureNumbersAsTheFontDrawsThem)
{
    QFont font = QApplication::font();
    font.setPixelSize(11);
    const NumberFit::Advances advances(font);
    const QFontMetricsF m(font);
    for (const char* text : {"1404717334.5", "-1.404\u2026e+9", "0,0295", "33808096", "3\u2026e-7", "NaN", "-INF", "12 mm", ""}) {
        const QString t = QString::fromUtf8(text);
        EXPECT_NEAR(advances(t), m.horizontalAdvance(t), 0.01) << text;
    }
    // The same fitting as with the font's own measure.
    const QFontMetrics whole(font);
    for (int width = 0; width < 90; ++width)
        EXPECT_EQ(NumberFit::Shown(QStringLiteral("1404717334.5"), std::cref(advances), width),
                  NumberFit::Shown(QStringLiteral("1404717334.5"), [&m](const QString& t) { return m.horizontalAdvance(t); }, width))
            << width;
}
