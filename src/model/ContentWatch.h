#pragma once
#include "engine/PageLedger.h"
#include "platform/ContentWrites.h"
#include "platform/HeldFiles.h"

#include <QByteArray>
#include <cstdint>
#include <optional>

struct sqlite3;

// Whether the content of a connection's file was written, since the connection
// last looked, by anything but a commit through the engine: a copy written over
// it in place, which keeps the header's change counter (and so the engine's
// cache of the file) as it was. In rollback mode every commit through the engine
// moves that counter; the kernel tells a write of content from a change of times,
// mode or links, and where it cannot, a change of size is what counts. A write
// that left every page the connection read as it read it, or as the program's
// own commits since wrote it (a transaction of another program's rolled back),
// changed nothing it holds, and is none. A file in
// write-ahead mode is left to the engine, whose log tells its readers what
// changed.
//
// The look is taken where no commit of another connection can be half written:
// as the engine checks its cache against the file under its read lock, once a
// journal a crash left has been played (PageLedger's watcher). After the
// connection's own writes, before it lets go of its write lock, what the file
// holds is what it holds. Where the kernel lost its notifications (an overflow of
// its queue), what happened cannot be known: the engine then reads the file anew,
// as it now stands. A replacement found keeps every transaction of the connection
// from beginning until it is taken up (the connection closed); one found by
// another connection of ours on the same file counts as found here. A look costs a few
// system calls and reads nothing while nothing was written.
//
// A connection that reads the file as it stands takes no lock and never checks
// its cache: any write into the file, commits too, changes what it reads under
// it. Its caller asks around each statement whether the file was written.
class ContentWatch final : private PageLedger::Watcher {
public:
    ContentWatch() = default;
    ~ContentWatch();
    ContentWatch(const ContentWatch&) = delete;
    ContentWatch& operator=(const ContentWatch&) = delete;

    // Watches the connection's file from now on, taking what it holds now as
    // seen; a connection without a ledger (one that reads the file as it stands)
    // is not looked at.
    void Start(sqlite3* db);
    void Stop();
    // A replacement found and not yet taken up.
    bool Replaced() const { return replaced_; }
    // For a connection that reads the file as it stands: whether anything wrote
    // into the file since the start (where the kernel's notifications were lost,
    // a change of its size or first bytes tells).
    bool Changed();
    // Before the commit of a unit of writes that holds the engine's write lock,
    // so that no other connection can have written the file since the unit began:
    // false (a replacement found) where something else wrote it and a page the
    // connection holds no longer reads as it did.
    bool MayCommit();

private:
    enum class Finding {
        Same,      // written, if at all, through commits, or left as the connection read it
        Rewritten, // written without a commit, and no longer what the connection read
        Unknown,   // perhaps written while the kernel's notifications were lost
    };
    struct Seen {
        ContentWrites::Tally writes;
        std::int64_t size = -1;
        std::optional<std::uint32_t> counter;
        bool logged = false; // in write-ahead mode
        QByteArray header;   // as it stands, without notifications
    };
    Seen now() const;
    // Nothing written since the last look, as far as the kernel, or else the size, tells.
    bool unwritten() const;
    Finding look();
    PageLedger::Judgement Judge() override;
    PageLedger::Judgement Followed(std::optional<std::uint64_t> writes) override;
    std::optional<std::uint64_t> Written() override;
    // A replacement found by this connection's own look.
    void foundReplaced();

    sqlite3* db_ = nullptr;        // read as it stands
    PageLedger* ledger_ = nullptr; // otherwise
    std::optional<ContentWrites::Watch> watch_;
    Seen seen_;
    std::optional<HeldFiles::Id> file_;
    int replacements_ = 0; // found by our connections, as last seen
    bool replaced_ = false;
    bool changed_ = false; // as it stands
};
