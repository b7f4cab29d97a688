#pragma once
#include <QString>

// What a name typed into a file dialog names: the one rule for every typed name.
// The text is taken as typed, quotes and all; only a leading "~" (the home
// folder) or "~user" (that user's home folder) is read, as the shell reads it.
// A relative name is taken in the dialog's folder.
namespace TypedName {

enum class Purpose { Open, Save };

struct Outcome {
    enum class Kind { File, Folder, Refused };
    Kind kind = Kind::Refused;
    QString path;    // File: the file chosen; Folder: the folder to show
    QString message; // Refused: why, naming what was typed
};

// The typed text with a leading "~" or "~user" read.
QString ExpandHome(const QString& typed);

// A save adds defaultSuffix to a name without any dot, and is refused where the
// folder it goes in is missing (the message names that folder). An open is
// refused for a name that leads to no file. A name that leads to a folder shows
// that folder.
Outcome Resolve(const QString& folder, const QString& typed, Purpose purpose, const QString& defaultSuffix);

} // namespace TypedName
