#include "NumberText.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace NumberText {
namespace {

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Beyond this an exponent means no number the program shows.
constexpr qint64 MaxExponent = 100000000;

QString part(const QString& text, qsizetype from, qsizetype to)
{
    return text.mid(from, to - from);
}

// The number written from `from` on, as long as it goes, with any of points as its
// decimal point; none when no digit is there.
std::optional<NumberParts> numberAt(const QString& text, qsizetype from, const QStringList& points)
{
    const qsizetype n = text.size();
    auto pointAt = [&](qsizetype i) -> qsizetype {
        for (const QString& point : points)
            if (i < n && !point.isEmpty() && QStringView(text).mid(i).startsWith(point))
                return point.size();
        return 0;
    };
    NumberParts parts;
    parts.start = from;
    qsizetype i = from;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        ++i;
    parts.sign = part(text, from, i);
    const qsizetype wholeStart = i;
    while (i < n && isDigit(text.at(i)))
        ++i;
    parts.whole = part(text, wholeStart, i);
    if (const qsizetype pointSize = pointAt(i); pointSize > 0) {
        const qsizetype fractionStart = i + pointSize;
        qsizetype j = fractionStart;
        while (j < n && isDigit(text.at(j)))
            ++j;
        if (!parts.whole.isEmpty() || j > fractionStart) {
            parts.point = part(text, i, fractionStart);
            parts.fraction = part(text, fractionStart, j);
            i = j;
        }
    }
    if (parts.whole.isEmpty() && parts.fraction.isEmpty())
        return std::nullopt;
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < n && (text.at(j) == QLatin1Char('-') || text.at(j) == QLatin1Char('+')))
            ++j;
        const qsizetype digitsStart = j;
        while (j < n && isDigit(text.at(j)))
            ++j;
        if (j > digitsStart) {
            parts.exponent = part(text, i, j);
            i = j;
        }
    }
    parts.end = i;
    return parts;
}

// The number in the form std::from_chars reads, whatever its decimal point.
std::string cForm(const NumberParts& parts)
{
    std::string out;
    if (parts.sign == QLatin1String("-"))
        out += '-';
    out += parts.whole.toStdString();
    if (!parts.point.isEmpty())
        out += '.' + parts.fraction.toStdString();
    if (!parts.exponent.isEmpty())
        out += 'e' + parts.exponent.mid(1).toStdString();
    return out;
}

// Scans the leading number of text (after blanks and control characters) into a
// C-form string. Any character in decimalPoints serves as the decimal point.
// Returns the index after the number, or -1 when the text does not start with one.
qsizetype scanNumber(const QString& text, const QString& decimalPoints, std::string& out)
{
    out.clear();
    qsizetype i = 0;
    while (i < text.size() && text.at(i).unicode() <= 32)
        ++i;
    QStringList points;
    for (const QChar c : decimalPoints)
        points << QString(c);
    const std::optional<NumberParts> parts = numberAt(text, i, points);
    if (!parts)
        return -1;
    out = cForm(*parts);
    return parts->end;
}

double convert(const std::string& number)
{
    double value = 0;
    const char* first = number.data();
    const char* last = first + number.size();
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last)
        return 0; // out of range: no usable number
    return value;
}

QString localDecimalPoints()
{
    // Accept "." beside the local separator, so "1.5" typed on a comma-decimal
    // system is not silently read as 1.
    QString points = QLocale().decimalPoint();
    if (!points.contains(QLatin1Char('.')))
        points += QLatin1Char('.');
    return points;
}

} // namespace

double Val(const QString& text)
{
    std::string number;
    if (scanNumber(text, QStringLiteral("."), number) < 0)
        return 0;
    return convert(number);
}

double CDbl(const QString& text)
{
    std::string number;
    if (scanNumber(text, localDecimalPoints(), number) < 0)
        return 0;
    return convert(number);
}

// A field is read as it shows: a decimal comma typed where the point is "." is
// the decimal point, never the end of the number (no digit grouping is shown).
std::optional<double> Entry(const QString& text)
{
    const std::optional<NumberParts> parts = SplitNumber(text.trimmed());
    if (!parts)
        return std::nullopt;
    const std::string number = cForm(*parts);
    double value = 0;
    auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec != std::errc() || ptr != number.data() + number.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int32_t> WholeEntry(const QString& text)
{
    const std::optional<double> value = Entry(text);
    if (!value || *value != std::trunc(*value) || *value < std::numeric_limits<int32_t>::min()
        || *value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return int32_t(*value);
}

bool IsNumeric(const QString& text)
{
    return Entry(text).has_value();
}

namespace {

// A value that is no number, or infinite, and 0 read the same in every notation;
// empty for any other value.
QString specialText(double value)
{
    if (!std::isfinite(value))
        return NoValue();
    if (value == 0)
        return QStringLiteral("0");
    return QString();
}

// "e+07" -> "e+7"
void trimExponent(std::string& s)
{
    const auto e = s.find('e');
    if (e != std::string::npos && e + 2 < s.size()) {
        std::size_t k = e + 2;
        while (k + 1 < s.size() && s[k] == '0')
            s.erase(k, 1);
    }
}

// "0.3000000" -> "0.3", "2.000000e+06" -> "2e+06"
void trimFraction(std::string& s)
{
    const auto dot = s.find('.');
    if (dot == std::string::npos)
        return;
    const auto end = std::min(s.find('e'), s.size());
    auto last = end;
    while (last > dot + 1 && s[last - 1] == '0')
        --last;
    if (last == dot + 1)
        last = dot;
    s.erase(last, end - last);
}

QString latin1(const std::string& s)
{
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

// Seven significant digits: the mantissa has six after the point.
constexpr int MantissaDecimals = 6;

// The general form with at most precision significant digits.
QString generalText(double value, int precision)
{
    if (const QString special = specialText(value); !special.isEmpty())
        return special;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, precision);
    std::string s(buf, res.ptr);
    trimExponent(s);
    return latin1(s);
}

} // namespace

// A calculation that cannot be made (a ratio over a diameter of 0) is told by a
// dash; "NaN" or "inf" on a label, a table, a printout or an export is no answer.
QString NoValue()
{
    return QStringLiteral("\u2013");
}

QString Str(double value)
{
    return generalText(value, MantissaDecimals + 1);
}

QString StrExact(double value)
{
    if (!std::isfinite(value))
        return Str(value);
    // The shortest digits that read back to the same double, from the shortest
    // scientific form; never fewer than Str shows, so short values look the same.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string_view s(buf, std::size_t(res.ptr - buf));
    const std::string_view mantissa = s.substr(0, s.find('e'));
    const auto digits = std::count_if(mantissa.begin(), mantissa.end(), [](char c) { return c >= '0' && c <= '9'; });
    return generalText(value, std::max(int(digits), MantissaDecimals + 1));
}

QString StrComputed(double value)
{
    return generalText(value, std::numeric_limits<double>::digits10);
}

QString Local(const QString& plainText)
{
    QString text = plainText;
    return text.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

QString Str(qint64 value)
{
    return QString::number(value);
}

Notation NotationOf(double value)
{
    return Str(value).contains(QLatin1Char('e')) ? Notation::Exponent : Notation::Fixed;
}

QString Str(double value, Notation notation)
{
    if (const QString special = specialText(value); !special.isEmpty())
        return special;
    char buf[400]; // the longest fixed form: 5e-324 with its seven digits
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, MantissaDecimals);
    std::string s(buf, res.ptr);
    if (notation == Notation::Fixed) {
        // As many decimals as the seventh significant digit needs.
        const int exponent = std::stoi(s.substr(s.find('e') + 1));
        const int decimals = std::max(0, MantissaDecimals - exponent);
        res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
        s.assign(buf, res.ptr);
    }
    trimFraction(s);
    trimExponent(s);
    return latin1(s);
}

QString Format(double value, const QString& mask)
{
    return Format(value, mask, QLocale().decimalPoint());
}

QString Format(double value, const QString& mask, const QString& decimalPoint)
{
    if (!std::isfinite(value))
        return Str(value);
    const qsizetype dot = mask.indexOf(QLatin1Char('.'));
    const QString intMask = dot < 0 ? mask : mask.left(dot);
    const QString fracMask = dot < 0 ? QString() : mask.mid(dot + 1);

    int minInt = int(intMask.count(QLatin1Char('0')));
    if (minInt < 1)
        minInt = 1; // "0.50", never ".50"
    int maxFrac = 0;
    int minFrac = 0;
    for (qsizetype i = 0; i < fracMask.size(); ++i) {
        const QChar c = fracMask.at(i);
        if (c == QLatin1Char('#') || c == QLatin1Char('0')) {
            ++maxFrac;
            if (c == QLatin1Char('0'))
                minFrac = maxFrac;
        }
    }

    // The exact decimal expansion of the double, rounded half away from zero at
    // the mask's last place (std::to_chars alone would round half to even).
    static thread_local char buf[1500];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, 1100);
    std::string digits(buf, res.ptr);
    std::string intPart = digits;
    std::string fracPart;
    if (const auto p = digits.find('.'); p != std::string::npos) {
        intPart = digits.substr(0, p);
        fracPart = digits.substr(p + 1);
    }
    if (int(fracPart.size()) > maxFrac) {
        const bool up = fracPart[std::size_t(maxFrac)] >= '5';
        fracPart.resize(std::size_t(maxFrac));
        if (up) {
            std::string all = intPart + fracPart;
            int i = int(all.size()) - 1;
            while (i >= 0 && all[std::size_t(i)] == '9')
                all[std::size_t(i--)] = '0';
            if (i >= 0)
                ++all[std::size_t(i)];
            else
                all.insert(all.begin(), '1');
            intPart = all.substr(0, all.size() - fracPart.size());
            fracPart = all.substr(all.size() - fracPart.size());
        }
    }
    while (int(fracPart.size()) > minFrac && !fracPart.empty() && fracPart.back() == '0')
        fracPart.pop_back();
    if (intPart == "0")
        intPart.clear();
    while (int(intPart.size()) < minInt)
        intPart.insert(intPart.begin(), '0');

    const bool allZero = intPart.find_first_not_of('0') == std::string::npos
                         && fracPart.find_first_not_of('0') == std::string::npos;
    QString out;
    if (value < 0 && !allZero)
        out += QLatin1Char('-');
    out += QString::fromLatin1(intPart.data(), qsizetype(intPart.size()));
    if (!fracPart.empty()) {
        out += decimalPoint;
        out += QString::fromLatin1(fracPart.data(), qsizetype(fracPart.size()));
    }
    return out;
}

QString FormatSignificant(double value, const QString& mask)
{
    return FormatSignificant(value, mask, QLocale().decimalPoint());
}

QString FormatSignificant(double value, const QString& mask, const QString& decimalPoint)
{
    QString text = Format(value, mask, decimalPoint);
    // Only a value below 1 can lose every digit to the mask's last place.
    if (value == 0 || !(std::fabs(value) < 1))
        return text;
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); }))
        return text;
    // A power of 0.0 W or a thrust of 0.000 N reads as none at all.
    constexpr int SmallValueDigits = 3;
    text = generalText(value, SmallValueDigits);
    return text.replace(QLatin1Char('.'), decimalPoint);
}

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Where the first digit from 1 to 9 stands; -1 when there is none.
qsizetype firstNonZero(const QString& digits)
{
    for (qsizetype i = 0; i < digits.size(); ++i)
        if (digits.at(i) != QLatin1Char('0'))
            return i;
    return -1;
}

// The number that starts at from, in the notations a number is shown in (a
// decimal point ".", "," or the user's), as long as it goes; none when no digit is
// there, or for an exponent beyond any number the program shows.
std::optional<NumberParts> shownNumberAt(const QString& text, qsizetype from)
{
    std::optional<NumberParts> parts =
        numberAt(text, from, {QStringLiteral("."), QStringLiteral(","), QLocale().decimalPoint()});
    if (!parts)
        return parts;
    qint64 value = 0;
    for (const QChar c : parts->exponent)
        if (isDigit(c))
            value = std::min(value * 10 + (c.unicode() - '0'), MaxExponent + 1);
    if (value > MaxExponent)
        return std::nullopt;
    return parts;
}

} // namespace

QString NumberParts::SignificantDigits() const
{
    QString digits = whole + fraction;
    const qsizetype first = firstNonZero(digits);
    if (first < 0)
        return QString();
    digits.remove(0, first);
    qsizetype last = digits.size();
    while (digits.at(last - 1) == QLatin1Char('0'))
        --last;
    digits.truncate(last);
    return digits;
}

int NumberParts::Magnitude() const
{
    // shownNumberAt takes no exponent beyond MaxExponent.
    qint64 power = 0;
    for (const QChar c : exponent)
        if (isDigit(c))
            power = std::min(power * 10 + (c.unicode() - '0'), MaxExponent);
    if (exponent.contains(QLatin1Char('-')))
        power = -power;
    if (const qsizetype firstWhole = firstNonZero(whole); firstWhole >= 0)
        power += whole.size() - firstWhole - 1;
    else
        power -= std::max<qsizetype>(firstNonZero(fraction), 0) + 1;
    return int(std::clamp<qint64>(power, -MaxExponent * 2, MaxExponent * 2));
}

qsizetype NumberParts::DecimalsToFirstSignificant() const
{
    if (firstNonZero(whole) >= 0)
        return 0;
    return firstNonZero(fraction) + 1;
}

std::optional<NumberParts> SplitNumber(const QString& text)
{
    std::optional<NumberParts> parts = shownNumberAt(text, 0);
    if (!parts || parts->end != text.size())
        return std::nullopt;
    return parts;
}

std::optional<NumberParts> LastNumberIn(const QString& text)
{
    std::optional<NumberParts> last;
    qsizetype i = 0;
    while (i < text.size()) {
        // A number begins where a word does not go on.
        const bool apart = i == 0
                           || !(isWordChar(text.at(i - 1)) || text.at(i - 1) == QLatin1Char('.')
                                || text.at(i - 1) == QLatin1Char(','));
        if (apart) {
            if (std::optional<NumberParts> parts = shownNumberAt(text, i)) {
                const qsizetype end = parts->end;
                if (end == text.size() || !isWordChar(text.at(end))) {
                    last = std::move(parts);
                    i = end;
                    continue;
                }
            }
        }
        ++i;
    }
    return last;
}

QString ExponentText(int exponent)
{
    return (exponent < 0 ? QStringLiteral("e-") : QStringLiteral("e+")) + QString::number(std::abs(qint64(exponent)));
}

int32_t ToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int32_t Round32(double value)
{
    return ToInt32(std::round(value));
}

} // namespace NumberText
