/*
 * Implements DbValue's constructors, conversions and equality. Each constructor or factory sets
 * the type tag and fills one storage field, and every view switches on that tag to read it. Text
 * and blob share the byte storage. Int64Value and IntegerValue send non-integer types through
 * DoubleValue, and Int64Value clamps the result to qint64's range rather than casting it.
 */
#include "DbValue.h"

#include "platform/NumberText.h"

#include <QLocale>
#include <cmath>
#include <limits>

DbValue::DbValue(int value)
    : type_(Type::Integer)
    , integer_(value)
{
}

DbValue::DbValue(qint64 value)
    : type_(Type::Integer)
    , integer_(value)
{
}

DbValue::DbValue(double value)
    : type_(Type::Double)
    , double_(value)
{
}

DbValue::DbValue(const QString& text)
    : type_(Type::Text)
    , bytes_(text.toUtf8())
{
}

// The pointer's bytes are kept as given, taken as UTF-8 with no conversion.
DbValue::DbValue(const char* text)
    : type_(Type::Text)
    , bytes_(text)
{
}

DbValue DbValue::Text(const QByteArray& utf8)
{
    DbValue v;
    v.type_ = Type::Text;
    v.bytes_ = utf8;
    return v;
}

DbValue DbValue::Blob(const QByteArray& bytes)
{
    DbValue v;
    v.type_ = Type::Blob;
    v.bytes_ = bytes;
    return v;
}

namespace {

// The shortest text that reads back as the same double; plain digits where that
// stays readable, so a Reynolds number reads "100000", not "1e+05".
QString doubleText(double value)
{
    // Zero is tested alone because it falls below 1e-6. For example, 100000 takes 'f' and gives
    // "100000", while 1e20 takes 'g' and gives "1e+20".
    const double magnitude = std::fabs(value);
    if (value == 0 || (magnitude >= 1e-6 && magnitude < 1e17))
        return QString::number(value, 'f', QLocale::FloatingPointShortest);
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QString DbValue::StringValue() const
{
    switch (type_) {
    case Type::Null: return QString();
    case Type::Integer: return QString::number(integer_);
    case Type::Double: return doubleText(double_);
    case Type::Text:
    case Type::Blob: return QString::fromUtf8(bytes_);
    }
    return QString();
}

qint64 DbValue::Int64Value() const
{
    switch (type_) {
    case Type::Null: return 0;
    case Type::Integer: return integer_;
    case Type::Double:
    case Type::Text:
    case Type::Blob: {
        // Through the guarded conversion: a huge or non-finite value must not be
        // an undefined cast.
        const double d = DoubleValue();
        if (std::isnan(d))
            return 0;
        // This is 2^63, the first double past qint64's largest value, so converting it would be
        // undefined. At the low end, -2^63 is exactly qint64's minimum.
        if (d >= 9.2233720368547758e18)
            return std::numeric_limits<qint64>::max();
        if (d <= -9.2233720368547758e18)
            return std::numeric_limits<qint64>::min();
        // Truncates toward zero, so -2.7 gives -2.
        return qint64(d);
    }
    }
    return 0;
}

int32_t DbValue::IntegerValue() const
{
    if (type_ == Type::Integer) {
        // Saturates, so 3000000000 gives 2147483647.
        if (integer_ > std::numeric_limits<int32_t>::max())
            return std::numeric_limits<int32_t>::max();
        if (integer_ < std::numeric_limits<int32_t>::min())
            return std::numeric_limits<int32_t>::min();
        return int32_t(integer_);
    }
    return NumberText::ToInt32(DoubleValue());
}

double DbValue::DoubleValue() const
{
    switch (type_) {
    case Type::Null: return 0;
    case Type::Integer: return double(integer_);
    case Type::Double: return double_;
    case Type::Text:
    case Type::Blob: return NumberText::Val(QString::fromUtf8(bytes_));
    }
    return 0;
}

bool DbValue::operator==(const DbValue& other) const
{
    // An integer 1 and a double 1.0 are unequal, because their types differ.
    if (type_ != other.type_)
        return false;
    switch (type_) {
    case Type::Null: return true;
    case Type::Integer: return integer_ == other.integer_;
    // A NaN is unequal to itself, so two NaNs are matched explicitly. 0.0 and -0.0 compare equal.
    case Type::Double: return double_ == other.double_ || (std::isnan(double_) && std::isnan(other.double_));
    case Type::Text:
    case Type::Blob: return bytes_ == other.bytes_;
    }
    return false;
}
