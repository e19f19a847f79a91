#pragma once
// Where in a length of bytes (or slots) things were found, in a fixed
// number of equal buckets whatever the length: each bucket keeps how many
// were found in it and which kinds. The viewer's overview strip shows the
// buckets merged into as many parts as it has pixels; counting the buckets
// before an offset gives the number found before it. Plain values, not
// thread-safe.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvirlon {

class OverviewBuckets {
public:
    // Kinds, as bits of a mark.
    static constexpr std::uint8_t kChanged = 1;  // bytes differ in place
    static constexpr std::uint8_t kShifted = 2;  // bytes inserted or deleted

    // length: the bytes covered (0 is taken as 1); buckets: at least 1.
    OverviewBuckets(std::uint64_t length, std::size_t buckets);

    std::uint64_t length() const { return length_; }
    // Bytes a bucket covers (the last one may cover fewer).
    std::uint64_t width() const { return width_; }
    // Buckets in use: as many as the length needs.
    std::size_t used() const { return counts_.size(); }
    std::size_t bucketOf(std::uint64_t offset) const;
    std::uint64_t bucketStart(std::size_t bucket) const { return bucket * width_; }

    // `count` found at `offset` (past the length: in the last bucket).
    void add(std::uint64_t offset, std::uint64_t count, std::uint8_t kind);
    // Marks the buckets of [first, first + length) with `kind` without counting.
    void mark(std::uint64_t first, std::uint64_t length, std::uint8_t kind);
    // Found in the buckets before `bucket`.
    std::uint64_t countBefore(std::size_t bucket) const;
    std::uint64_t total() const { return total_; }

    // The buckets merged into `parts` (> 0) equal parts of the length: each
    // the kinds found in it (0: nothing).
    std::vector<std::uint8_t> marks(std::size_t parts) const;
    // The first offset of part `part` of `parts`.
    std::uint64_t partStart(std::size_t part, std::size_t parts) const;

private:
    std::uint64_t length_;
    std::uint64_t width_;
    std::vector<std::uint64_t> counts_;
    std::vector<std::uint8_t> kinds_;
    std::uint64_t total_ = 0;
};

}  // namespace kvirlon
