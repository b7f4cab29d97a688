#pragma once
#include "platform/HeldFiles.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The commits that this program's own connections made into each database file,
// as the connection that made each one knows it: the bytes of the header that the
// engine compares as it takes its lock, before and after it, the pages it wrote
// with their digests, and where it cut the file. Another connection of ours on
// the file whose last look came before them can take them for what they are,
// where another program's commit leaves it knowing nothing. Only a short history
// is kept for each file, and only while a connection of ours takes part in it.
// Safe from any thread.
class OwnCommits {
public:
    using Header = std::array<unsigned char, 16>;
    struct Commit {
        Header before{};
        Header after{};
        int pageSize = 0;
        std::int64_t cutTo = -1; // the file's size once cut; -1 where it was not
        // The writes into the file that the kernel had told right after it, as
        // its connection counted them; none where it could not.
        std::optional<std::uint64_t> writes;
        // By page, from page 0, in the order written; a digest of 0 for a page
        // written otherwise than whole.
        std::vector<std::pair<std::uint32_t, std::uint64_t>> pages;
    };
    // A commit with more pages than this is not kept: the pages of the commits
    // kept for one file stay within it too.
    static constexpr std::size_t kMostPages = std::size_t(1) << 16;
    static constexpr std::size_t kMostCommits = 32;

    // A connection of ours takes part, or no longer does; with the last, the
    // file's history goes.
    static void Join(const HeldFiles::Id& file);
    static void Leave(const HeldFiles::Id& file);
    // Kept only while another connection of ours takes part.
    static void Add(const HeldFiles::Id& file, Commit commit);
    // The file was found written otherwise than by commits: none kept so far
    // tells what it holds.
    static void Forget(const HeldFiles::Id& file);
    // The commits that lead the file, one after the other, from the header bytes
    // before to those after, oldest first; none where no unbroken run of kept
    // commits does (another program's commit among them, or one no longer kept).
    static std::vector<std::shared_ptr<const Commit>> Between(const HeldFiles::Id& file, const Header& before,
                                                              const Header& after);
};
