#pragma once
#include <cstdint>
#include <vector>

struct sqlite3;
struct sqlite3_file;

// A digest of every page of its database file that a connection read or wrote
// since the engine last dropped its cache of the file: the pages the engine may
// hold, as they were. A connection opened through VfsName() keeps one for its
// main file. The engine drops its cache where the change counter it reads as it
// takes its lock is not the one it holds (another program's commit), and the
// ledger forgets with it. So where the file was written without such a commit,
// the ledger tells whether the pages the engine may hold are still the file's.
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
        virtual void Written() = 0;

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
    PageLedger(const PageLedger&) = delete;
    PageLedger& operator=(const PageLedger&) = delete;

    // Whether every page in the ledger reads from the file as it did.
    bool StillReads() const;
    // The file's bytes and size, read past the ledger.
    bool ReadFile(std::int64_t offset, char* into, int bytes) const;
    std::int64_t FileSize() const;
    // nullptr for none.
    void SetWatcher(Watcher* watcher) { watcher_ = watcher; }

    // What the engine read or wrote through its handle. For a read, rc is the
    // file's result, and the one returned goes to the engine.
    int EngineRead(void* data, int bytes, std::int64_t offset, int rc);
    void EngineWrote(const void* data, int bytes, std::int64_t offset);
    void EngineTruncated(std::int64_t size);
    void EngineUnlocks();

private:
    void note(std::int64_t page, const void* data);
    void dropFrom(std::int64_t size);
    void forget();

    sqlite3_file* file_;
    int pageSize_ = 0;
    std::vector<std::uint64_t> digests_; // by page, from page 1; 0 for one not read
    // The bytes the engine compares as it takes its lock, as it holds them (those
    // of page 1 as last read or written).
    unsigned char held_[16] = {};
    bool holding_ = false;
    bool wrote_ = false; // since the last unlock
    Watcher* watcher_ = nullptr;
};
