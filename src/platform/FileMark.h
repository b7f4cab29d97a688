#pragma once
#include "ContentWrites.h"

#include <QByteArray>
#include <cstdint>
#include <optional>

// A file at one moment, as its name tells it (the file it leads to, its size,
// the times its content and its inode last changed) and, where it is watched,
// the kernel's count of writes into it: so that a reader can ask afterwards
// whether anything wrote, cut, grew or renamed it while it read. Costs one look
// at the name and, with a watch, one at the notification queue.
class FileMark {
public:
    enum class Since {
        Quiet,   // nothing changed
        Touched, // its times only, and the kernel counts every write: none came (a touch, a mode, a link)
        Unsure,  // its times only, where the kernel's count cannot tell (no watch, or notifications lost)
        Written, // written, cut or grown
        Renamed, // the name leads to another file, or to none
    };

    FileMark() = default;
    // The file at path (as the system spells it: NativePath) now; watch: the
    // kernel's count of writes into it, where kept; counter: the change counter
    // of its header, where its reader read it.
    static FileMark Take(const QByteArray& path, std::optional<ContentWrites::Watch> watch = std::nullopt,
                         std::optional<std::uint32_t> counter = std::nullopt);

    bool Valid() const { return valid_; }
    const std::optional<std::uint32_t>& Counter() const { return counter_; }
    // What happened to the file since this mark, as the name now tells it. A write
    // that the kernel tells of as its call ends shows in the file's times first:
    // where only they moved, its count is asked again a moment later.
    Since Now() const;
    // The same, and where nothing happened, a few moments later: a copy that is
    // still being written shows by then.
    Since Soon() const;

private:
    Since compared(const FileMark& now) const;

    QByteArray path_;
    std::optional<ContentWrites::Watch> watch_;
    std::optional<std::uint32_t> counter_;
    ContentWrites::Tally writes_;
    bool valid_ = false;
    bool exists_ = false;
    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;
    std::int64_t size_ = -1;
    std::int64_t modified_ = 0; // ns
    std::int64_t changed_ = 0;  // ns
};
