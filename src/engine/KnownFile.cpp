/*
 * Keeps what the program knows of one file, and a registry keyed by device and inode hands every
 * caller of Of the same object. Watchers (Join, Leave) and holders (Hold, Release) are counted
 * together. The first of either starts the kernel's count of the file's writes, and the last stops
 * it and forgets the kept commits and the header seen. Commits are kept, within bounds, only while
 * two or more connections watch, so that Between can explain a change of header as a run of them.
 * Saw counts a change nothing explains as another program's save.
 */
#include "KnownFile.h"

#include "DatabaseHeader.h"
#include "PageLedger.h"

#include <cstring>

#include <algorithm>
#include <map>

namespace {

std::mutex& registryGuard()
{
    static std::mutex mutex;
    return mutex;
}

// Never emptied: what outlives the watchers of a file (a log left, the
// replacements found) is a few bytes, and a file opened again finds it.
std::map<std::pair<std::uint64_t, std::uint64_t>, std::shared_ptr<KnownFile>>& registry()
{
    static std::map<std::pair<std::uint64_t, std::uint64_t>, std::shared_ptr<KnownFile>> files;
    return files;
}

} // namespace

std::shared_ptr<KnownFile> KnownFile::Of(const Id& id)
{
    const std::lock_guard<std::mutex> lock(registryGuard());
    // For a new id, operator[] inserts an empty pointer, which is filled below under the same
    // lock, so every caller shares one object.
    auto& known = registry()[{id.device, id.inode}];
    if (!known)
        known = std::make_shared<KnownFile>(id);
    return known;
}

KnownFile::KnownFile(const Id& id)
    : id_(id)
{
}

KnownFile::~KnownFile() = default;

void KnownFile::Join(const QString& path, const PageLedger* ledger)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    // A watcher without a ledger is counted, but takes no part in StillRead or LookForSaves.
    if (ledger != nullptr)
        ledgers_.push_back(ledger);
    ++watchers_;
    begin(path);
}

void KnownFile::Leave(const PageLedger* ledger)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    ledgers_.erase(std::remove(ledgers_.begin(), ledgers_.end(), ledger), ledgers_.end());
    if (watchers_ == 0)
        return;
    --watchers_;
    // A connection that leaves takes its pages with it: no other follows the
    // commits kept for it.
    if (watchers_ == 0) {
        // This clear is needed while holders remain, because end() then returns early and would
        // keep the commits.
        commits_.clear();
        pages_ = 0;
    }
    end();
}

void KnownFile::Hold(const QString& path)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    ++holders_;
    begin(path);
}

void KnownFile::Release()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    if (holders_ == 0)
        return;
    --holders_;
    end();
}

std::optional<ContentWrites::Watch> KnownFile::Watch() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return watch_;
}

// The first to watch or hold the file starts the count of its writes.
void KnownFile::begin(const QString& path)
{
    // Runs only when the count has just become one. A new watch starts a new tally, so the header
    // and tally from an earlier watch are dropped rather than compared with it.
    if (watchers_ + holders_ != 1)
        return;
    watch_ = ContentWrites::Start(path);
    known_.reset();
    looked_.reset();
}

void KnownFile::end()
{
    if (watchers_ + holders_ > 0)
        return;
    if (watch_)
        ContentWrites::Stop(*watch_);
    watch_.reset();
    commits_.clear();
    pages_ = 0;
    known_.reset();
}

std::optional<ContentWrites::Tally> KnownFile::Writes() const
{
    std::optional<ContentWrites::Watch> watch;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Only the copy is taken under the lock; the count's system calls run without mutex_ held.
        watch = watch_;
    }
    if (!watch)
        return std::nullopt;
    return ContentWrites::Count(*watch);
}

void KnownFile::AddCommit(Commit commit)
{
    auto kept = std::make_shared<const Commit>(std::move(commit));
    const std::lock_guard<std::mutex> lock(mutex_);
    // A connection that joins later reads the file as it then stands.
    if (watchers_ < 2)
        return;
    // pages_ is the sum of pages over commits_. The oldest commits are dropped until both limits
    // hold, so a single commit larger than kMostPages leaves none kept.
    pages_ += kept->pages.size();
    commits_.push_back(std::move(kept));
    while (!commits_.empty() && (commits_.size() > kMostCommits || pages_ > kMostPages)) {
        pages_ -= commits_.front()->pages.size();
        commits_.pop_front();
    }
}

std::vector<std::shared_ptr<const KnownFile::Commit>> KnownFile::Between(const Header& before,
                                                                         const Header& after) const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return between(before, after);
}

// The latest that ends where the file now stands, then back, each commit
// beginning where the one before it ended.
std::vector<std::shared_ptr<const KnownFile::Commit>> KnownFile::between(const Header& before,
                                                                         const Header& after) const
{
    std::vector<std::shared_ptr<const Commit>> run;
    std::size_t last = commits_.size();
    // Given commits A (h1 to h2), B (h2 to h3) and C (h3 to h4), before h2 and after h4 give B and
    // C, and before h1 gives all three. A missing link, or no commit ending at after, gives an
    // empty run.
    while (last > 0 && commits_[last - 1]->after != after)
        --last;
    if (last == 0)
        return run;
    std::size_t first = last - 1;
    while (commits_[first]->before != before) {
        if (first == 0 || commits_[first - 1]->after != commits_[first]->before)
            return run;
        --first;
    }
    run.assign(commits_.begin() + std::ptrdiff_t(first), commits_.begin() + std::ptrdiff_t(last));
    return run;
}

void KnownFile::Saw(const Header& now, bool own)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    if (watchers_ == 0)
        return;
    // The first Saw after begin only records the header. Own saves, and changes that a run of kept
    // commits explains, are not counted.
    if (!own && known_ && *known_ != now && between(*known_, now).empty())
        ++othersSaves_;
    known_ = now;
}

std::uint64_t KnownFile::OthersSaves() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return othersSaves_;
}

bool KnownFile::StillRead(const Header& now, const PageLedger* except) const
{
    std::vector<const PageLedger*> ledgers;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // The list is copied so that each ledger is asked without mutex_ held.
        ledgers = ledgers_;
    }
    return std::all_of(ledgers.begin(), ledgers.end(),
                       [&](const PageLedger* ledger) { return ledger == except || ledger->StillReadsAt(now); });
}

// Half copied, or in write-ahead mode (where commits go to the log), the first
// bytes tell nothing.
void KnownFile::LookForSaves()
{
    const PageLedger* ledger = nullptr;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (ledgers_.empty())
            return;
        ledger = ledgers_.front();
    }
    const std::optional<ContentWrites::Tally> writes = Writes();
    // The header is read again only when the tally moved since the last look, or when there is no
    // tally.
    if (writes && looked_ == writes)
        return;
    looked_ = writes;
    char bytes[DatabaseHeader::kBytes] = {};
    if (!ledger->ReadFile(0, bytes, int(sizeof bytes)))
        return;
    const DatabaseHeader header(bytes, int(sizeof bytes));
    if (!header.IsDatabase() || header.WriteAheadLogged())
        return;
    Header now{};
    std::memcpy(now.data(), bytes + kHeaderAt, now.size());
    Saw(now);
}

void KnownFile::FoundReplaced()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    ++replacements_;
    // Commits kept from before the replacement cannot explain any change after it.
    commits_.clear();
    pages_ = 0;
}

int KnownFile::Replacements() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return replacements_;
}

void KnownFile::LeftLog(std::uint64_t salts)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    if (std::find(logsLeft_.begin(), logsLeft_.end(), salts) == logsLeft_.end())
        logsLeft_.push_back(salts);
}

bool KnownFile::LogLeft(std::uint64_t salts) const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return std::find(logsLeft_.begin(), logsLeft_.end(), salts) != logsLeft_.end();
}
