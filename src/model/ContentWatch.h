#pragma once
#include "platform/ContentWrites.h"

#include <cstdint>
#include <optional>

struct sqlite3;
class PageLedger;

// Whether the content of a connection's file was written, since the connection
// last looked, by anything but a commit through the engine: a copy written over
// it in place, which keeps the header's change counter (and so the engine's
// cache of the file) as it was. In rollback mode every commit through the engine
// moves that counter; the kernel tells a write of content from a change of times,
// mode or links, and where it cannot, a change of size is what counts. A file in
// write-ahead mode is left to the engine, whose log tells its readers what
// changed. A write that left every page the connection may hold as it read it (a
// transaction of another program's rolled back) changed nothing it holds, and is
// none. The file is read through the connection's own handle; a look costs a few
// system calls and reads nothing while nothing was written. Where the kernel lost
// its notifications (an overflow of its queue), what happened cannot be known:
// the file is then taken as it now stands.
class ContentWatch {
public:
    enum class Finding {
        Same,      // written, if at all, through commits
        Rewritten, // written without a commit, and no longer what the connection read
        Unsettled, // written while a journal stands beside it: the engine settles that first
        Unknown,   // perhaps written while the kernel's notifications were lost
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
    // Before a statement that begins a transaction of its own. Same, Rewritten and
    // Unknown take what the file holds now as seen.
    Finding Look();

private:
    struct Seen {
        ContentWrites::Tally writes;
        std::int64_t size = -1;
        std::optional<std::uint32_t> counter;
        bool logged = false; // in write-ahead mode
    };
    Seen now() const;

    sqlite3* db_ = nullptr;
    PageLedger* ledger_ = nullptr; // of what the connection read, where it keeps one
    std::optional<ContentWrites::Watch> watch_;
    Seen seen_;
};
