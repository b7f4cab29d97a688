#pragma once
#include "DatabaseRecord.h"
#include "DbValue.h"
#include "RecordSet.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <string>

// A fingerprint of rows as the file holds them, kept with a record when it is read
// or stored, so that a write can tell whether the file still holds what the window
// read: every column of the table's layout, row after row, each value as the
// engine gives it back. A propeller's last speed of rotation is left out: each
// window on the file keeps its own and stores it without a question.
class RowPrint {
public:
    // What a write found under the key of the record it was to overwrite or
    // delete, where the rows are no longer the ones read.
    struct Found {
        bool gone = false; // no row holds the key
        QString name = {}; // the name the row holds now
    };

    void AddRow(const QString& table, const DatabaseRecord& row);
    // Every row of rows, from the first; the cursor is left at the first.
    void AddRows(const QString& table, RecordSet& rows);
    // A print made before, as a part of this one.
    void AddPrint(const QByteArray& print);
    QByteArray Result() const;

    static QByteArray Of(const QString& table, const DatabaseRecord& row);
    static QByteArray Of(const QString& table, RecordSet& rows);

private:
    void add(const DbValue& value);
    char* room(std::size_t n);
    void tag(char t);
    void number(char t, qint64 bits);
    void bytes(const QByteArray& data);

    std::string bytes_; // what is printed, up to used_
    std::size_t used_ = 0;
};
