#include "ClassDB.h"

#include "DatabaseLayout.h"

#include "platform/AppVersion.h"
#include "platform/NativePath.h"
#include "platform/Prompts.h"
#include "platform/SystemError.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <limits>
#include <sqlite3.h>
#include <unistd.h>
#include <utility>

namespace {

using TableLayout = DatabaseLayout::Table;

// Only keys the program could have written decide a new key or the row to show
// next: another writer's text, fraction or blob in myid sorts apart from the
// numbers (text above them all) and would otherwise hand out keys already taken.
// from is the table as ClassDB::KeyedTable names it.
QString keyQuery(const char* aggregate, const QString& from)
{
    return QStringLiteral("select %1(myid) from %2 where typeof(myid)='integer'").arg(QLatin1String(aggregate), from);
}

// Columns of other tables that name a table's key. A new key of that table is
// above every key they name, deleted rows' keys included, so that no row takes a
// record created later for the one it named (a propeller left without its
// airfoil, polar rows left behind by an earlier version).
// A propeller's airfoil key is read as a whole number (DbValue::IntegerValue: a
// fraction cut toward zero, a number past the key range taken as its end, a text
// or blob by its leading number), so each of its values counts as read; polar
// rows are read by the engine's own comparison, where only an integer is a key.
struct KeyReference {
    const char* table;
    const char* from;
    const char* column;
    bool readAsWhole;
};
constexpr KeyReference kKeyReferences[] = {
    {"Profile", "Props", "Profil_id", true},
    {"Profile", "Polare", "profil_id", false},
};

// The one row that a key names: a file from elsewhere may hold a key twice, and
// every read and write by key must reach the same row, the first, and no other.
QString keyRowQuery(const QString& from)
{
    return QStringLiteral("select rowid from %1 where myid=? order by rowid limit 1").arg(from);
}

QString keyRowWhere(const QString& from)
{
    return QStringLiteral(" where rowid=(%1)").arg(keyRowQuery(from));
}

// The engine's verdict on the file itself rather than on a statement.
bool isDamage(int code)
{
    return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB;
}

// The disk took less than the engine wrote: full, or at a limit of the file's size.
bool diskFailure(int code)
{
    return (code & 0xff) == SQLITE_FULL || (code & 0xff) == SQLITE_IOERR;
}

// Another connection kept the lock the statement needed past the wait for it: a
// program that holds the file (a database browser with changes not written).
bool heldElsewhere(int code)
{
    return (code & 0xff) == SQLITE_BUSY;
}

// How a read fails that meets another program's write: pages of two files, tables
// not there, a page cut short. Not another's lock, nor a write of ours the disk refused.
bool changeMayFail(int code)
{
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_ERROR:
    case SQLITE_SCHEMA:
    case SQLITE_NOMEM:
    case SQLITE_TOOBIG:
    case SQLITE_MISMATCH: return true;
    case SQLITE_IOERR: return code == SQLITE_IOERR_READ || code == SQLITE_IOERR_SHORT_READ;
    default: return false;
    }
}

constexpr int kMaxCachedStatements = 64;

// What a read by key asked for and what the row it got carries, compared as the
// engine compares a number with a number column: by value.
bool sameKeyValue(const DbValue& stored, const DbValue& asked)
{
    auto number = [](const DbValue& v) {
        return v.type() == DbValue::Type::Integer || v.type() == DbValue::Type::Double;
    };
    if (number(stored) && number(asked))
        return stored.DoubleValue() == asked.DoubleValue();
    return stored == asked;
}

// "name type" entries, each an identifier and a type word: nothing else may reach
// a create statement.
bool plainColumnList(const QString& columns)
{
    const QStringList entries = columns.split(QLatin1Char(','));
    for (const QString& entry : entries) {
        const QStringList parts = entry.split(QLatin1Char(' '));
        if (parts.size() != 2)
            return false;
        for (const QString& part : parts) {
            if (part.isEmpty() || part.at(0).isDigit())
                return false;
            for (QChar c : part)
                if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_'))
                    return false;
        }
    }
    return !entries.isEmpty();
}

bool bindValue(sqlite3_stmt* stmt, int index, const DbValue& value)
{
    switch (value.type()) {
    case DbValue::Type::Null: return sqlite3_bind_null(stmt, index) == SQLITE_OK;
    case DbValue::Type::Integer: return sqlite3_bind_int64(stmt, index, value.Int64Value()) == SQLITE_OK;
    case DbValue::Type::Double: return sqlite3_bind_double(stmt, index, value.DoubleValue()) == SQLITE_OK;
    case DbValue::Type::Text:
        return sqlite3_bind_text(stmt, index, value.Bytes().constData(), int(value.Bytes().size()),
                                 SQLITE_TRANSIENT) == SQLITE_OK;
    case DbValue::Type::Blob:
        if (value.Bytes().isEmpty())
            return sqlite3_bind_zeroblob(stmt, index, 0) == SQLITE_OK;
        return sqlite3_bind_blob(stmt, index, value.Bytes().constData(), int(value.Bytes().size()),
                                 SQLITE_TRANSIENT) == SQLITE_OK;
    }
    return false;
}

DbValue columnValue(sqlite3_stmt* stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: return DbValue(qint64(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT: return DbValue(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return DbValue::Text(QByteArray(text, sqlite3_column_bytes(stmt, column)));
    }
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, column));
        return DbValue::Blob(QByteArray(bytes, sqlite3_column_bytes(stmt, column)));
    }
    default: return DbValue();
    }
}

} // namespace

ClassDB::ClassDB() = default;

ClassDB::~ClassDB()
{
    session_.Close();
}

const QStringList& ClassDB::Tables()
{
    return DatabaseLayout::Tables();
}

QString ClassDB::ColumnList(const QString& table)
{
    return DatabaseLayout::ColumnList(table);
}

QString ClassDB::LayoutTable(const QString& table)
{
    const TableLayout* layout = DatabaseLayout::Find(table);
    return layout ? QString::fromLatin1(layout->name) : QString();
}

QString ClassDB::KeyedTable(const QString& table, const QStringList& columns)
{
    const QString name = LayoutTable(table);
    if (name.isEmpty() || !session_.Damaged())
        return name;
    const QString scan = name + QStringLiteral(" not indexed");
    const QStringList keys = keyColumns(name);
    for (const QString& column : columns)
        if (!keys.contains(column, Qt::CaseInsensitive))
            return scan;
    return keysOf(name).value_or(scan);
}

// In a damaged file an index entry may lead to another row, and a row may have
// lost its entry: a read by key there goes through the keys as the table itself
// holds them, read once into a table of the connection's own that bears the
// file's row numbers and is indexed as the file is, so that no read scans the
// whole table. Read anew after another program's commit (the engine's count of
// them moved); nullopt where the table cannot be read whole.
std::optional<QString> ClassDB::keysOf(const QString& table)
{
    sqlite3* db = connection();
    if (db == nullptr)
        return std::nullopt;
    sqlite3_stmt* stmt = nullptr;
    qint64 version = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        version = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    if (version < 0 || version != keysVersion_) {
        for (auto it = keys_.cbegin(); it != keys_.cend(); ++it) {
            if (it.value()) {
                const QByteArray drop = "drop table if exists " + it.value()->toUtf8();
                sqlite3_exec(db, drop.constData(), nullptr, nullptr, nullptr);
            }
        }
        keys_.clear();
        keysVersion_ = version;
    }
    const auto found = keys_.constFind(table);
    if (found != keys_.cend())
        return found.value();
    const QString copy = QStringLiteral("temp.hv_keys_") + table;
    const QString columns = keyColumns(table).join(QLatin1Char(','));
    QStringList statements = {
        QStringLiteral("drop table if exists %1").arg(copy),
        QStringLiteral("create table %1(%2)").arg(copy, columns),
        QStringLiteral("insert into %1(rowid,%2) select rowid,%2 from main.%3 not indexed").arg(copy, columns, table),
    };
    for (const QString& sql : DatabaseLayout::Indexes()) {
        const QString on = sql.section(QStringLiteral(" on "), 1);
        if (on.section(QLatin1Char('('), 0, 0).compare(table, Qt::CaseInsensitive) == 0)
            statements << QStringLiteral("create index temp.%1_keys on hv_keys_%2(%3")
                              .arg(DatabaseLayout::IndexName(sql), table, on.section(QLatin1Char('('), 1));
    }
    bool made = true;
    for (const QString& sql : std::as_const(statements))
        made = made && sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!made)
        sqlite3_exec(db, QStringLiteral("drop table if exists %1").arg(copy).toUtf8().constData(), nullptr, nullptr,
                     nullptr);
    return *keys_.insert(table, made ? std::optional<QString>(copy) : std::nullopt);
}

// The columns a read by key names in each table: its key, those of the file's
// indexes on it, and those that name another table's key.
QStringList ClassDB::keyColumns(const QString& table)
{
    QStringList columns = {QStringLiteral("myid")};
    auto add = [&columns](const QString& column) {
        if (!columns.contains(column, Qt::CaseInsensitive))
            columns << column;
    };
    for (const QString& sql : DatabaseLayout::Indexes()) {
        const QString on = sql.section(QStringLiteral(" on "), 1);
        if (on.section(QLatin1Char('('), 0, 0).compare(table, Qt::CaseInsensitive) == 0)
            for (const QString& column : on.section(QLatin1Char('('), 1).chopped(1).split(QLatin1Char(',')))
                add(column);
    }
    for (const KeyReference& reference : kKeyReferences)
        if (table.compare(QLatin1String(reference.from), Qt::CaseInsensitive) == 0)
            add(QLatin1String(reference.column));
    return columns;
}

bool ClassDB::SetShowErrors(bool show)
{
    const bool old = showErrors_;
    showErrors_ = show;
    return old;
}

// --- session ---------------------------------------------------------------

void ClassDB::ConnectionClosing()
{
    clearStatements();
    keys_.clear(); // went with the connection
    depth_ = 0;
}

void ClassDB::SessionFailed(const QString& message, int code, bool told)
{
    setError(message);
    errorCode_ = code;
    errorShown_ = told;
}

void ClassDB::TurnedReadOnly()
{
    if (BecameReadOnly)
        BecameReadOnly();
}

void ClassDB::FoundDamage()
{
    if (DamageFound)
        DamageFound();
}

void ClassDB::FoundRewritten()
{
    if (Replaced)
        Replaced();
}

void ClassDB::clearStatements()
{
    for (sqlite3_stmt* stmt : std::as_const(statements_))
        sqlite3_finalize(stmt);
    statements_.clear();
}

void ClassDB::CloseDB()
{
    session_.Close([this] {
        if (Execute(QStringLiteral("COMMIT")))
            return;
        writeFailed_ = true;
        const QString failure = FailureText();
        const bool show = showErrors_ && !errorShown_;
        Execute(QStringLiteral("ROLLBACK"));
        if (show)
            Prompts::Current().MsgBox(failure);
    });
}

bool ClassDB::NewDB(const QString& path)
{
    session_.Close();
    clearError();
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // Another file would be overwritten (and removed again if the making failed).
    if (info.exists() && (!info.isFile() || info.size() > 0)) {
        setError(QStringLiteral("Cannot create the database: \"%1\" already exists.").arg(info.fileName()));
        showError();
        return false;
    }

    // Made by us first: the engine's "unable to open database file" does not say
    // why, the system does.
    if (!info.exists()) {
        const int fd = ::open(NativePath::ToNative(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            setError(SystemError::Text(errno));
            if (showErrors_)
                Prompts::Current().MsgBox(createFailure(path, errorMessage_));
            return false;
        }
        ::close(fd);
    }
    lastMark_ = FileMark();
    bool ok = session_.Create(path);
    if (ok) {
        // One message at the end, whatever step failed.
        const bool show = SetShowErrors(false);
        Transaction transaction(*this);
        ok = transaction.Begun();
        for (const QString& table : Tables())
            ok = ok && CreateTable(table, ColumnList(table));
        ok = ok && ensureIndexes();
        if (ok) {
            DatabaseRecord record;
            record.SetColumn(QStringLiteral("version"), AppVersion::LongVersion());
            ok = SetRecord(QStringLiteral("Versioninfo"), record, 0) >= 1;
        }
        ok = ok && transaction.Commit();
        if (!ok)
            transaction.Rollback();
        SetShowErrors(show);
    }
    if (!ok) {
        const QString message = errorMessage_;
        session_.Abandon();
        QFile::remove(path);
        setError(message);
        if (showErrors_)
            Prompts::Current().MsgBox(createFailure(path, message));
        return false;
    }
    // Made here and now: nothing in it to check before the first write.
    session_.Begin(true);
    return true;
}

int ClassDB::OpenDB(const QString& path)
{
    clearError();
    if (path.isEmpty()) {
        session_.Close();
        return FormatMismatch;
    }
    lastMark_ = FileMark();
    const DatabaseSession::Connecting connecting = session_.Connect(path);
    switch (connecting.step) {
    case DatabaseSession::Connecting::Step::Connected: break;
    case DatabaseSession::Connecting::Step::Refused: return connecting.result;
    case DatabaseSession::Connecting::Step::Failed: return cannotOpen(path, connecting.reason);
    }
    // What the checks below meet is the file's only where nothing wrote it meanwhile.
    const FileMark mark = session_.Mark();
    if (!sameLayout()) {
        if (!session_.ReadOnlyByLogs())
            session_.TellLogs();
        // A layout read while another program wrote the file is neither file's.
        if (error_ || session_.WrittenSince(mark)) {
            Prompts::Current().MsgBox(openFailure(path, error_ ? checkFailure(mark) : session_.ReplacedText()));
            return CheckFailed;
        }
        session_.Close();
        return FormatMismatch;
    }
    session_.TellLogs();
    // The quick check reads every page, as the full one does, but does not compare
    // each index entry with its row, which on a large file costs several times as
    // much; that comparison waits for the first write (the verdict's write gate). A
    // recovery's full check already read what the file now holds.
    DatabaseJudge::Failure failure;
    const DatabaseJudge::Integrity integrity = session_.CheckPages(&failure);
    if (integrity == DatabaseJudge::Integrity::Unknown) {
        setFailure(failure);
        Prompts::Current().MsgBox(openFailure(path, checkFailure(mark)));
        return CheckFailed;
    }
    QString twice;
    bool astray = false;
    if (integrity == DatabaseJudge::Integrity::Intact) {
        twice = doubleKey(&astray);
        if (error_) {
            Prompts::Current().MsgBox(openFailure(path, checkFailure(mark)));
            return CheckFailed;
        }
    }
    // Another program wrote the file while the checks read it: what they found is
    // no damage of it.
    if ((integrity == DatabaseJudge::Integrity::Damaged || astray) && session_.WrittenSince(mark)) {
        setError(session_.ReplacedText());
        Prompts::Current().MsgBox(openFailure(path, errorMessage_));
        return CheckFailed;
    }
    session_.Begin();
    // What the checks read stays in the engine's keeping for the reads to come.
    lastMark_ = mark;
    if (integrity == DatabaseJudge::Integrity::Damaged || astray) {
        if (!session_.OpenDamaged())
            return cannotOpen(path, QString());
    } else if (!twice.isEmpty()) {
        // Polar rows name their airfoil by key alone: any write to either airfoil of
        // a key could reach the other's.
        if (!session_.OpenReadOnly())
            return cannotOpen(path, QString());
        Prompts::Current().MsgBox(twice);
    } else if (IsReadOnly() && !session_.ReadOnlyByLogs()) {
        Prompts::Current().MsgBox(ReadOnlyMessage());
    } else if (missingIndexes()) {
        // Making them is the first write: the full check comes first (a file without
        // indexes is checked about as fast as by the quick check).
        if (session_.MayWrite())
            ensureIndexes();
        else if (!IsOpen())
            return cannotOpen(path, QString());
    }
    session_.Opened();
    clearError();
    return Opened;
}

// A check at the open that the engine's lock refused met a file replaced meanwhile;
// one that failed as another program's write would make it fail, since mark, too.
QString ClassDB::checkFailure(const FileMark& mark) const
{
    return session_.FoundReplaced() || (changeMayFail(errorCode_) && session_.WrittenSince(mark))
        ? session_.ReplacedText()
        : openReason();
}

int ClassDB::cannotOpen(const QString& path, const QString& reason)
{
    session_.Close();
    Prompts::Current().MsgBox(openFailure(path, reason.isEmpty() ? openReason() : reason));
    return CannotOpen;
}

// Another program that commits without pause, or holds its changes unwritten,
// keeps the open's reads out past their wait: said as such, not as the engine's
// "database is locked".
QString ClassDB::openReason() const
{
    if (heldElsewhere(errorCode_))
        return QStringLiteral("it is in use by another program, which holds it locked. Try again once that program "
                              "has finished with it.");
    return errorMessage_;
}

QString ClassDB::openFailure(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot open the database \"%1\": %2").arg(QFileInfo(path).fileName(), reason);
}

QString ClassDB::createFailure(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot create the database \"%1\": %2").arg(QFileInfo(path).fileName(), reason);
}

// The program's tables with the program's columns, and no schema code of another
// writer's. A failed schema query is not shown here; error_ tells it.
bool ClassDB::sameLayout()
{
    DatabaseJudge::Failure failure;
    const DatabaseJudge::Verdict layout = DatabaseJudge::Layout(connection(), &failure);
    if (layout == DatabaseJudge::Verdict::Unreadable)
        setFailure(failure);
    return layout == DatabaseJudge::Verdict::Intact;
}

// The first key that stands twice in Profile or Props, as the message that tells
// it; empty when there is none (or the query failed, with error_ set). The keys are
// counted in the index; a key twice there that the table holds once is an index
// entry that leads astray, and the file is damaged (astray set).
QString ClassDB::doubleKey(bool* astray)
{
    for (const char* table : {"Profile", "Props"}) {
        const auto rows = Select(QStringLiteral("select myid from %1 where typeof(myid)='integer' and myid>=1 "
                                                "group by myid having count(*)>1 order by myid limit 1")
                                     .arg(QLatin1String(table)));
        if (!rows)
            return QString();
        if (rows->Eof())
            continue;
        const auto stored = Select(QStringLiteral("select count(*) from %1 not indexed where myid=?")
                                       .arg(QLatin1String(table)),
                                   {rows->IdxField(1)});
        if (!stored)
            return QString();
        if (stored->IdxField(1).IntegerValue() < 2) {
            *astray = true;
            return QString();
        }
        return QStringLiteral("The key %1 stands twice in table %2 of the database \"%3\": the records of that "
                              "key cannot be told apart. It is opened read-only: changes will not be stored.")
            .arg(rows->IdxField(1).StringValue(), QLatin1String(table), DisplayName());
    }
    return QString();
}

bool ClassDB::missingIndexes()
{
    auto rows = Select(QStringLiteral("select name from sqlite_master where type='index'"));
    if (!rows)
        return true;
    QStringList present;
    for (; !rows->Eof(); rows->MoveNext())
        present << rows->IdxField(1).StringValue();
    for (const QString& sql : DatabaseLayout::Indexes())
        if (!present.contains(DatabaseLayout::IndexName(sql), Qt::CaseInsensitive))
            return true;
    return false;
}

bool ClassDB::ensureIndexes()
{
    for (const QString& sql : DatabaseLayout::Indexes())
        if (!Execute(sql))
            return false;
    return true;
}

// --- statements ------------------------------------------------------------

void ClassDB::setError(const QString& message)
{
    error_ = true;
    errorCode_ = 0;
    errorShown_ = false;
    errorMessage_ = message;
    writeFailed_ = false;
    errorNote_.clear();
}

void ClassDB::setEngineError()
{
    setError(QString::fromUtf8(sqlite3_errmsg(connection())));
    errorCode_ = sqlite3_extended_errcode(connection());
    // The engine's "database is locked" says neither which file nor who holds it.
    if (heldElsewhere(errorCode_))
        errorMessage_ = QStringLiteral("the database \"%1\" is in use by another program, which holds it locked")
                            .arg(DisplayName());
}

void ClassDB::setFailure(const DatabaseJudge::Failure& failure)
{
    setError(failure.message);
    errorCode_ = failure.code;
}

void ClassDB::clearError()
{
    error_ = false;
    errorCode_ = 0;
    errorShown_ = false;
    errorMessage_.clear();
    writeFailed_ = false;
    errorNote_.clear();
}

// A message waits while a unit of writes holds the engine's lock: until it was
// answered, every other program and window on the file would wait too.
void ClassDB::showError()
{
    if (!showErrors_ || errorShown_)
        return;
    if (depth_ > 0)
        held_.append(FailureText());
    else
        Prompts::Current().MsgBox(FailureText());
}

void ClassDB::tellHeld()
{
    const QStringList held = std::exchange(held_, {});
    for (const QString& message : held)
        Prompts::Current().MsgBox(message);
}

QString ClassDB::ErrorMessage() const
{
    return errorNote_.isEmpty() ? errorMessage_ : errorMessage_ + QStringLiteral(". ") + errorNote_;
}

QString ClassDB::FailureText()
{
    const bool held = heldElsewhere(errorCode_);
    const QString what = error_ && writeFailed_ && (diskFailure(errorCode_) || held) ? notStored() : QString();
    if (what.isEmpty())
        return ErrorMessage();
    return what + QStringLiteral(": ") + errorMessage_ + QLatin1Char('.')
        + (held ? QStringLiteral(" Try again once that program has finished with it.") : QString())
        + (errorNote_.isEmpty() ? QString() : QLatin1Char(' ') + errorNote_);
}

// The first described write of a unit names what the unit stores; a write on its
// own names itself.
void ClassDB::describe(const Writing& writing)
{
    if (depth_ > 0 && described_)
        return;
    writing_ = writing;
    described_ = true;
}

// "The propeller "10x6" was not saved", as the unit under way would have stored
// it; empty for a write of no record the user knows.
QString ClassDB::notStored()
{
    if (!described_)
        return QString();
    QString subject;
    QString name = writing_.name;
    bool points = false;
    if (writing_.table == QLatin1String("Props")) {
        subject = writing_.column.compare(QLatin1String("rpm"), Qt::CaseInsensitive) == 0
            ? QStringLiteral("The speed of rotation of the propeller")
            : QStringLiteral("The propeller");
        if (name.isEmpty())
            name = nameOf("Props", writing_.key);
    } else if (writing_.table == QLatin1String("Profile")) {
        subject = QStringLiteral("The airfoil");
        if (name.isEmpty())
            name = nameOf("Profile", writing_.key);
    } else if (writing_.table == QLatin1String("Polare")) {
        subject = QStringLiteral("The polar points of the airfoil");
        name = nameOf("Profile", writing_.key);
        points = true;
    } else {
        return QString();
    }
    if (!name.isEmpty())
        subject += QStringLiteral(" \"") + name + QLatin1Char('"');
    return subject + (points ? QStringLiteral(" were not ") : QStringLiteral(" was not "))
        + (writing_.deleting ? QStringLiteral("deleted") : QStringLiteral("saved"));
}

// Read past the statements of ours, so that the failure being told stays as it is;
// empty when the row cannot be read.
QString ClassDB::nameOf(const char* table, qint64 key)
{
    if (connection() == nullptr || key < 1)
        return QString();
    const QByteArray sql = QByteArray("select name from ") + table + " where myid=? order by rowid limit 1";
    sqlite3_stmt* stmt = nullptr;
    QString name;
    if (sqlite3_prepare_v2(connection(), sql.constData(), -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_bind_int64(stmt, 1, key) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return name;
}

sqlite3_stmt* ClassDB::prepare(const QString& sql)
{
    if (sqlite3_stmt* cached = statements_.value(sql, nullptr))
        return cached;
    if (statements_.size() >= kMaxCachedStatements)
        clearStatements();
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(connection(), text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail)
        != SQLITE_OK) {
        setEngineError();
        sqlite3_finalize(stmt);
        return nullptr;
    }
    // One statement per call: a second one would run unseen.
    const QByteArray rest = QByteArray(tail).trimmed();
    if (stmt == nullptr || !(rest.isEmpty() || rest == ";")) {
        sqlite3_finalize(stmt);
        setError(stmt == nullptr ? QStringLiteral("empty statement")
                                 : QStringLiteral("only one statement may be run at a time"));
        return nullptr;
    }
    statements_.insert(sql, stmt);
    return stmt;
}

bool ClassDB::run(const QString& sql, const std::vector<DbValue>& params, RecordSet* rows)
{
    const bool logLeft = session_.LogLeft();
    // The engine may still hold pages read before this statement, since the last
    // one that went well: a write since then may meet this one too. Inside a unit
    // of writes, which holds the file against other programs' commits from its
    // start, every write since that start is one that meets it.
    const bool inUnit = connection() != nullptr && sqlite3_get_autocommit(connection()) == 0;
    const FileMark mark = inUnit && lastMark_.Valid() ? lastMark_ : session_.Mark();
    const FileMark kept = lastMark_.Valid() ? lastMark_ : mark;
    bool ok = runStatement(sql, params, rows);
    // Nothing read from a file read as it stands while another program wrote it.
    if (session_.ReadMetAChange()) {
        ok = false;
        setError(session_.ChangedText());
        errorShown_ = true;
    }
    // The file was found replaced as the statement took the engine's lock: told,
    // and held as it now stands, read-only; a read is made there.
    if (!ok && session_.StatementRefused()) {
        if (rows != nullptr) {
            ok = runStatement(sql, params, rows);
        } else {
            setError(session_.ReplacedText());
            errorShown_ = true;
        }
    }
    // Another program's write met the statement, which read some of each: that is
    // told, once, never as damage. A read is made again on the file as it now
    // stands; one that meets it still being written fails without a word.
    for (int tries = 0;
         !ok && !errorShown_ && changeMayFail(errorCode_) && session_.MetAChange(mark, kept, isDamage(errorCode_));
         ++tries) {
        setError(session_.ReplacedText());
        errorShown_ = true;
        if (rows == nullptr || tries > 0 || !session_.IsOpen())
            break;
        ok = runStatement(sql, params, rows);
    }
    // The engine refuses a write where its file's name leads elsewhere.
    if (!ok && errorCode_ == SQLITE_READONLY_DBMOVED)
        session_.NameLeftTheFile();
    // Every read fails as long as the log stands in the way: told once.
    if (!ok && logLeft && diskFailure(errorCode_))
        errorShown_ = true;
    // The engine has ended the transaction of what failed, and rolled it back or
    // tried to.
    if (!ok && !logLeft && connection() != nullptr && sqlite3_get_autocommit(connection()) != 0)
        session_.WriteFailed(errorCode_);
    if (ok)
        lastMark_ = mark;
    if (ok || !isDamage(errorCode_) || !session_.Begun())
        return ok;
    // The engine met damage the checks did not see (or that came later): the file
    // is told once, and no read of it speaks again for the same reason.
    const QString message = errorMessage_;
    const int code = errorCode_;
    session_.BecomeDamaged();
    error_ = true;
    errorMessage_ = message;
    errorCode_ = code;
    errorShown_ = true;
    return false;
}

bool ClassDB::runStatement(const QString& sql, const std::vector<DbValue>& params, RecordSet* rows)
{
    clearError();
    if (connection() == nullptr) {
        setError(QStringLiteral("no database is open"));
        return false;
    }
    if (!session_.MayStart())
        return false;
    sqlite3_stmt* stmt = prepare(sql);
    if (stmt == nullptr)
        return false;
    // The gate may reopen the file read-only, which ends every statement: stmt too.
    if (!sqlite3_stmt_readonly(stmt)) {
        if (!session_.MayWrite())
            return false;
    }
    // Reset at once whatever happens, so no statement keeps a lock between calls.
    struct Reset {
        sqlite3_stmt* stmt;
        ~Reset()
        {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
    } reset{stmt};

    if (int(params.size()) != sqlite3_bind_parameter_count(stmt)) {
        setError(QStringLiteral("wrong number of values for the statement"));
        return false;
    }
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (!bindValue(stmt, int(i) + 1, params[i])) {
            setEngineError();
            return false;
        }
    }

    QStringList names;
    std::vector<std::vector<DbValue>> values;
    const int columns = sqlite3_column_count(stmt);
    if (rows != nullptr)
        for (int c = 0; c < columns; ++c)
            names.append(QString::fromUtf8(sqlite3_column_name(stmt, c)));
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW) {
            setEngineError();
            writeFailed_ = !sqlite3_stmt_readonly(stmt);
            return false;
        }
        if (rows != nullptr) {
            std::vector<DbValue> row;
            row.reserve(std::size_t(columns));
            for (int c = 0; c < columns; ++c)
                row.push_back(columnValue(stmt, c));
            values.push_back(std::move(row));
        }
    }
    if (rows != nullptr)
        *rows = RecordSet(std::move(names), std::move(values));
    return true;
}

// A write outside a unit is a unit of its own: its commit is checked as every
// other (the file still the one read, and at its name), which the engine's own
// commit of a lone statement would not be.
bool ClassDB::Execute(const QString& sql, const std::vector<DbValue>& params)
{
    if (depth_ > 0 || connection() == nullptr || sqlite3_get_autocommit(connection()) == 0)
        return run(sql, params, nullptr);
    sqlite3_stmt* stmt = prepare(sql);
    if (stmt == nullptr || sqlite3_stmt_readonly(stmt))
        return run(sql, params, nullptr);
    // The statement's own description names what is not stored.
    const Writing writing = writing_;
    const bool described = described_;
    Transaction unit(*this);
    writing_ = writing;
    described_ = described;
    if (!unit.Begun())
        return false;
    return run(sql, params, nullptr) && unit.Commit();
}

std::optional<RecordSet> ClassDB::Select(const QString& sql, const std::vector<DbValue>& params)
{
    RecordSet rows;
    if (!run(sql, params, &rows))
        return std::nullopt;
    return rows;
}

// --- transactions ----------------------------------------------------------

ClassDB::Transaction::Transaction(ClassDB& db)
    : db_(db)
{
    if (db_.connection() == nullptr) {
        db_.setError(QStringLiteral("no database is open"));
        return;
    }
    const int level = db_.depth_ + 1;
    // The outermost unit takes the write lock at once: a unit that read first and
    // then wanted to write could meet another window's writer and fail outright.
    const bool outermost = db_.depth_ == 0 && sqlite3_get_autocommit(db_.connection()) != 0;
    if (outermost)
        db_.described_ = false;
    const QString sql = outermost ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("SAVEPOINT hv%1").arg(level);
    // A unit takes the write lock: on a file no write may reach, it does not begin.
    // The check before a first write may have met a replacement under the engine's
    // lock: it is taken up and told now, as after a statement.
    if (outermost && !db_.session_.MayWrite()) {
        if (db_.session_.StatementRefused()) {
            db_.setError(db_.session_.ReplacedText());
            db_.errorShown_ = true;
        }
        return;
    }
    if (db_.control(sql)) {
        level_ = level;
        savepoint_ = !outermost;
        db_.depth_ = level;
    } else {
        db_.writeFailed_ = true; // nothing of the unit was stored
    }
}

ClassDB::Transaction::~Transaction()
{
    if (Begun() && !ended_)
        finish(false);
}

bool ClassDB::Transaction::Commit()
{
    if (!Begun() || ended_)
        return false;
    finish(true);
    return !db_.error_;
}

void ClassDB::Transaction::Rollback()
{
    if (Begun() && !ended_)
        finish(false);
}

void ClassDB::Transaction::finish(bool commit)
{
    ended_ = true;
    db_.depth_ = level_ - 1;
    // Whatever the unit's end, a verdict held back for it is due.
    struct Ended {
        ClassDB& db;
        ~Ended()
        {
            if (db.depth_ > 0)
                return;
            db.session_.UnitEnded();
            // What escapes the unit is told by the handler that catches it.
            if (std::uncaught_exceptions() > 0)
                db.held_.clear();
            else
                db.tellHeld();
        }
    } ended{db_};
    if (db_.connection() == nullptr)
        return;
    // The engine may have ended the transaction itself after a failure.
    if (sqlite3_get_autocommit(db_.connection()) != 0) {
        if (commit)
            db_.setError(QStringLiteral("the transaction was ended by a failure"));
        return;
    }
    const bool outermost = !savepoint_;
    // Replaced while the unit was open, or no longer at its name: none of it
    // reaches the copy, nor the file no one will see again. Told once the lock is
    // let go.
    if (commit && outermost && !db_.session_.MayCommit()) {
        db_.control(QStringLiteral("ROLLBACK"));
        db_.refusedCommit();
        return;
    }
    if (commit) {
        if (db_.control(outermost ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE hv%1").arg(level_))) {
            // Nothing is reported stored that the file at its name does not hold.
            if (outermost && !db_.session_.Landed())
                db_.refusedCommit();
            return;
        }
        db_.writeFailed_ = true;
    }
    // Keep the text of what failed, not of the rollback; but a log the rollback
    // could not play is told with it.
    const bool error = db_.error_;
    const QString message = db_.errorMessage_;
    const int code = db_.errorCode_;
    const bool shown = db_.errorShown_;
    const bool writing = db_.writeFailed_;
    const QString note = db_.errorNote_;
    if (outermost) {
        db_.control(QStringLiteral("ROLLBACK"));
    } else {
        db_.control(QStringLiteral("ROLLBACK TO hv%1").arg(level_));
        db_.control(QStringLiteral("RELEASE hv%1").arg(level_));
    }
    const QString left = db_.errorNote_;
    db_.error_ = error;
    db_.errorMessage_ = message;
    db_.errorCode_ = code;
    db_.errorShown_ = shown;
    db_.writeFailed_ = writing;
    db_.errorNote_ = left.isEmpty() ? note : left;
}

// The unit's own statements: BEGIN IMMEDIATE, which the engine counts as a write,
// is no unit of its own.
bool ClassDB::control(const QString& sql)
{
    return run(sql, {}, nullptr);
}

void ClassDB::refusedCommit()
{
    session_.CommitRefused();
    setError(session_.RefusedText());
    errorShown_ = true;
}

std::optional<QStringList> ClassDB::NamesAtItsName(const QString& table, const std::vector<int32_t>& keys) const
{
    const QString name = LayoutTable(table);
    if (name.isEmpty() || session_.Path().isEmpty())
        return std::nullopt;
    sqlite3* db = EngineConnection::Open(session_.Path(), EngineConnection::Mode::ReadOnly);
    if (db == nullptr)
        return std::nullopt;
    const QByteArray sql = "select name from " + name.toLatin1() + " where myid=? order by rowid limit 1";
    sqlite3_stmt* stmt = nullptr;
    std::optional<QStringList> names;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
        names = QStringList();
        for (const int32_t key : keys) {
            sqlite3_bind_int64(stmt, 1, key);
            const int rc = sqlite3_step(stmt);
            if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
                names.reset();
                break;
            }
            names->append(rc == SQLITE_ROW ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)))
                                           : QString());
            sqlite3_reset(stmt);
        }
    }
    sqlite3_finalize(stmt);
    EngineConnection::Close(db);
    return names;
}

// --- layout ----------------------------------------------------------------

bool ClassDB::CreateTable(const QString& table, const QString& columns)
{
    const QString name = LayoutTable(table);
    if (name.isEmpty() || !plainColumnList(columns)) {
        setError(QStringLiteral("not a table of the program's layout"));
        return false;
    }
    return Execute(QStringLiteral("create table ") + name + QLatin1Char('(') + columns + QLatin1Char(')'));
}

QString ClassDB::GetFields(const QString& table)
{
    clearError();
    QString fields;
    DatabaseJudge::Failure failure;
    if (connection() == nullptr)
        failure.message = QStringLiteral("no database is open");
    else if (DatabaseJudge::Fields(connection(), table, &fields, &failure))
        return fields;
    setFailure(failure);
    showError();
    return QString();
}

// --- rows ------------------------------------------------------------------

int32_t ClassDB::SetRecord(const QString& table, DatabaseRecord& record, int32_t key, QByteArray* print)
{
    const TableLayout* layout = DatabaseLayout::Find(table);
    if (layout == nullptr) {
        setError(QStringLiteral("not a table of the program's layout"));
        return 0;
    }
    const QString name = QString::fromLatin1(layout->name);
    notAsRead_.reset();
    Transaction transaction(*this);
    describe({name, QString(), key, record.Column(QStringLiteral("name"))});
    if (!transaction.Begun()) {
        showError();
        return 0;
    }
    // The row that GetRecord reads. A key below 1 is a record never stored,
    // whatever row another writer keyed so.
    const bool checked = key >= 1 && print != nullptr && !print->isEmpty();
    std::optional<RecordSet> found = RecordSet();
    if (key >= 1)
        found = Select(checked ? keyRowRead(name) : keyRowQuery(KeyedTable(name)), {DbValue(key)});
    if (!found) {
        showError();
        return 0;
    }
    // A row another program changed or deleted since the window read it is neither
    // written over nor made again.
    if (checked && !asRead(name, *found, *print))
        return 0;
    int32_t result = key;
    if (found->Eof()) {
        result = InsertRec(name, record);
        if (result == 0) {
            transaction.Rollback();
            showError();
            return 0;
        }
    } else {
        // Every column of the table is rewritten, myid included (with the same key).
        record.SetIntegerColumn(QStringLiteral("myid"), key);
        QString sql = QStringLiteral("update ") + name + QStringLiteral(" set ");
        std::vector<DbValue> values;
        const QStringList columns = DatabaseLayout::Columns(*layout);
        for (int i = 0; i < columns.size(); ++i) {
            if (i > 0)
                sql += QLatin1Char(',');
            sql += columns.at(i) + QStringLiteral("=?");
            values.push_back(record.Value(columns.at(i)));
        }
        sql += QStringLiteral(" where rowid=?");
        values.push_back(found->IdxField(1));
        if (!Execute(sql, values)) {
            transaction.Rollback();
            showError();
            return 0;
        }
    }
    if (!transaction.Commit()) {
        showError();
        return 0;
    }
    if (print != nullptr)
        *print = RowPrint::Of(name, record);
    return result;
}

int32_t ClassDB::InsertRec(const QString& table, DatabaseRecord& record)
{
    const TableLayout* layout = DatabaseLayout::Find(table);
    if (layout == nullptr) {
        setError(QStringLiteral("not a table of the program's layout"));
        return 0;
    }
    const QString name = QString::fromLatin1(layout->name);
    // The largest key and the insert belong together, or two windows could take
    // the same key.
    Transaction transaction(*this);
    const bool points = name == QLatin1String("Polare");
    describe({name, QString(), points ? record.IntegerColumn(QStringLiteral("profil_id")) : 0,
              points ? QString() : record.Column(QStringLiteral("name"))});
    if (!transaction.Begun())
        return 0;
    const auto last = Select(keyQuery("max", KeyedTable(name)));
    if (!last)
        return 0;
    qint64 largest = last->IdxField(1).IntegerValue();
    bool lastKeyNamed = false;
    for (const KeyReference& reference : kKeyReferences) {
        if (name != QLatin1String(reference.table))
            continue;
        const QString column = QLatin1String(reference.column);
        const QString from = KeyedTable(QLatin1String(reference.from));
        // The last key apart: a key above it there is none.
        const QString lastKey = QString::number(std::numeric_limits<int32_t>::max());
        const auto named = Select(QStringLiteral("select max(%1) from %2 where typeof(%1)='integer' and %1<%3")
                                      .arg(column, from, lastKey));
        const auto atLast =
            named ? Select(QStringLiteral("select 1 from %2 where %1=%3 limit 1").arg(column, from, lastKey))
                  : std::nullopt;
        if (!named || !atLast)
            return 0;
        largest = std::max(largest, named->IdxField(1).Int64Value());
        lastKeyNamed = lastKeyNamed || !atLast->Eof();
        if (!reference.readAsWhole)
            continue; // a number no key can be (another writer's) names no record
        // The rest, few in any file, as the rows are read.
        auto others = Select(QStringLiteral("select distinct %1 from %2 where typeof(%1)<>'integer' or %1>=%3")
                                 .arg(column, from, lastKey));
        if (!others)
            return 0;
        for (; !others->Eof(); others->MoveNext()) {
            const int32_t read = others->IdxField(1).IntegerValue();
            if (read == std::numeric_limits<int32_t>::max())
                lastKeyNamed = true;
            else
                largest = std::max<qint64>(largest, read);
        }
    }
    const qint64 key = largest + 1;
    // A row read as the last key never binds a new record; the keys below it stay free.
    if (key > std::numeric_limits<int32_t>::max() || (lastKeyNamed && key == std::numeric_limits<int32_t>::max())) {
        setError(QStringLiteral("no free row key left in table ") + name);
        return 0;
    }
    record.SetIntegerColumn(QStringLiteral("myid"), key);

    QString columns;
    QString marks;
    std::vector<DbValue> values;
    for (int i = 0; i < record.Count(); ++i) {
        const QString column = DatabaseLayout::Column(*layout, record.NameAt(i));
        if (column.isEmpty())
            continue; // not a column of this table
        if (!columns.isEmpty()) {
            columns += QLatin1Char(',');
            marks += QLatin1Char(',');
        }
        columns += column;
        marks += QLatin1Char('?');
        values.push_back(record.ValueAt(i));
    }
    if (!Execute(QStringLiteral("insert into ") + name + QLatin1Char('(') + columns + QStringLiteral(") values(")
                     + marks + QLatin1Char(')'),
                 values))
        return 0;
    if (!transaction.Commit())
        return 0;
    return int32_t(key);
}

int32_t ClassDB::GetRecord(const QString& table, DatabaseRecord& record, int32_t key)
{
    const QString name = LayoutTable(table);
    if (name.isEmpty()) {
        setError(QStringLiteral("not a table of the program's layout"));
        return 0;
    }
    const auto rows = ReadByKey(name, {QStringLiteral("myid")}, {DbValue(key)}, true);
    if (!rows) {
        // Shown a second time, as the row read itself failed.
        showError();
        return 0;
    }
    if (rows->Eof())
        return 0;
    for (int i = 1; i <= rows->FieldCount(); ++i)
        record.SetValue(rows->FieldNames().at(i - 1), rows->IdxField(i));
    return key;
}

// The rows are found through an index but read from the table, so they tell what
// the index led to: a row that does not carry what was asked for is an index entry
// that leads astray, and a key found past the index where the index found none is
// an entry lost. Either is damage, found before any write has run the full check;
// the read is then made again past the indexes.
std::optional<RecordSet> ClassDB::ReadByKey(const QString& table, const QStringList& columns,
                                            const std::vector<DbValue>& values, bool first)
{
    const TableLayout* layout = DatabaseLayout::Find(table);
    QString where;
    for (const QString& column : columns) {
        const QString name = layout ? DatabaseLayout::Column(*layout, column) : QString();
        if (name.isEmpty())
            break;
        where += (where.isEmpty() ? QStringLiteral(" where ") : QStringLiteral(" and ")) + name + QStringLiteral("=?");
    }
    if (layout == nullptr || columns.isEmpty() || columns.size() != qsizetype(values.size())
        || where.count(QLatin1Char('?')) != columns.size()) {
        setError(QStringLiteral("not a key of the program's layout"));
        showError();
        return std::nullopt;
    }
    const QString name = QString::fromLatin1(layout->name);
    const FileMark kept = lastMark_;
    auto read = [&] {
        const QString rowids = QStringLiteral("select rowid from ") + KeyedTable(name, columns) + where
            + (first ? QStringLiteral(" order by rowid limit 1") : QString());
        return GetRecordSet(QStringLiteral("select * from ") + name + QStringLiteral(" where rowid in (") + rowids
                                + QStringLiteral(") order by rowid"),
                            values);
    };
    auto rows = read();
    if (!rows || session_.Damaged())
        return rows;
    // As the read began.
    const FileMark mark = lastMark_;
    bool astray = false;
    for (; !astray && !rows->Eof(); rows->MoveNext())
        for (int i = 0; !astray && i < columns.size(); ++i)
            astray = !sameKeyValue(rows->Field(columns.at(i)), values[std::size_t(i)]);
    rows->MoveFirst();
    if (!astray && rows->RowCount() == 0) {
        const auto past = Select(QStringLiteral("select 1 from ") + name + QStringLiteral(" not indexed") + where
                                     + QStringLiteral(" limit 1"),
                                 values);
        astray = past && !past->Eof();
    }
    // What another program's write made of the rows is no damage.
    if (!astray)
        return rows;
    if (!session_.MetAChange(mark, kept.Valid() ? kept : mark, true))
        session_.BecomeDamaged();
    return read();
}

int32_t ClassDB::GetLastRow(const QString& table)
{
    const QString name = LayoutTable(table);
    if (name.isEmpty())
        return 0;
    const auto rows = Select(keyQuery("max", KeyedTable(name)));
    if (!rows)
        return 0; // counts as an empty table
    return rows->IdxField(1).IntegerValue();
}

int32_t ClassDB::GetMinID(const QString& table)
{
    const QString name = LayoutTable(table);
    if (name.isEmpty())
        return 0;
    const auto rows = Select(keyQuery("min", KeyedTable(name)));
    if (!rows) {
        showError();
        return 0;
    }
    return rows->IdxField(1).IntegerValue();
}

int32_t ClassDB::DeleteEntry(const QString& table, int32_t key, const QByteArray& print)
{
    const QString name = LayoutTable(table);
    if (name.isEmpty())
        return 0;
    notAsRead_.reset();
    // The look at the row and the delete are one unit, under the engine's write lock.
    const bool checked = key >= 1 && !print.isEmpty();
    std::optional<Transaction> unit;
    if (checked) {
        unit.emplace(*this);
        describe({name, QString(), key, QString(), true});
        if (!unit->Begun()) {
            showError();
            return 0;
        }
    }
    const int32_t last = GetLastRow(name);
    describe({name, QString(), key, QString(), true});
    if (last < 1) {
        // The table could not be read (another program holding the file): nothing
        // was deleted, which the caller takes as told.
        if (error_) {
            writeFailed_ = true;
            showError();
        }
        return 0;
    }
    if (checked) {
        auto found = Select(keyRowRead(name), {DbValue(key)});
        if (!found) {
            showError();
            return 0;
        }
        if (!found->Eof() && !asRead(name, *found, print))
            return 0;
    }
    if (key >= 1 && !Execute(QStringLiteral("delete from ") + name + keyRowWhere(KeyedTable(name)), {DbValue(key)})) {
        showError();
        return 0;
    }
    const qint64 next = std::min<qint64>(std::max<qint64>(GetMinID(name), qint64(key) - 1), last);
    if (unit && !unit->Commit()) {
        showError();
        return 0;
    }
    return int32_t(next);
}

bool ClassDB::SetEntry(const QString& table, const QString& column, int32_t key, const DbValue& value,
                       QByteArray* print)
{
    const TableLayout* layout = DatabaseLayout::Find(table);
    const QString name = layout ? DatabaseLayout::Column(*layout, column) : QString();
    if (name.isEmpty()) {
        setError(QStringLiteral("not a column of the program's layout"));
        return false;
    }
    notAsRead_.reset();
    if (key < 1)
        return true; // no stored record has such a key
    const QString tableName = QString::fromLatin1(layout->name);
    const QString where = keyRowWhere(KeyedTable(tableName));
    // A value the row holds already is not written again: showing a propeller
    // stores its speed, and a write costs a lock, a journal and, first in a
    // session, the full check of the file.
    const auto same = Select(QStringLiteral("select count(*) from ") + tableName + where + QStringLiteral(" and ")
                                 + name + QStringLiteral(" is ?"),
                             {DbValue(key), value});
    if (same && same->IdxField(1).IntegerValue() > 0)
        return true;
    if (!same) {
        // A file that cannot be read now takes no write either.
        describe({tableName, name, key});
        writeFailed_ = true;
        showError();
        return false;
    }
    if (print != nullptr && !print->isEmpty())
        return setEntryAsRead(tableName, name, key, value, *print);
    // A unit of its own, so that its commit is checked like every other.
    Transaction transaction(*this);
    describe({tableName, name, key});
    const QString update = QStringLiteral("update ") + tableName + QStringLiteral(" set ") + name + QStringLiteral("=?");
    const bool stored = transaction.Begun() && Execute(update + where, {value, DbValue(key)}) && transaction.Commit();
    if (!stored) {
        transaction.Rollback();
        showError();
    }
    return stored;
}

// The row a read by key finds, its rowid first, then every column.
QString ClassDB::keyRowRead(const QString& table)
{
    return QStringLiteral("select rowid,* from ") + table + keyRowWhere(KeyedTable(table));
}

// Whether row (as keyRowRead reads it) is the one the window read; else what the
// file holds there now is kept for NotAsRead().
bool ClassDB::asRead(const QString& table, RecordSet& row, const QByteArray& print)
{
    if (row.Eof()) {
        notAsRead_ = RowPrint::Found{true};
        return false;
    }
    const DatabaseRecord stored = row.Row();
    if (RowPrint::Of(table, stored) == print)
        return true;
    notAsRead_ = RowPrint::Found{false, stored.Column(QStringLiteral("name"))};
    return false;
}

// One column of a row that must still be the one the window read: looked at and
// written in one unit, under the engine's write lock.
bool ClassDB::setEntryAsRead(const QString& table, const QString& column, int32_t key, const DbValue& value,
                             QByteArray& print)
{
    Transaction transaction(*this);
    describe({table, column, key});
    if (!transaction.Begun()) {
        showError();
        return false;
    }
    auto stored = Select(keyRowRead(table), {DbValue(key)});
    if (!stored) {
        showError();
        return false;
    }
    if (!asRead(table, *stored, print))
        return false;
    DatabaseRecord written = stored->Row();
    written.SetValue(column, value);
    if (!Execute(QStringLiteral("update ") + table + QStringLiteral(" set ") + column + QStringLiteral("=? where rowid=?"),
                 {value, stored->IdxField(1)})
        || !transaction.Commit()) {
        showError();
        return false;
    }
    print = RowPrint::Of(table, written);
    return true;
}

// --- queries ---------------------------------------------------------------

std::optional<RecordSet> ClassDB::GetRecordSet(const QString& sql, const std::vector<DbValue>& params)
{
    auto rows = Select(sql, params);
    if (!rows)
        showError();
    return rows;
}

int32_t ClassDB::GetID(const QString& sql, const std::vector<DbValue>& params)
{
    const auto rows = GetRecordSet(sql, params);
    if (!rows || rows->Eof())
        return 0;
    return rows->Field(QStringLiteral("myid")).IntegerValue();
}

int32_t ClassDB::FindName(const QString& table, const QString& name)
{
    const QString layoutName = LayoutTable(table);
    if (layoutName.isEmpty() || DatabaseLayout::Column(*DatabaseLayout::Find(layoutName), QStringLiteral("name")).isEmpty()) {
        setError(QStringLiteral("not a table with names"));
        return 0;
    }
    return GetID(QStringLiteral("select myid from ") + layoutName + QStringLiteral(" where name=? limit 1"),
                 {DbValue(name)});
}

bool ClassDB::DeletePolarRows(int32_t profilId, double re)
{
    describe({QStringLiteral("Polare"), QString(), profilId, QString(), true});
    if (!Execute(QStringLiteral("delete from Polare where profil_id=? and Re=?"), {DbValue(profilId), DbValue(re)})) {
        showError();
        return false;
    }
    return true;
}
