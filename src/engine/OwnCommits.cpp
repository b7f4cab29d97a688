/*
 * Keeps a short history of the program's own commits for each database file, keyed by device and
 * inode, under one process-wide mutex. Join and Leave count the connections taking part, and the
 * history is erased when the count reaches zero. Add keeps a commit only while two or more take
 * part, trimming oldest first. Forget empties a history but keeps its count, and Between finds the
 * unbroken run of kept commits from one header to another.
 */
#include "OwnCommits.h"

#include <deque>
#include <map>
#include <mutex>

namespace {

struct History {
    int members = 0;
    std::size_t pages = 0;
    std::deque<std::shared_ptr<const OwnCommits::Commit>> commits; // oldest first
};

// Function-local statics are built on first use, so any thread may call in first.
std::mutex& guard()
{
    static std::mutex mutex;
    return mutex;
}

std::map<std::pair<std::uint64_t, std::uint64_t>, History>& histories()
{
    static std::map<std::pair<std::uint64_t, std::uint64_t>, History> all;
    return all;
}

std::pair<std::uint64_t, std::uint64_t> key(const HeldFiles::Id& file)
{
    return {file.device, file.inode};
}

} // namespace

void OwnCommits::Join(const HeldFiles::Id& file)
{
    const std::lock_guard<std::mutex> lock(guard());
    ++histories()[key(file)].members;
}

void OwnCommits::Leave(const HeldFiles::Id& file)
{
    const std::lock_guard<std::mutex> lock(guard());
    auto it = histories().find(key(file));
    // Leaving a file never joined does nothing.
    if (it != histories().end() && --it->second.members <= 0)
        histories().erase(it);
}

void OwnCommits::Add(const HeldFiles::Id& file, Commit commit)
{
    // Built before the lock is taken, so the allocation does not hold up other threads.
    auto kept = std::make_shared<const Commit>(std::move(commit));
    const std::lock_guard<std::mutex> lock(guard());
    // A connection that joins later reads the file as it then stands.
    auto it = histories().find(key(file));
    // A file with no entry or a single member keeps nothing.
    if (it == histories().end() || it->second.members < 2)
        return;
    History& history = it->second;
    history.pages += kept->pages.size();
    history.commits.push_back(std::move(kept));
    // A 33rd commit pops the oldest. A single commit over kMostPages pops everything, itself
    // included.
    while (!history.commits.empty()
           && (history.commits.size() > kMostCommits || history.pages > kMostPages)) {
        history.pages -= history.commits.front()->pages.size();
        history.commits.pop_front();
    }
}

void OwnCommits::Forget(const HeldFiles::Id& file)
{
    const std::lock_guard<std::mutex> lock(guard());
    auto it = histories().find(key(file));
    if (it == histories().end())
        return;
    it->second.commits.clear();
    it->second.pages = 0;
}

std::vector<std::shared_ptr<const OwnCommits::Commit>> OwnCommits::Between(const HeldFiles::Id& file,
                                                                           const Header& before,
                                                                           const Header& after)
{
    std::vector<std::shared_ptr<const Commit>> run;
    const std::lock_guard<std::mutex> lock(guard());
    auto it = histories().find(key(file));
    if (it == histories().end())
        return run;
    const auto& commits = it->second.commits;
    // The latest that ends where the file now stands, then back, each commit
    // beginning where the one before it ended.
    std::size_t last = commits.size();
    while (last > 0 && commits[last - 1]->after != after)
        --last;
    if (last == 0)
        return run;
    std::size_t first = last - 1;
    // With A (h0 to h1) and B (h1 to h2), Between(h0, h2) starts at B, steps back to A because A
    // ends where B begins, and returns A then B.
    while (commits[first]->before != before) {
        if (first == 0 || commits[first - 1]->after != commits[first]->before)
            return run;
        --first;
    }
    run.assign(commits.begin() + std::ptrdiff_t(first), commits.begin() + std::ptrdiff_t(last));
    return run;
}
