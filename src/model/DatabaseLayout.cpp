/*
 * Describes the program's tables and indexes from two constant lists and answers look-ups on them.
 * Table and column names are matched without regard to letter case but come back spelled as the
 * layout spells them. Column names are parsed from a table's list once and cached by the table's
 * address. Index names are cut from the create statements by word position.
 */
#include "DatabaseLayout.h"

#include <QHash>
#include <utility>

namespace {

// To the letter: other writers of the format must be able to open our files.
constexpr DatabaseLayout::Table kLayout[] = {
    {"Profile",
     "myid integer,name varchar,delta_beta double,polarcnt integer,re0 double,re1 double,"
     "re2 double,re3 double,re4 double,re5 double,rem1 varchar,rem2 varchar,pic varchar"},
    {"Polare", "myid integer,profil_id integer,Re double,ca double,cw double,alpha double"},
    {"Props",
     "myid integer,Name varchar,Dia double,Blattzahl integer,Profil_id integer,tr0 double,"
     "tr1 double,tr2 double,tr3 double,tr4 double,tr5 double,tr6 double,tr7 double,tr8 double,"
     "b0 double,b1 double,b2 double,b3 double,b4 double,b5 double,b6 double,b7 double,b8 double,"
     "rpm integer,tau double"},
    {"Versioninfo", "version VarChar,myid integer"},
};

// They keep the key and polar look-ups from scanning whole tables.
constexpr const char* kIndexes[] = {
    "create index if not exists hv_profile_myid on Profile(myid)",
    "create index if not exists hv_props_myid on Props(myid)",
    "create index if not exists hv_polare_myid on Polare(myid)",
    "create index if not exists hv_polare_polar on Polare(profil_id,Re)",
};

QStringList parseColumns(const DatabaseLayout::Table& table)
{
    QStringList names;
    // Each entry is "name type", and only the text before the first space is kept; for example,
    // "Re double" gives "Re".
    for (const QString& entry : QString::fromLatin1(table.columns).split(QLatin1Char(',')))
        names.append(entry.section(QLatin1Char(' '), 0, 0));
    return names;
}

} // namespace

const QStringList& DatabaseLayout::Tables()
{
    // Built on the first call, in kLayout's order: Profile, Polare, Props, Versioninfo.
    static const QStringList tables = [] {
        QStringList names;
        for (const Table& table : kLayout)
            names.append(QString::fromLatin1(table.name));
        return names;
    }();
    return tables;
}

const DatabaseLayout::Table* DatabaseLayout::Find(const QString& table)
{
    // The returned address points into the static kLayout array and stays valid for the whole run.
    for (const Table& layout : kLayout)
        if (table.compare(QLatin1String(layout.name), Qt::CaseInsensitive) == 0)
            return &layout;
    return nullptr;
}

QString DatabaseLayout::ColumnList(const QString& table)
{
    const Table* layout = Find(table);
    return layout ? QString::fromLatin1(layout->columns) : QString();
}

// Parsed once per table: every row written looks its columns up here.
QStringList DatabaseLayout::Columns(const Table& table)
{
    // Keyed by the Table's address: each distinct Table object is parsed the first time it is
    // seen, and later calls return a copy of the cached list.
    static QHash<const Table*, QStringList> parsed;
    auto it = parsed.constFind(&table);
    if (it != parsed.constEnd())
        return it.value();
    return parsed.insert(&table, parseColumns(table)).value();
}

QString DatabaseLayout::Column(const Table& table, const QString& column)
{
    for (const QString& name : Columns(table))
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return name;
    return QString();
}

QString DatabaseLayout::TypeName(const QString& declared)
{
    // The declared type's first word, and the name the layout check compares.
    static constexpr std::pair<const char*, const char*> kNames[] = {
        {"integer", "integer"}, {"varchar", "VarChar"}, {"double", "Double"},  {"date", "Date"},
        {"time", "Time"},       {"timestamp", "TimeStamp"}, {"boolean", "Boolean"}, {"binary", "Binary"},
        {"blob", "Binary"},     {"text", "String"},     {"string", "String"},
    };
    // Drops a size in parentheses, trims and lower-cases the rest; for example, " VARCHAR(20) "
    // gives "varchar" and so "VarChar".
    const QString word = declared.section(QLatin1Char('('), 0, 0).trimmed().toLower();
    for (const auto& [type, name] : kNames)
        if (word == QLatin1String(type))
            return QString::fromLatin1(name);
    // Any type not listed, an empty one included, gives "unknown", which no column list in kLayout
    // contains.
    return QStringLiteral("unknown");
}

const QStringList& DatabaseLayout::Indexes()
{
    static const QStringList statements = [] {
        QStringList all;
        for (const char* sql : kIndexes)
            all.append(QString::fromLatin1(sql));
        return all;
    }();
    return statements;
}

QString DatabaseLayout::IndexName(const QString& statement)
{
    // Takes word 5, counting from zero: in "create index if not exists hv_profile_myid on
    // Profile(myid)" that word is the index name.
    return statement.section(QLatin1Char(' '), 5, 5);
}
