#pragma once
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

// Writes into the content of files, by any process, as the kernel tells them:
// a write or a truncation counts; a change of times, mode or links (touch, chmod,
// a hard link) does not. One notification queue serves the whole process, and a
// file watched twice (two connections, or two names of one file) is watched once.
// When that queue overflows, the kernel drops what came after: whether a file was
// written then cannot be known, which the count of overflows tells apart from a
// write. Safe from any thread.
class ContentWrites {
public:
    using Watch = int;
    struct Tally {
        std::uint64_t writes = 0;    // into the file
        std::uint64_t overflows = 0; // of the queue, for every file alike
        bool operator==(const Tally&) const = default;
    };

    // Starts counting the writes into the file at path; nullopt where the system
    // cannot tell them (no such file, or no notification left for this user).
    static std::optional<Watch> Start(const QString& path);
    // While set, Start gives nullopt, as where the user's limit of notification
    // queues or watches is reached: for tests of what follows. Returns the old
    // setting.
    static bool SetStartRefused(bool refused);
    static void Stop(Watch watch);
    // The writes seen into the file since it was first watched (writes that follow
    // each other with nothing between may count once), and the overflows since the
    // process began.
    static Tally Count(Watch watch);
    // Calls onWrites on the application's thread, from its event loop, each time
    // the kernel has told writes into watched files (or an overflow), once they
    // are counted; nothing runs and nothing is read while none come. nullptr stops
    // it. For the application's thread only.
    static void Notify(std::function<void()> onWrites);
};
