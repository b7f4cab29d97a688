#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

// The database engine's rollback journal as it lies on the disk: pages of the
// database as they stood before a transaction, which the engine writes back when
// it finds the journal left by a crash. Read by name; only the journal file is
// opened, never the database.
class RollbackJournal {
public:
    struct Record {
        std::uint32_t page = 0; // counted from 1
        std::int64_t offset = 0; // of the page's bytes in the journal
    };

    // Reads the journal at path; false (reason set) when it cannot be read.
    bool Read(const QString& path, QString* reason = nullptr);

    // Begins with the journal's header.
    bool HasHeader() const { return header_; }
    // The page size the header names, or filePageSize where it names none.
    std::uint32_t PageSize(std::uint32_t filePageSize) const;
    // Names another journal of a transaction over several files.
    bool HasSuperJournal() const { return super_; }

    // Whether the journal can be this file's: the page size is the file's, and
    // where it holds page 1 as it stood before its transaction, that page's change
    // counter is the file's own or one below it (the crash left the file either
    // untouched or with the counter raised). Every record with a sound checksum
    // counts, also those a header's count leaves out.
    bool Fits(std::uint32_t filePageSize, std::uint32_t fileChangeCounter) const;

    // What the engine writes back, in its order (a later record of a page wins),
    // and the page count it cuts or extends the file to; nothing when it would
    // stop at the header.
    std::vector<Record> Playback(std::uint32_t filePageSize) const;
    std::uint32_t OriginalPages() const { return originalPages_; }
    // Bytes at offset of the journal.
    QByteArray Bytes(std::int64_t offset, std::int64_t length) const;

private:
    std::vector<Record> scan(std::uint32_t filePageSize, bool everyRecord) const;

    QByteArray data_;
    bool header_ = false;
    bool super_ = false;
    std::uint32_t originalPages_ = 0;
};
