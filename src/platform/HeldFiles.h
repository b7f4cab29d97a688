#pragma once
#include <QString>
#include <cstdint>
#include <optional>

// The files that this program's own database connections hold, by device and
// inode, so that whether one of ours holds a file is known without asking the
// system (whose table of locks does not show every holder); which of them ours
// read while another program writes them through its log; and whether another
// process holds a lock on a file. What the program knows of what happened to a
// file is the engine's KnownFile. Safe from any thread.
class HeldFiles {
public:
    struct Id {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        bool operator==(const Id&) const = default;
    };

    // The file the path leads to (links followed); nullopt when there is none.
    static std::optional<Id> Identify(const QString& path);
    // One more, or one fewer, connection of ours on the file.
    static void Add(const Id& id);
    static void Remove(const Id& id);
    // How many connections of ours hold the file.
    static int Count(const Id& id);
    static int Count(const QString& path);

    // One more, or one fewer, window of ours that reads the file while another
    // program's live connection writes it through its log.
    static void Join(const Id& id);
    static void Leave(const Id& id);
    static bool Joined(const QString& path);

    // Whether another process holds a lock on the byte at offset of the file at
    // path; nullopt when there is no such file or it cannot be asked. Asking
    // opens a descriptor of the file and closes it again, which drops every lock
    // this process holds on it: only for a file that no connection of ours holds.
    static std::optional<bool> LockedElsewhere(const QString& path, std::int64_t offset);
};
