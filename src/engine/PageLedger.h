#pragma once
#include "OwnCommits.h"

#include "platform/HeldFiles.h"

#include <cstdint>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_file;

// A digest of every page of its database file that a connection read or wrote,
// as the file holds it as far as the connection can tell. A connection opened
// through VfsName() keeps one for its main file. The engine drops its cache where
// the bytes of the header it reads as it takes its lock are not the ones it holds
// (a commit of another connection). Where that commit was another program's, the
// ledger forgets with it; where it was one of this program's connections' on the
// same file, or a run of them (OwnCommits), the ledger takes the pages they wrote
// and keeps the rest. So where the file was written without a commit, the ledger
// tells whether the pages the connection read are still the file's, also those
// read before another window's save.
//
// A watcher is asked, as the engine checks its cache against the file under its
// read lock (no commit of another connection can then be under way), what to make
// of the file, and is told when the connection's own writes have ended, before it
// lets go of its write lock.
class PageLedger {
public:
    enum class Judgement {
        Keep,   // the engine checks its cache as usual
        Drop,   // the engine drops its cache and reads the file anew
        Refuse, // the transaction does not begin (a read error)
    };
    class Watcher {
    public:
        virtual Judgement Judge() = 0;
        // After a Keep, where the file moved on from what the ledger holds through
        // commits of the program's own, the last of which left the count of writes
        // into the file at writes: Keep, or Refuse the transaction.
        virtual Judgement Followed(std::optional<std::uint64_t> writes) = 0;
        // The count of writes into the file, these included; none where unknown.
        virtual std::optional<std::uint64_t> Written() = 0;

    protected:
        ~Watcher() = default;
    };

    // The engine's file system through which a connection keeps a ledger; every
    // other call is the system's default one's.
    static const char* VfsName();
    // The ledger of the connection's main file; nullptr for a connection opened
    // through another file system.
    static PageLedger* Of(sqlite3* db);
    // The file under a ledger's handle, or the handle itself where it is none.
    static sqlite3_file* FileUnder(sqlite3_file* file);

    explicit PageLedger(sqlite3_file* file);
    ~PageLedger();
    PageLedger(const PageLedger&) = delete;
    PageLedger& operator=(const PageLedger&) = delete;

    // Whether every page in the ledger reads from the file as it did.
    bool StillReads() const;
    // The file's bytes and size, read past the ledger.
    bool ReadFile(std::int64_t offset, char* into, int bytes) const;
    std::int64_t FileSize() const;
    // nullptr for none.
    void SetWatcher(Watcher* watcher) { watcher_ = watcher; }
    // The file's identity, under which the connection's commits are told to the
    // program's other connections on it, and theirs are taken; none for neither.
    void ShareAs(const std::optional<HeldFiles::Id>& file);

    // What the engine read or wrote through its handle. For a read, rc is the
    // file's result, and the one returned goes to the engine.
    int EngineRead(void* data, int bytes, std::int64_t offset, int rc);
    void EngineWrote(const void* data, int bytes, std::int64_t offset);
    void EngineWriteFailed(int bytes, std::int64_t offset);
    void EngineTruncated(std::int64_t size);
    // level: the lock the engine keeps, SQLITE_LOCK_NONE to SQLITE_LOCK_EXCLUSIVE.
    void EngineUnlocks(int level);

private:
    using Header = OwnCommits::Header;
    void note(std::int64_t page, const unsigned char* data, std::uint64_t digest);
    void unknown(int bytes, std::int64_t offset);
    // Whether the ledger followed commits of the program's own, the last of which is given.
    bool checked(const unsigned char* now, bool keep, std::optional<std::uint64_t>* writes);
    bool follow(const Header& now, std::optional<std::uint64_t>* writes);
    void committed(std::optional<std::uint64_t> writes);
    void dropFrom(std::int64_t size);
    void forget();

    sqlite3_file* file_;
    int pageSize_ = 0;
    std::vector<std::uint64_t> digests_; // by page, from page 1; 0 for one not read
    // The bytes the engine compares as it takes its lock: as it holds them (those
    // of page 1 as it last read or wrote it), and as the file held them where the
    // digests were taken.
    Header held_{};
    Header described_{};
    bool holding_ = false;
    bool wrote_ = false; // since the last unlock
    Watcher* watcher_ = nullptr;

    // The connection's own commits. The engine checks its cache once it holds its
    // read lock; what it writes before (a journal played back) is no commit.
    std::optional<HeldFiles::Id> shared_;
    bool checked_ = false; // since the engine last let go of every lock
    Header known_{};       // the file's, at the check or the connection's own last commit
    OwnCommits::Commit writing_;
    bool wrotePageOne_ = false;
    bool rollbackMode_ = false; // as page 1 says, where last read or written
    bool tooLarge_ = false;
};
