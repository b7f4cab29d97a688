#pragma once
#include "KnownFile.h"
#include "PageLedger.h"

#include "platform/ContentWrites.h"

#include <QByteArray>
#include <cstdint>
#include <memory>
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
// changed nothing it holds, and is none. A file in write-ahead mode is left to
// the engine, whose log tells its readers what changed.
//
// The look is taken where no commit of another connection can be half written:
// as the engine checks its cache against the file under its read lock, once a
// journal a crash left has been played (the connection's PageLedger asks), and
// at the start, under that lock too. After the connection's own writes, before
// it lets go of its write lock, the pages it wrote must read back as written:
// what the file then holds is what it holds. Where the kernel lost its
// notifications (an overflow of its queue), what happened cannot be known: the
// engine then reads the file anew, as it now stands. A replacement found keeps
// every transaction of the connection from beginning until it is taken up (the
// connection closed); one found by another connection of ours on the same file
// counts as found here. A look costs a few system calls and reads nothing while
// nothing was written.
//
// What the program knows of the file beyond this connection (the writes seen,
// the commits of its other connections, a replacement they found, other
// programs' saves) is the file's KnownFile, which every watch on it shares.
//
// A connection that reads the file as it stands takes no lock and never checks
// its cache: any write into the file, commits too, changes what it reads under
// it. Its caller asks around each statement whether the file was written.
class ContentWatch final {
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
    // The file's knowledge, shared with every other watch on it; nullptr while
    // nothing is watched, or the file could not be named.
    const std::shared_ptr<KnownFile>& Known() const { return known_; }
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

    // --- What the connection's ledger asks, and tells ---
    // As the engine checks its cache against the file under its read lock.
    PageLedger::Judgement Judge();
    // After a Keep, where the file moved on from what the ledger holds through a
    // run of commits of the program's own: Keep, or Refuse the transaction.
    PageLedger::Judgement Followed(const std::vector<std::shared_ptr<const KnownFile::Commit>>& run);
    // The count of writes into the file as last looked at; none where unknown.
    std::optional<std::uint64_t> Counted() const;
    // The connection's own writes have ended, under its write lock: the count of
    // writes into the file, these included.
    std::optional<std::uint64_t> Written();
    // The pages the connection's own commit wrote no longer read as written: a
    // copy landed while it wrote.
    void CommitOverwritten();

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
        KnownFile::Header checked{}; // the bytes the engine compares as it takes its lock
    };
    Seen now() const;
    // Nothing written since the last look, as far as the kernel, or else the size, tells.
    bool unwritten() const;
    Finding look();
    // Whether the pages that every connection of ours on the file read still read
    // as they did (or as the program's own commits wrote them).
    bool stillRead() const;
    // A replacement found by this connection's own look.
    void foundReplaced();

    sqlite3* db_ = nullptr;        // read as it stands
    PageLedger* ledger_ = nullptr; // otherwise
    std::shared_ptr<KnownFile> known_;
    bool counted_ = false; // the kernel tells the file's writes
    Seen seen_;
    std::optional<std::uint64_t> before_; // the writes counted at the look before the last
    int replacements_ = 0; // found by our connections, as last seen
    bool replaced_ = false;
    bool changed_ = false; // as it stands
};
