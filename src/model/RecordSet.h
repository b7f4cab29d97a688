#pragma once
#include "DatabaseRecord.h"
#include "DbValue.h"

#include <QStringList>
#include <vector>

// The rows of one query, read whole when the query ran (so no statement stays
// open and no lock is held), walked with a cursor.
class RecordSet {
public:
    RecordSet() = default;
    RecordSet(QStringList names, std::vector<std::vector<DbValue>> rows);

    bool Eof() const { return position_ >= rows_.size(); }
    void MoveNext();
    void MoveFirst() { position_ = 0; }
    int RowCount() const { return int(rows_.size()); }
    int FieldCount() const { return int(names_.size()); }
    const QStringList& FieldNames() const { return names_; }

    // Fields of the current row; a null value past the end or for an unknown name.
    const DbValue& Field(const QString& name) const;
    const DbValue& IdxField(int number) const; // counted from 1
    // The current row as a record under the query's column names.
    DatabaseRecord Row() const;

private:
    QStringList names_;
    std::vector<std::vector<DbValue>> rows_;
    std::size_t position_ = 0;
};
