/*
 * Runs one search for the next or previous difference in bounded steps, over a DifferenceFinder or
 * an AlignmentMap, whichever the constructor set. step() keeps the position the last bound reached
 * in at_ and resumes from it. It stores the result once anything but Bound comes back.
 */
#include "differencesearch.h"

#include <algorithm>

namespace kvirlon {

DifferenceSearch::DifferenceSearch(DifferenceFinder& finder, Direction direction,
                                   std::uint64_t from)
    : finder_(&finder), direction_(direction), from_(from), at_(from) {}

DifferenceSearch::DifferenceSearch(AlignmentMap& map, Direction direction, std::uint64_t from)
    : map_(&map), direction_(direction), from_(from), at_(from) {}

bool DifferenceSearch::step(std::uint64_t bound) {
    if (done_) return true;
    const bool next = direction_ == Direction::Next;
    const DifferenceFinder::Result r =
        map_ != nullptr ? (next ? map_->next(at_, bound) : map_->previous(at_, bound))
                        : (next ? finder_->next(at_, bound) : finder_->previous(at_, bound));
    // Bound means this step's bytes ran out before an answer, so the next step resumes at
    // r.offset.
    if (r.outcome == DifferenceFinder::Outcome::Bound) {
        at_ = r.offset;
        return false;
    }
    result_ = r;
    done_ = true;
    return true;
}

int DifferenceSearch::percent() const {
    if (done_) return 100;
    const std::uint64_t common = map_ != nullptr ? map_->knownSlots() : finder_->commonLength();
    // Positions past the common length count as at it. Example: Next from 100 with 1100 common and
    // at_ 600 gives 500 of 1000, so 50. The long double keeps covered * 100 from overflowing.
    const std::uint64_t from = std::min(from_, common);
    const std::uint64_t at = std::min(at_, common);
    const std::uint64_t total = direction_ == Direction::Next ? common - from : from;
    const std::uint64_t covered = direction_ == Direction::Next ? at - from : from - at;
    if (total == 0) return 0;
    return static_cast<int>(static_cast<long double>(covered) * 100 / total);
}

}  // namespace kvirlon
