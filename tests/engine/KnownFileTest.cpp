#include "engine/KnownFile.h"

#include <gtest/gtest.h>

namespace {

// A header whose change counter is n.
KnownFile::Header header(int n)
{
    KnownFile::Header bytes{};
    bytes[3] = static_cast<unsigned char>(n);
    bytes[2] = static_cast<unsigned char>(n >> 8);
    return bytes;
}

KnownFile::Commit commit(int from, int to, std::size_t pages = 1)
{
    KnownFile::Commit c;
    c.before = header(from);
    c.after = header(to);
    c.pageSize = 4096;
    for (std::size_t i = 0; i < pages; ++i)
        c.pages.emplace_back(std::uint32_t(i), 1);
    return c;
}

// The counters a run of commits passes through, from its first one's.
std::vector<int> counters(const std::vector<std::shared_ptr<const KnownFile::Commit>>& run)
{
    std::vector<int> passed;
    for (const auto& c : run) {
        if (passed.empty())
            passed.push_back(c->before[2] << 8 | c->before[3]);
        passed.push_back(c->after[2] << 8 | c->after[3]);
    }
    return passed;
}

} // namespace

// The program's own commits on a file lead from one header to another only as an
// unbroken run: a commit of another program among them, one no longer kept, or a
// history ended by a replacement or by its last watcher leads nowhere.
TEST(KnownFile, OwnCommitsLeadOnlyThroughAnUnbrokenRunOfKeptCommits)
{
    const auto file = KnownFile::Of({7, 1000});
    const auto other = KnownFile::Of({7, 1001});
    EXPECT_EQ(KnownFile::Of({7, 1000}), file) << "one object for one file";
    file->Join(QString());
    file->AddCommit(commit(1, 2));
    EXPECT_TRUE(file->Between(header(1), header(2)).empty()) << "kept with no other watcher";
    file->Join(QString());
    other->Join(QString());
    for (const auto& [from, to] : std::vector<std::pair<int, int>>{{1, 2}, {2, 3}, {3, 4}, {5, 6}, {6, 7}})
        file->AddCommit(commit(from, to));
    EXPECT_EQ(counters(file->Between(header(1), header(4))), std::vector<int>({1, 2, 3, 4}));
    EXPECT_EQ(counters(file->Between(header(3), header(4))), std::vector<int>({3, 4}));
    EXPECT_EQ(counters(file->Between(header(5), header(7))), std::vector<int>({5, 6, 7}));
    EXPECT_TRUE(file->Between(header(1), header(7)).empty()) << "another program's 4 to 5 between";
    EXPECT_TRUE(file->Between(header(0), header(4)).empty());
    EXPECT_TRUE(file->Between(header(1), header(8)).empty());
    EXPECT_TRUE(other->Between(header(1), header(2)).empty());

    for (int n = 7; n <= 7 + int(KnownFile::kMostCommits); ++n)
        file->AddCommit(commit(n, n + 1));
    EXPECT_TRUE(file->Between(header(7), header(8)).empty()) << "no longer kept";
    EXPECT_EQ(counters(file->Between(header(8), header(10))), std::vector<int>({8, 9, 10}));
    file->AddCommit(commit(100, 101, KnownFile::kMostPages / 2));
    file->AddCommit(commit(101, 102, KnownFile::kMostPages / 2 + 1));
    EXPECT_TRUE(file->Between(header(100), header(101)).empty()) << "more pages than kept";
    EXPECT_EQ(counters(file->Between(header(101), header(102))), std::vector<int>({101, 102}));
    file->AddCommit(commit(102, 103, KnownFile::kMostPages + 1));
    EXPECT_TRUE(file->Between(header(102), header(103)).empty()) << "one commit past the bound";

    file->AddCommit(commit(200, 201));
    file->FoundReplaced();
    EXPECT_TRUE(file->Between(header(200), header(201)).empty()) << "forgotten at a replacement";
    file->AddCommit(commit(201, 202));
    EXPECT_EQ(counters(file->Between(header(201), header(202))), std::vector<int>({201, 202}));
    file->Leave();
    file->Leave();
    file->Join(QString());
    file->Join(QString());
    EXPECT_TRUE(file->Between(header(201), header(202)).empty()) << "gone with its last watcher";
    EXPECT_EQ(file->Replacements(), 1) << "outlives its watchers";
    file->Leave();
    file->Leave();
    other->Leave();
}

// A header seen that no run of the program's own commits leads to is another
// program's save; the program's own commits, and a header seen again, are none.
TEST(KnownFile, AnotherProgramsSaveIsAHeaderNoOwnCommitLeadsTo)
{
    const auto file = KnownFile::Of({7, 2000});
    file->Join(QString());
    file->Join(QString());
    const std::uint64_t before = file->OthersSaves();
    file->Saw(header(1));
    file->Saw(header(1));
    EXPECT_EQ(file->OthersSaves(), before) << "the first look, and the same header again";
    file->Saw(header(2), true);
    file->AddCommit(commit(1, 2));
    file->Saw(header(2));
    EXPECT_EQ(file->OthersSaves(), before) << "the program's own commit";
    file->Saw(header(3));
    EXPECT_EQ(file->OthersSaves(), before + 1);
    file->AddCommit(commit(3, 4));
    file->Saw(header(4));
    EXPECT_EQ(file->OthersSaves(), before + 1) << "a commit of another connection of ours, seen before it was told";
    file->Leave();
    file->Leave();
    file->Saw(header(9));
    EXPECT_EQ(file->OthersSaves(), before + 1) << "nothing is seen while no one watches";
}
