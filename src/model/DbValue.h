#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>

// One value of a database column: null, integer, double, text or blob. Text is
// held as the bytes the engine gave, so a value read and written back is the same.
class DbValue {
public:
    enum class Type { Null, Integer, Double, Text, Blob };

    DbValue() = default;
    DbValue(int value);
    DbValue(qint64 value);
    DbValue(double value);
    DbValue(const QString& text);
    DbValue(const char* text);

    static DbValue Text(const QByteArray& utf8);
    static DbValue Blob(const QByteArray& bytes);

    Type type() const { return type_; }
    bool IsNull() const { return type_ == Type::Null; }

    // Views: text of any value; numbers from text take its leading number.
    QString StringValue() const;
    qint64 Int64Value() const;
    int32_t IntegerValue() const; // truncated toward zero, saturating
    double DoubleValue() const;
    // The stored bytes of a text or blob value.
    const QByteArray& Bytes() const { return bytes_; }

    bool operator==(const DbValue& other) const;

private:
    Type type_ = Type::Null;
    qint64 integer_ = 0;
    double double_ = 0;
    QByteArray bytes_;
};
