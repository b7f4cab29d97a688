#pragma once
#include "RollbackJournal.h"

#include <cstdint>
#include <memory>

struct sqlite3;

// A database file as the engine would leave it by playing a journal into it,
// read without writing anything: the journal's pages, in the journal's page size,
// over the file's own, the length changed as the engine changes it. While it
// lives, connections opened with VfsName() see the file so (open them as the file
// stands, with no locks).
class JournalOverlay {
public:
    // source: a connection on the file, through whose handle its pages are read;
    // journal and playback (what the engine does with it) outlive the overlay.
    JournalOverlay(sqlite3* source, const RollbackJournal& journal, const RollbackJournal::Playback& playback);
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
    const RollbackJournal& journal_;
    const RollbackJournal::Playback& playback_;
    std::int64_t fileSize_;
    std::int64_t size_;
    std::unique_ptr<Vfs> vfs_;
};
