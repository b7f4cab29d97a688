#include "PageLedger.h"

#include "ContentWatch.h"

#include <algorithm>
#include <cstring>
#include <sqlite3.h>

namespace {

// Where the engine's page cache is checked against the file: the change counter
// and the three words after it in the header.
constexpr std::int64_t kCheckedAt = 24;
constexpr int kChecked = 16;

std::uint64_t rotate(std::uint64_t value, int by)
{
    return (value << by) | (value >> (64 - by));
}

// Four lanes, so that a page costs about what reading it does; never 0.
std::uint64_t digest(const unsigned char* data, int bytes)
{
    constexpr std::uint64_t kOdd = 0x9e3779b97f4a7c15ULL;
    std::uint64_t lane[4] = {kOdd, kOdd * 3, kOdd * 5, kOdd * 7};
    int at = 0;
    for (; at + 32 <= bytes; at += 32)
        for (int i = 0; i < 4; ++i) {
            std::uint64_t word = 0;
            std::memcpy(&word, data + at + 8 * i, 8);
            lane[i] = rotate(lane[i] ^ word, 29) * kOdd;
        }
    for (; at < bytes; ++at)
        lane[0] = rotate(lane[0] ^ data[at], 29) * kOdd;
    std::uint64_t all = std::uint64_t(bytes);
    for (std::uint64_t value : lane)
        all = rotate(all ^ value, 31) * kOdd;
    all ^= all >> 32;
    return all == 0 ? 1 : all;
}

bool isPage(int bytes, std::int64_t offset)
{
    return bytes >= 512 && bytes <= 65536 && (bytes & (bytes - 1)) == 0 && offset % bytes == 0;
}

// The connection's main file: the ledger and, after it, the system's file.
struct LedgerFile {
    sqlite3_file handle;
    PageLedger* ledger;
};

sqlite3_vfs* base = nullptr;

std::function<void()>& commitWritten()
{
    static std::function<void()> hook;
    return hook;
}

sqlite3_file* under(sqlite3_file* file)
{
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + sizeof(LedgerFile));
}

PageLedger* ledgerOf(sqlite3_file* file)
{
    return reinterpret_cast<LedgerFile*>(file)->ledger;
}

int fileClose(sqlite3_file* file)
{
    sqlite3_file* real = under(file);
    const int rc = real->pMethods->xClose(real);
    delete ledgerOf(file);
    reinterpret_cast<LedgerFile*>(file)->ledger = nullptr;
    return rc;
}

int fileRead(sqlite3_file* file, void* into, int bytes, sqlite3_int64 offset)
{
    sqlite3_file* real = under(file);
    return ledgerOf(file)->EngineRead(into, bytes, offset, real->pMethods->xRead(real, into, bytes, offset));
}

int fileWrite(sqlite3_file* file, const void* data, int bytes, sqlite3_int64 offset)
{
    sqlite3_file* real = under(file);
    const int rc = real->pMethods->xWrite(real, data, bytes, offset);
    if (rc == SQLITE_OK)
        ledgerOf(file)->EngineWrote(data, bytes, offset);
    else
        ledgerOf(file)->EngineWriteFailed(bytes, offset);
    return rc;
}

int fileTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    sqlite3_file* real = under(file);
    const int rc = real->pMethods->xTruncate(real, size);
    ledgerOf(file)->EngineTruncated(size);
    return rc;
}

int fileSync(sqlite3_file* file, int flags)
{
    return under(file)->pMethods->xSync(under(file), flags);
}

int fileSize(sqlite3_file* file, sqlite3_int64* size)
{
    return under(file)->pMethods->xFileSize(under(file), size);
}

int fileLock(sqlite3_file* file, int level)
{
    return under(file)->pMethods->xLock(under(file), level);
}

int fileUnlock(sqlite3_file* file, int level)
{
    ledgerOf(file)->EngineUnlocks(level);
    return under(file)->pMethods->xUnlock(under(file), level);
}

int fileCheckReserved(sqlite3_file* file, int* out)
{
    return under(file)->pMethods->xCheckReservedLock(under(file), out);
}

int fileControl(sqlite3_file* file, int op, void* arg)
{
    return under(file)->pMethods->xFileControl(under(file), op, arg);
}

int fileSectorSize(sqlite3_file* file)
{
    return under(file)->pMethods->xSectorSize(under(file));
}

int fileDevice(sqlite3_file* file)
{
    return under(file)->pMethods->xDeviceCharacteristics(under(file));
}

int fileShmMap(sqlite3_file* file, int region, int bytes, int extend, void volatile** out)
{
    return under(file)->pMethods->xShmMap(under(file), region, bytes, extend, out);
}

int fileShmLock(sqlite3_file* file, int offset, int n, int flags)
{
    return under(file)->pMethods->xShmLock(under(file), offset, n, flags);
}

void fileShmBarrier(sqlite3_file* file)
{
    under(file)->pMethods->xShmBarrier(under(file));
}

int fileShmUnmap(sqlite3_file* file, int deleting)
{
    return under(file)->pMethods->xShmUnmap(under(file), deleting);
}

// No page is mapped: the engine reads each one, through the ledger.
int fileFetch(sqlite3_file*, sqlite3_int64, int, void** out)
{
    *out = nullptr;
    return SQLITE_OK;
}

int fileUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* page)
{
    return under(file)->pMethods->xUnfetch(under(file), offset, page);
}

const sqlite3_io_methods kMethods = {
    3,           fileClose,      fileRead,       fileWrite,  fileTruncate,   fileSync,
    fileSize,    fileLock,       fileUnlock,     fileCheckReserved, fileControl, fileSectorSize,
    fileDevice,  fileShmMap,     fileShmLock,    fileShmBarrier,    fileShmUnmap, fileFetch,
    fileUnfetch,
};

int vfsOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    if ((flags & SQLITE_OPEN_MAIN_DB) == 0)
        return base->xOpen(base, name, file, flags, outFlags);
    auto* ledgered = reinterpret_cast<LedgerFile*>(file);
    ledgered->handle.pMethods = nullptr;
    ledgered->ledger = nullptr;
    sqlite3_file* real = under(file);
    std::memset(real, 0, size_t(base->szOsFile));
    const int rc = base->xOpen(base, name, real, flags, outFlags);
    if (rc != SQLITE_OK || real->pMethods == nullptr) {
        if (real->pMethods != nullptr)
            real->pMethods->xClose(real);
        return rc != SQLITE_OK ? rc : SQLITE_CANTOPEN;
    }
    ledgered->ledger = new PageLedger(real);
    ledgered->handle.pMethods = &kMethods;
    return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs*, const char* name, int sync)
{
    return base->xDelete(base, name, sync);
}

int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* result)
{
    return base->xAccess(base, name, flags, result);
}

int vfsFullPath(sqlite3_vfs*, const char* name, int size, char* out)
{
    return base->xFullPathname(base, name, size, out);
}

int vfsRandomness(sqlite3_vfs*, int bytes, char* out)
{
    return base->xRandomness(base, bytes, out);
}

int vfsSleep(sqlite3_vfs*, int micro)
{
    return base->xSleep(base, micro);
}

int vfsCurrentTime(sqlite3_vfs*, double* now)
{
    return base->xCurrentTime(base, now);
}

int vfsLastError(sqlite3_vfs*, int bytes, char* out)
{
    return base->xGetLastError(base, bytes, out);
}

int vfsCurrentTime64(sqlite3_vfs*, sqlite3_int64* now)
{
    return base->xCurrentTimeInt64(base, now);
}

sqlite3_vfs* ledgerVfs()
{
    static sqlite3_vfs* registered = [] {
        base = sqlite3_vfs_find(nullptr);
        static sqlite3_vfs vfs {};
        vfs.iVersion = 2;
        vfs.szOsFile = int(sizeof(LedgerFile)) + base->szOsFile;
        vfs.mxPathname = base->mxPathname;
        vfs.zName = "hv-page-ledger";
        vfs.xOpen = vfsOpen;
        vfs.xDelete = vfsDelete;
        vfs.xAccess = vfsAccess;
        vfs.xFullPathname = vfsFullPath;
        vfs.xRandomness = vfsRandomness;
        vfs.xSleep = vfsSleep;
        vfs.xCurrentTime = vfsCurrentTime;
        vfs.xGetLastError = vfsLastError;
        vfs.xCurrentTimeInt64 = vfsCurrentTime64;
        return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK ? &vfs : nullptr;
    }();
    return registered;
}

} // namespace

const char* PageLedger::VfsName()
{
    const sqlite3_vfs* vfs = ledgerVfs();
    return vfs != nullptr ? vfs->zName : nullptr;
}

PageLedger* PageLedger::Of(sqlite3* db)
{
    sqlite3_file* file = nullptr;
    if (db == nullptr || sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK
        || file == nullptr || file->pMethods != &kMethods)
        return nullptr;
    return ledgerOf(file);
}

sqlite3_file* PageLedger::FileUnder(sqlite3_file* file)
{
    return file != nullptr && file->pMethods == &kMethods ? under(file) : file;
}

PageLedger::PageLedger(sqlite3_file* file)
    : file_(file)
{
}

PageLedger::~PageLedger() = default;

std::function<void()> PageLedger::SetCommitWritten(std::function<void()> hook)
{
    std::swap(commitWritten(), hook);
    return hook;
}

void PageLedger::Watch(ContentWatch* watch, std::shared_ptr<KnownFile> file)
{
    watch_ = watch;
    shared_ = std::move(file);
}

void PageLedger::forget()
{
    digests_.clear();
}

void PageLedger::note(std::int64_t page, const unsigned char* data, std::uint64_t digest)
{
    if (std::uint64_t(page) >= digests_.size())
        digests_.resize(std::size_t(page) + 1, 0);
    digests_[std::size_t(page)] = digest;
    if (page == 0) {
        std::memcpy(held_.data(), data + kCheckedAt, kChecked);
        described_ = held_;
        holding_ = true;
        // In write-ahead mode the engine's checkpoints write pages into the file
        // without a commit: what the ledger holds of it tells nothing.
        rollbackMode_ = data[18] == 1 && data[19] == 1;
    }
}

// Pages written otherwise than whole are no longer known.
void PageLedger::unknown(int bytes, std::int64_t offset)
{
    if (pageSize_ == 0)
        return;
    const std::int64_t first = offset / pageSize_;
    const std::int64_t last = (offset + bytes - 1) / pageSize_;
    for (std::int64_t page = first; page <= last; ++page) {
        if (std::uint64_t(page) < digests_.size())
            digests_[std::size_t(page)] = 0;
        if (checked_ && writing_.pages.size() < KnownFile::kMostPages)
            writing_.pages.emplace_back(std::uint32_t(page), 0);
    }
}

int PageLedger::EngineRead(void* data, int bytes, std::int64_t offset, int rc)
{
    if (bytes == kChecked && offset == kCheckedAt) {
        if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
            return rc;
        const Judgement judgement = watch_ != nullptr ? watch_->Judge() : Judgement::Keep;
        if (judgement == Judgement::Refuse)
            return SQLITE_IOERR_READ;
        const auto* now = static_cast<const unsigned char*>(data);
        const Run run = checked(now, judgement == Judgement::Keep);
        if (!run.empty() && watch_ != nullptr && watch_->Followed(run) == Judgement::Refuse)
            return SQLITE_IOERR_READ;
        // Where it moved on otherwise than by the program's own commits, another
        // program saved.
        if (shared_ && rc == SQLITE_OK && rollbackMode_)
            shared_->Saw(known_);
        if (judgement == Judgement::Drop) {
            // Bytes the engine does not hold, as after another connection's commit.
            for (int i = 0; i < kChecked; ++i)
                static_cast<unsigned char*>(data)[i] = static_cast<unsigned char>(~held_[std::size_t(i)]);
            return SQLITE_OK;
        }
        return rc;
    }
    if (!isPage(bytes, offset) || (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ))
        return rc;
    if (bytes != pageSize_) {
        forget();
        pageSize_ = bytes;
    }
    // Past the end the engine reads zeros of its own, as a page not yet written.
    if (rc == SQLITE_IOERR_SHORT_READ) {
        dropFrom(offset);
        if (offset == 0) {
            held_.fill(0);
            described_ = held_;
            holding_ = true;
        }
        return rc;
    }
    const auto* read = static_cast<const unsigned char*>(data);
    note(offset / bytes, read, digest(read, bytes));
    return rc;
}

// As the engine checks its cache, under its read lock: where the file moved on
// from what the digests describe, through commits of the program's own, they
// follow it; through any other, they are forgotten, as the engine drops its cache.
PageLedger::Run PageLedger::checked(const unsigned char* now, bool keep)
{
    std::memcpy(known_.data(), now, kChecked);
    checked_ = true;
    writing_ = KnownFile::Commit();
    writing_.writesBefore = watch_ != nullptr ? watch_->Counted() : std::nullopt;
    wrotePageOne_ = false;
    tooLarge_ = false;
    if (keep && (!holding_ || known_ == described_))
        return {};
    Run run = keep ? follow(known_) : Run();
    if (run.empty())
        forget();
    return run;
}

PageLedger::Run PageLedger::follow(const Header& now)
{
    if (!shared_)
        return {};
    Run run = shared_->Between(described_, now);
    if (run.empty())
        return run;
    for (const auto& commit : run)
        if (commit->pageSize != pageSize_)
            return {};
    // Only the pages read here: the ledger says what this connection holds.
    for (const auto& commit : run) {
        for (const auto& [page, written] : commit->pages)
            if (page < digests_.size() && digests_[page] != 0)
                digests_[page] = written;
        if (commit->cutTo >= 0)
            dropFrom(commit->cutTo);
    }
    described_ = now;
    return run;
}

void PageLedger::EngineWrote(const void* data, int bytes, std::int64_t offset)
{
    wrote_ = true;
    // A journal played back before the check: the pages it puts back may be of a
    // later commit than the digests describe, and the engine reads them anew.
    if (!checked_) {
        if (isPage(bytes, offset) && pageSize_ == 0)
            pageSize_ = bytes;
        unknown(bytes, offset);
        return;
    }
    if (!isPage(bytes, offset) || (bytes != pageSize_ && pageSize_ != 0)) {
        unknown(bytes, offset);
        return;
    }
    pageSize_ = bytes;
    const std::int64_t page = offset / bytes;
    const auto* written = static_cast<const unsigned char*>(data);
    note(page, written, digest(written, bytes));
    // Kept for the program's other connections on the file, and read back once written.
    if (writing_.pages.size() < KnownFile::kMostPages)
        writing_.pages.emplace_back(std::uint32_t(page), digests_[std::size_t(page)]);
    else
        tooLarge_ = true;
    if (page == 0)
        wrotePageOne_ = true;
}

// The disk may have taken part of it.
void PageLedger::EngineWriteFailed(int bytes, std::int64_t offset)
{
    wrote_ = true;
    if (bytes > 0)
        unknown(bytes, offset);
}

void PageLedger::EngineTruncated(std::int64_t size)
{
    wrote_ = true;
    dropFrom(size);
    if (checked_)
        writing_.cutTo = writing_.cutTo < 0 ? size : std::min(writing_.cutTo, size);
}

void PageLedger::dropFrom(std::int64_t size)
{
    if (pageSize_ == 0)
        return;
    const std::size_t kept = std::size_t((size + pageSize_ - 1) / pageSize_);
    if (kept < digests_.size())
        digests_.resize(kept);
}

void PageLedger::EngineUnlocks(int level)
{
    if (wrote_) {
        wrote_ = false;
        committed();
    }
    if (level == SQLITE_LOCK_NONE)
        checked_ = false;
}

// The connection's writes since its check have ended, still under its write
// lock: a commit where they moved the header's bytes (a rollback puts them back).
// A copy written over the file while they were written (it heeds no lock) leaves
// them reading otherwise than written: the file is then no longer what the
// connection holds, and it is told so at once, not at the next look.
void PageLedger::committed()
{
    if (!checked_ || !wrotePageOne_) {
        writing_ = KnownFile::Commit();
        return;
    }
    if (commitWritten())
        commitWritten()();
    const std::optional<std::uint64_t> writes = watch_ != nullptr ? watch_->Written() : std::nullopt;
    if (rollbackMode_ && known_ != held_ && watch_ != nullptr && !readsBack())
        watch_->CommitOverwritten();
    if (shared_ && rollbackMode_ && known_ != held_) {
        shared_->Saw(held_, true);
        if (!tooLarge_) {
            writing_.before = known_;
            writing_.after = held_;
            writing_.pageSize = pageSize_;
            writing_.writesAfter = writes;
            shared_->AddCommit(std::move(writing_));
        }
    }
    known_ = held_;
    writing_ = KnownFile::Commit();
    wrotePageOne_ = false;
    tooLarge_ = false;
}

bool PageLedger::readsBack() const
{
    unsigned char header[kChecked];
    if (file_->pMethods->xRead(file_, header, kChecked, kCheckedAt) != SQLITE_OK
        || std::memcmp(header, held_.data(), kChecked) != 0)
        return false;
    // The pages the header counts, as the commit left them: a copy cut the file
    // first, and may not have written it whole again yet.
    const std::int64_t pages = std::int64_t(header[4]) << 24 | std::int64_t(header[5]) << 16
        | std::int64_t(header[6]) << 8 | std::int64_t(header[7]);
    if (pages > 0 && pageSize_ > 0 && FileSize() < pages * pageSize_)
        return false;
    std::vector<unsigned char> page(std::size_t(pageSize_ > 0 ? pageSize_ : 0));
    for (const auto& [number, written] : writing_.pages) {
        if (written == 0 || page.empty())
            continue;
        // A page the same commit wrote again later counts as last written.
        if (std::uint64_t(number) >= digests_.size() || digests_[number] != written)
            continue;
        if (file_->pMethods->xRead(file_, page.data(), pageSize_, std::int64_t(number) * pageSize_) != SQLITE_OK
            || digest(page.data(), pageSize_) != written)
            return false;
    }
    return true;
}

bool PageLedger::ReadFile(std::int64_t offset, char* into, int bytes) const
{
    return file_->pMethods->xRead(file_, into, bytes, offset) == SQLITE_OK;
}

std::int64_t PageLedger::FileSize() const
{
    sqlite3_int64 size = -1;
    return file_->pMethods->xFileSize(file_, &size) == SQLITE_OK ? size : -1;
}

bool PageLedger::StillReads() const
{
    return stillReads(digests_);
}

bool PageLedger::StillReadsAt(const KnownFile::Header& now) const
{
    if (!holding_ || now == described_)
        return StillReads();
    const Run run = shared_ ? shared_->Between(described_, now) : Run();
    if (run.empty())
        return true;
    std::vector<std::uint64_t> digests = digests_;
    for (const auto& commit : run) {
        if (commit->pageSize != pageSize_)
            return true;
        for (const auto& [page, written] : commit->pages)
            if (page < digests.size() && digests[page] != 0)
                digests[page] = written;
        if (commit->cutTo >= 0 && pageSize_ > 0)
            digests.resize(std::min(digests.size(), std::size_t((commit->cutTo + pageSize_ - 1) / pageSize_)));
    }
    return stillReads(digests);
}

bool PageLedger::stillReads(const std::vector<std::uint64_t>& digests) const
{
    if (pageSize_ == 0)
        return true;
    // Read in runs of pages: most of what the engine read lies together.
    constexpr std::size_t kRun = 256;
    std::vector<unsigned char> run(kRun * std::size_t(pageSize_));
    for (std::size_t page = 0; page < digests.size();) {
        if (digests[page] == 0) {
            ++page;
            continue;
        }
        std::size_t end = page;
        while (end < digests.size() && digests[end] != 0 && end - page < kRun)
            ++end;
        if (file_->pMethods->xRead(file_, run.data(), int((end - page) * std::size_t(pageSize_)),
                                   std::int64_t(page) * pageSize_)
            != SQLITE_OK)
            return false;
        for (std::size_t at = page; at < end; ++at)
            if (digest(run.data() + (at - page) * std::size_t(pageSize_), pageSize_) != digests[at])
                return false;
        page = end;
    }
    return true;
}
