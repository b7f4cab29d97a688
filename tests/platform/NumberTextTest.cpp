/*
 * Tests for NumberText's free functions. Val, CDbl, IsNumeric, Entry and WholeEntry read numbers.
 * Str, StrExact, StrComputed, Local, Format and FormatSignificant write them. SplitNumber,
 * LastNumberIn and ExponentText take a number's text apart, and ToInt32 and Round32 convert to
 * int32. Several tests switch the process-wide default QLocale to German or Arabic and set it back
 * to C before they end, so that the tests after them read and write with a point.
 */
#include "platform/NumberText.h"

#include <QLocale>
#include <QStringList>
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

using namespace NumberText;

TEST(NumberText, PlainConversionTakesTheLeadingNumber)
{
    struct Case { const char* text; double value; };
    // Val reads the longest number at the start, after blanks and with a point only, and gives 0
    // where none starts. "1e" reads as 1, "1,5" stops at the comma, "0x10" reads its 0, and
    // "1e999", beyond a double, gives 0.
    const Case cases[] = {
        {"", 0}, {"abc", 0}, {"  12", 12}, {"12abc", 12}, {"-.5", -0.5}, {"+3.25x", 3.25},
        {"1e3", 1000}, {"1e", 1}, {"2.5E-2;", 0.025}, {"1,5", 1}, {".", 0}, {"-", 0},
        {"\t0.01 -4.5", 0.01}, {"1e999", 0}, {"0x10", 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Val(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(NumberText, LocalConversionFollowsTheLocaleAndStillReadsAPoint)
{
    // In the C locale CDbl stops at a comma the way Val does.
    EXPECT_DOUBLE_EQ(CDbl(QStringLiteral("1.5")), 1.5);
    EXPECT_DOUBLE_EQ(CDbl(QStringLiteral("1,5")), 1);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Under German CDbl reads the comma and still reads a point.
    EXPECT_DOUBLE_EQ(CDbl(QStringLiteral("1,5")), 1.5);
    EXPECT_DOUBLE_EQ(CDbl(QStringLiteral("1.5")), 1.5);
    EXPECT_DOUBLE_EQ(Val(QStringLiteral("1,5")), 1); // the plain conversion never follows the locale
    EXPECT_TRUE(IsNumeric(QStringLiteral("-2,25")));
    // Format writes the locale's decimal separator.
    EXPECT_EQ(Format(2.5, QStringLiteral("##.00")), QStringLiteral("2,50"));
    QLocale::setDefault(QLocale::c());
}

TEST(NumberText, NumericTestWantsOneWholeNumber)
{
    // IsNumeric allows blanks around the number and a bare point at either end. The whole text
    // must still be one number, so "1e" and "1 2" fail.
    for (const char* yes : {"12", " 1.5 ", "-0.25", "1e5", ".5", "5."})
        EXPECT_TRUE(IsNumeric(QString::fromLatin1(yes))) << yes;
    for (const char* no : {"", " ", "abc", "12abc", "1.2.3", "-", "1e", "1 2"})
        EXPECT_FALSE(IsNumeric(QString::fromLatin1(no))) << no;
}

// What is typed into a number entry is taken whole or refused, never cut to its
// leading number; a decimal comma is the decimal point whatever the user's format.
TEST(NumberText, AnEntryIsTakenWholeOrRefused)
{
    struct Case {
        const char* text;
        std::optional<double> entry;
        std::optional<int32_t> whole;
    };
    const std::nullopt_t none = std::nullopt;
    // Entry takes a comma as the decimal point even in the C locale, refuses anything left over,
    // and refuses overflow ("1e400") and grouping ("1 000"). WholeEntry also needs an integral
    // value within int32, so 2.0 gives 2 and "-1,25e2" gives -125, while 2.6 and 5e9 give none.
    const Case cases[] = {
        {"260", 260, 260},          {" 260.5 ", 260.5, none}, {"260,5", 260.5, none}, {"-1,25e2", -125, -125},
        {"2.0", 2, 2},              {"2.6", 2.6, none},       {"2abc", none, none},   {"abc", none, none},
        {"", none, none},           {"  ", none, none},       {"1,2,3", none, none},  {"1.2.3", none, none},
        {"1e400", none, none},      {"-", none, none},        {"5e9", 5e9, none},     {"1 000", none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(Entry(text), c.entry);
        EXPECT_EQ(WholeEntry(text), c.whole);
        // IsNumeric agrees with Entry on every case.
        EXPECT_EQ(IsNumeric(text), c.entry.has_value());
    }
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Entry(QStringLiteral("260,5")), 260.5);
    EXPECT_EQ(Entry(QStringLiteral("260.5")), 260.5);
    QLocale::setDefault(QLocale::c());
}

TEST(NumberText, GeneralNumberTextHasSevenSignificantDigits)
{
    struct Case { double value; const char* text; };
    // Str keeps seven significant digits and writes an exponent once more than seven whole digits
    // would show: 1234567 stays, 12345678 becomes 1.234568e+7. 0.1 + 0.2 rounds to 0.3, and -0.0
    // shows as 0.
    const Case cases[] = {
        {0, "0"}, {-0.0, "0"}, {1.225, "1.225"}, {100000, "100000"}, {0.1 + 0.2, "0.3"},
        {3.14159265, "3.141593"}, {1234567, "1234567"}, {12345678, "1.234568e+7"},
        {0.00001, "1e-5"}, {-42.5, "-42.5"}, {1e300, "1e+300"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Str(c.value).toStdString(), c.text);
    EXPECT_EQ(Str(qint64(-17)), QStringLiteral("-17"));
}

// A stored value shown in a field must read back as the very same double, also
// under a comma-decimal system; values Str shows in full look the same.
TEST(NumberText, ExactNumberTextReadsBackToTheSameDouble)
{
    struct Case { double value; const char* text; };
    // StrExact writes as many digits as the double needs to read back unchanged, so 0.1 + 0.2
    // needs seventeen. 12345678 is written in full here, where Str rounds it.
    const Case cases[] = {
        {0, "0"}, {100000, "100000"}, {1.5, "1.5"}, {1e7, "1e+7"}, {0.00001, "1e-5"},
        {123456789, "123456789"}, {0.0123456789, "0.0123456789"}, {1e-7, "1e-7"},
        {0.1 + 0.2, "0.30000000000000004"}, {12345678, "12345678"}, {-2.0 / 3, "-0.6666666666666666"},
        {1e22, "1e+22"}, {1234567890123456789.0, "1.2345678901234568e+18"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrExact(c.value).toStdString(), c.text);

    // Edge values: the smallest subnormal, the smallest normal double, the largest finite one, and
    // the neighbours of 1 and 1e5.
    std::vector<double> values = {5e-324, 2.2250738585072014e-308, std::numeric_limits<double>::max(),
                                  std::nextafter(1.0, 2.0), std::nextafter(1e5, 0.0)};
    // A xorshift step from a fixed start gives the same 2000 bit patterns on every run. Each
    // pattern is taken as a double, and patterns that are not finite are skipped.
    uint64_t bits = 0x9E3779B97F4A7C15u;
    for (int i = 0; i < 2000; ++i) {
        bits ^= bits << 13;
        bits ^= bits >> 7;
        bits ^= bits << 17;
        double v = 0;
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v))
            values.push_back(v);
    }
    // Each value goes through StrExact and CDbl under both the C and the German locale.
    for (const char* locale : {"C", "de_DE"}) {
        QLocale::setDefault(QLocale(QLatin1String(locale)));
        for (double v : values) {
            // The bit patterns are compared with memcmp, so a result that is only equal by ==
            // would fail.
            const double back = CDbl(StrExact(v));
            EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << locale << " " << StrExact(v).toStdString();
        }
    }
    QLocale::setDefault(QLocale::c());
}

// A computed value shows no digits of the rounding that computed it, and reads back
// to within the fifteenth digit; Local gives the texts the user's separator.
TEST(NumberText, ComputedValuesShowTheDigitsADoubleHoldsForCertain)
{
    struct Case { double value; const char* text; };
    // StrComputed keeps fifteen significant digits, which hides rounding noise. 0.14 * 150 is
    // stored just above 21 and shows as 21; 1/3 shows fifteen 3s; 2e20/3 shows as
    // 6.66666666666667e+19.
    const Case cases[] = {
        {0.14 * 150, "21"}, {0.06 * 101.6, "6.096"}, {0.1 * 127, "12.7"}, {0.14 * 152.4, "21.336"},
        {12.3456789, "12.3456789"}, {1.0 / 3, "0.333333333333333"}, {2e20 / 3, "6.66666666666667e+19"},
        {-0.0, "0"}, {-2.5e-7, "-2.5e-7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrComputed(c.value).toStdString(), c.text) << c.value;
    // The text reads back within a relative 5e-15, just past the fifteenth digit.
    for (const double v : {0.1475 * 152.5, 12.3456789 / 152.4 * 152.5, 1e-300 / 7, 1e300 / 7})
        EXPECT_NEAR(Val(StrComputed(v)), v, std::fabs(v) * 5e-15) << v;

    // Local changes only the decimal point, and only where the locale's separator differs from it.
    EXPECT_EQ(Local(QStringLiteral("17.78")), QStringLiteral("17.78"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Local(StrComputed(0.14 * 127)), QStringLiteral("17,78"));
    EXPECT_EQ(Local(QStringLiteral("-1.5e-5")), QStringLiteral("-1,5e-5"));
    // Under German the localised text reads back through CDbl to the same double as 17.78.
    EXPECT_EQ(CDbl(Local(StrComputed(0.14 * 127))), 17.78);
    QLocale::setDefault(QLocale::c());
}

TEST(NumberText, GeneralNumberTextInAChosenNotation)
{
    struct Case { double value; const char* fixed; const char* exponent; };
    // Fixed never writes an exponent, so 1e-7 becomes 0.0000001. Exponent always writes one, so 1
    // becomes 1e+0. Both keep Str's seven significant digits. A null fixed text skips that check.
    const Case cases[] = {
        {0, "0", "0"}, {1, "1", "1e+0"}, {-42.5, "-42.5", "-4.25e+1"}, {0.1 + 0.2, "0.3", "3e-1"},
        {0.00005, "0.00005", "5e-5"}, {9000000, "9000000", "9e+6"}, {11000000, "11000000", "1.1e+7"},
        {3.14159265, "3.141593", "3.141593e+0"}, {1e-7, "0.0000001", "1e-7"}, {-1.5e-300, nullptr, "-1.5e-300"},
    };
    for (const Case& c : cases) {
        if (c.fixed) {
            EXPECT_EQ(Str(c.value, Notation::Fixed).toStdString(), c.fixed);
        }
        EXPECT_EQ(Str(c.value, Notation::Exponent).toStdString(), c.exponent);
    }
    // In the notation Str chooses, the text is Str's own.
    for (const double v : {1.225, 1234567.0, 12345678.0, 0.00001, 0.0001234, 9999999.5, -2.5e-320, 1e300})
        EXPECT_EQ(Str(v, NotationOf(v)), Str(v)) << v;
    // NotationOf picks the notation Str would use. 9999999.5 rounds at seven digits to 10000000,
    // which has eight whole digits and so takes an exponent.
    EXPECT_EQ(NotationOf(9999999.0), Notation::Fixed);
    EXPECT_EQ(NotationOf(9999999.5), Notation::Exponent); // rounds to 1e+7
    // Fixed writes every zero of the smallest subnormal: "-0." is 3 characters, then 323 zeros and
    // the seven digits 4940656 make 333 in all.
    const QString tiniest = Str(-std::numeric_limits<double>::denorm_min(), Notation::Fixed);
    EXPECT_TRUE(tiniest.startsWith("-0.000")) << tiniest.toStdString();
    EXPECT_TRUE(tiniest.endsWith("0004940656")) << tiniest.toStdString();
    EXPECT_EQ(tiniest.size(), 333);
}

TEST(NumberText, FormatMasks)
{
    struct Case { double value; const char* mask; const char* text; };
    // In a mask, "#" marks digits that may be left out and "0" marks digits that are always
    // written, and the places after the point set the decimals. 8000.5 gives 8001 and 12.25 gives
    // 12.3. -0.001 rounded to "0.00" loses its minus. "#.##" drops zeros at the end (2), and
    // "00.0" pads 5 to 05.0.
    const Case cases[] = {
        {2.5, "##.00", "2.50"}, {0.5, "##.00", "0.50"}, {1234.567, "##.00", "1234.57"},
        {0.12345, "#####.0000", "0.1235"}, {-3.14159, "###.00", "-3.14"}, {-0.001, "###.00", "0.00"},
        {8000.4, "######", "8000"}, {8000.5, "######", "8001"}, {12.25, "####.0", "12.3"},
        {7, "#######.000", "7.000"}, {1.5, "#.##", "1.5"}, {2, "#.##", "2"}, {5, "00.0", "05.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.value, QString::fromLatin1(c.mask)).toStdString(), c.text) << c.value << " " << c.mask;
}

// A value the mask rounds to 0 that is not 0 shows three significant digits; all
// else reads as the mask gives it.
TEST(NumberText, FormatSignificantNeverShowsANonzeroValueAs0)
{
    struct Case { double value; const char* mask; const char* text; };
    // Where the mask would write 0 for a value that is not 0, three significant digits are kept
    // instead: 0.02251234 gives 0.0225, and 0.0000225123 gives 2.25e-5. 0.00005 at four places
    // already shows 0.0001, so the mask's text stays.
    const Case cases[] = {
        {0.0225, "#######.0", "0.0225"}, {0.02251234, "#######.0", "0.0225"}, {0.0000225123, "#######.0", "2.25e-5"},
        {-0.0004, "#######.000", "-0.0004"}, {0.00004, "#####.0000", "4e-5"}, {-0.001, "###.00", "-0.001"},
        {0.4, "######", "0.4"}, {1e-300, "######", "1e-300"},
        // What the mask shows stays as it is.
        {0.00005, "#####.0000", "0.0001"}, {0.05, "#######.0", "0.1"}, {0.5, "######", "1"}, {0, "###.00", "0.00"},
        {-0.0, "#######.0", "0.0"}, {229.94, "#######.0", "229.9"}, {0.0500, "#####.0000", "0.0500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The third argument is the decimal separator. With "," the same texts come out with a
        // comma in place of the point.
        EXPECT_EQ(FormatSignificant(c.value, QString::fromLatin1(c.mask), QStringLiteral(".")).toStdString(), c.text);
        QString comma = QString::fromLatin1(c.text);
        EXPECT_EQ(FormatSignificant(c.value, QString::fromLatin1(c.mask), QStringLiteral(",")),
                  comma.replace(QLatin1Char('.'), QLatin1Char(',')));
    }
}

// A value that is no number or infinite (a ratio over a diameter of 0) shows as a
// dash in every text made of a number, never as "NaN" or "inf".
TEST(NumberText, AValueThatIsNoNumberShowsAsADash)
{
    const QString dash = QString::fromUtf8("\u2013");
    EXPECT_EQ(NoValue(), dash);
    // NaN and both infinities must give the dash from every formatter, in every notation and with
    // either separator.
    for (double value : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(value);
        const QString texts[] = {
            Str(value), StrExact(value), StrComputed(value), Str(value, Notation::Fixed),
            Str(value, Notation::Exponent), Format(value, QStringLiteral("##.00")),
            Format(value, QStringLiteral("######"), QStringLiteral(",")),
            FormatSignificant(value, QStringLiteral("###.00")),
            FormatSignificant(value, QStringLiteral("#####.0000"), QStringLiteral(".")),
        };
        for (const QString& text : texts)
            EXPECT_EQ(text, dash);
    }
}

// A number's text in its parts, its significant digits and the power of ten of the
// first; a text that is more or less than one number has none.
TEST(NumberText, SplitIntoSignDigitsPointAndExponent)
{
    struct Case {
        const char* text;
        // The parts are joined with "|", so an empty part shows as two bars side by side.
        const char* parts; // sign|whole|point|fraction|exponent
        const char* digits;
        int magnitude;
    };
    // Magnitude is the power of ten of the first significant digit: 1404717334.5 gives 9,
    // -0.001250 gives -3, and +12.5e+6 is 1.25e+7, so it gives 7. SignificantDigits drops the
    // zeros at both ends, so "80000000.0" keeps only "8".
    const Case cases[] = {
        {"1404717334.5", "|1404717334|.|5|", "14047173345", 9}, {"-0.001250", "-|0|.|001250|", "125", -3},
        {"+12.5e+6", "+|12|.|5|e+6", "125", 7}, {"2.5E-12", "|2|.|5|E-12", "25", -12},
        {"1404717334,5", "|1404717334|,|5|", "14047173345", 9}, {"33808096", "|33808096|||", "33808096", 7},
        {".5", "||.|5|", "5", -1}, {"5.", "|5|.||", "5", 0}, {"80000000.0", "|80000000|.|0|", "8", 7},
        {"-0.000", "-|0|.|000|", "", 0}, {"1e99999999", "|1|||e99999999", "1", 99999999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<NumberParts> n = SplitNumber(QString::fromLatin1(c.text));
        ASSERT_TRUE(n);
        EXPECT_EQ((QStringList{n->sign, n->whole, n->point, n->fraction, n->exponent}).join(QLatin1Char('|')),
                  QString::fromLatin1(c.parts));
        EXPECT_EQ(n->SignificantDigits(), QString::fromLatin1(c.digits));
        // "-0.000" has no significant digit, so its Magnitude is not checked.
        if (*c.digits)
            EXPECT_EQ(n->Magnitude(), c.magnitude);
    }
    // Unlike IsNumeric, SplitNumber refuses blanks around the number. It also refuses a lone sign
    // or point, an exponent without digits, "1e999999999", and NaN and INF.
    for (const char* no : {"", "-", ".", "e5", "1e", "1e+", "12a", " 12", "12 ", "1.2.3", "1,5,3", "--1", "1e999999999", "NaN", "INF"})
        EXPECT_FALSE(SplitNumber(QString::fromLatin1(no))) << no;

    // Under a locale with its own decimal point, that point is recognised, and the part holds the
    // very character found.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    const QString arabicPoint = QLocale().decimalPoint();
    const std::optional<NumberParts> local = SplitNumber(QStringLiteral("12") + arabicPoint + QStringLiteral("5"));
    // The locale is restored before the ASSERT below, because a failed ASSERT returns from the
    // test.
    QLocale::setDefault(QLocale::c());
    ASSERT_TRUE(local);
    EXPECT_EQ(local->point, arabicPoint);
    EXPECT_EQ(local->fraction, QStringLiteral("5"));

    // The exponent's sign is always written, including e+0.
    EXPECT_EQ(ExponentText(9), QStringLiteral("e+9"));
    EXPECT_EQ(ExponentText(-12), QStringLiteral("e-12"));
    EXPECT_EQ(ExponentText(0), QStringLiteral("e+0"));
}

// The number in a text of words, where it stands apart from them.
TEST(NumberText, LastNumberAmongWords)
{
    struct Case {
        const char* text;
        const char* number; // empty: none
    };
    // A number counts only where it stands apart from letters, so "NACA4412", "2nd" and "x1.5"
    // give none. Of several numbers the last one wins ("300"). A closing period is not part of the
    // number, while a degree sign after it is allowed. start and end are offsets into the text.
    const Case cases[] = {
        {"Blade angle adjust -1.234568e-5\u00b0", "-1.234568e-5"}, {"H/D 12.5", "12.5"}, {"12 of 300", "300"},
        {"NACA4412", ""}, {"2nd", ""}, {"x1.5", ""}, {"no number", ""}, {"1e5 and 7,5.", "7,5"}, {"-3", "-3"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const std::optional<NumberParts> n = LastNumberIn(text);
        if (!*c.number) {
            EXPECT_FALSE(n) << c.text;
            continue;
        }
        ASSERT_TRUE(n) << c.text;
        EXPECT_EQ(text.mid(n->start, n->end - n->start), QString::fromLatin1(c.number)) << c.text;
    }
}

TEST(NumberText, GuardedConversionTruncatesAndSaturates)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // ToInt32 truncates toward zero, maps NaN to 0 and saturates at int32's limits for infinities
    // and values out of range.
    EXPECT_EQ(ToInt32(2.7), 2);
    EXPECT_EQ(ToInt32(-2.7), -2);
    EXPECT_EQ(ToInt32(nan), 0);
    EXPECT_EQ(ToInt32(inf), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(ToInt32(-inf), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(ToInt32(1e12), std::numeric_limits<int32_t>::max());
    // Round32 rounds halves away from zero, in both directions.
    EXPECT_EQ(Round32(2.5), 3);
    EXPECT_EQ(Round32(-2.5), -3);
}
