#pragma once
#include <QByteArray>
#include <cstdint>
#include <map>
#include <memory>

class RollbackJournal;
struct sqlite3;

// A database file as the engine would leave it by playing a journal into it,
// read without writing anything: the journal's pages over the file's own, cut or
// extended to the journal's page count. While it lives, connections opened with
// VfsName() see the file so (open them as the file stands, with no locks).
class JournalOverlay {
public:
    // source: a connection on the file, through whose handle its pages are read;
    // journal outlives the overlay.
    JournalOverlay(sqlite3* source, const RollbackJournal& journal, std::uint32_t pageSize);
    ~JournalOverlay();
    JournalOverlay(const JournalOverlay&) = delete;
    JournalOverlay& operator=(const JournalOverlay&) = delete;

    const char* VfsName() const;
    std::int64_t Size() const;
    // Bytes of the file as the journal leaves it; false when the file cannot be read.
    bool Read(std::int64_t offset, char* into, std::int64_t bytes) const;

    struct Vfs;

private:
    sqlite3* source_;
    std::uint32_t pageSize_;
    std::int64_t size_;
    std::int64_t fileSize_;
    const RollbackJournal& journal_;
    std::map<std::uint32_t, std::int64_t> pages_; // page to its offset in the journal
    std::unique_ptr<Vfs> vfs_;
};
