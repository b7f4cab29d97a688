#pragma once
#include <QString>
#include <cstdint>
#include <optional>

// The one place where numbers become text and text becomes numbers.
namespace NumberText {

// Plain conversion: C locale, the leading number of the text, 0 when there is none.
double Val(const QString& text);
// Local conversion: the user's number format (QLocale()), the leading number, 0 when none.
double CDbl(const QString& text);
// What a user typed into a number entry, taken whole: one number (surrounding
// blanks aside) with ".", "," or the user's decimal point and no digit grouping.
// None for any other text: empty, words before or after it, a number beyond a double.
std::optional<double> Entry(const QString& text);
// The same for an entry that holds a whole number: a fraction, and a number beyond
// 32 bits, are refused.
std::optional<int32_t> WholeEntry(const QString& text);
// True when Entry takes the text.
bool IsNumeric(const QString& text);

// What every text below shows for a value that is no number (NaN) or infinite:
// a dash ("–").
QString NoValue();
// General number text: up to seven significant digits, exponent form for very
// large or small values ("1.234568e+7"), no trailing zeros.
QString Str(double value);
// The same with as many digits as the value needs to read back as the same double:
// what a field shows of a stored value that a save reads back.
QString StrExact(double value);
// A value that a calculation gave, with up to fifteen significant digits: all a
// double holds for certain, so the rounding of the calculation shows no digits of
// its own ("21" for 0.14 * 150, which is 21.000000000000004).
QString StrComputed(double value);
// A text of Str, StrExact or StrComputed with the user's decimal separator.
QString Local(const QString& plainText);
QString Str(qint64 value);

// Positional digits ("0.00005") or a mantissa and a power of ten ("5e-5").
enum class Notation { Fixed, Exponent };
// The notation that Str chooses for value.
Notation NotationOf(double value);
// Like Str, in the given notation: also up to seven significant digits, no trailing zeros.
QString Str(double value, Notation notation);

// Format mask such as "##.00", "#####.0000" or "######": '0' always prints a digit,
// '#' prints a digit when there is one; the decimal separator is the local one.
// No digit grouping.
QString Format(double value, const QString& mask);
// The same with the given decimal separator, whatever the locale.
QString Format(double value, const QString& mask, const QString& decimalPoint);
// Format, except that a value other than 0 that the mask would round to 0 shows
// three significant digits in the general form ("0.0225", "2.25e-5").
QString FormatSignificant(double value, const QString& mask);
QString FormatSignificant(double value, const QString& mask, const QString& decimalPoint);

// A number's text in its parts, as written: "-1234.5e+6" is sign "-", whole
// digits "1234", point ".", fraction "5" and exponent "e+6".
struct NumberParts {
    qsizetype start = 0; // where the number stands in the text it was found in
    qsizetype end = 0;   // one past its last character
    QString sign;
    QString whole;
    QString point;
    QString fraction;
    QString exponent;

    // Its digits from the first that is not 0, without the 0s after the last one
    // that is not: "14047173345" for "1404717334.5", "125" for "0.001250". Empty for 0.
    QString SignificantDigits() const;
    // The power of ten of its first significant digit: 9 for "1404717334.5", -3 for
    // "0.00125", 7 for "12.5e+6".
    int Magnitude() const;
    // The decimals up to its first significant digit when no whole digit is one:
    // 4 for "0.000345", 0 for "12.5" and for 0.
    qsizetype DecimalsToFirstSignificant() const;
};
// text as one number: digits with an optional sign, decimal point (".", "," or
// the user's) and exponent, nothing before or after it. None for any other text.
std::optional<NumberParts> SplitNumber(const QString& text);
// The last number in text that stands apart from the words around it, as the
// -2.5 in "Blade angle adjust -2.5°". None when there is none.
std::optional<NumberParts> LastNumberIn(const QString& text);
// The exponent as the general number text writes it: "e+9", "e-12".
QString ExponentText(int exponent);

// Double to 32-bit integer: truncation toward zero, NaN gives 0, out of range saturates.
int32_t ToInt32(double value);

// Rounds half away from zero, then converts like ToInt32.
int32_t Round32(double value);

} // namespace NumberText
