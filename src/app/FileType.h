#pragma once
#include <QString>
#include <QStringList>

// A named kind of file: its name extensions (";"-separated, with the dot), Mac type
// and creator. Registered types are what dialogs filter on and what a file is
// matched against, by its name extension.
class FileType {
public:
    QString Name;
    QString Extensions;
    QString MacType;
    QString MacCreator;

    QStringList ExtensionList() const;
    // Adds the type to the registry (once per name).
    void Register() const;

    static const FileType* Find(const QString& name);
    // The name of the first registered type whose extension the path has, or empty.
    static QString TypeOfPath(const QString& path);
    // A Qt dialog name filter for the named types ("hvdata" gives "hvdata (*.rpd)").
    static QString DialogFilter(const QStringList& typeNames);
    static void ClearRegistry();
};
