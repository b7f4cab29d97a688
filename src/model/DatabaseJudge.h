#pragma once
#include "engine/EngineConnection.h"

#include <QString>
#include <functional>

struct sqlite3;

// Whether a database file is one of the program's and sound, as a connection
// reads it: the layout (the program's tables with their columns to the letter,
// and no schema code of another writer's) and the engine's own check of its
// pages, the quick one or the full one that also compares every index entry
// with its row. Works on a connection it is given, or on one of its own opened
// in a given mode and through a given file system of the engine's.
class DatabaseJudge {
public:
    enum class Verdict { Foreign, Unreadable, Damaged, Intact };
    enum class Integrity { Intact, Damaged, Unknown };
    enum class Check { Quick, Full };
    // The engine's text and result code of what failed.
    struct Failure {
        QString message;
        int code = 0;
    };

    // Whether the connection can read the file at all: opening is lazy, and
    // reading the schema is what finds a file that is no database.
    static bool Reads(sqlite3* db, Failure* failure = nullptr);
    // "name type" entries of a table's columns joined by ",", as the layout check
    // compares them; empty for a table that is not there. False when the query failed.
    static bool Fields(sqlite3* db, const QString& table, QString* fields, Failure* failure = nullptr);
    // Intact for the program's layout, Foreign for another, Unreadable when the
    // schema could not be read (failure set).
    static Verdict Layout(sqlite3* db, Failure* failure = nullptr);
    // Unknown when the check could not run to its end for a reason that is not
    // the file's (busy, interrupted, out of memory); failure set.
    static Integrity CheckIntegrity(sqlite3* db, Check check, Failure* failure = nullptr);

    // The file at path as a connection of its own, opened in mode (through the
    // file system vfs, when given), reads it: the layout only, or with full, every
    // page and index entry too. tick is called now and then while a full check runs.
    static Verdict Judge(const QString& path, EngineConnection::Mode mode, const char* vfs, bool full,
                         const std::function<void()>& tick = {});
};
