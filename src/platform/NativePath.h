#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class QFile;

// File names as the system stores them. On Unix a name is bytes and need not be
// UTF-8; such a name keeps each stray byte as a lone surrogate (U+DC80 + byte), so
// it goes through a QString and back to the same bytes.
namespace NativePath {

QString FromNative(const QByteArray& bytes);
QByteArray ToNative(const QString& path);

// The name for a message: stray bytes and control characters as \xHH.
QString Readable(const QString& name);

// Opens file, which is not open, for reading by the path's own bytes; false with
// the system's text in error. Only a regular file (or a link to one) is opened: a
// folder, pipe or device is refused without waiting for a writer.
bool OpenForReading(QFile& file, const QString& path, QString* error);
// The same as a descriptor of the system's, which the caller closes; -1 with the
// system's text in error.
int OpenDescriptor(const QString& path, QString* error);

// Why the file could not be opened for reading (mode R_OK) or writing (W_OK),
// found without opening it: it is missing, a folder, not a regular file, or the
// user may not. Empty when nothing stands in the way.
QString AccessProblem(const QString& path, int mode);
// Why this user could not remove the file from its folder where the folder's
// sticky bit keeps the files of others; empty otherwise (a folder that cannot be
// written says so when a file is made in it).
QString RemovalProblem(const QString& path);

// The names of the regular files in folder (links followed), every name whatever
// its bytes, in no particular order; empty when folder cannot be listed.
QStringList FileNames(const QString& folder);

// The full paths of those files of folder whose names keep accepts, sorted by name.
QStringList FilePaths(const QString& folder, const std::function<bool(const QString&)>& keep);

bool IsFolder(const QString& path);

} // namespace NativePath
