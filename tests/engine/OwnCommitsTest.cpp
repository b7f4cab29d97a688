/*
 * Exercises OwnCommits, a registry keyed by HeldFiles::Id that keeps the program's own commits,
 * each a before and an after header with its changed pages. Between answers with the run of kept
 * commits leading from one header to another, or an empty run. Join and Leave count connections
 * per file, Forget drops the history, and the history is gone once the count falls to zero. Test
 * headers differ only in a counter held in bytes 2 and 3.
 */
#include "engine/OwnCommits.h"

#include <gtest/gtest.h>

namespace {

// A header whose change counter is n.
OwnCommits::Header header(int n)
{
    OwnCommits::Header bytes{};
    // The counter is stored high byte first in two bytes, so it can go up to 65535; counters reads
    // it back the same way.
    bytes[3] = static_cast<unsigned char>(n);
    bytes[2] = static_cast<unsigned char>(n >> 8);
    return bytes;
}

OwnCommits::Commit commit(int from, int to, std::size_t pages = 1)
{
    OwnCommits::Commit c;
    c.before = header(from);
    c.after = header(to);
    c.pageSize = 4096;
    // Only the number of pages matters here, for the kMostPages bound.
    for (std::size_t i = 0; i < pages; ++i)
        c.pages.emplace_back(std::uint32_t(i), 1);
    return c;
}

// The counters a run of commits passes through, from its first one's.
std::vector<int> counters(const std::vector<std::shared_ptr<const OwnCommits::Commit>>& run)
{
    std::vector<int> passed;
    for (const auto& c : run) {
        // The first commit's before counter opens the list, then each after counter follows, so
        // the run 1→2→3 yields {1, 2, 3}.
        if (passed.empty())
            passed.push_back(c->before[2] << 8 | c->before[3]);
        passed.push_back(c->after[2] << 8 | c->after[3]);
    }
    return passed;
}

} // namespace

// The program's own commits on a file lead from one header to another only as an
// unbroken run: a commit of another program among them, one no longer kept, or a
// history ended by a replacement or by its last connection leads nowhere.
TEST(OwnCommits, LeadOnlyThroughAnUnbrokenRunOfKeptCommits)
{
    const HeldFiles::Id file{7, 1000};
    const HeldFiles::Id other{7, 1001};
    OwnCommits::Join(file);
    OwnCommits::Add(file, commit(1, 2));
    // With a single connection joined, Between finds nothing for the added commit.
    EXPECT_TRUE(OwnCommits::Between(file, header(1), header(2)).empty()) << "kept with no other connection";
    OwnCommits::Join(file);
    // other is a separate Id, so its history stays empty whatever file gets.
    OwnCommits::Join(other);
    for (const auto& [from, to] : std::vector<std::pair<int, int>>{{1, 2}, {2, 3}, {3, 4}, {5, 6}, {6, 7}})
        OwnCommits::Add(file, commit(from, to));
    EXPECT_EQ(counters(OwnCommits::Between(file, header(1), header(4))), std::vector<int>({1, 2, 3, 4}));
    EXPECT_EQ(counters(OwnCommits::Between(file, header(3), header(4))), std::vector<int>({3, 4}));
    EXPECT_EQ(counters(OwnCommits::Between(file, header(5), header(7))), std::vector<int>({5, 6, 7}));
    EXPECT_TRUE(OwnCommits::Between(file, header(1), header(7)).empty()) << "another program's 4 to 5 between";
    // A start or end header that no kept commit names gives an empty run.
    EXPECT_TRUE(OwnCommits::Between(file, header(0), header(4)).empty());
    EXPECT_TRUE(OwnCommits::Between(file, header(1), header(8)).empty());
    EXPECT_TRUE(OwnCommits::Between(other, header(1), header(2)).empty());

    // This adds kMostCommits+1 commits, from 7→8 up to (7+kMostCommits)→(8+kMostCommits), which
    // pushes out 7→8 but keeps 8→9 onward.
    for (int n = 7; n <= 7 + int(OwnCommits::kMostCommits); ++n)
        OwnCommits::Add(file, commit(n, n + 1));
    EXPECT_TRUE(OwnCommits::Between(file, header(7), header(8)).empty()) << "no longer kept";
    EXPECT_EQ(counters(OwnCommits::Between(file, header(8), header(10))), std::vector<int>({8, 9, 10}));
    OwnCommits::Add(file, commit(100, 101, OwnCommits::kMostPages / 2));
    // kMostPages/2 plus kMostPages/2+1 pages exceed the bound by one, so the older commit is
    // dropped and the newer one stays.
    OwnCommits::Add(file, commit(101, 102, OwnCommits::kMostPages / 2 + 1));
    EXPECT_TRUE(OwnCommits::Between(file, header(100), header(101)).empty()) << "more pages than kept";
    EXPECT_EQ(counters(OwnCommits::Between(file, header(101), header(102))), std::vector<int>({101, 102}));
    OwnCommits::Add(file, commit(102, 103, OwnCommits::kMostPages + 1));
    EXPECT_TRUE(OwnCommits::Between(file, header(102), header(103)).empty()) << "one commit past the bound";

    OwnCommits::Add(file, commit(200, 201));
    // After Forget, new commits are kept again, as the next check shows.
    OwnCommits::Forget(file);
    EXPECT_TRUE(OwnCommits::Between(file, header(200), header(201)).empty()) << "forgotten at a replacement";
    OwnCommits::Add(file, commit(201, 202));
    EXPECT_EQ(counters(OwnCommits::Between(file, header(201), header(202))), std::vector<int>({201, 202}));
    OwnCommits::Leave(file);
    // Two Leaves bring the count to zero; joining again does not bring back the old history.
    OwnCommits::Leave(file);
    OwnCommits::Join(file);
    OwnCommits::Join(file);
    EXPECT_TRUE(OwnCommits::Between(file, header(201), header(202)).empty()) << "gone with its last connection";
    OwnCommits::Leave(file);
    OwnCommits::Leave(file);
    // Each Join is matched by a Leave, so the counts return to zero.
    OwnCommits::Leave(other);
}
