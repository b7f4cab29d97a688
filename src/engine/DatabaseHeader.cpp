#include "DatabaseHeader.h"

#include "BigEndian.h"

#include <cstring>

DatabaseHeader::DatabaseHeader(const char* bytes, int length)
{
    static const char kMagic[] = "SQLite format 3"; // with its closing NUL
    if (length < int(sizeof kMagic) || std::memcmp(bytes, kMagic, sizeof kMagic) != 0)
        return;
    database_ = true;
    if (length < 28)
        return;
    const std::uint32_t size = BigEndian::Read16(bytes + 16);
    pageSize_ = size == 1 ? 65536 : size;
    changeCounter_ = BigEndian::Read32(bytes + 24);
    // The file format's write and read versions: 2 for write-ahead logging.
    writeAhead_ = bytes[18] == 2 || bytes[19] == 2;
}
