#pragma once
#include "DatabaseJudge.h"
#include "DatabaseOpen.h"
#include "DatabaseRecord.h"
#include "DatabaseSession.h"
#include "DbValue.h"
#include "RecordSet.h"
#include "RowPrint.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One database file of the program: its four tables (Profile, Polare, Props,
// Versioninfo), the layout check on open, and the row operations the records and
// windows are built on. Rows are keyed by the integer column myid; a new row gets
// the largest myid of its table plus 1, and a new airfoil a key above every
// airfoil key that a propeller or polar row still names, as that row is read
// (never the last key, where a row reads as that one). Keys are integers from 1
// up: a row that another writer keyed otherwise (text, a fraction, 0) decides no
// key and is never written by key; a key that stands twice names the first of its
// rows, for every read and write by key.
//
// The file's life, from the open with the logs beside it to the close, and when it
// turns read-only, is its session's (DatabaseSession). A file from outside is
// checked at open with the engine's quick check (pages and records,
// DatabaseJudge); the full check, which also compares every index entry with its
// row, starts right after the open on a thread of its own, and the first write of
// a session waits for what is left of it. A file that fails either, or whose
// Profile or Props table holds a key twice when it opens, is read-only from then
// on, and said so once. Every read by key checks that the rows it got carry what
// it asked for: one that does not, or a key found only past the index, is damage
// too.
//
// Values always travel as bound parameters; table and column names come only from
// the layout (DatabaseLayout). Every write is committed when the call returns (a
// multi-row write as one transaction); no transaction stays open between calls.
//
// Messages: a failed statement shows the engine's text through Prompts where the
// operation says so, after what was not stored when the disk refused a write;
// a lock that another program held past the wait for it is told in words, never
// as the engine's bare text. Error(), ErrorMessage() and FailureText() tell the
// outcome of the last one. No message is shown while a unit of writes is open:
// one that fails inside it is shown once the outermost unit has ended.
class ClassDB final : private DatabaseSession::Client {
public:
    // Results of OpenDB.
    using OpenResult = DatabaseOpen::Result;
    using enum DatabaseOpen::Result;

    ClassDB();
    ~ClassDB(); // closes the connection
    ClassDB(const ClassDB&) = delete;
    ClassDB& operator=(const ClassDB&) = delete;

    // The layout: tables in creation order and each one's column list as created.
    static const QStringList& Tables();
    static QString ColumnList(const QString& table);
    // The table's name as the layout spells it; empty when it is not a layout table.
    static QString LayoutTable(const QString& table);

    // --- File ---
    // Creates a new database file with the four tables and the Versioninfo row.
    // Refuses a path where a non-empty file stands. On failure the partial file is
    // removed and the engine's text shown once.
    bool NewDB(const QString& path);
    // Connects to an existing file and checks its layout (see OpenResult) and its
    // pages. A file that does not begin with the database header is refused
    // before the engine reads it (an empty one as FormatMismatch). A damaged file,
    // or one with a key twice in Profile or Props, is opened read-only. A file
    // opened read-only is told once, here; one found damaged later is told then.
    // The logs beside the file the engine opens are settled first (DatabaseLogs):
    // one that a crash left is played into it only when it fits and gives a file of
    // ours, after the file and the log are copied beside it, which one message
    // tells; a write-ahead log that another program writes now opens the file
    // read-only through that log; one that nothing holds is played so only where
    // this program read the file through it before, else the file opens read-only
    // as it stands; a file refused is never recovered.
    int OpenDB(const QString& path);
    // Commits a transaction if one is open (showing the engine's text if that
    // fails), then closes the session; the last close of ours on a file read
    // through a write-ahead log plays that log into it. Safe to call twice.
    void CloseDB();
    bool IsOpen() const { return session_.IsOpen(); }
    bool IsReadOnly() const { return session_.IsReadOnly(); }
    // Called when the open file turns read-only after the open (damage found, the
    // path left the file, a log left unplayed).
    std::function<void()> BecameReadOnly;
    // Called once when damage is found after the open, after BecameReadOnly: rows
    // read through the indexes until now may be wrong or missing, and whoever shows
    // them reads them again (reads by key now pass the indexes by). It may come in
    // the middle of a read of the caller's.
    std::function<void()> DamageFound;
    // Called once when another program is found to have written over the file in
    // place (a copy with the change counter of the file's own), after the file
    // turned read-only and is read as it now stands: every row read before is
    // another file's, and whoever shows them reads them again. It may come in the
    // middle of a read of the caller's.
    std::function<void()> Replaced;
    // The file's name was found to lead to another file or none (a move, a copy
    // renamed over it, a deletion): what was stored before is not in the file at
    // its name.
    bool LeftItsName() const { return session_.LeftItsName(); }
    // Another program was found to have written over the file in place; it is
    // read as it now stands.
    bool ReplacedInPlace() const { return session_.ReplacedInPlace(); }
    // The names of the rows keyed keys of table (Props or Profile) in the file
    // that now stands at this database's name, read through a connection of its
    // own, read-only; empty for a key it does not hold, nullopt where it cannot be
    // read as a database of the program's.
    std::optional<QStringList> NamesAtItsName(const QString& table, const std::vector<int32_t>& keys) const;
    // What Replaced tells, as its message words it ("… was replaced by another
    // program", or for a file read as it stands "… was changed …").
    QString ReplacedText() const { return session_.RewrittenText(); }
    // Replaced by what reads as nothing of ours (cut to nothing, or no database of
    // the program's): no record can be read from it any more.
    bool ReadsAsNothing() const { return session_.ReadsAsNothing(); }
    // What a read-only file means for the user's changes.
    QString ReadOnlyMessage() const { return session_.ReadOnlyMessage(); }
    // For a write the user asked for: true, after showing why, when the file is
    // read-only or is found damaged or gone now, and the write must not be tried.
    bool RefuseWrite() { return session_.RefuseWrite(); }
    // The table as a read by key of columns names it: in a damaged file an index
    // entry may lead to another row, so there such reads go through the keys the
    // table itself holds.
    QString KeyedTable(const QString& table, const QStringList& columns = {});
    // Waits for the full check that began at the open (or starts now the retry of
    // one that found the file busy) and takes its verdict now (damage is told
    // once), as the first write would. For callers that must know, such as tests;
    // the window's event loop takes it by itself.
    void FinishFullCheck() { session_.FinishFullCheck(); }
    QString DatabaseFile() const { return session_.Path(); }
    QString DisplayName() const { return session_.DisplayName(); } // the file's name, for window titles

    // --- Layout ---
    bool CreateTable(const QString& table, const QString& columns);
    // "name type" entries joined by ",", as the format check compares them.
    QString GetFields(const QString& table);

    // --- Rows ---
    // Writes by key that take print, the row as the window read it (RowPrint; an
    // empty one checks nothing), look at the row in their own unit, under the
    // engine's write lock: where it holds something else now, or no row holds the
    // key, they write nothing and show nothing, and NotAsRead() tells what the file
    // holds there. Every such write forgets what the last one found.
    const std::optional<RowPrint::Found>& NotAsRead() const { return notAsRead_; }

    // Writes the record as the row keyed key, or as a new row (largest + 1) when
    // there is none. Returns the row's key, 0 on failure (engine's text shown).
    // print: checked as above; once written, the print of the row as stored.
    int32_t SetRecord(const QString& table, DatabaseRecord& record, int32_t key, QByteArray* print = nullptr);
    // Adds the record as a new row keyed largest + 1 (set in its "myid"; for
    // Profile above the airfoil keys other rows name too). Returns the key, 0 on
    // failure; shows nothing.
    int32_t InsertRec(const QString& table, DatabaseRecord& record);
    // Copies the row keyed key into record; returns key, or 0 when there is none.
    int32_t GetRecord(const QString& table, DatabaseRecord& record, int32_t key);
    // Every column of the rows of a layout table whose columns hold the values
    // (compared as the engine compares them), in the order they were stored; only
    // the first of them when first is set. nullopt (engine's text shown) on failure.
    std::optional<RecordSet> ReadByKey(const QString& table, const QStringList& columns,
                                       const std::vector<DbValue>& values, bool first = false);
    int32_t GetLastRow(const QString& table); // largest myid, 0 when empty; shows nothing
    int32_t GetMinID(const QString& table);   // smallest myid, 0 when empty
    // Deletes the row keyed key; returns the key of the row to show next:
    // min(max(smallest key left, key - 1), largest key before), 0 for an empty table.
    // print: checked as above (a row already gone is not there to delete either);
    // 0 where the row is not as read.
    int32_t DeleteEntry(const QString& table, int32_t key, const QByteArray& print = {});
    // Sets one column of the row keyed key. False (engine's text shown) on failure.
    // print: checked as above where the row does not hold the value already; once
    // written, the print of the row as stored.
    bool SetEntry(const QString& table, const QString& column, int32_t key, const DbValue& value,
                  QByteArray* print = nullptr);

    // --- Queries ---
    // Runs a select with its values bound to the "?" in sql. nullopt (engine's text
    // shown) on failure.
    std::optional<RecordSet> GetRecordSet(const QString& sql, const std::vector<DbValue>& params = {});
    // myid of the first row of the query's result; 0 for none or on failure.
    int32_t GetID(const QString& sql, const std::vector<DbValue>& params = {});
    // myid of the first row of table (Props or Profile) with exactly this name; 0 for none.
    int32_t FindName(const QString& table, const QString& name);
    // Deletes the Polare rows of one airfoil and Reynolds number. False (engine's
    // text shown) on failure.
    bool DeletePolarRows(int32_t profilId, double re);

    // --- Plain statements: no message; Error()/ErrorMessage() tell the outcome ---
    bool Execute(const QString& sql, const std::vector<DbValue>& params = {});
    std::optional<RecordSet> Select(const QString& sql, const std::vector<DbValue>& params = {});
    bool Error() const { return error_; }
    // The engine's text, or the program's, of the last failure; for a write that
    // left the file in need of its log, with what that means.
    QString ErrorMessage() const;
    // The last failure as it is told: for a write that the disk refused or that
    // met another program's lock, what was not stored and why; otherwise
    // ErrorMessage().
    QString FailureText();

    // While false, operations that would show the engine's text only record it
    // (for callers that gather failures, such as an import). Returns the old setting.
    bool SetShowErrors(bool show);
    // Shows FailureText() as the operations do: not while errors are off or it
    // was shown, and inside a unit of writes once the outermost unit has ended.
    void ShowFailure() { showError(); }

    // One unit of writes that commits whole or rolls back whole. A unit begun
    // inside another becomes part of it (and commits with it).
    class Transaction {
    public:
        explicit Transaction(ClassDB& db);
        ~Transaction(); // rolls back what was not committed
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

        bool Begun() const { return level_ > 0; }
        // False when the commit failed; everything of the unit is then rolled back
        // and the engine's text is in ErrorMessage().
        bool Commit();
        void Rollback();

    private:
        void finish(bool commit);
        ClassDB& db_;
        int level_ = 0;
        bool savepoint_ = false;
        bool ended_ = false;
    };

private:
    // What the session asks of the statements run on its connection.
    void ConnectionClosing() override;
    void SessionFailed(const QString& message, int code, bool told) override;
    void SessionCleared() override { clearError(); }
    void SessionNote(const QString& note) override { errorNote_ = note; }
    bool InUnit() const override { return depth_ > 0; }
    void TurnedReadOnly() override;
    void FoundDamage() override;
    void FoundRewritten() override;

    sqlite3* connection() const { return session_.Connection(); }
    int cannotOpen(const QString& path, const QString& reason);
    QString checkFailure(const FileMark& mark) const;
    QString openReason() const;
    void clearStatements();
    sqlite3_stmt* prepare(const QString& sql);
    bool run(const QString& sql, const std::vector<DbValue>& params, RecordSet* rows);
    void setError(const QString& message);
    void setEngineError(); // the connection's text and code of what just failed
    void setFailure(const DatabaseJudge::Failure& failure);
    void clearError();
    void showError();
    void tellHeld();
    bool runStatement(const QString& sql, const std::vector<DbValue>& params, RecordSet* rows);
    bool control(const QString& sql);
    // A unit's commit refused, or found not to have landed in the file at its
    // name: told once, and the unit's outcome.
    void refusedCommit();
    bool sameLayout();
    static QString openFailure(const QString& path, const QString& reason);
    static QString createFailure(const QString& path, const QString& reason);
    // What the writes of the unit under way store, for a message that says what
    // a write the disk refused did not store.
    struct Writing {
        QString table = {};  // as the layout spells it
        QString column = {}; // the one column written; empty for the whole row
        qint64 key = 0;      // the row's key; for polar points their airfoil's
        QString name = {};   // the record's name, where the write has it
        bool deleting = false;
    };
    void describe(const Writing& writing);
    QString keyRowRead(const QString& table);
    bool asRead(const QString& table, RecordSet& row, const QByteArray& print);
    bool setEntryAsRead(const QString& table, const QString& column, int32_t key, const DbValue& value,
                        QByteArray& print);
    QString notStored();
    QString nameOf(const char* table, qint64 key);
    QString doubleKey(bool* astray);
    bool missingIndexes();
    bool ensureIndexes();
    std::optional<QString> keysOf(const QString& table);
    static QStringList keyColumns(const QString& table);

    QHash<QString, sqlite3_stmt*> statements_;
    // In a damaged file: the keys of each table read so far, as KeyedTable names
    // them (none where the table could not be read), and the engine's count of
    // other connections' commits they were read at.
    QHash<QString, std::optional<QString>> keys_;
    qint64 keysVersion_ = -1;
    FileMark lastMark_; // the file as the last statement that went well began
    int depth_ = 0; // open Transaction levels
    bool error_ = false;
    int errorCode_ = 0;        // the engine's result code of the last failure, 0 for our own
    bool errorShown_ = false;  // the last failure has been told already
    QString errorMessage_;
    bool showErrors_ = true;
    bool writeFailed_ = false; // the last failure was a write's, or its commit's
    QString errorNote_;        // told with the last failure: the log it left in the file's way
    QStringList held_;         // failures met inside the unit under way, shown at its end
    Writing writing_;
    std::optional<RowPrint::Found> notAsRead_;
    bool described_ = false;
    DatabaseSession session_{*this}; // last: its close ends the statements above first
};
