#pragma once
// One search for a run of bytes in file 1, file 2 or either of a
// DifferenceFinder, forward or backward from an offset, done in steps as
// DifferenceSearch is: each step looks at most a given number of starting
// offsets, reading the files in blocks (with the pattern's length less one
// byte of overlap). Plain state, no timer; IoError goes on to the caller of
// step(). The finder must outlive the search.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "differencefinder.h"

namespace kvirlon {

class ByteSearch {
public:
    enum class Where { One, Two, Either };
    enum class Direction { Forward, Backward };
    struct Match {
        int side = 0;  // 0: file 1, 1: file 2
        std::uint64_t offset = 0;
        friend bool operator==(const Match&, const Match&) = default;
    };

    static constexpr std::size_t kBlock = std::size_t{1} << 20;

    // Forward: the first match starting at or after `from`; Backward: the
    // last one starting before `from`. With Either, the nearer of the two
    // files' matches (file 1's when both start at the same offset).
    // pattern: not empty.
    ByteSearch(DifferenceFinder& finder, std::string pattern, Where where, Direction direction,
               std::uint64_t from, std::size_t block = kBlock);

    // Looks at up to `bound` (> 0) more starting offsets. True once done.
    bool step(std::uint64_t bound);
    bool done() const { return done_; }
    // Once done: the match, or none.
    std::optional<Match> match() const { return match_; }
    // How far the search has come, 0 to 100.
    int percent() const;
    std::size_t length() const { return pattern_.size(); }

private:
    // Starting offsets of the searched files: [0, end()).
    std::uint64_t end() const;
    bool searches(int side) const;
    // The first (forward) or last match of side's bytes starting in [from, to).
    std::optional<std::uint64_t> findIn(int side, std::uint64_t from, std::uint64_t to);

    DifferenceFinder& finder_;
    std::string pattern_;
    Where where_;
    Direction direction_;
    std::uint64_t from_;
    std::uint64_t at_;
    std::size_t block_;
    std::vector<char> buf_;
    bool done_ = false;
    std::optional<Match> match_;
};

}  // namespace kvirlon
