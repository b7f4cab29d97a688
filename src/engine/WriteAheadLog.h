#pragma once
#include "platform/FileWindow.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>

// The database engine's write-ahead log as it lies on the disk: frames of pages
// that committed transactions wrote, which the engine reads in place of the
// file's own pages. Only frames that the log's salts and running checksums
// vouch for, up to the last commit, count: the rest the engine ignores. Read from
// its own file a frame at a time.
class WriteAheadLog {
public:
    // Opens the log at path and reads its frames; false (reason set) when it
    // cannot be read. The file stays open while this object lives.
    bool Read(const QString& path, QString* reason = nullptr);

    std::uint32_t PageSize() const { return pageSize_; }
    // The salts of a log whose header is sound (0 for none): the engine draws them
    // anew each time it starts the log over.
    std::uint64_t Salts() const { return salts_; }
    // Page number to the offset of its committed bytes in the log (the last frame
    // of that page up to the last commit); empty when nothing is committed.
    const std::map<std::uint32_t, std::int64_t>& Pages() const { return pages_; }
    // The file's page count after the last commit (0 when nothing is committed).
    std::uint32_t CommittedPages() const { return committedPages_; }
    // Bytes at offset of the log; fewer where it holds fewer.
    QByteArray Bytes(std::int64_t offset, std::int64_t length) const;

private:
    FileWindow file_;
    std::uint32_t pageSize_ = 0;
    std::uint32_t committedPages_ = 0;
    std::uint64_t salts_ = 0;
    std::map<std::uint32_t, std::int64_t> pages_;
};
