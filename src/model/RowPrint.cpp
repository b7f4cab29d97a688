#include "RowPrint.h"

#include "DatabaseLayout.h"

#include <QHash>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Looked up once per table: the propeller editor prints a row at every load.
QStringList printedColumns(const QString& table)
{
    static QHash<const DatabaseLayout::Table*, QStringList> printed;
    const DatabaseLayout::Table* layout = DatabaseLayout::Find(table);
    if (layout == nullptr)
        return {};
    if (auto it = printed.constFind(layout); it != printed.constEnd())
        return it.value();
    QStringList columns = DatabaseLayout::Columns(*layout);
    if (QLatin1String(layout->name) == QLatin1String("Props"))
        columns.removeIf([](const QString& c) { return c.compare(QLatin1String("rpm"), Qt::CaseInsensitive) == 0; });
    return printed.insert(layout, columns).value();
}

enum Tag : char { Null = 'n', Integer = 'i', Double = 'd', Text = 't', Blob = 'b', Print = 'p', Row = 'r' };

void append(QByteArray& bytes, qint64 value)
{
    char be[8];
    qToBigEndian(value, be);
    bytes.append(be, 8);
}

} // namespace

// What a record writes comes back from the engine as its column's type makes it:
// a whole double in an integer column as an integer, an integer in a double column
// as a double, a NaN as null. Both sides of a comparison print alike so.
void RowPrint::add(const DbValue& value)
{
    switch (value.type()) {
    case DbValue::Type::Null: bytes_.append(Null); return;
    case DbValue::Type::Integer:
        bytes_.append(Integer);
        append(bytes_, value.Int64Value());
        return;
    case DbValue::Type::Double: {
        const double d = value.DoubleValue();
        if (std::isnan(d)) {
            bytes_.append(Null);
        } else if (d == std::trunc(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0) {
            bytes_.append(Integer);
            append(bytes_, qint64(d));
        } else {
            bytes_.append(Double);
            qint64 bits = 0;
            std::memcpy(&bits, &d, sizeof bits);
            append(bytes_, bits);
        }
        return;
    }
    case DbValue::Type::Text:
    case DbValue::Type::Blob:
        bytes_.append(value.type() == DbValue::Type::Text ? Text : Blob);
        append(bytes_, value.Bytes().size());
        bytes_.append(value.Bytes());
        return;
    }
}

void RowPrint::AddRow(const QString& table, const DatabaseRecord& row)
{
    bytes_.append(Row);
    for (const QString& column : printedColumns(table))
        add(row.Value(column));
}

void RowPrint::AddRows(const QString& table, RecordSet& rows)
{
    const QStringList columns = printedColumns(table);
    std::vector<int> fields; // of each column, counted from 1; 0 where the rows have none
    for (const QString& column : columns) {
        const QStringList& names = rows.FieldNames();
        const auto at = std::find_if(names.begin(), names.end(),
                                     [&](const QString& name) { return name.compare(column, Qt::CaseInsensitive) == 0; });
        fields.push_back(at == names.end() ? 0 : int(at - names.begin()) + 1);
    }
    static const DbValue none;
    for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext()) {
        bytes_.append(Row);
        for (int field : fields)
            add(field > 0 ? rows.IdxField(field) : none);
    }
    rows.MoveFirst();
}

void RowPrint::AddPrint(const QByteArray& print)
{
    bytes_.append(Print);
    append(bytes_, print.size());
    bytes_.append(print);
}

// The prints never leave the program: a fast hash of 128 bits is enough to tell
// two contents apart.
QByteArray RowPrint::Result() const
{
    QByteArray print;
    append(print, qint64(qHashBits(bytes_.constData(), std::size_t(bytes_.size()), 0x5eed1)));
    append(print, qint64(qHashBits(bytes_.constData(), std::size_t(bytes_.size()), 0x5eed2)));
    return print;
}

QByteArray RowPrint::Of(const QString& table, const DatabaseRecord& row)
{
    RowPrint print;
    print.AddRow(table, row);
    return print.Result();
}

QByteArray RowPrint::Of(const QString& table, RecordSet& rows)
{
    RowPrint print;
    print.AddRows(table, rows);
    return print.Result();
}
