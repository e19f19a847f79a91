#pragma once
// One search for the next or the previous difference, done in steps so
// that a window can spread it over short slices of time: each step searches
// at most a given number of bytes (DifferenceFinder's bound). Plain state,
// no timer: the window's timer calls step() until done().
//
// Over an AlignmentMap the search is in slots (the map's next/previous and
// its known slots) instead of offsets.
//
// The finder or map must outlive the search. IoError from either goes on
// to the caller of step().

#include <cstdint>

#include "alignmentmap.h"
#include "differencefinder.h"

namespace kvirlon {

class DifferenceSearch {
public:
    enum class Direction { Next, Previous };

    // Next: the first difference at or after `from`; Previous: the last one
    // before `from`.
    DifferenceSearch(DifferenceFinder& finder, Direction direction, std::uint64_t from);
    DifferenceSearch(AlignmentMap& map, Direction direction, std::uint64_t from);

    Direction direction() const { return direction_; }
    // Searches up to `bound` (> 0) more bytes. True once the search is done.
    bool step(std::uint64_t bound);
    bool done() const { return done_; }
    // Once done: Found (offset) or End.
    DifferenceFinder::Result result() const { return result_; }
    // How far the search has come: 0 to 100, the share of the bytes between
    // its start and the end of the files (Next) or their start (Previous)
    // that have been searched.
    int percent() const;

private:
    DifferenceFinder* finder_ = nullptr;
    AlignmentMap* map_ = nullptr;
    Direction direction_;
    std::uint64_t from_;
    std::uint64_t at_;
    bool done_ = false;
    DifferenceFinder::Result result_;
};

}  // namespace kvirlon
