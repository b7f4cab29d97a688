#pragma once
#include <cstdint>

// The first 100 bytes of a database file of the engine: what the program reads
// there before it lets the engine at the file or at a log beside it.
class DatabaseHeader {
public:
    static constexpr int kBytes = 100;

    // bytes: the file's first kBytes (fewer where the file is shorter).
    DatabaseHeader(const char* bytes, int length);

    // Begins with the engine's "SQLite format 3" and its closing NUL.
    bool IsDatabase() const { return database_; }
    std::uint32_t PageSize() const { return pageSize_; }
    // Raised by every transaction that changes the file.
    std::uint32_t ChangeCounter() const { return changeCounter_; }
    // The file is in write-ahead mode, where commits need not move the counter.
    bool WriteAheadLogged() const { return writeAhead_; }

private:
    bool database_ = false;
    std::uint32_t pageSize_ = 0;
    std::uint32_t changeCounter_ = 0;
    bool writeAhead_ = false;
};
