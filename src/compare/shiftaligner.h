#pragma once
// Shift-aware comparison of two inputs fed as they are read.
//
// The two inputs are walked in step, as the byte-for-byte comparison does.
// Where they stop agreeing, the aligner decides between substituted bytes
// and a shift: bytes inserted into file 2 or deleted from file 1, of at most
// `bound` bytes. It reports:
//  - a Substitution for every aligned pair of unequal bytes;
//  - an Insertion or Deletion for every range present in one file only;
//  - the longer input's tail, past the end of the shorter one's last aligned
//    byte, as one Insertion (file 2 longer) or one Deletion (file 1 longer).
// Events come in the order of both files' offsets (each event's offsets are
// at or past the previous event's end in both files). Pairs at aligned
// offsets that are not reported are equal.
//
// Which explanation wins, where several fit: the one marking the fewest
// bytes (a range marks its length, a substitution one byte).
//  - a shift of d is taken only if the pairs in step from where it starts
//    differ more often than d plus the pairs of the shifted inputs do,
//    within the horizon (bound + bound / 2 + 1024 pairs), or, where both
//    inputs end inside it, if it marks fewer bytes to their ends (tails
//    counted); otherwise the bytes stay substitutions. Such weighing is
//    paid for by the bytes moved (a few pairs compared for each); without
//    that credit the inputs stay in step;
//  - at the first difference after agreement, shifts starting there or up
//    to kShortRun pairs later are compared: the fewest marked bytes (its
//    length and the unequal pairs before it) win, then the longest
//    agreement of the shifted inputs after it (up to kSettle pairs), then
//    the smallest shift, an insertion before a deletion. Where the inputs
//    agree again in step after at most kShortRun unequal pairs, only shifts
//    of up to 2 * kShortRun starting within them are looked at; at most
//    kTries windows are compared for one difference;
//  - further on, the shift of the first window found ahead that is worth
//    taking; where fewer than kWindow bytes are left in an input, the shifts
//    of up to kWindow bytes and the one that makes both inputs end together
//    are tried;
//  - a shift larger than `bound` is not looked for: its bytes are compared
//    in step (substitutions) and the longer input's tail is one range;
//  - once the inputs have disagreed for more than bound + 2 * kAnchorZone
//    bytes without a find, fewer windows are looked up (see How), so a
//    shift there is found later: taken where the agreement starts if one of
//    its windows that start within about kAnchorZone - kWindow bytes of
//    that is sampled, otherwise further on (the bytes before it become
//    substitutions), and missed if the agreement is shorter than kWindow +
//    the distance to its first sampled window. The next diverged stretch
//    starts with all windows again.
//
// Memory, fixed at construction, for each input: a buffer of
// bufferCapacity() bytes (five times the bound and 256 KiB), a ring of 4 bytes
// for each offset of the bound and 512 more, and a hash table of 1 byte for
// each (both rounded up to a power of two): under 3 MiB in all for the
// default bound; and 256 KiB for the events of a call of run(). Time: a
// bounded amount of work for each input byte whatever the input (work()
// counts it); bytes that agree in step are compared in blocks.
//
// How: where the inputs first disagree, the windows of both inputs are
// hashed one offset further at a time and compared with the windows at the
// other input's current offset and the kShortRun after it, up to the bound
// (after a search that found nothing, as far as the inputs moved since). Past that, the inputs are
// walked in step while windows kAnchorZone bytes ahead, chosen by their
// content (one in 32; one in 256 once the stretch is longer than the bound
// and two zones), are looked up in the other input's table of windows up
// to the bound further on; a verified one is followed back byte by byte to
// where the agreement starts, and the shift is taken there. On random data
// a shifted agreement's first sampled window is, on average, 32 bytes
// after its start at the dense rate and 256 bytes at the sparse one.
//
// Not thread-safe; one object serves one comparison.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "shiftevent.h"

namespace kvirlon {

class ShiftAligner {
public:
    // Bytes compared to accept a realignment or a return to step; where an
    // input ends within kWindow bytes, kEndWindow bytes (or the rest of both
    // inputs, when they end together and fewer are left).
    static constexpr std::size_t kWindow = 32;
    static constexpr std::size_t kEndWindow = 8;
    // Longest run of unequal bytes tried as substitutions before a shift is
    // looked for.
    static constexpr std::size_t kShortRun = 8;
    // Where the inputs disagree, windows this far ahead are looked up as
    // possible starts of a realignment.
    static constexpr std::size_t kAnchorZone = 256;
    static constexpr std::size_t kDefaultBound = std::size_t{64} * 1024;

    // bound: the largest shift looked for, 1 to 2^30. Throws
    // std::invalid_argument outside that range; std::bad_alloc if the
    // buffers cannot be had.
    explicit ShiftAligner(std::size_t bound = kDefaultBound);
    ShiftAligner(const ShiftAligner&) = delete;
    ShiftAligner& operator=(const ShiftAligner&) = delete;

    std::size_t bound() const { return bound_; }
    std::size_t bufferCapacity() const { return capacity_; }

    // How many bytes feed1()/feed2() take now (0 after end1()/end2()).
    std::size_t room1() const { return room(side_[0]); }
    std::size_t room2() const { return room(side_[1]); }
    // The next count bytes of file 1 / file 2, copied; count must not exceed
    // room1()/room2() (std::logic_error otherwise, nothing taken).
    void feed1(const std::uint8_t* data, std::size_t count) { feed(side_[0], data, count); }
    void feed2(const std::uint8_t* data, std::size_t count) { feed(side_[1], data, count); }
    // The same without a copy: the bytes of space1()/space2() (at most
    // room1()/room2(); never empty while run() waits for that input; empty
    // after end1()/end2()) may be written, then
    // filled1()/filled2() says how many were (more than the span held:
    // std::logic_error). The span stays valid until any other member is
    // called.
    std::span<std::uint8_t> space1() { return space(side_[0]); }
    std::span<std::uint8_t> space2() { return space(side_[1]); }
    void filled1(std::size_t count) { filled(side_[0], count); }
    void filled2(std::size_t count) { filled(side_[1], count); }
    // File 1 / file 2 has no further bytes.
    void end1() { side_[0].ended = true; }
    void end2() { side_[1].ended = true; }

    // Compares as far as the bytes fed so far allow and gives the events
    // found, in the aligner's own buffer (valid until the next call of a
    // member other than the const ones). It stops early once it has found
    // kBatch events or more (never more than kBatch + kShortRun), so that
    // the caller takes them while they are still in the cache. A caller
    // that feeds whichever input has room and calls run() after each feed
    // never waits for an input that has no room: once both have no room,
    // run() always makes room or gives events.
    std::span<const ShiftEvent> run();
    // The same, the events appended to out.
    void run(std::vector<ShiftEvent>& out) {
        const std::span<const ShiftEvent> found = run();
        out.insert(out.end(), found.begin(), found.end());
    }
    static constexpr std::size_t kBatch = 8192;
    // Both inputs ended and every event has been given out.
    bool done() const { return state_ == State::Done; }

    // Work done so far, for checking that it stays proportional to the input.
    struct Work {
        std::uint64_t bytesCompared = 0;  // pairs of bytes compared, in step or shifted
        std::uint64_t windowsHashed = 0;  // windows whose hash was computed or rolled
        std::uint64_t tableProbes = 0;    // hash table slots looked at
    };
    const Work& work() const { return work_; }

private:
    struct Side {
        std::unique_ptr<std::uint8_t[]> buf;
        std::uint64_t base = 0;  // offset of buf[0] in its file
        std::size_t len = 0;     // bytes held in buf
        std::uint64_t pos = 0;   // next offset to align
        bool ended = false;
        // Windows [lo, front) have their hash in ring and in table.
        std::uint64_t lo = 0, front = 0;
        std::unique_ptr<std::uint32_t[]> ring;
        struct Slot {
            std::uint64_t pos;
            std::uint32_t tag;
            std::uint32_t used;
        };
        std::vector<Slot> table;

        std::uint64_t end() const { return base + len; }
        std::uint8_t at(std::uint64_t off) const { return buf[off - base]; }
        const std::uint8_t* ptr(std::uint64_t off) const { return buf.get() + (off - base); }
    };
    enum class State { InStep, Diverged, Tail, Done };
    // The events of one call of run(), written in place.
    struct Batch {
        std::unique_ptr<ShiftEvent[]> data;
        std::size_t count = 0;
        std::size_t size() const { return count; }
        void push_back(const ShiftEvent& e) { data[count++] = e; }
    };

    bool worthCompacting(const Side& s) const;
    std::size_t room(const Side& s) const;
    void feed(Side& s, const std::uint8_t* data, std::size_t count);
    void compact(Side& s);
    std::span<std::uint8_t> space(Side& s);
    void filled(Side& s, std::size_t count);
    bool ready(const Side& s) const;
    std::uint64_t remaining(const Side& s, std::uint64_t off) const;

    bool matchAt(std::uint64_t a, std::uint64_t b);
    void extend(Side& s, std::uint64_t upTo);
    std::uint32_t hashAt(const Side& s, std::uint64_t off) const;
    // Puts a sampled window into s's table; slots of windows at or before
    // now are free.
    void insert(Side& s, std::uint32_t hash, std::uint64_t off, std::uint64_t now);
    // The windows of s in [from, to] with that hash's tag, nearest first,
    // into found (at most kWays); returns how many.
    std::size_t lookup(Side& s, std::uint32_t hash, std::uint64_t from, std::uint64_t to,
                       std::uint64_t* found);
    // Whether a shift of d bytes (an insertion into file 2, or a deletion
    // from file 1) starting at the pair a/b marks fewer bytes than staying
    // in step.
    bool worthShift(bool insertion, std::uint64_t a, std::uint64_t b, std::uint64_t d);

    bool fastForward();
    void onMismatch(Batch& out);
    void densify();
    void divergedStep(Batch& out);
    void divergedRun(Batch& out);
    bool findShift(Batch& out);
    bool endShift(Batch& out);
    bool tryShift(bool insertion, std::uint64_t d, Batch& out);
    // A shift found at a difference: it starts start pairs after the
    // current one, marks cost bytes (its length and the unequal pairs
    // before it), and the shifted inputs agree for agree pairs from its end
    // (counted up to kSettle).
    struct Candidate {
        bool has = false;
        bool insertion = false;
        std::uint64_t start = 0, length = 0, cost = 0, agree = 0;
    };
    // Makes the shift of d starting u pairs on the best one if its window
    // agrees, it marks fewer bytes than best and it is worth taking.
    void consider(bool insertion, std::uint64_t u, std::uint64_t d, Candidate& best);
    bool takeShift(const Candidate& c, Batch& out);
    void shifted();
    void substitute(Batch& out);
    void anchor1(std::uint64_t a);
    void anchor2(std::uint64_t b);
    void firePending(Batch& out);
    bool tail(Batch& out);
    void runBatch(Batch& out);

    std::size_t bound_;
    std::size_t horizon_;
    std::size_t lookahead_;
    std::size_t capacity_;
    std::uint64_t tableMask_ = 0;
    std::uint64_t ringMask_ = 0;
    Side side_[2];
    State state_ = State::InStep;
    std::uint64_t zone_[2] = {0, 0};  // next window of each input to look up
    struct Pending {
        bool has = false;
        bool insertion = false;
        std::uint64_t at1 = 0;  // file 1's offset where the shift starts
        std::uint64_t length = 0;
    } pending_;
    std::uint64_t noGrowBefore_ = 0;
    std::uint64_t failedAt_ = 0;  // where the last search without a find was
    // Shifts found not worth taking, not tried again at file 1's offsets
    // [from, until); and the pairs compared to weigh shifts so far.
    struct Rejected {
        bool insertion = false;
        std::uint64_t length = 0, from = 0, until = 0;
    };
    static constexpr std::size_t kRejected = 8;
    static constexpr std::size_t kSettle = 4096;
    // Windows compared for the candidates of one search at most.
    static constexpr std::size_t kTries = 32;
    std::size_t tries_ = 0;
    Rejected rejected_[kRejected];
    std::size_t nextRejected_ = 0;
    std::uint64_t verifySteps_ = 0;
    // The hash limit of the windows sampled now (see the .cpp), where the
    // current diverged stretch began in file 1, and after how many of its
    // bytes without a find the sparse rate starts.
    std::uint32_t limit_ = std::uint32_t{1} << 27;
    std::uint64_t divergedAt_ = 0;
    std::uint64_t sparseAfter_ = 0;
    std::uint64_t tailFrom_ = 0;  // where the longer input's tail starts
    bool inTail_ = false;
    bool tailOf2_ = false;  // the tail is file 2's (an insertion)
    Work work_;
    Batch batch_;
};

}  // namespace kvirlon
