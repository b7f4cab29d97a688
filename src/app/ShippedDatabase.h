#pragma once
#include <QHash>
#include <QString>

// The database that ships with the program, built from the text files of a data
// folder: airfoils/*.prf, each with an optional picture of the same base name
// (*.png), and propellers/*.prp, read and stored the same way as a folder import.
// What a propeller file cannot carry, its airfoil and its speed of rotation, comes
// from the side file propellers/airfoils.txt when there is one.
class ShippedDatabase {
public:
    enum class Result { Built, AlreadyThere, Failed };

    // A propeller's entry of the side file.
    struct Link {
        QString airfoil; // the airfoil's name as its polar file gives it
        int rpm = 0;
    };

    // Builds target from dataFolder unless a file already stands there: that one
    // is the user's working database and is never touched. The database is made
    // under a temporary name and renamed at the end, so a failed build leaves no file.
    static Result Build(const QString& dataFolder, const QString& target, QString* error = nullptr);

    // The side file's entries by propeller file name. Each line that is not empty
    // and does not start with "#" reads "<file name> <rpm> <airfoil name>"; the
    // airfoil name is the rest of the line. False with the reason for a line that
    // does not read so, or a file that cannot be read.
    static bool ReadLinks(const QString& path, QHash<QString, Link>& links, QString* error);

    // The side file's name in the propeller folder.
    static QString LinkFileName();
};
