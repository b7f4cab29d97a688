#include "RollbackJournal.h"

#include "BigEndian.h"
#include "DatabaseHeader.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace {

constexpr unsigned char kMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
// The sector the engine assumes for a file on a disk that overwrites safely: the
// first header is looked for within it, whatever sector size that header names.
constexpr std::int64_t kFirstSector = 512;
constexpr std::uint32_t kPendingByte = 0x40000000;
// The longest path the engine's file system names (its mxPathname): a longer name
// of another journal is no name to the engine.
constexpr std::uint32_t kLongestPath = 512;

bool powerOfTwoIn(std::uint32_t value, std::uint32_t low, std::uint32_t high)
{
    return value >= low && value <= high && (value & (value - 1)) == 0;
}

bool isMagic(const char* bytes)
{
    return bytes != nullptr && std::memcmp(bytes, kMagic, 8) == 0;
}

} // namespace

std::int64_t RollbackJournal::Playback::SizeAfter(std::int64_t fileSize) const
{
    if (!resizes)
        return fileSize;
    // The engine cuts a longer file; a shorter one it extends by writing a page of
    // zeros at the end, but only where at least a whole page is missing.
    const std::int64_t target = std::int64_t(pages) * pageSize;
    std::int64_t size = fileSize > target || fileSize + pageSize <= target ? target : fileSize;
    if (!written.empty())
        size = std::max(size, std::int64_t(written.rbegin()->first) * pageSize);
    return size;
}

bool RollbackJournal::Read(const QString& path, QString* reason)
{
    header_ = super_ = false;
    superName_.clear();
    if (!file_.Open(path, reason))
        return false;
    const std::int64_t size = file_.Size();
    header_ = size >= 28 && isMagic(file_.At(0, 28));
    // The name of another journal stands at the end: its length, the sum of its
    // bytes (each taken as the engine's signed char), and the magic. Only a
    // name whose first byte is not 0 counts.
    if (size >= 16) {
        char tail[16];
        if (file_.Read(size - 16, tail, 16) && isMagic(tail + 8)) {
            const std::uint32_t length = BigEndian::Read32(tail);
            const std::uint32_t sum = BigEndian::Read32(tail + 4);
            if (length > 0 && length <= kLongestPath && std::int64_t(length) <= size - 16) {
                char name[kLongestPath];
                if (file_.Read(size - 16 - length, name, length)) {
                    std::uint32_t total = 0;
                    for (std::uint32_t i = 0; i < length; ++i)
                        total += std::uint32_t(std::int32_t(static_cast<signed char>(name[i])));
                    super_ = total == sum && name[0] != 0;
                    if (super_)
                        superName_ = QByteArray(name, qsizetype(::strnlen(name, length)));
                }
            }
        }
    }
    return true;
}

std::uint32_t RollbackJournal::PageSize(std::uint32_t filePageSize) const
{
    if (!header_)
        return 0;
    const std::uint32_t size = BigEndian::Read32(file_.At(24, 4));
    return size == 0 ? filePageSize : size;
}

bool RollbackJournal::Bytes(std::int64_t offset, char* into, std::int64_t length) const
{
    return file_.Read(offset, into, length);
}

bool RollbackJournal::SuperJournalStands() const
{
    struct stat st {};
    return super_ && ::stat(superName_.constData(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_size > 0);
}

bool RollbackJournal::Fits(std::uint32_t filePageSize, std::uint32_t fileChangeCounter) const
{
    if (!header_ || (super_ && !SuperJournalStands()))
        return false;
    std::int64_t page1 = -1;
    const Playback playback = scan(filePageSize, true, &page1);
    if (!playback.resizes)
        return false;
    if (page1 < 0)
        return true; // for the trial to judge
    const char* image = file_.At(page1, DatabaseHeader::kBytes);
    if (image == nullptr)
        return false;
    const DatabaseHeader before(image, DatabaseHeader::kBytes);
    const std::uint32_t counter = before.ChangeCounter();
    return before.IsDatabase() && before.PageSize() == playback.pageSize
        && (counter == fileChangeCounter || counter + 1 == fileChangeCounter);
}

RollbackJournal::Playback RollbackJournal::Play(std::uint32_t filePageSize) const
{
    return scan(filePageSize, false, nullptr);
}

// As the engine reads a journal it rolls back: headers at sector boundaries, each
// with its record count and checksum seed; the first, looked for within the
// engine's own first sector, also gives the sector and page size and the page
// count the file is cut to. A record count of all ones means every record the
// file holds; of 0, none (everyRecord: every one too). Playback ends at a record
// that is cut short, names page 0 or the lock page, or fails its checksum; records
// beyond the original page count are skipped unchecked.
RollbackJournal::Playback RollbackJournal::scan(std::uint32_t filePageSize, bool everyRecord,
                                                std::int64_t* firstPage1) const
{
    Playback playback;
    if (!header_)
        return playback;
    const std::int64_t size = file_.Size();
    std::int64_t sector = kFirstSector;
    std::int64_t offset = 0;
    for (bool first = true;; first = false) {
        const std::int64_t headerAt = first ? 0 : ((offset + sector - 1) / sector) * sector;
        if (headerAt + sector > size)
            break;
        const char* header = file_.At(headerAt, 28);
        if (!isMagic(header))
            break;
        std::int64_t count = BigEndian::Read32(header + 8);
        const std::uint32_t nonce = BigEndian::Read32(header + 12);
        if (first) {
            const std::uint32_t pages = BigEndian::Read32(header + 16);
            const std::uint32_t sectorSize = BigEndian::Read32(header + 20);
            playback.pageSize = PageSize(filePageSize);
            if (!powerOfTwoIn(playback.pageSize, 512, 65536) || !powerOfTwoIn(sectorSize, 32, 65536))
                break;
            playback.resizes = true;
            playback.pages = pages;
            sector = sectorSize;
        }
        const std::uint32_t pageSize = playback.pageSize;
        const std::int64_t recordSize = std::int64_t(pageSize) + 8;
        offset = headerAt + sector;
        if (count == 0xffffffff)
            count = (size - sector) / recordSize;
        else if (count == 0 && everyRecord)
            count = (size - offset) / recordSize;
        const std::uint32_t lockPage = kPendingByte / pageSize + 1;
        for (std::int64_t n = 0; n < count; ++n) {
            const char* record = file_.At(offset, recordSize);
            if (record == nullptr)
                return playback;
            const std::uint32_t page = BigEndian::Read32(record);
            const std::int64_t at = offset + 4;
            offset += recordSize;
            if (page == 0 || page == lockPage)
                return playback;
            if (page > playback.pages)
                continue;
            std::uint32_t sum = nonce;
            for (std::int64_t i = std::int64_t(pageSize) - 200; i > 0; i -= 200)
                sum += std::uint32_t(static_cast<unsigned char>(record[4 + i]));
            if (sum != BigEndian::Read32(record + 4 + pageSize))
                return playback;
            playback.written[page] = at;
            if (page == 1 && firstPage1 != nullptr && *firstPage1 < 0)
                *firstPage1 = at;
        }
    }
    return playback;
}
