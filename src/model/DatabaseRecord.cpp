/*
 * Keeps a row as name/value pairs in insertion order, matching names case-insensitively by a
 * linear scan. Typed getters read through Value, and typed setters wrap their argument in a
 * DbValue and go through SetValue.
 */
#include "DatabaseRecord.h"

int DatabaseRecord::find(const QString& name) const
{
    // Returns the first match or -1. SetValue never appends a name that already matches, so at
    // most one entry can match.
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

const DbValue& DatabaseRecord::Value(const QString& name) const
{
    // Shared static, so the returned reference stays valid after the call for a missing column.
    static const DbValue null;
    const int i = find(name);
    return i < 0 ? null : columns_[std::size_t(i)].value;
}

QString DatabaseRecord::Column(const QString& name) const
{
    return Value(name).StringValue();
}

int32_t DatabaseRecord::IntegerColumn(const QString& name) const
{
    return Value(name).IntegerValue();
}

double DatabaseRecord::DoubleColumn(const QString& name) const
{
    return Value(name).DoubleValue();
}

void DatabaseRecord::SetValue(const QString& name, const DbValue& value)
{
    // The first spelling of a name stays, as the engine keeps a column's own name.
    const int i = find(name);
    // For example, SetValue("ID", 1) then SetValue("id", 2) leaves one entry named "ID" holding 2.
    if (i < 0)
        columns_.push_back({name, value});
    else
        columns_[std::size_t(i)].value = value;
}

void DatabaseRecord::SetColumn(const QString& name, const QString& text)
{
    SetValue(name, DbValue(text));
}

void DatabaseRecord::SetIntegerColumn(const QString& name, qint64 value)
{
    SetValue(name, DbValue(value));
}

void DatabaseRecord::SetDoubleColumn(const QString& name, double value)
{
    SetValue(name, DbValue(value));
}

bool DatabaseRecord::HasColumn(const QString& name) const
{
    return find(name) >= 0;
}
