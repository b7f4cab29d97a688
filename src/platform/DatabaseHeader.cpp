/*
 * Recognises an SQLite file header in raw bytes: the magic string marks a database, and from 28
 * bytes on, its big-endian page size and change counter are read.
 */
#include "DatabaseHeader.h"

#include <cstring>

DatabaseHeader::DatabaseHeader(const char* bytes, int length)
{
    static const char kMagic[] = "SQLite format 3"; // with its closing NUL
    if (length < int(sizeof kMagic) || std::memcmp(bytes, kMagic, sizeof kMagic) != 0)
        return;
    database_ = true;
    if (length < 28)
        return;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    const std::uint32_t size = std::uint32_t(b[16]) << 8 | b[17];
    // A stored 1 stands for 65536, which two bytes cannot hold.
    pageSize_ = size == 1 ? 65536 : size;
    changeCounter_ = std::uint32_t(b[24]) << 24 | std::uint32_t(b[25]) << 16 | std::uint32_t(b[26]) << 8 | b[27];
}
