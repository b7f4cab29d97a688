#include "RowPrint.h"

#include "DatabaseLayout.h"

#include <QHash>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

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

} // namespace

// The polars of an airfoil print at every load: values are written straight into
// a buffer that grows by doubling, rather than appended one call at a time.
char* RowPrint::room(std::size_t n)
{
    if (used_ + n > bytes_.size())
        bytes_.resize(std::max(bytes_.size() * 2, used_ + n + 256));
    char* at = bytes_.data() + used_;
    used_ += n;
    return at;
}

void RowPrint::tag(char t)
{
    *room(1) = t;
}

void RowPrint::number(char t, qint64 bits)
{
    char* at = room(9);
    at[0] = t;
    qToBigEndian(bits, at + 1);
}

void RowPrint::bytes(const QByteArray& data)
{
    number(Text, data.size());
    if (!data.isEmpty())
        std::memcpy(room(std::size_t(data.size())), data.constData(), std::size_t(data.size()));
}

// What a record writes comes back from the engine as its column's type makes it:
// a whole double in an integer column as an integer, an integer in a double column
// as a double, a NaN as null. Both sides of a comparison print alike so.
void RowPrint::add(const DbValue& value)
{
    switch (value.type()) {
    case DbValue::Type::Null: tag(Null); return;
    case DbValue::Type::Integer: number(Integer, value.Int64Value()); return;
    case DbValue::Type::Double: {
        const double d = value.DoubleValue();
        if (std::isnan(d)) {
            tag(Null);
        } else if (d >= -9223372036854775808.0 && d < 9223372036854775808.0 && double(qint64(d)) == d) {
            number(Integer, qint64(d));
        } else {
            qint64 bits = 0;
            std::memcpy(&bits, &d, sizeof bits);
            number(Double, bits);
        }
        return;
    }
    case DbValue::Type::Text:
    case DbValue::Type::Blob:
        tag(value.type() == DbValue::Type::Text ? Text : Blob);
        bytes(value.Bytes());
        return;
    }
}

void RowPrint::AddRow(const QString& table, const DatabaseRecord& row)
{
    tag(Row);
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
        tag(Row);
        for (int field : fields)
            add(field > 0 ? rows.IdxField(field) : none);
    }
    rows.MoveFirst();
}

void RowPrint::AddPrint(const QByteArray& print)
{
    tag(Print);
    bytes(print);
}

// The prints never leave the program: a fast hash of 128 bits is enough to tell
// two contents apart.
QByteArray RowPrint::Result() const
{
    char print[16];
    qToBigEndian(quint64(qHashBits(bytes_.data(), used_, 0x5eed1)), print);
    qToBigEndian(quint64(qHashBits(bytes_.data(), used_, 0x5eed2)), print + 8);
    return QByteArray(print, sizeof print);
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
