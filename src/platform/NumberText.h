#pragma once
#include <QString>
#include <cstdint>

// The one place where numbers become text and text becomes numbers.
namespace NumberText {

// Plain conversion: C locale, the leading number of the text, 0 when there is none.
double Val(const QString& text);
// Local conversion: the user's number format (QLocale()), the leading number, 0 when none.
double CDbl(const QString& text);
// True when the whole text (surrounding blanks aside) is one number in the local format.
bool IsNumeric(const QString& text);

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

// Double to 32-bit integer: truncation toward zero, NaN gives 0, out of range saturates.
int32_t ToInt32(double value);

// Rounds half away from zero, then converts like ToInt32.
int32_t Round32(double value);

} // namespace NumberText
