#pragma once
#include "platform/ContentWrites.h"

#include <cstdint>
#include <optional>

struct sqlite3;

// Whether the content of a connection's file was written, since the connection
// last looked, by anything but a commit through the engine: a copy written over
// it in place, which keeps the header's change counter (and so the engine's
// cache of the file) as it was. In rollback mode every commit through the engine
// moves that counter; the kernel tells a write of content from a change of times,
// mode or links, and where it cannot, a change of size is what counts. A file in
// write-ahead mode is left to the engine, whose log tells its readers what
// changed. The file is read through the connection's own handle; a look costs a
// few system calls and reads nothing while nothing was written.
class ContentWatch {
public:
    enum class Finding {
        Same,      // written, if at all, through commits
        Rewritten, // written without a commit
        Unsettled, // written while a journal stands beside it: the engine settles that first
    };

    ContentWatch() = default;
    ~ContentWatch();
    ContentWatch(const ContentWatch&) = delete;
    ContentWatch& operator=(const ContentWatch&) = delete;

    // Watches the connection's file from now on, taking what it holds now as seen.
    void Start(sqlite3* db);
    void Stop();
    // What the file holds now is what the connection holds: after its own commits.
    void Mark();
    // Before a statement that begins a transaction of its own. Same and Rewritten
    // take what the file holds now as seen.
    Finding Look();

private:
    struct Seen {
        std::uint64_t writes = 0;
        std::int64_t size = -1;
        std::optional<std::uint32_t> counter;
        bool logged = false; // in write-ahead mode
    };
    Seen now() const;

    sqlite3* db_ = nullptr;
    std::optional<ContentWrites::Watch> watch_;
    Seen seen_;
};
