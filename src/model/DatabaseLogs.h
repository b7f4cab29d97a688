#pragma once
#include <QString>
#include <QStringList>
#include <memory>

class QTemporaryDir;

// The log files the engine keeps beside a database file ("-journal", "-wal").
// Opened for writing, the engine plays a log left by a crash into the file, and
// it cannot tell whose log it is: one that another database left, renamed, would
// overwrite the file with that database's pages. Before the engine may do so, a
// copy of the file and its logs is put beside it, under a name a user recognises,
// and the recovery is first tried on a copy of its own.
class DatabaseLogs {
public:
    explicit DatabaseLogs(const QString& path);
    ~DatabaseLogs();
    DatabaseLogs(const DatabaseLogs&) = delete;
    DatabaseLogs& operator=(const DatabaseLogs&) = delete;

    // Whether a log stands beside the file that the engine would play into it: a
    // journal that no live writer holds, or a write-ahead log with frames in it.
    bool Hot();

    // Whether the file may be written, as playing a log into it needs.
    bool Writable();
    // The file and its logs copied to a folder of their own, for the engine to
    // recover there; the copied file's path, empty (Reason() says why) on failure.
    QString TrialCopy();
    // The file and its logs copied beside it, on the disk before this returns.
    bool CopyAside();
    // The logs removed from beside the file, once CopyAside has kept them.
    bool RemoveLogs();

    // The name of the copy beside the file (after CopyAside).
    QString CopyName() const;
    // The system's reason for the last failure.
    QString Reason() const { return reason_; }

private:
    bool copyFiles(const QString& to, bool sync);

    QString path_;
    QStringList logs_; // endings of the logs present: "-journal", "-wal"
    QString copy_;
    QString reason_;
    std::unique_ptr<QTemporaryDir> trial_;
};
