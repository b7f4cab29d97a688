#pragma once

// What an open of a database file came to: ClassDB::OpenDB's result, which the
// logs beside the file may decide before the file is opened (DatabaseLogs).
struct DatabaseOpen {
    enum Result : int {
        // The layout differs, the file carries schema code of its own (a trigger, a
        // view, a table without rowid, a computed column), or there is no file; the
        // caller shows "Database format not compatible".
        FormatMismatch = 0,
        Opened = 1,         // open and checked
        CannotOpen = 100,   // not an openable database; "Cannot open the database" and why was shown
        CheckFailed = 101,  // a database error during the check; the file and the engine's text were shown
    };
};
