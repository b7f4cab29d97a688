#pragma once
#include <QString>
#include <QStringList>

// The program's file layout: its four tables in creation order, each with its
// column list to the letter as created, and the indexes the program adds to
// them (invisible to the layout check and to other writers of the format).
class DatabaseLayout {
public:
    struct Table {
        const char* name;
        const char* columns;
    };

    static const QStringList& Tables();
    // The layout of a table, matched without regard to letter case; nullptr for
    // a table that is not one of the layout's.
    static const Table* Find(const QString& table);
    // The column list as created; empty for a table that is not the layout's.
    static QString ColumnList(const QString& table);
    // The column names of a table, as created.
    static QStringList Columns(const Table& table);
    // The column as the layout spells it; empty when the table has no such column.
    static QString Column(const Table& table, const QString& column);

    // The type word the layout check compares, from a column's declared type.
    static QString TypeName(const QString& declared);

    // The statements that make the program's indexes, and the name each makes.
    static const QStringList& Indexes();
    static QString IndexName(const QString& statement);
};
