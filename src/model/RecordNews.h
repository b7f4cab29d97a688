#pragma once
#include "platform/HeldFiles.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

// News between the windows of this program that have one database file open
// (the same file on disk, by device and inode, whatever path or link opened it):
// which record one of them saved or deleted, or that one of them found the file
// replaced by another program; and the news of another program's save, which
// the file's KnownFile saw. The news of windows goes from window to window inside
// the program, at once; the file carries nothing of it. Another program's save
// is looked for shortly after the kernel tells a write into the file (while none
// comes, nothing is read), and whenever LookNow is called (a window of the
// program activated); it reaches every listener on the file. What the news means
// to the windows is WindowNews's to decide.
class RecordNews {
public:
    // Replaced: another program wrote over the whole file in place; no table or key.
    // SavedElsewhere: another program saved into the file (or a copy with another
    // change counter was put in its place); no table or key.
    enum class Change { Saved, Deleted, Replaced, SavedElsewhere };
    struct Item {
        QString table;   // "Props" or "Profile"
        int32_t key = 0; // 0: new records whose keys are not told (an import)
        Change change = Change::Saved;
    };
    using Receiver = std::function<void(const Item&)>;

    RecordNews() = default;
    ~RecordNews(); // stops listening
    RecordNews(const RecordNews&) = delete;
    RecordNews& operator=(const RecordNews&) = delete;

    // Hears the news of the others on the file that path leads to, from now on;
    // hears nothing when path leads to no file.
    void Listen(const QString& path, Receiver receiver);
    void Stop();
    // Tells every other listener on the same file, in the order they began to listen.
    void Tell(const Item& item) const;
    // How many others listen on the same file.
    int Others() const;
    // Looks now for another program's save into every file listened on, and tells
    // it; not while a modal dialog waits for an answer (the look comes again then).
    static void LookNow();
    // How long after the kernel tells a write the look comes. Returns the old one.
    static int SetLookDelayMs(int ms);

private:
    std::optional<HeldFiles::Id> file_;
    Receiver receiver_;
};
