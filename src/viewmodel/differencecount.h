#pragma once
// Counts the differences of two files in one pass from start to end, as
// DifferenceFinder counts them: every offset below the common length where
// the bytes differ, and the tail of the longer file once, at the shorter
// file's size. On the way it notes where they lie in OverviewBuckets over
// the longer length (kind kChanged), for the viewer's overview strip and
// for the number of differences before an offset.
//
// The pass opens its own copies of the files (its own DifferenceFinder) and
// is meant to run on a thread of its own (run()), while the window asks for
// progress() and marks() on its thread: those and the pass share a lock
// taken once a block. Stretches where both files have holes are passed
// over; equal blocks cost a memcmp. Memory: two read blocks and the
// buckets (9 bytes each), whatever the files' sizes.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "differencefinder.h"
#include "overviewbuckets.h"

namespace kvirlon {

class DifferenceCount {
public:
    static constexpr std::size_t kBuckets = std::size_t{1} << 16;

    struct Progress {
        bool done = false;
        bool failed = false;        // a file could not be opened or read
        std::uint64_t found = 0;    // differences counted so far
        std::uint64_t scanned = 0;  // every offset below it is counted
        std::uint64_t length = 0;   // the longer file's size
        int percent() const;
    };

    // buckets: at least 1; blockSize: bytes read from each file at a time.
    explicit DifferenceCount(std::size_t buckets = kBuckets,
                             std::size_t blockSize = DifferenceFinder::kDefaultBlock);
    DifferenceCount(const DifferenceCount&) = delete;
    DifferenceCount& operator=(const DifferenceCount&) = delete;

    // Opens the files (DifferenceFinder::open; throws IoError) and starts
    // the count from offset 0.
    void open(const std::string& path1, const std::string& path2);
    // Counts up to `bytes` (> 0) more offsets. True once done. Throws IoError.
    bool step(std::uint64_t bytes);
    // open() and steps until done or until `stop` is set; a failure ends the
    // pass with progress().failed.
    void run(const std::string& path1, const std::string& path2, const std::atomic<bool>& stop);

    // The rest may be called from any thread.
    Progress progress() const;
    // OverviewBuckets::marks of the count so far.
    std::vector<std::uint8_t> marks(std::size_t parts) const;
    // The first offset of part `part` of `parts` (OverviewBuckets::partStart).
    std::uint64_t partStart(std::size_t part, std::size_t parts) const;
    // The differences at offsets below `offset`, once the pass has come so
    // far (none before): the buckets before offset's and, read through
    // `reader` (the same files, opened by the caller), the bytes of its own
    // bucket before it.
    std::optional<std::uint64_t> countBefore(std::uint64_t offset, DifferenceFinder& reader) const;

private:
    DifferenceFinder finder_;
    std::size_t bucketsWanted_;
    std::size_t block_;
    std::vector<unsigned char> buf1_, buf2_;
    std::uint64_t at_ = 0;                                        // the pass's own copy of scanned
    std::vector<std::pair<std::uint64_t, std::uint64_t>> found_;  // a block's, per bucket
    mutable std::mutex mutex_;
    OverviewBuckets buckets_{0, 1};
    Progress progress_;
};

}  // namespace kvirlon
