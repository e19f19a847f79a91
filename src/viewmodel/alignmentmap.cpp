/*
 * Builds an alignment of the two files step by step. step() feeds bounded portions of each file to
 * the aligner, and each ShiftEvent it gives back goes into gaps_, a slot-ordered list of insertion
 * and deletion runs, and into the overview buckets. A slot is one row position: either a pair of
 * bytes in step or a byte of one file facing a gap. Between gaps both files advance together, so
 * segmentAt() rebuilds any slot's offsets from the last gap before it. next(), previous() and
 * rows() use this to read both files through finder_, up to slots_, the slots known so far.
 */
#include "alignmentmap.h"

#include <algorithm>
#include <span>

#include "bytescan.h"

namespace kvirlon {

namespace {

// A gap's length field; no file has 2^63 bytes.
constexpr std::uint64_t kLengthMask = (std::uint64_t{1} << 63) - 1;

// Saturating subtraction: less(3, 5) is 0, not a value wrapped near 2^64.
std::uint64_t less(std::uint64_t a, std::uint64_t b) {
    return a > b ? a - b : 0;
}

}  // namespace

// maxGaps and blockSize are raised to at least 1, so the gap limit is at least one gap and the two
// block_-byte read buffers are never empty.
AlignmentMap::AlignmentMap(DifferenceFinder& finder, std::size_t bound, std::size_t maxGaps,
                           std::size_t blockSize)
    : finder_(finder),
      maxGaps_(std::max<std::size_t>(maxGaps, 1)),
      block_(std::max<std::size_t>(blockSize, 1)),
      aligner_(bound),
      buf1_(new unsigned char[block_]),
      buf2_(new unsigned char[block_]),
      overview_(finder.size(RunFile::Input1), kBuckets) {}

bool AlignmentMap::step(std::uint64_t bytes) {
    if (state_ != State::Computing) return true;
    // start holds the fed counts at the step's start, so left(i) is what file i may still feed in
    // this step: with bytes = 4096 and 1000 already fed since the start, it is 3096.
    const std::uint64_t start[2] = {fed_[0], fed_[1]};
    const auto left = [&](int i) { return bytes - std::min(bytes, fed_[i] - start[i]); };
    try {
        // Rounds that only give out events count as a byte each; two rounds
        // in a row that neither read nor give anything end the step (the
        // aligner waits for a file whose bytes for this step are used up).
        for (std::uint64_t rounds = 0, idle = 0; rounds < bytes && idle < 2; ++rounds) {
            const std::uint64_t before = fed_[0] + fed_[1];
            feed(RunFile::Input1, left(0));
            feed(RunFile::Input2, left(1));
            aligner_.run(events_);
            // idle counts rounds in a row with nothing fed and no events; any progress resets it
            // to 0.
            idle = fed_[0] + fed_[1] == before && events_.empty() ? idle + 1 : 0;
            for (const ShiftEvent& e : events_) take(e);
            events_.clear();
            // Also stops when take() has left Computing (the gap limit), or when each file has
            // either ended or used up its share.
            if (aligner_.done() || state_ != State::Computing) break;
            if ((ended_[0] || left(0) == 0) && (ended_[1] || left(1) == 0)) break;
        }
    } catch (...) {
        // The state is set to Failed before the exception passes on, so every later step() returns
        // true at once.
        state_ = State::Failed;
        throw;
    }
    if (state_ == State::Computing && aligner_.done()) state_ = State::Done;
    updateKnown();
    // True means the map will change no further: it is done, failed, or stopped at the gap limit.
    return state_ != State::Computing;
}

void AlignmentMap::feed(RunFile file, std::uint64_t most) {
    const int i = file == RunFile::Input2 ? 1 : 0;
    if (ended_[i] || most == 0) return;
    // Bytes are read straight into the aligner's free space; an empty span means it is full and
    // this file waits.
    const std::span<std::uint8_t> space = i == 0 ? aligner_.space1() : aligner_.space2();
    if (space.empty()) return;
    const std::uint64_t size = finder_.size(file);
    // The read is limited by the free space, one block, the bytes left in the file and this step's
    // share: space 8192, block 4096, 100 bytes left and a share of 3096 give 100.
    const auto want = static_cast<std::size_t>(
        std::min<std::uint64_t>({space.size(), block_, less(size, fed_[i]), most}));
    // want is 0 once fed_ reaches the size; the read is then skipped and the file is ended below.
    const std::size_t got =
        want > 0 ? finder_.read(file, fed_[i], reinterpret_cast<char*>(space.data()), want) : 0;
    i == 0 ? aligner_.filled1(got) : aligner_.filled2(got);
    fed_[i] += got;
    // A file cut shorter since it was opened ends where it ends now.
    if (got < want || fed_[i] >= size) {
        ended_[i] = true;
        i == 0 ? aligner_.end1() : aligner_.end2();
    }
}

void AlignmentMap::take(const ShiftEvent& e) {
    if (state_ != State::Computing) return;
    // Slots advance one for one with file 1 since the last decided point: a decided slot of 100 at
    // offset1 90 and an event at offset1 95 give slot 105.
    const std::uint64_t slot = decided_.slot + (e.offset1 - decided_.offset1);
    if (e.kind == ShiftEvent::Kind::Substitution) {
        // A substitution is a pair in step whose bytes differ: it only moves the decided point
        // past itself and marks its bucket as changed.
        decided_ = {slot + 1, e.offset1 + 1, e.offset2 + 1};
        overview_.add(e.offset1, 1, OverviewBuckets::kChanged);
        return;
    }
    const bool insertion = e.kind == ShiftEvent::Kind::Insertion;
    // An event of the same kind that starts where the last gap ends lengthens that gap, so
    // adjoining runs form one gap and do not count toward maxGaps_.
    if (!gaps_.empty() && gaps_.back().end() == slot && gaps_.back().insertion == insertion) {
        gaps_.back().length = (gaps_.back().length + e.length) & kLengthMask;
    } else if (gaps_.size() == maxGaps_) {
        // At the limit the map stops growing: slots_ and known1_ end at this event, and
        // updateKnown() leaves them as they are from now on.
        state_ = State::TooManyGaps;
        slots_ = slot;
        known1_ = e.offset1;
        return;
    } else {
        // insertion is stored as 1 or 0; at() gives an insertion bytes only in file 2 and a
        // deletion bytes only in file 1.
        gaps_.push_back({slot, e.offset1, e.offset2, e.length & kLengthMask, insertion ? 1u : 0u});
        overview_.add(e.offset1, 1, OverviewBuckets::kShifted);
    }
    // Only a deletion covers bytes of file 1, so only it marks a range of the file-1 buckets; an
    // insertion has only the point mark added when its gap began.
    if (!insertion) overview_.mark(e.offset1, e.length, OverviewBuckets::kShifted);
    // The decided point moves past the gap: length slots, plus length bytes of whichever file
    // holds them.
    decided_ = {slot + e.length, e.offset1 + (insertion ? 0 : e.length),
                e.offset2 + (insertion ? e.length : 0)};
}

void AlignmentMap::updateKnown() {
    if (state_ == State::TooManyGaps) return;
    std::uint64_t inStep = 0;
    if (aligner_.done()) {
        // Once the aligner is done, every byte of file 1 fed past the last event is in step with
        // file 2.
        inStep = less(fed_[0], decided_.offset1);
    } else {
        // Every event still to come is at or past the aligner's position in
        // each file, and the aligner holds no more than bufferCapacity() of
        // a file's last bytes: bytes fed before those are decided, and pairs
        // in step after the last event.
        const std::uint64_t cap = aligner_.bufferCapacity();
        // Fed counts 10000 and 9990, a capacity of 4096 and decided offsets 5000 and 4990 give
        // min(904, 904) = 904 slots past the decided slot.
        inStep = std::min(less(less(fed_[0], cap), decided_.offset1),
                          less(less(fed_[1], cap), decided_.offset2));
    }
    slots_ = decided_.slot + inStep;
    known1_ = decided_.offset1 + inStep;
}

int AlignmentMap::percent() const {
    if (state_ == State::Done) return 100;
    const std::uint64_t size = finder_.size(RunFile::Input1);
    if (size == 0) return 0;
    // Based on file 1's decided bytes, clamped to its size; long double keeps known1_ * 100 from
    // overflowing 64 bits. 3 of 8 bytes gives 37.
    return static_cast<int>(static_cast<long double>(std::min(known1_, size)) * 100 / size);
}

AlignmentMap::Segment AlignmentMap::segmentAt(std::uint64_t slot) const {
    // after is the first gap starting past slot, so the gap before it is the last one starting at
    // or before slot.
    const auto after = std::upper_bound(gaps_.begin(), gaps_.end(), slot,
                                        [](std::uint64_t s, const Gap& g) { return s < g.slot; });
    const std::uint64_t nextGap = after == gaps_.end() ? slots_ : after->slot;
    // Before the first gap both files are in step from offset 0.
    if (after == gaps_.begin()) return {0, nextGap, 0, 0, false, false};
    const Gap& g = *(after - 1);
    if (slot < g.end()) return {g.slot, g.end(), g.offset1, g.offset2, true, g.insertion != 0};
    // Past a gap's end the files are in step again, from the offsets just after the gap's bytes;
    // the max keeps this segment from ending before it begins.
    return {g.end(),
            std::max(nextGap, g.end()),
            g.offset1 + (g.insertion ? 0 : g.length),
            g.offset2 + (g.insertion ? g.length : 0),
            false,
            false};
}

AlignmentMap::Slot AlignmentMap::at(std::uint64_t slot) const {
    // Slots at or past slots_ give a Slot with no byte in either file.
    if (slot >= slots_) return {};
    const Segment seg = segmentAt(slot);
    const std::uint64_t d = slot - seg.begin;
    if (!seg.gap) return {seg.offset1 + d, seg.offset2 + d};
    if (seg.insertion) return {std::nullopt, seg.offset2 + d};
    return {seg.offset1 + d, std::nullopt};
}

// Gaps are sorted by offset1 as well as by slot. Insertions span no file-1 bytes, so end1 equals
// their offset1: an insertion at slot 10 and offset1 10 with length 5 puts offset1 12 at slot 15 +
// 2 = 17.
std::uint64_t AlignmentMap::slotOf(std::uint64_t offset1) const {
    const auto after =
        std::upper_bound(gaps_.begin(), gaps_.end(), offset1,
                         [](std::uint64_t o, const Gap& g) { return o < g.offset1; });
    if (after == gaps_.begin()) return offset1;
    const Gap& g = *(after - 1);
    const std::uint64_t end1 = g.offset1 + (g.insertion ? 0 : g.length);
    if (offset1 < end1) return g.slot + (offset1 - g.offset1);
    return g.end() + (offset1 - end1);
}

// The same mapping over file 2, where deletions span no bytes.
std::uint64_t AlignmentMap::slotOf2(std::uint64_t offset2) const {
    const auto after =
        std::upper_bound(gaps_.begin(), gaps_.end(), offset2,
                         [](std::uint64_t o, const Gap& g) { return o < g.offset2; });
    if (after == gaps_.begin()) return offset2;
    const Gap& g = *(after - 1);
    const std::uint64_t end2 = g.offset2 + (g.insertion ? g.length : 0);
    if (offset2 < end2) return g.slot + (offset2 - g.offset2);
    return g.end() + (offset2 - end2);
}

// Gives each file's offset of its next byte at slot: inside a gap only the file that holds the
// gap's bytes has moved d bytes in.
std::pair<std::uint64_t, std::uint64_t> AlignmentMap::before(std::uint64_t slot) const {
    const Segment seg = segmentAt(slot);
    const std::uint64_t d = slot - seg.begin;
    const bool one = !seg.gap || !seg.insertion, two = !seg.gap || seg.insertion;
    return {seg.offset1 + (one ? d : 0), seg.offset2 + (two ? d : 0)};
}

std::uint64_t AlignmentMap::offset1From(std::uint64_t slot) const {
    // Slots past slots_ are clamped, so the result never passes file 1's offset at the known end.
    return before(std::min(slot, slots_)).first;
}

// Returns fewer than count when either file ends first; the buffers hold block_ bytes, so count
// must not exceed block_.
std::size_t AlignmentMap::readPairs(std::uint64_t o1, std::uint64_t o2, std::size_t count) {
    const std::size_t got1 =
        finder_.read(RunFile::Input1, o1, reinterpret_cast<char*>(buf1_.get()), count);
    const std::size_t got2 =
        finder_.read(RunFile::Input2, o2, reinterpret_cast<char*>(buf2_.get()), count);
    return std::min(got1, got2);
}

DifferenceFinder::Result AlignmentMap::next(std::uint64_t from, std::uint64_t bound) {
    using Outcome = DifferenceFinder::Outcome;
    if (from >= slots_) return {Outcome::End, 0};
    // Written as slots_ - from > bound so that from + bound is formed only when it stays below
    // slots_ and cannot wrap.
    const std::uint64_t stop = slots_ - from > bound ? from + bound : slots_;
    std::uint64_t s = from;
    while (s < stop) {
        const Segment seg = segmentAt(s);
        if (seg.gap) {
            // A gap is a difference at its first slot; a start inside a gap skips to its end, so
            // the same gap is not reported again.
            if (s == seg.begin) return {Outcome::Found, s};
            s = seg.end;
            continue;
        }
        const std::uint64_t to = std::min(seg.end, stop);
        while (s < to) {
            const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(block_, to - s));
            const std::uint64_t d = s - seg.begin;
            const std::size_t got = readPairs(seg.offset1 + d, seg.offset2 + d, want);
            const std::size_t k = ByteScan::firstDifference(buf1_.get(), buf2_.get(), 0, got);
            // A file cut shorter since the map was made differs where it ends now.
            if (k < want) return {Outcome::Found, s + k};
            s += want;
        }
    }
    // Bound carries the slot where the scan stopped, so the caller can go on from there.
    if (stop < slots_) return {Outcome::Bound, stop};
    return {Outcome::End, 0};
}

DifferenceFinder::Result AlignmentMap::previous(std::uint64_t before, std::uint64_t bound) {
    using Outcome = DifferenceFinder::Outcome;
    before = std::min(before, slots_);
    // low is bound slots back, never below 0.
    const std::uint64_t low = before - std::min(bound, before);
    std::uint64_t s = before;
    while (s > low) {
        const Segment seg = segmentAt(s - 1);
        // Going backward, a gap is reported at its first slot wherever s lies in it.
        if (seg.gap) return {Outcome::Found, seg.begin};
        const std::uint64_t from = std::max(seg.begin, low);
        while (s > from) {
            const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(block_, s - from));
            // The block read ends just before s; d is the distance into the segment of the block's
            // first slot.
            const std::uint64_t d = s - want - seg.begin;
            const std::size_t got = readPairs(seg.offset1 + d, seg.offset2 + d, want);
            const std::size_t k = ByteScan::lastDifference(buf1_.get(), buf2_.get(), 0, got);
            // k < got is a difference inside the block; otherwise a short read means a file ends
            // inside the block, reported at that end.
            if (k < got) return {Outcome::Found, s - want + k};
            if (got < want) return {Outcome::Found, s - want + got};
            s -= want;
        }
    }
    if (low > 0) return {Outcome::Bound, low};
    return {Outcome::End, 0};
}

std::vector<AlignmentMap::Row> AlignmentMap::rows(std::uint64_t firstRow, std::size_t count) {
    std::vector<Row> out(count);
    // Rows start at whole multiples of HexRow::kBytes slots; past slots_, or with count 0, the
    // rows come back empty.
    const std::uint64_t first = HexRow::rowStart(firstRow);
    if (first >= slots_ || count == 0) return out;
    // end is capped at slots_: if slots_ is 10 slots past first, end is first + 10 however many
    // rows were asked for.
    const std::uint64_t end =
        std::min<std::uint64_t>(slots_ - first, count * HexRow::kBytes) + first;
    // The bytes of each file in [first, end) are one run of that file.
    const auto [from1, from2] = before(first);
    const auto [to1, to2] = before(end);
    // One read per file covers the whole range; a short read leaves the later cells of that file
    // absent.
    std::vector<unsigned char> one(to1 - from1), two(to2 - from2);
    const auto read = [this](RunFile file, std::uint64_t at, std::vector<unsigned char>& to) {
        return to.empty() ? 0
                          : finder_.read(file, at, reinterpret_cast<char*>(to.data()), to.size());
    };
    const std::size_t got1 = read(RunFile::Input1, from1, one);
    const std::size_t got2 = read(RunFile::Input2, from2, two);
    for (std::uint64_t s = first; s < end; ++s) {
        Row& row = out[(s - first) / HexRow::kBytes];
        const unsigned k = static_cast<unsigned>((s - first) % HexRow::kBytes);
        const Slot slot = at(s);
        HexRow::Cell& a = row.one[k];
        HexRow::Cell& b = row.two[k];
        // The subtraction stays in range because [from, to) holds every offset in the range;
        // offsets past got stay absent, as for a file cut short.
        if (slot.offset1 && *slot.offset1 - from1 < got1) {
            a = {one[*slot.offset1 - from1], true, false};
            // A row's offset for each file is that of its first present byte.
            if (!row.offset1) row.offset1 = slot.offset1;
        }
        if (slot.offset2 && *slot.offset2 - from2 < got2) {
            b = {two[*slot.offset2 - from2], true, false};
            if (!row.offset2) row.offset2 = slot.offset2;
        }
        // A cell differs when only one side has a byte, or when both have one and the bytes
        // differ.
        a.differs = b.differs = a.present != b.present || (a.present && a.byte != b.byte);
    }
    return out;
}

}  // namespace kvirlon
