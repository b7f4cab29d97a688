/*
 * Shows a database file as playing a journal into it would leave it, without writing anything.
 * Each overlay registers its own engine file system under a unique name. A connection opened on
 * that file system gets an OverlayFile as its main file, and every read of it goes to
 * JournalOverlay::Read. Read takes the pages the playback writes from the journal, and all other
 * bytes from the source connection's handle. Writes and truncation fail as read-only, and locks do
 * nothing. Every other file and service is passed to the default file system.
 */
#include "JournalOverlay.h"

#include "EngineConnection.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <sqlite3.h>
#include <string>

// Handed to the engine as a file system. Its pAppData points back here, so each callback can find
// the base file system and the overlay.
struct JournalOverlay::Vfs {
    sqlite3_vfs vfs {};
    sqlite3_vfs* base = nullptr;
    std::string name;
    const JournalOverlay* owner = nullptr;
};

namespace {

struct OverlayFile {
    sqlite3_file file;
    const JournalOverlay* owner;
};

JournalOverlay::Vfs* self(sqlite3_vfs* vfs)
{
    return static_cast<JournalOverlay::Vfs*>(vfs->pAppData);
}

const JournalOverlay* ownerOf(sqlite3_file* file)
{
    return reinterpret_cast<OverlayFile*>(file)->owner;
}

int overlayClose(sqlite3_file*)
{
    return SQLITE_OK;
}

// The engine expects a read past the end to zero the rest and report a short read. With size 4096,
// offset 4000 and 200 bytes asked, 96 bytes come from Read and the last 104 are zeroed.
int overlayRead(sqlite3_file* file, void* into, int bytes, sqlite3_int64 offset)
{
    const JournalOverlay* owner = ownerOf(file);
    const std::int64_t size = owner->Size();
    std::int64_t inside = std::max<std::int64_t>(0, std::min<std::int64_t>(bytes, size - offset));
    if (inside > 0 && !owner->Read(offset, static_cast<char*>(into), inside))
        return SQLITE_IOERR_READ;
    if (inside < bytes) {
        std::memset(static_cast<char*>(into) + inside, 0, size_t(bytes - inside));
        return SQLITE_IOERR_SHORT_READ;
    }
    return SQLITE_OK;
}

int overlayWrite(sqlite3_file*, const void*, int, sqlite3_int64)
{
    return SQLITE_READONLY;
}

int overlayTruncate(sqlite3_file*, sqlite3_int64)
{
    return SQLITE_READONLY;
}

int overlaySync(sqlite3_file*, int)
{
    return SQLITE_OK;
}

int overlayFileSize(sqlite3_file* file, sqlite3_int64* size)
{
    *size = ownerOf(file)->Size();
    return SQLITE_OK;
}

// Serves as both xLock and xUnlock: nothing is ever written, so there is nothing to guard.
int overlayLock(sqlite3_file*, int)
{
    return SQLITE_OK;
}

int overlayCheckReserved(sqlite3_file*, int* reserved)
{
    *reserved = 0;
    return SQLITE_OK;
}

int overlayControl(sqlite3_file*, int, void*)
{
    return SQLITE_NOTFOUND;
}

int overlaySector(sqlite3_file*)
{
    return 512;
}

int overlayDevice(sqlite3_file*)
{
    return SQLITE_IOCAP_IMMUTABLE;
}

// These are version 1 methods: the shared-memory and memory-mapping entries stay null, so
// write-ahead mode cannot be used on this file.
const sqlite3_io_methods kOverlayMethods = {
    1,           overlayClose,   overlayRead,  overlayWrite,         overlayTruncate, overlaySync,
    overlayFileSize, overlayLock, overlayLock, overlayCheckReserved, overlayControl,  overlaySector,
    overlayDevice,   nullptr,     nullptr,     nullptr,              nullptr,         nullptr,
    nullptr,
};

// The main file is the overlay; the engine's other files (its temporary ones)
// are its own file system's.
int overlayOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    JournalOverlay::Vfs* v = self(vfs);
    // Journal and temporary files get the base file system in the same buffer, which is why
    // szOsFile is the larger of the two sizes.
    if ((flags & SQLITE_OPEN_MAIN_DB) == 0)
        return v->base->xOpen(v->base, name, file, flags, outFlags);
    auto* overlay = reinterpret_cast<OverlayFile*>(file);
    overlay->owner = v->owner;
    overlay->file.pMethods = &kOverlayMethods;
    if (outFlags)
        *outFlags = SQLITE_OPEN_READONLY;
    return SQLITE_OK;
}

int overlayDelete(sqlite3_vfs* vfs, const char* name, int sync)
{
    return self(vfs)->base->xDelete(self(vfs)->base, name, sync);
}

int overlayAccess(sqlite3_vfs* vfs, const char* name, int flags, int* result)
{
    return self(vfs)->base->xAccess(self(vfs)->base, name, flags, result);
}

int overlayFullPath(sqlite3_vfs* vfs, const char* name, int size, char* out)
{
    return self(vfs)->base->xFullPathname(self(vfs)->base, name, size, out);
}

int overlayRandom(sqlite3_vfs* vfs, int bytes, char* out)
{
    return self(vfs)->base->xRandomness(self(vfs)->base, bytes, out);
}

int overlaySleep(sqlite3_vfs* vfs, int micro)
{
    return self(vfs)->base->xSleep(self(vfs)->base, micro);
}

int overlayTime(sqlite3_vfs* vfs, double* now)
{
    return self(vfs)->base->xCurrentTime(self(vfs)->base, now);
}

int overlayLastError(sqlite3_vfs* vfs, int bytes, char* out)
{
    return self(vfs)->base->xGetLastError(self(vfs)->base, bytes, out);
}

// When the base has no millisecond clock, the Julian day it gives as a double is turned into
// milliseconds, at 86,400,000 per day.
int overlayTime64(sqlite3_vfs* vfs, sqlite3_int64* now)
{
    sqlite3_vfs* base = self(vfs)->base;
    if (base->iVersion >= 2 && base->xCurrentTimeInt64)
        return base->xCurrentTimeInt64(base, now);
    double days = 0;
    const int rc = base->xCurrentTime(base, &days);
    *now = sqlite3_int64(days * 86400000.0);
    return rc;
}

// Numbers the overlays so that several of them can be registered at once under distinct names.
std::atomic<int> overlayCount{0};

} // namespace

// The file's present size is read once here, and the size after playback is derived from it; later
// reads use these two sizes, not the file's length at that moment.
JournalOverlay::JournalOverlay(sqlite3* source, const RollbackJournal& journal,
                               const RollbackJournal::Playback& playback)
    : source_(source)
    , journal_(journal)
    , playback_(playback)
    , fileSize_(EngineConnection::Size(source))
    , size_(playback.SizeAfter(fileSize_))
    , vfs_(std::make_unique<Vfs>())
{
    vfs_->base = sqlite3_vfs_find(nullptr);
    // The callbacks reach the overlay by this address, so the object must stay where it was built.
    vfs_->owner = this;
    vfs_->name = "hv-journal-overlay-" + std::to_string(++overlayCount);
    sqlite3_vfs& v = vfs_->vfs;
    v.iVersion = 2;
    v.szOsFile = std::max<int>(int(sizeof(OverlayFile)), vfs_->base->szOsFile);
    v.mxPathname = vfs_->base->mxPathname;
    v.zName = vfs_->name.c_str();
    v.pAppData = vfs_.get();
    v.xOpen = overlayOpen;
    v.xDelete = overlayDelete;
    v.xAccess = overlayAccess;
    v.xFullPathname = overlayFullPath;
    v.xRandomness = overlayRandom;
    v.xSleep = overlaySleep;
    v.xCurrentTime = overlayTime;
    v.xGetLastError = overlayLastError;
    v.xCurrentTimeInt64 = overlayTime64;
    // Not registered as the default, so only connections that name VfsName() use it.
    sqlite3_vfs_register(&v, 0);
}

JournalOverlay::~JournalOverlay()
{
    sqlite3_vfs_unregister(&vfs_->vfs);
}

const char* JournalOverlay::VfsName() const
{
    return vfs_->name.c_str();
}

std::int64_t JournalOverlay::Size() const
{
    return size_;
}

bool JournalOverlay::Read(std::int64_t offset, char* into, std::int64_t bytes) const
{
    const std::int64_t pageSize = playback_.pageSize;
    // Each pass serves at most the rest of one page, so each page decides where its own bytes come
    // from. With pageSize 4096, offset 5000 and 8000 bytes, the passes are 3192 bytes of page 2,
    // 4096 of page 3 and 712 of page 4.
    while (bytes > 0) {
        // A journal the engine stops at writes nothing back.
        const std::int64_t part = pageSize > 0 ? std::min<std::int64_t>(bytes, pageSize - offset % pageSize) : bytes;
        // Pages are numbered from 1. written maps a page to where its copy starts in the journal,
        // and the offset within the page is added to that.
        auto it = pageSize > 0 ? playback_.written.find(std::uint32_t(offset / pageSize) + 1) : playback_.written.end();
        if (it != playback_.written.end()) {
            if (!journal_.Bytes(it->second + offset % pageSize, into, part))
                return false;
        } else {
            // The file's own bytes; past its end, the zeros an extension leaves.
            const std::int64_t there = std::max<std::int64_t>(0, std::min(part, fileSize_ - offset));
            if (there > 0 && !EngineConnection::Read(source_, offset, into, there))
                return false;
            std::memset(into + there, 0, size_t(part - there));
        }
        into += part;
        offset += part;
        bytes -= part;
    }
    return true;
}
