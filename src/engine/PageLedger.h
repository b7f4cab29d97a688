#pragma once
#include "KnownFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ContentWatch;
struct sqlite3;
struct sqlite3_file;

// A digest of every page of its database file that a connection read or wrote,
// as the file holds it as far as the connection can tell. A connection opened
// through VfsName() keeps one for its main file. The engine drops its cache where
// the bytes of the header it reads as it takes its lock are not the ones it holds
// (a commit of another connection). Where that commit was another program's, the
// ledger forgets with it; where it was one of this program's connections' on the
// same file, or a run of them (the file's KnownFile keeps them), the ledger takes
// the pages they wrote and keeps the rest. So where the file was written without
// a commit, the ledger tells whether the pages the connection read are still the
// file's, also those read before another window's save.
//
// The connection's ContentWatch is asked, as the engine checks its cache against
// the file under its read lock (no commit of another connection can then be under
// way), what to make of the file, and is told when the connection's own writes
// have ended, before it lets go of its write lock: by then the pages its commit
// wrote must read back as written.
class PageLedger {
public:
    enum class Judgement {
        Keep,   // the engine checks its cache as usual
        Drop,   // the engine drops its cache and reads the file anew
        Refuse, // the transaction does not begin (a read error)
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
    // The same, where the file's header now holds now (KnownFile::Header):
    // through a run of the program's own commits since the ledger's last check,
    // as they wrote the pages; past another program's commit, the connection reads
    // the file anew at its next check, and nothing it holds counts.
    bool StillReadsAt(const KnownFile::Header& now) const;
    // Called once a commit's pages are written, before they are read back: for
    // tests of a copy that lands then. Returns the old one.
    static std::function<void()> SetCommitWritten(std::function<void()> hook);
    // The file's bytes and size, read past the ledger.
    bool ReadFile(std::int64_t offset, char* into, int bytes) const;
    std::int64_t FileSize() const;
    // The connection's watch, and the file's knowledge, to which the connection's
    // commits are told and from which those of the program's other connections on
    // it are taken; nullptr for none.
    void Watch(ContentWatch* watch, std::shared_ptr<KnownFile> file);

    // What the engine read or wrote through its handle. For a read, rc is the
    // file's result, and the one returned goes to the engine.
    int EngineRead(void* data, int bytes, std::int64_t offset, int rc);
    void EngineWrote(const void* data, int bytes, std::int64_t offset);
    void EngineWriteFailed(int bytes, std::int64_t offset);
    void EngineTruncated(std::int64_t size);
    // level: the lock the engine keeps, SQLITE_LOCK_NONE to SQLITE_LOCK_EXCLUSIVE.
    void EngineUnlocks(int level);

private:
    using Header = KnownFile::Header;
    using Run = std::vector<std::shared_ptr<const KnownFile::Commit>>;
    void note(std::int64_t page, const unsigned char* data, std::uint64_t digest);
    void unknown(int bytes, std::int64_t offset);
    // The run of the program's own commits the ledger followed; none where it did not.
    Run checked(const unsigned char* now, bool keep);
    Run follow(const Header& now);
    void committed();
    // Whether the pages of the commit just written, and its header, read back as written.
    bool readsBack() const;
    void dropFrom(std::int64_t size);
    void forget();
    bool stillReads(const std::vector<std::uint64_t>& digests) const;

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
    ContentWatch* watch_ = nullptr;

    // The connection's own commits. The engine checks its cache once it holds its
    // read lock; what it writes before (a journal played back) is no commit.
    std::shared_ptr<KnownFile> shared_;
    bool checked_ = false; // since the engine last let go of every lock
    Header known_{};       // the file's, at the check or the connection's own last commit
    KnownFile::Commit writing_;
    bool wrotePageOne_ = false;
    bool rollbackMode_ = false; // as page 1 says, where last read or written
    bool tooLarge_ = false;
};
