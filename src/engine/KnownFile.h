#pragma once
#include "platform/ContentWrites.h"
#include "platform/HeldFiles.h"

#include <QString>
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class PageLedger;

// One database file as this program knows it, by device and inode, shared by
// every connection of the program that watches it (ContentWatch): the writes the
// kernel told into it, the commits the program's own connections made, a
// replacement one of them found, the write-ahead logs the program read it through
// and left to another process, and the saves of other programs seen since. The
// engine's floor keeps it; the floors above ask it, and are never called from it.
// Safe from any thread.
class KnownFile {
public:
    using Id = HeldFiles::Id;
    // The bytes of the header that the engine compares as it takes its lock: the
    // change counter and the three words after it.
    using Header = std::array<unsigned char, 16>;
    static constexpr std::int64_t kHeaderAt = 24;

    // One commit of the program's own, as the connection that made it knows it:
    // the header's bytes before and after, the pages it wrote with their digests,
    // where it cut the file, and the writes into the file the kernel had told as
    // it began and right after it. Another connection of ours whose last look came
    // before it can take it for what it is, where another program's commit leaves
    // it knowing nothing.
    struct Commit {
        Header before{};
        Header after{};
        int pageSize = 0;
        std::int64_t cutTo = -1; // the file's size once cut; -1 where it was not
        // None where the kernel could not tell.
        std::optional<std::uint64_t> writesBefore;
        std::optional<std::uint64_t> writesAfter;
        // By page, from page 0, in the order written; a digest of 0 for a page
        // written otherwise than whole.
        std::vector<std::pair<std::uint32_t, std::uint64_t>> pages;
    };
    // A commit with more pages than this is not kept: the pages of the commits
    // kept for one file stay within it too.
    static constexpr std::size_t kMostPages = std::size_t(1) << 16;
    static constexpr std::size_t kMostCommits = 32;

    // The file's knowledge. A watcher joins with the path it opened the file by,
    // and leaves again: the file's writes are counted while one watches (or holds
    // it), and the history of commits is kept while two watch. What outlives them
    // is small: the replacements found and the logs left.
    static std::shared_ptr<KnownFile> Of(const Id& id);
    // ledger: the connection's, where it has one of the pages it read.
    void Join(const QString& path, const PageLedger* ledger = nullptr);
    void Leave(const PageLedger* ledger = nullptr);
    // The file's writes go on being counted while one holds it, also between one
    // connection to it and the next (a session that opens the file anew).
    void Hold(const QString& path);
    void Release();
    // The kernel's count of the file's writes, while it is watched or held; none
    // where it cannot tell.
    std::optional<ContentWrites::Watch> Watch() const;

    const Id& Identity() const { return id_; }

    // --- Writes into its content ---
    // The writes and overflows the kernel told since the file was first watched;
    // none where it cannot tell (no notification left for this user).
    std::optional<ContentWrites::Tally> Writes() const;

    // --- The program's own commits ---
    void AddCommit(Commit commit);
    // The commits that lead the file, one after the other, from the header bytes
    // before to those after, oldest first; none where no unbroken run of kept
    // commits does (another program's commit among them, or one no longer kept).
    std::vector<std::shared_ptr<const Commit>> Between(const Header& before, const Header& after) const;

    // --- Another program's saves ---
    // The header's bytes as a connection of ours saw them, under the engine's lock
    // or at a look of the file's first bytes: where they differ from what the
    // program last knew the file to hold, and no run of its own commits leads
    // there, another program saved. Own: as the program's own commit left them.
    void Saw(const Header& now, bool own = false);
    // How many saves of other programs were seen since the process began.
    std::uint64_t OthersSaves() const;
    // A look at the file's first bytes, outside the engine's lock, through a
    // connection of ours (Saw); nothing is read while nothing was written since
    // the last look. For the thread the connections live on.
    void LookForSaves();

    // Whether every page that a connection of ours on the file read still reads
    // as it did, or as the program's own commits since wrote it, where the
    // header now holds now: a write without a commit that changed a page one of
    // them read replaced the file for all of them. For the thread the
    // connections live on.
    bool StillRead(const Header& now, const PageLedger* except = nullptr) const;

    // --- A replacement ---
    // A connection of ours found the file written otherwise than by commits and
    // no longer what it read: what the others read of it before is no longer in
    // it either, and no commit kept tells what it holds.
    void FoundReplaced();
    int Replacements() const;

    // --- Logs left ---
    // A write-ahead log of these salts that the program read the file through, or
    // wrote it through, and left unplayed at its last close because another
    // process held it; a later open of this run may play it.
    void LeftLog(std::uint64_t salts);
    bool LogLeft(std::uint64_t salts) const;

    explicit KnownFile(const Id& id);
    KnownFile(const KnownFile&) = delete;
    KnownFile& operator=(const KnownFile&) = delete;
    ~KnownFile();

private:
    std::vector<std::shared_ptr<const Commit>> between(const Header& before, const Header& after) const;

    const Id id_;
    mutable std::mutex mutex_;
    void begin(const QString& path);
    void end();

    int watchers_ = 0;
    int holders_ = 0;
    std::vector<const PageLedger*> ledgers_;
    std::optional<ContentWrites::Watch> watch_;
    std::size_t pages_ = 0;
    std::deque<std::shared_ptr<const Commit>> commits_; // oldest first
    std::optional<Header> known_; // what the program last knew the file to hold
    std::uint64_t othersSaves_ = 0;
    std::optional<ContentWrites::Tally> looked_; // the writes at the last look for saves
    int replacements_ = 0;
    std::vector<std::uint64_t> logsLeft_;
};
