#pragma once
#include <QByteArray>
#include <QString>
#include <sys/types.h>

// Statements run through a file system of the engine's own that, at the n-th
// write into a file, keeps a copy of that file and of its journal as they stand
// right after it: what a crash at that write leaves behind. The statements then
// run on to their end (Run); or they run in a process of their own that ends
// right after that write (Crash), leaving every file as a crash there does.
namespace CrashAtWrite {

// Runs sql on the database file; at the n-th write into watched (the file itself
// when empty) copies watched to copy and its journal to copy + "-journal". False
// when the statements failed or wrote into watched fewer than n times.
bool Run(const QString& file, const QByteArray& sql, int n, const QString& copy, const QString& watched = {});

// Runs sql on the database file in a child process that ends at the n-th write
// into watched (the file itself when empty). False when it did not end there.
bool Crash(const QString& file, const QByteArray& sql, int n, const QString& watched = {});

// Runs sql on the database file in a child process that, right after the n-th
// write into the file, makes the file pausedFlag and waits ms before it writes
// on: another program's commit caught halfway. The child's id; it ends with 0
// where the statements went through and paused.
pid_t PauseAt(const QString& file, const QByteArray& sql, int n, const QString& pausedFlag, int ms);

} // namespace CrashAtWrite
