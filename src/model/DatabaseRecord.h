#pragma once
#include "DbValue.h"

#include <QString>
#include <cstdint>
#include <vector>

// A row's values by column name, names matched without regard to letter case.
// The record classes fill one to write a row and read one that a row was copied into.
class DatabaseRecord {
public:
    QString Column(const QString& name) const;
    int32_t IntegerColumn(const QString& name) const;
    double DoubleColumn(const QString& name) const;
    // The value as stored; a null value when the record has no such column.
    const DbValue& Value(const QString& name) const;

    void SetColumn(const QString& name, const QString& text);
    void SetIntegerColumn(const QString& name, qint64 value);
    void SetDoubleColumn(const QString& name, double value);
    void SetValue(const QString& name, const DbValue& value);

    bool HasColumn(const QString& name) const;
    int Count() const { return int(columns_.size()); }
    const QString& NameAt(int index) const { return columns_[std::size_t(index)].name; }
    const DbValue& ValueAt(int index) const { return columns_[std::size_t(index)].value; }
    void Clear() { columns_.clear(); }

private:
    struct Entry {
        QString name;
        DbValue value;
    };
    int find(const QString& name) const;

    std::vector<Entry> columns_;
};
