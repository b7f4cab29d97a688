#pragma once
#include "platform/HeldFiles.h"

#include <QString>
#include <cstdint>
#include <optional>

struct sqlite3;

// Every connection of the program to a database file opens here, with the
// program's settings: a file from outside is not trusted (defensive mode, no
// trusted schema, no extensions), and a short wait for a lock (Waits) lets two
// windows or programs share it. While open, the file counts as held by this
// program (HeldFiles), unless the connection reads it as it stands. Nothing else
// of the program opens or reads a database file: the engine keeps every lock of
// the process on it, and closing any other descriptor of that file would drop
// them all.
class EngineConnection {
public:
    enum class Mode {
        ReadWrite, // an existing file; read-only where it cannot be written
        Create,    // made when missing
        ReadOnly,  // never writes, nor plays a log into the file
        AsItStands // read-only, without locks, past any log beside it
    };

    // How long a connection waits for a lock that another connection holds: a
    // statement that finds another writer, busyMs; a commit that has written
    // and waits only for readers to end (another window's or program's full
    // check of a large file), readersMs.
    struct Waits {
        int busyMs = 2000;
        int readersMs = 20000;
    };
    // For connections opened from now on. Returns the old setting.
    static Waits SetWaits(const Waits& waits);

    // The connection, or nullptr with the engine's text in error (ours for a path
    // longer than the engine takes, which it would call only "unable to open"). vfs
    // names a file system of the engine's other than its own.
    static sqlite3* Open(const QString& path, Mode mode, QString* error = nullptr, const char* vfs = nullptr);
    static void Close(sqlite3* db);

    // The file the engine opened: its full name, links resolved as the engine
    // resolves them. Logs stand beside this name.
    static QString FileName(sqlite3* db);
    // The file the connection holds, by device and inode, while its name still
    // leads to it; nullopt once the name leads to another file or none.
    static std::optional<HeldFiles::Id> Identity(sqlite3* db);
    // The main file's bytes and size, through the connection's own handle (no
    // descriptor of ours is opened and closed).
    static bool Read(sqlite3* db, std::int64_t offset, char* into, std::int64_t bytes);
    static std::int64_t Size(sqlite3* db);
    // The engine's read lock on the file, taken through the connection's own
    // handle as a reader takes it, waiting as a statement would; false when
    // another connection still holds the file so that a reader must wait: a
    // writer at its commit, or one that keeps the file to itself (write-ahead mode
    // with exclusive locking, which leaves no shared memory beside it to tell).
    // Only on a connection that is not reading; DropLock gives it back.
    static bool TakeReadLock(sqlite3* db);
    static void DropLock(sqlite3* db);
};
