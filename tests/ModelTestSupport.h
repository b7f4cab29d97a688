#pragma once
#include "platform/ScriptedPrompts.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <ostream>

// Readable QString values in failure messages; shared by the test helpers.
#ifndef HARNVELD_TEST_PRINTS_QSTRING
#define HARNVELD_TEST_PRINTS_QSTRING
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
#endif

// Helpers of the data-model tests: a private folder with database files in it, a
// look at a file through the engine directly, and a read-only view of files.
namespace ModelTest {

// A folder of its own for each test.
class Folder {
public:
    Folder();
    QString Path(const QString& name) const;

private:
    QTemporaryDir dir_;
};

// Runs statements on a database file through its own connection. Each row comes
// back as its values joined by "|" (null as "NULL").
QStringList Query(const QString& file, const QString& sql);
void Exec(const QString& file, const QString& sql);

QByteArray FileBytes(const QString& path);
void WriteFile(const QString& path, const QByteArray& bytes);
// Runs work in a child process, as another program; true when it ended well.
bool InAnotherProcess(const std::function<bool()>& work);
// Runs statements on the file as another program commits them, from a process of
// its own; true when they were committed.
bool CommitFromAnotherProcess(const QString& path, const QString& sql);
// Whether another process can take the file's write lock at once, and hold it
// alone (no reader's lock stands in the way of its commit either).
bool FreeForAnotherWriter(const QString& path);
// Writes bytes over the file in place, as cp does (the same inode, cut to nothing
// first), from a process of its own: this process's locks on the file stay.
bool WriteOverFromAnotherProcess(const QString& path, const QByteArray& bytes);
// The bytes of file with change applied to a copy of it (at copy), bearing the
// file's own change counter: another state of the same database, as a backup
// may hold it.
QByteArray CopyWithSameCounter(const QString& file, const QString& copy, const QString& change);
// The bytes of a copy of file (at copy) as another program may write it: its
// tables and indexes made in the reverse order, so that each begins on another
// page, then its rows as file holds them, with change applied; under the file's
// own header (change counter, page count, schema cookie). Of the file's size
// where change grows no table by a page.
QByteArray CopyWithOtherLayout(const QString& file, const QString& copy, const QString& change);

// Prompts that look, as each message comes up, whether another program could
// write the file meanwhile: a message shown while a unit of writes holds the
// engine's lock keeps every other program waiting for its answer. An unexpected
// prompt fails the test.
class LockProbe : public ScriptedPrompts {
public:
    explicit LockProbe(QString path);
    void MsgBox(const QString& text) override;
    MessageDialogSpec::Button ShowMessageDialog(const MessageDialogSpec& spec) override;
    // The messages shown while the file was locked.
    QStringList whileLocked;

private:
    void look(const QString& text);
    QString path_;
};

// While it lives, files of other owners cannot be written, even when the tests run
// as root (the file-system identity becomes an unprivileged one).
class ReadOnlyScope {
public:
    // Makes a folder, or a file and its folder, readable but not writable.
    explicit ReadOnlyScope(const QString& path);
    ~ReadOnlyScope();

private:
    QString path_;
    QString folder_;
    bool wasRoot_ = false;
};

} // namespace ModelTest
