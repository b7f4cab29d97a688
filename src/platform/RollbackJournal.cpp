#include "RollbackJournal.h"

#include "NativePath.h"

#include <cstring>

namespace {

constexpr unsigned char kMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
// The sector the engine assumes for a file on a disk that overwrites safely.
constexpr std::int64_t kFirstSector = 512;
constexpr std::uint32_t kPendingByte = 0x40000000;

std::uint32_t be32(const QByteArray& data, std::int64_t at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData()) + at;
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

bool powerOfTwoIn(std::uint32_t value, std::uint32_t low, std::uint32_t high)
{
    return value >= low && value <= high && (value & (value - 1)) == 0;
}

bool magicAt(const QByteArray& data, std::int64_t at)
{
    return at + 8 <= data.size() && std::memcmp(data.constData() + at, kMagic, 8) == 0;
}

} // namespace

bool RollbackJournal::Read(const QString& path, QString* reason)
{
    data_.clear();
    header_ = super_ = false;
    originalPages_ = 0;
    std::optional<QByteArray> bytes = NativePath::ReadWhole(path, reason);
    if (!bytes)
        return false;
    data_ = std::move(*bytes);
    header_ = data_.size() >= 28 && magicAt(data_, 0);
    if (header_)
        originalPages_ = be32(data_, 16);
    // The name of a journal over several files stands at the end, after its
    // length, its checksum and the magic.
    const std::int64_t size = data_.size();
    if (header_ && size >= 16 && magicAt(data_, size - 8)) {
        const std::uint32_t length = be32(data_, size - 16);
        const std::uint32_t sum = be32(data_, size - 12);
        if (length > 0 && std::int64_t(length) <= size - 16) {
            std::uint32_t total = 0;
            const std::int64_t start = size - 16 - length;
            for (std::int64_t i = start; i < start + length; ++i)
                total += std::uint32_t(static_cast<unsigned char>(data_.at(i)));
            super_ = total == sum && data_.at(start) != 0;
        }
    }
    return true;
}

std::uint32_t RollbackJournal::PageSize(std::uint32_t filePageSize) const
{
    if (!header_)
        return 0;
    const std::uint32_t size = be32(data_, 24);
    return size == 0 ? filePageSize : size;
}

QByteArray RollbackJournal::Bytes(std::int64_t offset, std::int64_t length) const
{
    return data_.mid(offset, length);
}

bool RollbackJournal::Fits(std::uint32_t filePageSize, std::uint32_t fileChangeCounter) const
{
    if (!header_ || super_ || PageSize(filePageSize) != filePageSize)
        return false;
    for (const Record& record : scan(filePageSize, true)) {
        if (record.page != 1)
            continue;
        const std::uint32_t counter = be32(data_, record.offset + 24);
        return counter == fileChangeCounter || counter + 1 == fileChangeCounter;
    }
    return true;
}

std::vector<RollbackJournal::Record> RollbackJournal::Playback(std::uint32_t filePageSize) const
{
    return scan(filePageSize, false);
}

// As the engine reads a journal it rolls back: headers at sector boundaries, each
// with its record count and checksum seed; the first header also gives the sector
// and page size and the page count the file is cut to. A record count of all ones
// means every record the file holds; of 0, none (everyRecord: every one too).
// Playback ends at a record that is cut short, names page 0 or the lock page, or
// fails its checksum; records beyond the original page count are skipped.
std::vector<RollbackJournal::Record> RollbackJournal::scan(std::uint32_t filePageSize, bool everyRecord) const
{
    std::vector<Record> records;
    if (!header_)
        return records;
    const std::int64_t size = data_.size();
    std::int64_t sector = kFirstSector;
    std::int64_t offset = 0;
    std::uint32_t pageSize = 0;
    std::uint32_t pages = 0;
    for (bool first = true;; first = false) {
        const std::int64_t headerAt = first ? 0 : ((offset + sector - 1) / sector) * sector;
        if (headerAt + sector > size || !magicAt(data_, headerAt))
            break;
        std::int64_t count = be32(data_, headerAt + 8);
        const std::uint32_t nonce = be32(data_, headerAt + 12);
        if (first) {
            const std::uint32_t sectorSize = be32(data_, headerAt + 20);
            pageSize = PageSize(filePageSize);
            if (!powerOfTwoIn(pageSize, 512, 65536) || !powerOfTwoIn(sectorSize, 32, 65536))
                break;
            sector = sectorSize;
            pages = be32(data_, headerAt + 16);
        }
        offset = headerAt + sector;
        const std::int64_t recordSize = std::int64_t(pageSize) + 8;
        if (count == 0xffffffff || (count == 0 && everyRecord))
            count = (size - offset) / recordSize;
        const std::uint32_t lockPage = kPendingByte / pageSize + 1;
        for (std::int64_t n = 0; n < count; ++n) {
            if (offset + recordSize > size)
                return records;
            const std::uint32_t page = be32(data_, offset);
            const std::int64_t at = offset + 4;
            offset += recordSize;
            if (page == 0 || page == lockPage)
                return records;
            if (page > pages)
                continue;
            std::uint32_t sum = nonce;
            for (std::int64_t i = std::int64_t(pageSize) - 200; i > 0; i -= 200)
                sum += std::uint32_t(static_cast<unsigned char>(data_.at(at + i)));
            if (sum != be32(data_, at + pageSize))
                return records;
            records.push_back({page, at});
        }
    }
    return records;
}
