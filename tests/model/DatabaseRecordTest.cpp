/*
 * Tests DatabaseRecord, DbValue and RecordSet on their own, with no file open. The first test
 * covers column lookup by name regardless of letter case. The second covers the text, integer and
 * double views of a value. The third walks a RecordSet's cursor, reading fields by name and by
 * index.
 */
#include "ModelTestSupport.h"
#include "model/DatabaseRecord.h"
#include "model/RecordSet.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace {

TEST(DatabaseRecord, ColumnsByNameWithoutLetterCase)
{
    DatabaseRecord record;
    record.SetColumn(QStringLiteral("Name"), QStringLiteral("first"));
    // Differs from "Name" only in case, so it overwrites that column's value: Count stays 2, and
    // NameAt keeps the first spelling.
    record.SetColumn(QStringLiteral("NAME"), QStringLiteral("second"));
    record.SetIntegerColumn(QStringLiteral("tR0"), 3);
    EXPECT_EQ(record.Count(), 2);
    EXPECT_EQ(record.NameAt(0), QStringLiteral("Name"));
    EXPECT_EQ(record.Column(QStringLiteral("name")), QStringLiteral("second"));
    EXPECT_EQ(record.DoubleColumn(QStringLiteral("TR0")), 3);
    // A missing column reads as null, as empty text and as 0.
    EXPECT_TRUE(record.Value(QStringLiteral("missing")).IsNull());
    EXPECT_EQ(record.Column(QStringLiteral("missing")), QString());
    EXPECT_EQ(record.IntegerColumn(QStringLiteral("missing")), 0);
}

TEST(DatabaseRecord, TextIntegerAndDoubleViews)
{
    struct Case {
        DbValue value;
        const char* text;
        int32_t integer;
        double number;
    };
    const double big = 1e300;
    // Integer views truncate toward zero (-2.7 gives -2) and clamp at the int32 maximum (1e300,
    // 5e9). Text yields its leading number ("2.5 blades" gives 2 and 2.5), and text without one
    // gives 0.
    const Case cases[] = {
        {DbValue(100000.0), "100000", 100000, 100000},
        {DbValue(0.1), "0.1", 0, 0.1},
        {DbValue(-2.7), "-2.7", -2, -2.7},
        {DbValue(1e-9), "1e-09", 0, 1e-9},
        {DbValue(big), "1e+300", std::numeric_limits<int32_t>::max(), big},
        {DbValue(qint64(5000000000)), "5000000000", std::numeric_limits<int32_t>::max(), 5e9},
        {DbValue(QStringLiteral("2.5 blades")), "2.5 blades", 2, 2.5},
        {DbValue(QStringLiteral("x")), "x", 0, 0},
        {DbValue(), "", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.StringValue(), QString::fromLatin1(c.text));
        EXPECT_EQ(c.value.IntegerValue(), c.integer) << c.text;
        EXPECT_EQ(c.value.DoubleValue(), c.number) << c.text;
    }
    // A double written as text reads back as the same double.
    for (double d : {1.0 / 3, 123456.789012345678, 6.02214076e23, -1e-300})
        EXPECT_EQ(DbValue(DbValue(d).StringValue()).DoubleValue(), d);
    // NaN has no integer value and reads as 0.
    EXPECT_EQ(DbValue(std::nan("")).IntegerValue(), 0);
}

TEST(RecordSet, WalksRowsAndFindsFieldsByName)
{
    RecordSet rows({QStringLiteral("myid"), QStringLiteral("Name")},
                   {{DbValue(1), DbValue(QStringLiteral("a"))}, {DbValue(2), DbValue(QStringLiteral("b"))}});
    QStringList seen;
    for (; !rows.Eof(); rows.MoveNext())
        seen.append(QString::number(rows.Field(QStringLiteral("MYID")).IntegerValue())
                    + rows.Field(QStringLiteral("name")).StringValue());
    EXPECT_EQ(seen, QStringList({QStringLiteral("1a"), QStringLiteral("2b")}));
    // Once Eof holds, fields by name read null rather than the last row.
    EXPECT_TRUE(rows.Field(QStringLiteral("name")).IsNull()); // past the end
    rows.MoveNext();
    // MoveFirst rewinds even after a MoveNext beyond the end.
    rows.MoveFirst();
    // IdxField counts from 1: index 2 is "Name", and 3 lies past the last column.
    EXPECT_EQ(rows.IdxField(2).StringValue(), QStringLiteral("a"));
    EXPECT_TRUE(rows.IdxField(3).IsNull());
    EXPECT_EQ(rows.Row().Column(QStringLiteral("NAME")), QStringLiteral("a"));
}

} // namespace
