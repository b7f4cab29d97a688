/*
 * Keeps one process-wide list of file types in registration order and answers lookups from it: by
 * name (case-insensitive), by path suffix, and as Qt dialog filter text.
 */
#include "FileType.h"

#include <vector>

namespace {
std::vector<FileType>& registry()
{
    static std::vector<FileType> types;
    return types;
}
} // namespace

QStringList FileType::ExtensionList() const
{
    QStringList out;
    // Empty pieces are skipped, so a type with empty Extensions yields no extensions at all.
    for (const QString& e : Extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        out << e.trimmed();
    return out;
}

void FileType::Register() const
{
    if (!Find(Name))
        registry().push_back(*this);
}

const FileType* FileType::Find(const QString& name)
{
    for (const FileType& t : registry())
        if (t.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

QString FileType::TypeOfPath(const QString& path)
{
    for (const FileType& t : registry())
        for (const QString& e : t.ExtensionList())
            if (path.endsWith(e, Qt::CaseInsensitive))
                return t.Name;
    return QString();
}

QString FileType::DialogFilter(const QStringList& typeNames)
{
    QStringList filters;
    for (const QString& name : typeNames) {
        const FileType* t = Find(name);
        if (!t)
            continue;
        QStringList patterns;
        for (const QString& e : t->ExtensionList())
            patterns << QLatin1Char('*') + e;
        // A type with no extensions filters as all files, e.g. "text" gives "text (*)".
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        filters << QStringLiteral("%1 (%2)").arg(t->Name, patterns.join(QLatin1Char(' ')));
    }
    return filters.join(QStringLiteral(";;"));
}

void FileType::ClearRegistry()
{
    registry().clear();
}
