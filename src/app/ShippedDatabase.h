#pragma once
#include <QHash>
#include <QString>

// The database that ships with the program, built from the text files of a data
// folder: airfoils/*.prf, each with an optional picture of the same base name
// (*.png), and propellers/*.prp, read and stored the same way as a folder import.
// What a propeller file cannot carry, its airfoil and its speed of rotation, comes
// from the links file propellers/links.txt, which must be there.
class ShippedDatabase {
public:
    enum class Result { Built, AlreadyThere, Failed };

    // A propeller's entry of the links file.
    struct Link {
        QString airfoilFile; // the polar file of its airfoil, in the airfoil folder
        int rpm = 0;
    };

    // Builds target from dataFolder unless a file already stands there: that one
    // is the user's working database and is never touched, unless it is empty. The
    // database is made under a temporary name (target.<pid>.part) and renamed at the
    // end, so a failed build leaves no file; parts that earlier builds left behind
    // are removed unless their process still runs.
    static Result Build(const QString& dataFolder, const QString& target, QString* error = nullptr);

    // The links file's entries by propeller file name. Each line that is not blank
    // and does not start with "#" reads "propeller-file airfoil-file rpm", the files
    // named without folder and the rpm in digits only, above 0. False with the
    // reason, naming the file and the line, for a line that does not read so, or
    // for a file that cannot be read or is no regular file.
    static bool ReadLinks(const QString& path, QHash<QString, Link>& links, QString* error);

    // The links file's name in the propeller folder.
    static QString LinkFileName();
};
