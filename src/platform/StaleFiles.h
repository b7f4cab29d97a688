#pragma once
#include <QString>
#include <QStringList>
#include <functional>

struct stat;

// Files and folders that a run of the program stopped halfway (killed, power
// lost) leaves beside a user's file, and that nothing else would ever remove.
// A sweep removes, in one folder, those of the program's own naming that belong to
// this user and can no longer be in use: regular files, or folders that hold
// nothing but the files of their kind. Links are never followed.
class StaleFiles {
public:
    struct Kind {
        // A name of the program's own making.
        std::function<bool(const QString& name)> named;
        // Whether one so named, with this status, can no longer be in use.
        std::function<bool(const QString& name, const struct stat& status)> stale;
        // Empty: regular files. Otherwise folders, each holding at most these
        // regular files, which go with it.
        QStringList inside;
    };

    static void Sweep(const QString& folder, const Kind& kind);
    // For a Kind's stale: last changed more than seconds ago.
    static bool OlderThan(const struct stat& status, long long seconds);
    // For a Kind's stale: whether a process of that number runs, under any user;
    // false for a number no process can have.
    static bool ProcessRuns(long long pid);
};
