#include "DatabaseJudge.h"

#include "DatabaseLayout.h"

#include <optional>
#include <sqlite3.h>

namespace {

void fail(sqlite3* db, int rc, DatabaseJudge::Failure* failure)
{
    if (failure == nullptr)
        return;
    failure->message = QString::fromUtf8(sqlite3_errmsg(db));
    failure->code = sqlite3_extended_errcode(db);
    if (failure->code == SQLITE_OK)
        failure->code = rc;
}

// Runs one query with its text values bound; row is called for each row. False
// (failure set) when the query failed.
bool query(sqlite3* db, const char* sql, const QString& value, const std::function<void(sqlite3_stmt*)>& row,
           DatabaseJudge::Failure* failure)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK && !value.isNull()) {
        const QByteArray bytes = value.toUtf8();
        rc = sqlite3_bind_text(stmt, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW && row)
            row(stmt);
    }
    const bool ok = rc == SQLITE_DONE;
    if (!ok)
        fail(db, rc, failure);
    sqlite3_finalize(stmt);
    return ok;
}

qint64 count(sqlite3* db, const char* sql, const QString& value, bool* ok, DatabaseJudge::Failure* failure)
{
    qint64 n = 0;
    *ok = query(db, sql, value, [&n](sqlite3_stmt* stmt) { n = sqlite3_column_int64(stmt, 0); }, failure);
    return n;
}

QString text(sqlite3_stmt* stmt, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                             sqlite3_column_bytes(stmt, column));
}

// Schema code of another writer would run inside our own statements: a trigger
// can change any table when we store a row, and a view, a table without rowid or
// a computed column cannot take our writes or reads. Their columns may match.
// nullopt when a query failed.
std::optional<bool> plainSchema(sqlite3* db, DatabaseJudge::Failure* failure)
{
    bool ok = false;
    if (count(db, "select count(*) from sqlite_master where type='trigger'", QString(), &ok, failure) != 0 || !ok)
        return ok ? std::optional<bool>(false) : std::nullopt;
    for (const char* table : {"Profile", "Polare", "Props"}) {
        const QString name = QString::fromLatin1(table);
        int rows = 0;
        bool plain = false;
        if (!query(db, "select type, wr from pragma_table_list(?) where schema='main'", name,
                   [&](sqlite3_stmt* stmt) {
                       ++rows;
                       plain = text(stmt, 0) == QLatin1String("table") && sqlite3_column_int(stmt, 1) == 0;
                   },
                   failure))
            return std::nullopt;
        if (rows != 1 || !plain)
            return false;
        if (count(db, "select count(*) from pragma_table_xinfo(?) where hidden<>0", name, &ok, failure) != 0 || !ok)
            return ok ? std::optional<bool>(false) : std::nullopt;
    }
    return true;
}

} // namespace

bool DatabaseJudge::Reads(sqlite3* db, Failure* failure)
{
    bool ok = false;
    count(db, "select count(*) from sqlite_master", QString(), &ok, failure);
    return ok;
}

bool DatabaseJudge::Fields(sqlite3* db, const QString& table, QString* fields, Failure* failure)
{
    QString built;
    // The table name is bound: the file decides nothing about the statement.
    const bool ok = query(db, "select name,type from pragma_table_info(?)", table,
                          [&built](sqlite3_stmt* stmt) {
                              if (!built.isEmpty())
                                  built += QLatin1Char(',');
                              built += text(stmt, 0) + QLatin1Char(' ') + DatabaseLayout::TypeName(text(stmt, 1));
                          },
                          failure);
    *fields = ok ? built : QString();
    return ok;
}

DatabaseJudge::Verdict DatabaseJudge::Layout(sqlite3* db, Failure* failure)
{
    for (const char* table : {"Profile", "Props", "Polare"}) {
        QString fields;
        if (!Fields(db, QLatin1String(table), &fields, failure))
            return Verdict::Unreadable;
        if (fields.compare(DatabaseLayout::ColumnList(QLatin1String(table)), Qt::CaseInsensitive) != 0)
            return Verdict::Foreign;
    }
    const std::optional<bool> plain = plainSchema(db, failure);
    if (!plain)
        return Verdict::Unreadable;
    return *plain ? Verdict::Intact : Verdict::Foreign;
}

// The quick check finds pages and records that are not well formed; only the
// full one compares every index entry with its row, and an entry that names
// another row would hand that row to a read or a save by key. The file may also be
// so damaged that the check itself stops with the engine's complaint. The check
// runs on a statement of its own, so that it may run in the middle of another.
DatabaseJudge::Integrity DatabaseJudge::CheckIntegrity(sqlite3* db, Check check, Failure* failure)
{
    const char* sql = check == Check::Quick ? "PRAGMA quick_check(1)" : "PRAGMA integrity_check(1)";
    bool intact = false;
    Failure why;
    const bool ran =
        query(db, sql, QString(), [&intact](sqlite3_stmt* stmt) { intact = text(stmt, 0) == QLatin1String("ok"); },
              &why);
    if (failure != nullptr)
        *failure = why;
    if (ran)
        return intact ? Integrity::Intact : Integrity::Damaged;
    switch (why.code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_IOERR: return Integrity::Damaged;
    default: return Integrity::Unknown; // busy, interrupted, out of memory: not the file's fault
    }
}

DatabaseJudge::Verdict DatabaseJudge::Judge(const QString& path, EngineConnection::Mode mode, const char* vfs,
                                            bool full, const std::function<void()>& tick)
{
    sqlite3* db = EngineConnection::Open(path, mode, nullptr, vfs);
    if (db == nullptr)
        return Verdict::Unreadable;
    Verdict verdict = Reads(db) ? Layout(db) : Verdict::Unreadable;
    // The full check: pages of another database can leave every page well formed
    // for the quick check while the tables lead into each other's rows.
    if (verdict == Verdict::Intact && full) {
        if (tick)
            sqlite3_progress_handler(
                db, 20000,
                [](void* call) {
                    (*static_cast<const std::function<void()>*>(call))();
                    return 0;
                },
                const_cast<std::function<void()>*>(&tick));
        switch (CheckIntegrity(db, Check::Full)) {
        case Integrity::Intact: verdict = Verdict::Intact; break;
        case Integrity::Damaged: verdict = Verdict::Damaged; break;
        case Integrity::Unknown: verdict = Verdict::Unreadable; break;
        }
    }
    EngineConnection::Close(db);
    return verdict;
}
