#pragma once
#include "platform/FileWindow.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>

// The database engine's rollback journal as it lies on the disk: pages of the
// database as they stood before a transaction, which the engine writes back when
// it finds the journal left by a crash. Read from its own file a record at a time,
// by the engine's rules; the database is never opened here.
class RollbackJournal {
public:
    // What the engine does to the file when it plays the journal.
    struct Playback {
        std::uint32_t pageSize = 0; // the journal's own
        // Past a sound first header the engine cuts or extends the file to this
        // many pages; where it stops at that header, the length stays.
        bool resizes = false;
        std::uint32_t pages = 0;
        // Each page written back, to the offset of its bytes in the journal (of
        // the last record of that page played).
        std::map<std::uint32_t, std::int64_t> written;

        // The file's length once played, from its length before.
        std::int64_t SizeAfter(std::int64_t fileSize) const;
    };

    // Opens the journal at path and reads its header; false (reason set) when it
    // cannot be read. The file stays open while this object lives.
    bool Read(const QString& path, QString* reason = nullptr);

    // Begins with the journal's header.
    bool HasHeader() const { return header_; }
    // The page size the header names, or filePageSize where it names none (as
    // journals of old versions of the engine do).
    std::uint32_t PageSize(std::uint32_t filePageSize) const;
    // Names another journal of a transaction over several files.
    bool HasSuperJournal() const { return super_; }
    // Whether that other journal stands, as the engine's file system tells it (an
    // empty regular file counts as none, anything else at the name as one). Its
    // removal commits the transaction: while it stands, this journal is hot,
    // whatever files it names.
    bool SuperJournalStands() const;

    // Whether the journal can be this file's, judged by the journal's own page
    // size: the engine gets past its first header, and where it holds page 1 as
    // it stood before its transaction, that image begins with a database header
    // naming the journal's page size and the file's own change counter or one
    // below it (the crash left the file either untouched or with the counter
    // raised). Every record with a sound checksum counts, also those a header's
    // count leaves out. One that names another journal only while that one stands.
    bool Fits(std::uint32_t filePageSize, std::uint32_t fileChangeCounter) const;
    // What the engine does with the journal, filePageSize being the page size the
    // file's own header names.
    Playback Play(std::uint32_t filePageSize) const;

    // Bytes at offset of the journal; false where it holds fewer.
    bool Bytes(std::int64_t offset, char* into, std::int64_t length) const;

private:
    Playback scan(std::uint32_t filePageSize, bool everyRecord, std::int64_t* firstPage1) const;

    mutable FileWindow file_;
    bool header_ = false;
    bool super_ = false;
    QByteArray superName_; // as the journal names it, up to its first 0 byte
};
