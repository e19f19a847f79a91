/*
 * Spreads a length over at most the asked number of equal-width buckets, keeping a count and kind
 * bits for each bucket. add() and mark() fill them, and countBefore() sums the counts. marks()
 * folds bucket kinds into display parts whose edges come from partStart().
 */
#include "overviewbuckets.h"

#include <algorithm>
#include <numeric>

namespace kvirlon {

OverviewBuckets::OverviewBuckets(std::uint64_t length, std::size_t buckets)
    : length_(std::max<std::uint64_t>(length, 1)) {
    const std::uint64_t most = std::max<std::size_t>(buckets, 1);
    // The width rounds up, so fewer buckets than asked may be used. Length 10 with 4 asked gives
    // width 3 and 4 used; length 10 with 6 asked gives width 2 and 5 used.
    width_ = (length_ + most - 1) / most;
    const auto used = static_cast<std::size_t>((length_ + width_ - 1) / width_);
    counts_.assign(used, 0);
    kinds_.assign(used, 0);
}

std::size_t OverviewBuckets::bucketOf(std::uint64_t offset) const {
    return static_cast<std::size_t>(std::min<std::uint64_t>(offset / width_, counts_.size() - 1));
}

void OverviewBuckets::add(std::uint64_t offset, std::uint64_t count, std::uint8_t kind) {
    const std::size_t b = bucketOf(offset);
    counts_[b] += count;
    if (count > 0) kinds_[b] |= kind;
    total_ += count;
}

void OverviewBuckets::mark(std::uint64_t first, std::uint64_t length, std::uint8_t kind) {
    if (length == 0) return;
    const std::size_t last = bucketOf(first + (length - 1));
    for (std::size_t b = bucketOf(first); b <= last; ++b) kinds_[b] |= kind;
}

std::uint64_t OverviewBuckets::countBefore(std::size_t bucket) const {
    const auto end = counts_.begin() + static_cast<std::ptrdiff_t>(std::min(bucket, used()));
    return std::accumulate(counts_.begin(), end, std::uint64_t{0});
}

std::vector<std::uint8_t> OverviewBuckets::marks(std::size_t parts) const {
    std::vector<std::uint8_t> out(parts, 0);
    for (std::size_t part = 0; part < parts; ++part) {
        const std::size_t from = bucketOf(partStart(part, parts));
        const std::size_t to =
            part + 1 < parts ? std::max(from + 1, bucketOf(partStart(part + 1, parts))) : used();
        for (std::size_t b = from; b < to; ++b) out[part] |= kinds_[b];
    }
    return out;
}

std::uint64_t OverviewBuckets::partStart(std::size_t part, std::size_t parts) const {
    // part / parts of the length, without a product that could overflow.
    const std::uint64_t whole = length_ / parts;
    const std::uint64_t rest = length_ % parts;
    // The result is part * length / parts rounded down. Example: length 10 in 3 parts puts part 2
    // at 2 * 3 + 1 * 2 / 3 = 6.
    return part * whole + rest * part / parts;
}

}  // namespace kvirlon
