#pragma once
// The two files of a DifferenceFinder aligned across inserted and deleted
// bytes, for the difference viewer's shift-aware rows.
//
// The aligned files are a sequence of slots: a slot holds a byte of each
// file that stand for each other (a pair, equal or not), or a byte of one
// file only (an inserted byte of file 2 or a deleted byte of file 1, the
// other side absent). Every byte of each file has exactly one slot, in the
// order of its file. ShiftAligner decides the alignment; the map keeps only
// its insertions and deletions ("gaps"), as a list sorted by slot, adjacent
// ones of the same kind merged. Substitutions do not move the alignment and
// are not kept: which pairs differ is read from the files when asked.
//
// The map is built in steps (step()), so that a window can run it from a
// timer and stop at any time: each step reads at most a given number of
// bytes of each file. knownSlots() tells how many slots from the start are known so far; every
// answer below is about those and stays the same as more become known.
//
// Memory: the aligner's (about 2 MiB at the default bound, see
// ShiftAligner), a batch of its events (ShiftAligner::kBatch and a few, 32
// bytes each), two read blocks, and 32 bytes a gap, at most maxGaps gaps
// (32 MiB at the default 2^20). More gaps stop the map in state TooManyGaps,
// with the slots before the first gap that did not fit still known. Never
// in proportion to the files' sizes. Time: ShiftAligner's, a bounded amount
// of work for each byte; a query is a binary search over the gaps, next()
// and previous() read both files in blocks.
//
// The finder must be open and outlive the map. IoError from its reads goes
// on to the caller of step(), next(), previous() and rows(); after one from
// step() the map stays in state Failed (the known slots stay known).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "differencefinder.h"
#include "hexrow.h"
#include "overviewbuckets.h"
#include "shiftaligner.h"
#include "shiftevent.h"

namespace kvirlon {

class AlignmentMap {
public:
    enum class State { Computing, Done, TooManyGaps, Failed };

    static constexpr std::size_t kDefaultMaxGaps = std::size_t{1} << 20;
    static constexpr std::size_t kDefaultBlock = std::size_t{64} * 1024;

    // bound: the largest shift looked for (ShiftAligner's; it throws
    // std::invalid_argument outside 1 to 2^30). maxGaps: at least 1.
    // blockSize: bytes read from a file at a time (at least 1).
    explicit AlignmentMap(DifferenceFinder& finder, std::size_t bound = ShiftAligner::kDefaultBound,
                          std::size_t maxGaps = kDefaultMaxGaps,
                          std::size_t blockSize = kDefaultBlock);
    AlignmentMap(const AlignmentMap&) = delete;
    AlignmentMap& operator=(const AlignmentMap&) = delete;

    // Reads and aligns up to `bytes` (> 0) more bytes of each file (a round
    // more where the aligner only gives out events).
    // True once the map is no longer Computing.
    bool step(std::uint64_t bytes);
    State state() const { return state_; }
    // Slots known from the start. Once Done: every slot of the files.
    std::uint64_t knownSlots() const { return slots_; }
    // Gaps kept so far.
    std::size_t gaps() const { return gaps_.size(); }
    // How far the alignment has come: the share of file 1 whose slots are
    // known, 0 to 100 (100 once Done).
    int percent() const;

    // The offsets of a slot's bytes; both absent at or past knownSlots().
    struct Slot {
        std::optional<std::uint64_t> offset1, offset2;
        friend bool operator==(const Slot&, const Slot&) = default;
    };
    Slot at(std::uint64_t slot) const;
    // The slot of byte `offset1` of file 1, as far as the known gaps tell
    // (past the known slots: counted on in step from the last known gap).
    std::uint64_t slotOf(std::uint64_t offset1) const;
    // The slot of byte `offset2` of file 2, as slotOf for file 1.
    std::uint64_t slotOf2(std::uint64_t offset2) const;
    // File 1's offset of the byte at `slot` or, where file 1 has none there,
    // of its next byte (file 1's size past its last); slots past knownSlots()
    // count as knownSlots().
    std::uint64_t offset1From(std::uint64_t slot) const;

    // The differences among the known slots: a pair of unequal bytes, and a
    // gap (a run of slots absent on the same side), which counts ONCE, at its
    // first slot, as the tail of the longer file does for DifferenceFinder.
    // next: the first at a slot in [from, from + bound); previous: the last
    // at a slot before `before`, looked for in [before - bound, before) (a
    // slot there inside a gap finds the gap's first slot). Outcomes as
    // DifferenceFinder's: Bound (go on from `offset`, a slot), End (none up to
    // the known slots' end / before slot 0). bound > 0.
    DifferenceFinder::Result next(std::uint64_t from, std::uint64_t bound);
    DifferenceFinder::Result previous(std::uint64_t before, std::uint64_t bound);

    // Rows of 16 slots from row `firstRow` on, `count` of them, for the
    // viewer: each side's cells (absent where the side has no byte, or past
    // the known slots; differs where the other side is absent or holds
    // another byte) and the offset of its first present byte, if any. Reads
    // the bytes of both files in one read each.
    struct Row {
        HexRow::Cells one, two;
        std::optional<std::uint64_t> offset1, offset2;
    };
    std::vector<Row> rows(std::uint64_t firstRow, std::size_t count);

    // The differences decided so far (as next() counts them: a pair of
    // unequal bytes, a gap once) by file 1's offset in kBuckets buckets of
    // file 1's size: substitutions of kind kChanged, gaps of kind kShifted
    // (a deletion over its bytes, an insertion where it stands).
    static constexpr std::size_t kBuckets = std::size_t{1} << 16;
    const OverviewBuckets& overview() const { return overview_; }

private:
    struct Gap {
        std::uint64_t slot;     // its first slot
        std::uint64_t offset1;  // file 1's offset at its first slot
        std::uint64_t offset2;  // file 2's offset at its first slot
        std::uint64_t length : 63;
        std::uint64_t insertion : 1;  // file 2's bytes only; else file 1's
        std::uint64_t end() const { return slot + length; }
    };
    // A run of slots of one kind: a gap, or pairs in step.
    struct Segment {
        std::uint64_t begin, end;
        std::uint64_t offset1, offset2;  // at `begin` (the present side's, for a gap)
        bool gap;
        bool insertion;
    };
    // Where the alignment is decided up to: a slot and both offsets there,
    // with pairs in step from there on unless an event says otherwise.
    struct Point {
        std::uint64_t slot = 0, offset1 = 0, offset2 = 0;
    };

    Segment segmentAt(std::uint64_t slot) const;
    // The bytes of file 1 and of file 2 in the slots before `slot`.
    std::pair<std::uint64_t, std::uint64_t> before(std::uint64_t slot) const;
    // Reads up to `most` bytes of the file into the aligner's room for it.
    void feed(RunFile file, std::uint64_t most);
    void take(const ShiftEvent& e);
    void updateKnown();
    // Reads `count` bytes of both files at o1 / o2 into the blocks; returns
    // how many both have (fewer only where a file was cut shorter).
    std::size_t readPairs(std::uint64_t o1, std::uint64_t o2, std::size_t count);

    DifferenceFinder& finder_;
    std::size_t maxGaps_;
    std::size_t block_;
    ShiftAligner aligner_;
    std::vector<ShiftEvent> events_;
    std::vector<Gap> gaps_;
    std::unique_ptr<unsigned char[]> buf1_, buf2_;
    std::uint64_t fed_[2] = {0, 0};
    bool ended_[2] = {false, false};
    Point decided_;
    std::uint64_t slots_ = 0;
    std::uint64_t known1_ = 0;  // file 1's bytes whose slots are known
    State state_ = State::Computing;
    OverviewBuckets overview_;
};

}  // namespace kvirlon
