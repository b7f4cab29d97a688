#pragma once
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

// Copies made beside a user's file, as a new file that never replaces another.
// The source is read through a reader, so that a file another part of the
// program holds open may be read through that part's own handle.
class FileCopy {
public:
    // Fills bytes at offset of the source; false when it cannot.
    using Reader = std::function<bool(std::int64_t offset, char* into, std::int64_t bytes)>;
    // Told the bytes copied so far, and once more when they are on the disk.
    using Step = std::function<void(std::int64_t done)>;

    // size bytes read through read into a new file at to, with the permission bits
    // mode, on the disk before this returns. nullopt when done; otherwise the
    // system's reason, and nothing is left at to. Where to already stands, the
    // reason is EEXIST's text and existed is set.
    static std::optional<QString> Copy(const Reader& read, std::int64_t size, const QString& to, unsigned mode,
                                       const Step& step = {}, bool* existed = nullptr);
    // The file at from (not a database that a connection may hold) copied so.
    static std::optional<QString> CopyFile(const QString& from, const QString& to, bool* existed = nullptr);

    // A copy is written under a name of its own in folder (".hv-copy-PID-XXXXXX",
    // which no copy's own name takes) and takes its name only when whole, so that
    // one cut short never passes for a copy.
    static QString TemporaryName(const QString& folder);
    // The file at temporary takes the name to, where nothing stands yet (existed
    // set otherwise, and it keeps its name). nullopt when done; otherwise the
    // system's reason. The folder is not synced here.
    static std::optional<QString> Publish(const QString& temporary, const QString& to, bool* existed = nullptr);
    // Removes, in folder, what copies cut short (the program killed, the power
    // lost) left under their temporary names: those of this user whose process
    // no longer runs and that have not changed for a minute.
    static void RemoveStale(const QString& folder);
    // Whether the regular file at path holds exactly the size bytes read through read.
    static bool Same(const Reader& read, std::int64_t size, const QString& path);

    // The room left for this user in folder, in bytes; -1 when unknown.
    static std::int64_t FreeBytes(const QString& folder);
    // For tests: the room reported instead, until reset with an empty function.
    static void SetFreeBytesProbe(std::function<std::int64_t(const QString&)> probe);

    // A file name of stem + tail, the stem cut (at a character) so that the name
    // keeps within the system's limit on a name's length.
    static QString NameWithin(const QString& stem, const QString& tail);
};
