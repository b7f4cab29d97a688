#pragma once
#include "engine/RollbackJournal.h"
#include "platform/FileTurn.h"
#include "platform/HeldFiles.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

struct sqlite3;
class ProgressReport;

// The logs the engine keeps beside a database file ("-journal", "-wal"), looked
// for beside the file the engine opens (a link resolved as it resolves links),
// and what the open does about one that a crash or another program left there.
//
// Opened for writing, the engine plays a hot journal into the file whoever left
// it, and reads any write-ahead log in place of the file's own pages. So:
// - A journal is played only when it fits this file, judged by the journal's own
//   page size (and the page 1 it holds: its header and change counter), is one
//   whose transaction over several files did not commit (the other journal it
//   names still stands) where it names one, and a trial of it, read through an
//   overlay without writing anything, gives a file of ours at least as sound as
//   it stands. Before it is played, the file and the journal are copied beside it
//   under names the engine does not pair, so that the copy opens unchanged (each
//   named only once both are whole and synced); one pair of copies for each
//   state of the two. A journal that fails is kept with
//   that copy and removed from beside the file. The open counts as checked by
//   the trial only where the engine is then seen to have left the file as the
//   trial showed it.
// - The program never switches a file to write-ahead logging, so a log of that
//   kind is another program's, unless one of this program's own connections
//   holds the file. One that a live connection of another program holds is that
//   program's committed work: the file opens read-only through the engine, which
//   joins the log and takes its locks (and so does every window of ours on the
//   file while one reads it so). The last close of ours on a file read through
//   such a log plays it, as the engine's last connection does, unless another
//   process holds it; one left so, should that process end without playing
//   it, the next open of this run plays after the copies. Any other that
//   nothing holds and whose committed frames would change the file is neither
//   played nor removed, and the file opens read-only as it stands.
// - With no room for the copy, the file opens read-only as it stands.
// Two programs that find the same journal take turns.
class DatabaseLogs {
public:
    enum class Outcome {
        Open,         // open as usual
        OpenVerified, // as usual, and the full check has passed on what it will read once Confirm()ed
        AsItStands,   // read-only, past the logs
        Joined,       // read-only, through another program's live log
        Refused,      // Result() tells the open's result; Message() why
    };

    // Whether this program read the file held as file through the write-ahead log
    // of these salts and left that log unplayed at its last close (Checkpoint).
    using ReadHere = std::function<bool(const HeldFiles::Id& file, std::uint64_t salts)>;

    DatabaseLogs(const QString& path, ReadHere readHere);
    ~DatabaseLogs();
    DatabaseLogs(const DatabaseLogs&) = delete;
    DatabaseLogs& operator=(const DatabaseLogs&) = delete;

    // probe: a connection on the file, not yet used, whose handle reads it.
    Outcome Settle(sqlite3* probe);
    int Result() const { return result_; }
    // After OpenVerified, on the connection that then opened the file: whether the
    // engine left it as the trial showed it. Where it did not, the trial's check
    // does not count and the message says so.
    bool Confirm(sqlite3* db);
    // What to tell the user once the file is open (or refused); empty for nothing.
    QString Message() const { return message_; }
    // Why the open failed after all, with a sentence that names the copies made
    // beside the file, where there are any.
    QString WithCopiesNote(const QString& reason) const;
    // Lets another program waiting for this one's recovery go on: once the engine
    // has played the journal (the connection made), or at the end.
    void Release();

    // After the last connection of ours to the file held as identity closed, where
    // it read the file through a write-ahead log: as the engine's last connection
    // does, the log is played into the file and removed, unless another process
    // holds it (whose own close then does it). So a log whose writes the program
    // read or made is never left to pass for a foreign one. Returns the salts of a
    // log left so, for the caller to know it again (ReadHere).
    static std::optional<std::uint64_t> Checkpoint(const QString& file, const std::optional<HeldFiles::Id>& identity);
    // A write of db's that the disk refused left its journal in the file's way,
    // unplayed: a later open in this run that finds that very journal tells it as
    // this program's own save that did not finish. Any other journal it plays is
    // told as a save that did not finish, whoever made it.
    static void NoteOwnJournal(sqlite3* db);

private:
    struct Names {
        QString copy;
        QString log;
    };
    Outcome settleJournal(sqlite3* probe, const QString& file);
    bool changesFile(sqlite3* probe, const QString& wal) const;
    bool copyAside(sqlite3* probe, const QString& file, const QString& journal, const QString& logEnding,
                   Names& names, QString& reason);
    bool findCopies(sqlite3* probe, const QString& folder, const QString& stem, const QString& suffix,
                    const QString& journal, const QString& logEnding, Names& names) const;
    Outcome playReadLog(sqlite3* probe, const QString& file, const QString& wal);
    bool readHere(sqlite3* probe, const QString& wal) const;
    // "The last save" for a journal of this program's own (NoteOwnJournal), else "A save".
    QString whichSave() const;
    Outcome refuse(int result, const QString& why);
    Outcome asItStands(const QString& why);
    Outcome joined(const QString& why);

    QString path_;
    ReadHere readHere_;
    QString message_;
    Names copies_;
    int result_ = 0;
    RollbackJournal journal_;
    RollbackJournal::Playback playback_; // as the trial played it
    std::int64_t triedSize_ = -1;
    bool ownJournal_ = false; // the journal found is one a write of this run left
    FileTurn turn_; // on the journal, while this program recovers it
    std::unique_ptr<ProgressReport> progress_;
};
