/*
 * Forks a child that opens the file, runs begin and reports in one byte on a pipe whether that
 * worked, then keeps its transaction open until the parent's end of a second pipe closes. Release
 * closes that end and reaps the child.
 */
#include "HeldElsewhere.h"

#include <QFile>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

HeldElsewhere::HeldElsewhere(const QString& file, const char* begin)
{
    // held carries the child's one-byte answer; stop carries no data, and its end of file is the
    // child's cue to roll back.
    int stop[2] = {-1, -1};
    int held[2] = {-1, -1};
    if (::pipe(stop) != 0 || ::pipe(held) != 0)
        return;
    const QByteArray native = QFile::encodeName(file);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(stop[1]);
        ::close(held[0]);
        sqlite3* db = nullptr;
        const bool ok = sqlite3_open(native.constData(), &db) == SQLITE_OK
            && sqlite3_busy_timeout(db, 5000) == SQLITE_OK
            && sqlite3_exec(db, begin, nullptr, nullptr, nullptr) == SQLITE_OK;
        const char answer = ok ? 'y' : 'n';
        char byte = 0;
        // Held until the parent closes its end (or goes).
        if (::write(held[1], &answer, 1) == 1)
            while (::read(stop[0], &byte, 1) > 0) {
            }
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        ::_exit(0);
    }
    ::close(stop[0]);
    ::close(held[1]);
    stop_ = stop[1];
    pid_ = child;
    char answer = 0;
    // Blocks until the child answers or dies, so Holds is settled when the constructor returns.
    holds_ = child > 0 && ::read(held[0], &answer, 1) == 1 && answer == 'y';
    ::close(held[0]);
}

void HeldElsewhere::Release()
{
    if (stop_ >= 0)
        ::close(std::exchange(stop_, -1));
    if (pid_ > 0)
        ::waitpid(std::exchange(pid_, -1), nullptr, 0);
    holds_ = false;
}
