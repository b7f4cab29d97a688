/*
 * Gives model tests a temporary folder, one-shot connections that run statements and report
 * failures to the test framework, forked children that commit, probe locks or overwrite a file,
 * and copies of a database file with altered bytes. It also has a prompt recorder that notes
 * messages shown while the file is locked, and a scope that makes a file and its folder read-only.
 */
#include "ModelTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace ModelTest {

// Group bits are left out, so the folder's group gets no access.
Folder::Folder()
{
    // Open to others, so a test can look at it as an unprivileged user.
    QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                           | QFileDevice::ReadOther | QFileDevice::ExeOther);
}

QString Folder::Path(const QString& name) const
{
    return dir_.filePath(name);
}

namespace {

// Opens with the given flags, runs all statements, and returns each result row as its values
// joined by '|', with NULL for a null; a failed open or statement adds a test failure and returns
// the rows gathered so far.
QStringList run(const QString& file, const QString& sql, int flags)
{
    sqlite3* db = nullptr;
    QStringList rows;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, flags, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << file.toStdString();
        // The engine may hand back a handle even when the open fails, and that handle still needs
        // closing.
        sqlite3_close(db);
        return rows;
    }
    // The program checks every file it opens on a thread of its own, and this
    // writer, like any other, waits for that reader.
    sqlite3_busy_timeout(db, 10000);
    auto callback = [](void* out, int n, char** values, char**) {
        QStringList parts;
        for (int i = 0; i < n; ++i)
            parts.append(values[i] ? QString::fromUtf8(values[i]) : QStringLiteral("NULL"));
        static_cast<QStringList*>(out)->append(parts.join(QLatin1Char('|')));
        return 0;
    };
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), callback, &rows, &error) != SQLITE_OK)
        ADD_FAILURE() << sql.toStdString() << ": " << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    return rows;
}

} // namespace

// With no create flag, a missing file fails the open.
QStringList Query(const QString& file, const QString& sql)
{
    return run(file, sql, SQLITE_OPEN_READWRITE);
}

void Exec(const QString& file, const QString& sql)
{
    run(file, sql, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The child leaves by _exit, so no destructors or exit handlers run there; true only when it
// exited with 0.
bool InAnotherProcess(const std::function<bool()>& work)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(work() ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool CommitFromAnotherProcess(const QString& path, const QString& sql)
{
    const QByteArray native = QFile::encodeName(path);
    const QByteArray statements = sql.toUtf8();
    return InAnotherProcess([&] {
        sqlite3* db = nullptr;
        // The program's full check of the file may still be reading it.
        const bool ok = sqlite3_open_v2(native.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
            && sqlite3_busy_timeout(db, 10000) == SQLITE_OK
            && sqlite3_exec(db, statements.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        return ok;
    });
}

// With no busy timeout, any lock held on the file, including a reader's, makes BEGIN EXCLUSIVE
// fail at once, and the answer is false.
bool FreeForAnotherWriter(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    return InAnotherProcess([&] {
        sqlite3* db = nullptr;
        const bool free = sqlite3_open_v2(native.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
            && sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK
            && sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        return free;
    });
}

LockProbe::LockProbe(QString path)
    : path_(std::move(path))
{
    onUnexpected = [](const QString& what) { ADD_FAILURE() << "unexpected prompt: " << what.toStdString(); };
}

void LockProbe::MsgBox(const QString& text)
{
    look(text);
    ScriptedPrompts::MsgBox(text);
}

MessageDialogSpec::Button LockProbe::ShowMessageDialog(const MessageDialogSpec& spec)
{
    look(spec.message);
    return ScriptedPrompts::ShowMessageDialog(spec);
}

// Checked before the recorded prompt answers, so whileLocked lists the texts that were shown while
// the file was locked.
void LockProbe::look(const QString& text)
{
    if (!FreeForAnotherWriter(path_))
        whileLocked << text;
}

bool WriteOverFromAnotherProcess(const QString& path, const QByteArray& bytes)
{
    const QByteArray native = QFile::encodeName(path);
    return InAnotherProcess([&] {
        // Truncates and rewrites the existing file in place instead of replacing it.
        const int fd = ::open(native.constData(), O_WRONLY | O_TRUNC);
        return fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    });
}

// Copies file, applies change to the copy, then puts back the four bytes at 24 and at 92 from the
// original; if change moved the counter from 5 to 6, the copy reads 5 again.
QByteArray CopyWithSameCounter(const QString& file, const QString& copy, const QString& change)
{
    const QByteArray original = FileBytes(file);
    QFile::remove(copy);
    WriteFile(copy, original);
    Exec(copy, change);
    QByteArray bytes = FileBytes(copy);
    // The change counter, and the counter for which the header's page count holds.
    for (const int at : {24, 92})
        bytes.replace(at, 4, original.mid(at, 4));
    WriteFile(copy, bytes);
    return bytes;
}

QByteArray CopyWithOtherLayout(const QString& file, const QString& copy, const QString& change)
{
    QFile::remove(copy);
    // Non-index entries come first, then indexes, each group in falling root page order, so
    // objects are created in the reverse of their page order in the original.
    const QStringList schema = Query(file, QStringLiteral("select sql from sqlite_master where sql is not null "
                                                          "order by type='index', rootpage desc"));
    for (const QString& sql : schema)
        Exec(copy, sql);
    const QStringList tables =
        Query(file, QStringLiteral("select name from sqlite_master where type='table' order by rootpage"));
    QString rows = QStringLiteral("attach '%1' as original;").arg(file);
    for (const QString& table : tables)
        rows += QStringLiteral("insert into main.%1 select * from original.%1 order by rowid;").arg(table);
    Exec(copy, rows + QStringLiteral("detach original;") + change);
    QByteArray bytes = FileBytes(copy);
    // The first 100 bytes, the file header, come from the original, while the pages after it keep
    // the copy's new layout.
    bytes.replace(0, 100, FileBytes(file).left(100));
    WriteFile(copy, bytes);
    return bytes;
}

ReadOnlyScope::ReadOnlyScope(const QString& path)
    : path_(path)
{
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
        | QFileDevice::ExeOther;
    // For a file, its parent folder is locked too, so nothing new can be made beside it.
    folder_ = QFileInfo(path_).isDir() ? path_ : QFileInfo(path_).absolutePath();
    QFile::setPermissions(path_, readOnly);
    QFile::setPermissions(folder_, readOnly);
    if (geteuid() == 0) {
        // Root ignores permissions; an unprivileged file-system identity does not.
        setfsgid(65534);
        setfsuid(65534);
        wasRoot_ = true;
    }
}

ReadOnlyScope::~ReadOnlyScope()
{
    // The identity comes back first, since the unprivileged one may not change the permissions
    // back.
    if (wasRoot_) {
        setfsuid(0);
        setfsgid(0);
    }
    // Restores a fixed set with owner write, not the permissions the file and folder had before.
    const QFileDevice::Permissions all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadOther | QFileDevice::ExeOther;
    QFile::setPermissions(folder_, all);
    QFile::setPermissions(path_, all);
}

} // namespace ModelTest
