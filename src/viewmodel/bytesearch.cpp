/*
 * Searches one or both files of a DifferenceFinder for a byte pattern in bounded steps. step()
 * moves a cursor at_ through the starting offsets [0, end()) in windows of at most block_ offsets,
 * forward from from_ or backward toward 0. It calls findIn() for each searched side on the same
 * window, and the first window with a hit on either side ends the search. findIn() reads into the
 * one shared buffer and, by pattern length and direction, uses the C library's scans or a reversed
 * Boyer–Moore–Horspool search.
 */
#include "bytesearch.h"

#include <string.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace kvirlon {

// The buffer holds a window of block_ starting offsets plus the pattern's length, enough for
// findIn's widest read of block_ + length - 1 bytes.
ByteSearch::ByteSearch(DifferenceFinder& finder, std::string pattern, Where where,
                       Direction direction, std::uint64_t from, std::size_t block)
    : finder_(finder),
      pattern_(std::move(pattern)),
      where_(where),
      direction_(direction),
      from_(from),
      at_(from),
      block_(std::max<std::size_t>(block, 1)),
      buf_(block_ + pattern_.size()) {
    if (pattern_.empty()) done_ = true;
}

bool ByteSearch::searches(int side) const {
    return where_ == Where::Either || (side == 0 ? where_ == Where::One : where_ == Where::Two);
}

// The widest count of starting offsets over the searched files. A 10-byte file and a 3-byte
// pattern give starts 0 to 7, so 8; a file shorter than the pattern adds none.
std::uint64_t ByteSearch::end() const {
    std::uint64_t most = 0;
    for (int side = 0; side < 2; ++side) {
        const std::uint64_t size = finder_.size(side == 0 ? RunFile::Input1 : RunFile::Input2);
        if (searches(side) && size >= pattern_.size())
            most = std::max(most, size - pattern_.size() + 1);
    }
    return most;
}

std::optional<std::uint64_t> ByteSearch::findIn(int side, std::uint64_t from, std::uint64_t to) {
    if (!searches(side) || from >= to) return std::nullopt;
    // Reading length - 1 bytes past `to` lets a match starting at to - 1 end inside the buffer; a
    // file that ends sooner gives fewer bytes, and every start the scans then find still lies in
    // [from, to).
    const std::size_t want = static_cast<std::size_t>(to - from) + pattern_.size() - 1;
    const std::size_t got =
        finder_.read(side == 0 ? RunFile::Input1 : RunFile::Input2, from, buf_.data(), want);
    if (got < pattern_.size()) return std::nullopt;
    const char* first = buf_.data();
    const char* last = buf_.data() + got;
    if (pattern_.size() == 1) {  // one byte: the C library's scan
        const void* hit = direction_ == Direction::Forward ? std::memchr(first, pattern_[0], got)
                                                           : ::memrchr(first, pattern_[0], got);
        if (hit == nullptr) return std::nullopt;
        return from + static_cast<std::uint64_t>(static_cast<const char*>(hit) - first);
    }
    if (direction_ == Direction::Forward) {  // the C library's memmem
        const void* hit = ::memmem(first, got, pattern_.data(), pattern_.size());
        if (hit == nullptr) return std::nullopt;
        return from + static_cast<std::uint64_t>(static_cast<const char*>(hit) - first);
    }
    const auto rfirst = std::make_reverse_iterator(last);
    const auto rlast = std::make_reverse_iterator(first);
    // Searching the reversed bytes for the reversed pattern finds the match nearest the window's
    // end, the last one.
    const auto hit = std::search(
        rfirst, rlast, std::boyer_moore_horspool_searcher(pattern_.rbegin(), pattern_.rend()));
    if (hit == rlast) return std::nullopt;
    // The match's last byte is at hit; its first pattern_.size() - 1 before.
    const auto start = static_cast<std::uint64_t>(rlast - hit) - pattern_.size();
    return from + start;
}

bool ByteSearch::step(std::uint64_t bound) {
    if (done_) return true;
    const std::uint64_t stop = end();
    const bool forward = direction_ == Direction::Forward;
    std::uint64_t left = bound;
    while (left > 0) {
        std::uint64_t from = 0, to = 0;
        if (forward) {
            if (at_ >= stop) break;
            from = at_;
            to = std::min({stop, at_ + std::min<std::uint64_t>(block_, left)});
        } else {
            // Backward, nothing can start at or past stop, so the window ends at the smaller of
            // at_ and stop and reaches back at most block_ offsets and the offsets left.
            const std::uint64_t before = std::min(at_, stop);
            if (before == 0) break;
            to = before;
            from = before - std::min<std::uint64_t>({before, block_, left});
        }
        std::optional<Match> best;
        for (int side = 0; side < 2; ++side) {
            const std::optional<std::uint64_t> hit = findIn(side, from, to);
            if (!hit) continue;
            // Strict comparisons keep file 1's hit when both sides match at the same offset.
            if (!best || (forward ? *hit < best->offset : *hit > best->offset))
                best = Match{side, *hit};
        }
        if (best) {
            match_ = best;
            done_ = true;
            return true;
        }
        // No hit: the window's offsets count against the bound, and the next window starts where
        // this one stopped.
        left -= to - from;
        at_ = forward ? to : from;
    }
    // Running out of the bound leaves the search open; reaching the last offset, or 0 backward,
    // ends it without a match.
    if ((forward && at_ >= stop) || (!forward && std::min(at_, stop) == 0)) done_ = true;
    return done_;
}

int ByteSearch::percent() const {
    if (done_) return 100;
    const std::uint64_t stop = end();
    const std::uint64_t from = std::min(from_, stop), at = std::min(at_, stop);
    const std::uint64_t total = direction_ == Direction::Forward ? stop - from : from;
    const std::uint64_t covered = direction_ == Direction::Forward ? at - from : from - at;
    if (total == 0) return 0;
    // long double keeps covered * 100 from overflowing; forward from 200 with stop 1200 and at_
    // 700 gives 50.
    return static_cast<int>(static_cast<long double>(covered) * 100 / total);
}

}  // namespace kvirlon
