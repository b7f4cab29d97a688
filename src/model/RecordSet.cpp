/*
 * Keeps a query's column names and every row, with a cursor that stops one past the last row; each
 * field read goes through IdxField, which answers any missing field with one shared null.
 */
#include "RecordSet.h"

#include <utility>

RecordSet::RecordSet(QStringList names, std::vector<std::vector<DbValue>> rows)
    : names_(std::move(names))
    , rows_(std::move(rows))
{
}

void RecordSet::MoveNext()
{
    if (position_ < rows_.size())
        ++position_;
}

const DbValue& RecordSet::IdxField(int number) const
{
    static const DbValue null;
    if (Eof() || number < 1 || number > names_.size())
        return null;
    const auto& row = rows_[position_];
    const std::size_t index = std::size_t(number - 1);
    // A row shorter than the names, say two values under three names, gives null for field 3.
    return index < row.size() ? row[index] : null;
}

const DbValue& RecordSet::Field(const QString& name) const
{
    for (int i = 0; i < names_.size(); ++i)
        if (names_.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return IdxField(i + 1);
    return IdxField(0);
}

DatabaseRecord RecordSet::Row() const
{
    DatabaseRecord record;
    for (int i = 0; i < names_.size(); ++i)
        record.SetValue(names_.at(i), IdxField(i + 1));
    return record;
}
