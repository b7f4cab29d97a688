/*
 * Checks the log header's magic, version, page size and checksum, then walks the frames in order
 * while carrying one running checksum from the header through every frame. Frames wait in a
 * pending map until one names a commit, so frames after the last commit never reach pages_.
 */
#include "WriteAheadLog.h"

#include "BigEndian.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kMagic = 0x377f0682; // the low bit: checksums big-endian
constexpr std::uint32_t kVersion = 3007000;
constexpr std::int64_t kHeaderBytes = 32;
constexpr std::int64_t kFrameHeaderBytes = 24;

std::uint32_t le32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    // The little-endian counterpart of BigEndian::Read32, used when the magic's low bit is clear.
    return std::uint32_t(u[3]) << 24 | std::uint32_t(u[2]) << 16 | std::uint32_t(u[1]) << 8 | u[0];
}

// The engine's running checksum over pairs of 32-bit words.
void checksum(bool bigEndian, const char* data, std::int64_t bytes, std::uint32_t& s1, std::uint32_t& s2)
{
    // A tail shorter than eight bytes is skipped. Every range summed here is a multiple of eight.
    for (std::int64_t i = 0; i + 8 <= bytes; i += 8) {
        const std::uint32_t a = bigEndian ? BigEndian::Read32(data + i) : le32(data + i);
        const std::uint32_t b = bigEndian ? BigEndian::Read32(data + i + 4) : le32(data + i + 4);
        s1 += a + s2;
        s2 += b + s1;
    }
}

} // namespace

bool WriteAheadLog::Read(const QString& path, QString* reason)
{
    pages_.clear();
    pageSize_ = committedPages_ = 0;
    salts_ = 0;
    if (!file_.Open(path, reason))
        return false;
    const std::int64_t size = file_.Size();
    const char* d = file_.At(0, kHeaderBytes);
    if (d == nullptr)
        return true;
    const std::uint32_t magic = BigEndian::Read32(d);
    const std::uint32_t pageSize = BigEndian::Read32(d + 8);
    // A header that fails a check leaves the log empty but still returns true: the file was read
    // and holds nothing usable.
    if ((magic & ~1u) != kMagic || BigEndian::Read32(d + 4) != kVersion || pageSize < 512 || pageSize > 65536
        || (pageSize & (pageSize - 1)) != 0)
        return true;
    const bool bigEndian = (magic & 1) != 0;
    std::uint32_t s1 = 0, s2 = 0;
    checksum(bigEndian, d, 24, s1, s2);
    if (s1 != BigEndian::Read32(d + 24) || s2 != BigEndian::Read32(d + 28))
        return true;
    pageSize_ = pageSize;
    const std::uint32_t salt1 = BigEndian::Read32(d + 16), salt2 = BigEndian::Read32(d + 20);
    salts_ = std::uint64_t(salt1) << 32 | salt2;
    std::map<std::uint32_t, std::int64_t> pending;
    const std::int64_t frameBytes = kFrameHeaderBytes + pageSize;
    for (std::int64_t at = kHeaderBytes; at + frameBytes <= size; at += frameBytes) {
        const char* frame = file_.At(at, frameBytes);
        if (frame == nullptr)
            break;
        const std::uint32_t page = BigEndian::Read32(frame);
        if (page == 0 || BigEndian::Read32(frame + 8) != salt1 || BigEndian::Read32(frame + 12) != salt2)
            break;
        // The sums go on from the previous frame's values, so one bad frame ends the chain for
        // every frame after it.
        checksum(bigEndian, frame, 8, s1, s2);
        checksum(bigEndian, frame + kFrameHeaderBytes, pageSize, s1, s2);
        if (s1 != BigEndian::Read32(frame + 16) || s2 != BigEndian::Read32(frame + 20))
            break;
        pending[page] = at + kFrameHeaderBytes;
        // A nonzero field is the page count after that commit. For example, frames for pages 3, 5
        // and 3 with commit 7 map page 3 to its second frame, map page 5, and set committedPages_
        // to 7.
        if (const std::uint32_t commit = BigEndian::Read32(frame + 4); commit != 0) {
            for (const auto& [number, offset] : pending)
                pages_[number] = offset;
            pending.clear();
            committedPages_ = commit;
        }
    }
    return true;
}

QByteArray WriteAheadLog::Bytes(std::int64_t offset, std::int64_t length) const
{
    // An offset past the end gives an empty array, not a failure.
    const std::int64_t there = std::max<std::int64_t>(0, std::min(length, file_.Size() - offset));
    QByteArray bytes(qsizetype(there), Qt::Uninitialized);
    if (there > 0 && !file_.Read(offset, bytes.data(), there))
        return QByteArray();
    return bytes;
}
