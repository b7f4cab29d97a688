#include "TypedName.h"

#include "NativePath.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>

namespace TypedName {

QString ExpandHome(const QString& typed)
{
    if (!typed.startsWith(QLatin1Char('~')))
        return typed;
    const qsizetype slash = typed.indexOf(QLatin1Char('/'));
    const QString user = typed.mid(1, slash < 0 ? -1 : slash - 1);
    const QString rest = slash < 0 ? QString() : typed.mid(slash);
    if (user.isEmpty())
        return QDir::homePath() + rest;
    // A name that is no user's stays a name.
    const struct passwd* entry = ::getpwnam(NativePath::ToNative(user).constData());
    if (entry == nullptr || entry->pw_dir == nullptr)
        return typed;
    return NativePath::FromNative(QByteArray(entry->pw_dir)) + rest;
}

namespace {

// The folder nearest the root that the path needs and that is missing, or that
// stands there as something else; empty when the path's folder is there, or when
// the system does not say (the write tells why then).
struct Missing {
    QString folder;
    bool somethingElse = false;
};

Missing missingFolder(const QString& path)
{
    Missing missing;
    for (QFileInfo folder(QFileInfo(path).absolutePath()); !folder.isRoot(); folder.setFile(folder.absolutePath())) {
        struct stat status {};
        if (::stat(NativePath::ToNative(folder.absoluteFilePath()).constData(), &status) == 0) {
            if (!S_ISDIR(status.st_mode))
                missing = {folder.absoluteFilePath(), true};
            return missing;
        }
        if (errno != ENOENT && errno != ENOTDIR)
            return {};
        missing = {folder.absoluteFilePath(), false};
    }
    return missing;
}

} // namespace

Outcome Resolve(const QString& folder, const QString& typed, Purpose purpose, const QString& defaultSuffix)
{
    QString path = QDir::cleanPath(QDir(folder).absoluteFilePath(ExpandHome(typed)));
    if (NativePath::IsFolder(path))
        return {Outcome::Kind::Folder, path, QString()};
    QString name = QFileInfo(path).fileName();
    if (purpose == Purpose::Open) {
        if (QFileInfo::exists(path))
            return {Outcome::Kind::File, path, QString()};
        // As Qt's own dialog words it, with the name as typed.
        return {Outcome::Kind::Refused, QString(),
                QStringLiteral("%1\nFile not found.\nPlease verify the correct file name was given.")
                    .arg(NativePath::Readable(name))};
    }
    if (!defaultSuffix.isEmpty() && !name.contains(QLatin1Char('.'))) {
        path += QLatin1Char('.') + defaultSuffix;
        name = QFileInfo(path).fileName();
        if (NativePath::IsFolder(path))
            return {Outcome::Kind::Folder, path, QString()};
    }
    const Missing missing = missingFolder(path);
    if (!missing.folder.isEmpty()) {
        return {Outcome::Kind::Refused, QString(),
                QStringLiteral("\"%1\" cannot be saved: the folder \"%2\" %3.")
                    .arg(NativePath::Readable(name), NativePath::Readable(missing.folder),
                         missing.somethingElse ? QStringLiteral("is not a folder") : QStringLiteral("does not exist"))};
    }
    return {Outcome::Kind::File, path, QString()};
}

} // namespace TypedName
