#pragma once
#include <QString>

// Folders ".hv-recovery-XXXXXX" in which earlier versions of the program tried a
// recovery on a full copy of a database. One that a kill left behind is removed
// once no program can still be using it.
class TrialFolders {
public:
    // Removes, in folder, those of this user, an hour old or more, that hold
    // nothing but the trial's own files.
    static void RemoveStale(const QString& folder);
};
