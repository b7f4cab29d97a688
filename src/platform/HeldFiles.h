#pragma once
#include <QString>
#include <cstdint>
#include <optional>

// The files that this program's own database connections hold, by device and
// inode, so that whether one of ours holds a file is known without asking the
// system (whose table of locks does not show every holder). Safe from any thread.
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
};
