#include "shiftaligner.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "bytescan.h"

namespace kvirlon {

namespace {

// Gear hash of a window: each byte adds its entry of a table of random
// words, and the sum is doubled once for each byte that follows. In 32 bits
// a byte kWindow or more offsets back has been shifted out, so the hash of
// a window depends on its kWindow bytes only and rolls one offset further
// with one table lookup, a shift and an add. It only proposes candidates;
// every candidate is compared byte by byte before it is used, so a weak or
// colliding hash costs time (bounded: one comparison of kWindow bytes per
// probe), never a wrong alignment.
static_assert(ShiftAligner::kWindow == 32, "the gear hash spans 32 bytes");

constexpr std::array<std::uint32_t, 256> makeGear() {
    std::array<std::uint32_t, 256> g{};
    std::uint64_t x = 0x2545F4914F6CDD1Dull;
    for (auto& v : g) {
        // splitmix64
        x += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = x;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        v = static_cast<std::uint32_t>((z ^ (z >> 31)) >> 16);
    }
    return g;
}
constexpr std::array<std::uint32_t, 256> kGear = makeGear();

inline std::uint32_t roll(std::uint32_t h, std::uint8_t entering) {
    return (h << 1) + kGear[entering];
}

// Slots per bucket of a table.
constexpr std::size_t kWays = 4;

// Only windows whose hash is below a limit go into the tables and are
// looked up: one in 32 (the top five bits clear) or, once the inputs have
// disagreed for long, one in 256 (the top eight). They are chosen by
// content, so the same bytes are chosen in both inputs (the top bits depend
// on every byte of the window), and the windows of the sparse rate are a
// subset of the dense rate's. The tables then stay small enough to be
// looked up without a cache miss.
constexpr std::uint32_t kDense = std::uint32_t{1} << 27;
constexpr std::uint32_t kSparse = std::uint32_t{1} << 24;
inline bool sampled(std::uint32_t hash, std::uint32_t limit) {
    return hash < limit;
}

// Whether a ShiftEvent is four little-endian 8-byte words: kind (a
// substitution's is 0) and bytes, the two offsets, the length.
constexpr bool kWordLayout =
    std::endian::native == std::endian::little && offsetof(ShiftEvent, byte1) == 1 &&
    offsetof(ShiftEvent, byte2) == 2 && offsetof(ShiftEvent, offset1) == 8 &&
    offsetof(ShiftEvent, offset2) == 16 && offsetof(ShiftEvent, length) == 24 &&
    sizeof(ShiftEvent) == 32 && static_cast<int>(ShiftEvent::Kind::Substitution) == 0;

// A substitution event written as four 8-byte words (kind and bytes, the
// two offsets, the length) where the layout allows, instead of a store for
// each field.
inline void putSubstitution(ShiftEvent* e, std::uint8_t b1, std::uint8_t b2, std::uint64_t o1,
                            std::uint64_t o2) {
    if constexpr (kWordLayout) {
        // One store each (an array of the four, copied at once, would be
        // built on the stack and read back).
        const std::uint64_t head = static_cast<std::uint64_t>(ShiftEvent::Kind::Substitution) |
                                   (std::uint64_t{b1} << 8) | (std::uint64_t{b2} << 16);
        const std::uint64_t one = 1;
        auto* const p = reinterpret_cast<unsigned char*>(e);
        std::memcpy(p, &head, 8);
        std::memcpy(p + 8, &o1, 8);
        std::memcpy(p + 16, &o2, 8);
        std::memcpy(p + 24, &one, 8);
    } else {
        *e = {ShiftEvent::Kind::Substitution, b1, b2, o1, o2, 1};
    }
}

// The substitutions of eight pairs in a row: bytes w1/w2 (in memory order),
// file offsets from o1/o2 on. With SSE2 (and kWordLayout) each event is
// two 16-byte stores, its kind and bytes spread from the words with unpacks.
inline void putSubstitutions8(ShiftEvent* e, std::uint64_t w1, std::uint64_t w2, std::uint64_t o1,
                              std::uint64_t o2) {
#if defined(__SSE2__) && defined(__x86_64__)
    if constexpr (kWordLayout) {
        const __m128i zero = _mm_setzero_si128();
        // Pairs of bytes (byte1, byte2) as 16-bit values, then as 64-bit
        // values shifted past the kind's byte: the events' first words.
        const __m128i pairs = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(w1)),
                                                _mm_cvtsi64_si128(static_cast<long long>(w2)));
        const __m128i quads[2] = {_mm_unpacklo_epi16(pairs, zero), _mm_unpackhi_epi16(pairs, zero)};
        const std::uint64_t o1next = o1 + 1;
        __m128i first = _mm_set_epi64x(static_cast<long long>(o1next), static_cast<long long>(o1));
        __m128i second = _mm_set_epi64x(1, static_cast<long long>(o2));
        const __m128i two = _mm_set_epi64x(2, 2);
        const __m128i one = _mm_set_epi64x(0, 1);
        auto* p = reinterpret_cast<__m128i*>(e);
        for (const __m128i q : quads) {
            for (const __m128i heads : {_mm_slli_epi64(_mm_unpacklo_epi32(q, zero), 8),
                                        _mm_slli_epi64(_mm_unpackhi_epi32(q, zero), 8)}) {
                _mm_storeu_si128(p, _mm_unpacklo_epi64(heads, first));
                _mm_storeu_si128(p + 1, second);
                second = _mm_add_epi64(second, one);
                _mm_storeu_si128(p + 2, _mm_unpackhi_epi64(heads, first));
                _mm_storeu_si128(p + 3, second);
                second = _mm_add_epi64(second, one);
                first = _mm_add_epi64(first, two);
                p += 4;
            }
        }
        return;
    }
#endif
    for (unsigned u = 0; u < 8; ++u) {
        putSubstitution(e + u, static_cast<std::uint8_t>(w1 >> (8 * u)),
                        static_cast<std::uint8_t>(w2 >> (8 * u)), o1 + u, o2 + u);
    }
}

// Whether any of the eight hashes from z1 and the eight from z2 is sampled.
// With SSE2, four at a time: an unsigned comparison is the signed one of
// both sides with their top bits flipped.
inline bool anySampled8(const std::uint32_t* z1, const std::uint32_t* z2, std::uint32_t limit) {
#if defined(__SSE2__)
    const __m128i flip = _mm_set1_epi32(std::numeric_limits<int>::min());
    const __m128i lim = _mm_xor_si128(_mm_set1_epi32(static_cast<int>(limit)), flip);
    const auto below = [flip, lim](const std::uint32_t* p) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        return _mm_cmplt_epi32(_mm_xor_si128(v, flip), lim);
    };
    const __m128i any = _mm_or_si128(_mm_or_si128(below(z1), below(z1 + 4)),
                                     _mm_or_si128(below(z2), below(z2 + 4)));
    return _mm_movemask_epi8(any) != 0;
#else
    std::uint32_t low = ~std::uint32_t{0};
    for (int u = 0; u < 8; ++u) low = std::min(low, std::min(z1[u], z2[u]));
    return sampled(low, limit);
#endif
}

// The steps of a block of the diverged loop that need nothing but a
// substitution: from step t on (before n), while the pair's bytes differ and
// neither input's window entering the anchor zone is sampled. Their events
// go to ev[m...]. Returns the first step that needs more (n when none does).
// p1/p2 point at the block's first pair, at offsets i/j; z1/z2 at the hashes
// of the windows entering the zone at that step, followed by those of the
// next n - 1 steps.
std::uint64_t plainSteps(const std::uint8_t* p1, const std::uint8_t* p2, const std::uint32_t* z1,
                         const std::uint32_t* z2, std::uint64_t i, std::uint64_t j, std::uint64_t t,
                         std::uint64_t n, std::uint32_t limit, ShiftEvent* ev, std::size_t& m) {
    ShiftEvent* e = ev + m;
    // Eight steps at a time with one test (no branch for each step) while
    // none of them needs more.
    constexpr std::uint64_t kChunk = 8;
    for (; t + kChunk <= n; t += kChunk) {
        // A pair of equal bytes is a zero byte of the words' difference.
        std::uint64_t w1, w2;
        std::memcpy(&w1, p1 + t, 8);
        std::memcpy(&w2, p2 + t, 8);
        const std::uint64_t x = w1 ^ w2;
        constexpr std::uint64_t kOnes = 0x0101010101010101ull;
        if (((x - kOnes) & ~x & (kOnes << 7)) != 0 || anySampled8(z1 + t, z2 + t, limit)) break;
        putSubstitutions8(e, w1, w2, i + t, j + t);
        e += kChunk;
    }
    for (; t < n; ++t) {
        const std::uint8_t b1 = p1[t], b2 = p2[t];
        if (b1 == b2 || sampled(std::min(z1[t], z2[t]), limit)) break;
        putSubstitution(e++, b1, b2, i + t, j + t);
    }
    m = static_cast<std::size_t>(e - ev);
    return t;
}

constexpr std::uint64_t kUnbounded = ~std::uint64_t{0} / 2;

inline std::uint64_t mix(std::uint64_t h) {
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return h;
}

}  // namespace

ShiftAligner::ShiftAligner(std::size_t bound) : bound_(bound) {
    if (bound < 1 || bound > (std::size_t{1} << 30)) throw std::invalid_argument("bound");
    // From the current pair on: the short-run test reaches
    // kShortRun + kWindow bytes, a shift's window bound + kWindow bytes,
    // and anchors are looked at kAnchorZone bytes further on.
    // A shift is weighed against staying in step over up to horizon_ more
    // bytes past its end (see worthShift()).
    horizon_ = bound + bound / 2 + 1024;
    lookahead_ = bound + kAnchorZone + kWindow + kShortRun + 1 + horizon_;
    capacity_ = 2 * lookahead_ + std::size_t{256} * 1024;
    const std::size_t slots =
        std::bit_ceil(std::max<std::size_t>((bound + kAnchorZone) / 16, 4 * kWays));
    tableMask_ = slots / kWays - 1;
    ringMask_ = std::bit_ceil(bound + 2 * kAnchorZone + 2) - 1;
    for (Side& s : side_) {
        // Left uninitialised: no byte or hash is read before it is written,
        // and pages never written are never taken from the system.
        s.buf.reset(new std::uint8_t[capacity_]);
        s.ring.reset(new std::uint32_t[ringMask_ + 1]);
        s.table.assign(slots, Side::Slot{0, 0, 0});
    }
    batch_.data.reset(new ShiftEvent[kBatch + kShortRun]);
    sparseAfter_ = bound + 2 * kAnchorZone;
}

bool ShiftAligner::worthCompacting(const Side& s) const {
    // Moving the kept bytes once half the buffer is behind the current
    // offset moves at most one byte for each byte taken. Until then a full
    // buffer still holds more than the lookahead (half the buffer is more)
    // past the current offset, so run() goes on without more bytes.
    return s.pos - s.base >= capacity_ / 2;
}

std::size_t ShiftAligner::room(const Side& s) const {
    if (s.ended) return 0;
    // Until moving the kept bytes is worth it, only the free end of the
    // buffer is offered (run() stopping early with a full buffer would
    // otherwise make every feed move all of it).
    if (!worthCompacting(s)) return capacity_ - s.len;
    return capacity_ - static_cast<std::size_t>(s.end() - s.pos);
}

void ShiftAligner::compact(Side& s) {
    // Nothing before the current offset is looked at again.
    const auto keep = static_cast<std::size_t>(s.end() - s.pos);
    std::memmove(s.buf.get(), s.ptr(s.pos), keep);
    s.base = s.pos;
    s.len = keep;
}

std::span<std::uint8_t> ShiftAligner::space(Side& s) {
    if (s.ended) return {};
    if (worthCompacting(s)) compact(s);
    return {s.buf.get() + s.len, capacity_ - s.len};
}

void ShiftAligner::filled(Side& s, std::size_t count) {
    if (count > (s.ended ? 0 : capacity_ - s.len)) throw std::logic_error("filled beyond space");
    s.len += count;
}

void ShiftAligner::feed(Side& s, const std::uint8_t* data, std::size_t count) {
    if (count > room(s)) throw std::logic_error("feed beyond room");
    if (count == 0) return;
    if (count > capacity_ - s.len) compact(s);
    std::memcpy(s.buf.get() + s.len, data, count);
    s.len += count;
}

bool ShiftAligner::ready(const Side& s) const {
    return s.ended || s.end() - s.pos >= lookahead_;
}

std::uint64_t ShiftAligner::remaining(const Side& s, std::uint64_t off) const {
    return s.ended ? s.end() - off : kUnbounded;
}

bool ShiftAligner::matchAt(std::uint64_t a, std::uint64_t b) {
    const Side& A = side_[0];
    const Side& B = side_[1];
    const std::uint64_t ra = remaining(A, a), rb = remaining(B, b);
    std::uint64_t n = std::min<std::uint64_t>({ra, rb, kWindow});
    if (n < kWindow) {
        // An input ends within the window. Its first kEndWindow bytes (all,
        // when fewer are left and both end together) decide, so that changed
        // last bytes (a checksum) do not hide a shift just before them.
        if (ra != rb && n < kEndWindow) return false;
        n = std::min<std::uint64_t>(n, kEndWindow);
    }
    const std::uint8_t* p = A.ptr(a);
    const std::uint8_t* q = B.ptr(b);
    for (std::uint64_t k = 0; k < n; ++k) {
        ++work_.bytesCompared;
        if (p[k] != q[k]) return false;
    }
    return true;
}

std::uint32_t ShiftAligner::hashAt(const Side& s, std::uint64_t off) const {
    std::uint32_t h = 0;
    const std::uint8_t* p = s.ptr(off);
    for (std::size_t k = 0; k < kWindow; ++k) h = roll(h, p[k]);
    return h;
}

void ShiftAligner::extend(Side& s, std::uint64_t upTo) {
    if (s.front <= s.pos) s.lo = s.front = s.pos;  // nothing hashed is ahead: start afresh
    const std::uint64_t lastFull = s.end() >= kWindow ? s.end() - kWindow + 1 : 0;
    upTo = std::min(upTo, lastFull);
    while (s.front < upTo) {
        const std::uint64_t f = s.front;
        const std::uint32_t h =
            f == s.lo ? hashAt(s, f) : roll(s.ring[(f - 1) & ringMask_], s.at(f + kWindow - 1));
        ++work_.windowsHashed;
        s.ring[f & ringMask_] = h;
        if (sampled(h, limit_)) insert(s, h, f, s.pos);
        s.front = f + 1;
    }
}

void ShiftAligner::insert(Side& s, std::uint32_t hash, std::uint64_t off, std::uint64_t now) {
    const std::uint64_t m = mix(hash);
    const auto tag = static_cast<std::uint32_t>(m);
    Side::Slot* bucket = &s.table[((m >> 32) & tableMask_) * kWays];
    Side::Slot* freeSlot = nullptr;
    for (std::size_t w = 0; w < kWays; ++w) {
        ++work_.tableProbes;
        Side::Slot& slot = bucket[w];
        const bool live = slot.used && slot.pos > now;
        if (!live) {
            if (!freeSlot) freeSlot = &slot;
        } else if (slot.tag == tag) {
            return;  // the same window nearer to the current offset is kept
        }
    }
    // A full bucket keeps its nearer windows.
    if (freeSlot) *freeSlot = Side::Slot{off, tag, 1};
}

std::size_t ShiftAligner::lookup(Side& s, std::uint32_t hash, std::uint64_t from, std::uint64_t to,
                                 std::uint64_t* found) {
    const std::uint64_t m = mix(hash);
    const auto tag = static_cast<std::uint32_t>(m);
    const Side::Slot* bucket = &s.table[((m >> 32) & tableMask_) * kWays];
    std::size_t n = 0;
    for (std::size_t w = 0; w < kWays; ++w) {
        ++work_.tableProbes;
        const Side::Slot& slot = bucket[w];
        if (slot.used && slot.tag == tag && slot.pos >= from && slot.pos <= to &&
            slot.pos < s.front && slot.pos >= s.lo) {
            found[n++] = slot.pos;
        }
    }
    std::sort(found, found + n);
    return n;
}

bool ShiftAligner::worthShift(bool insertion, std::uint64_t a, std::uint64_t b, std::uint64_t d) {
    // A shift of d marks d bytes where staying in step marks none; it is
    // taken only if the pairs in step from a/b on differ more often than
    // d plus the pairs of the shifted inputs do, within the horizon, or
    // where both inputs end inside it, if it marks fewer bytes to the end
    // (the longer input's tail counted).
    const Side& A = side_[0];
    const Side& B = side_[1];
    for (const Rejected& r : rejected_) {
        if (r.insertion == insertion && r.length == d && a >= r.from && a < r.until) return false;
    }
    const std::uint64_t dA = insertion ? 0 : d, dB = insertion ? d : 0;
    // Its work is paid for by the bytes the inputs have moved: a few
    // comparisons for each; without credit the inputs stay in step.
    const std::uint64_t credit = 4 * (A.pos + B.pos) + 2 * horizon_;
    if (verifySteps_ >= credit) return false;
    const std::uint64_t most = std::min<std::uint64_t>(horizon_, credit - verifySteps_);
    const std::uint64_t inStepRoom = std::min(A.end() - a, B.end() - b);
    const std::uint64_t shiftedRoom = std::min(A.end() - (a + dA), B.end() - (b + dB));
    const std::uint64_t steps = std::min(most, shiftedRoom);
    const std::uint8_t* p = A.ptr(a);
    const std::uint8_t* q = B.ptr(b);
    const std::uint8_t* ps = A.ptr(a + dA);
    const std::uint8_t* qs = B.ptr(b + dB);
    std::uint64_t inStep = 0, shifted = 0, k = 0;
    bool worth = false, clear = true;
    for (; k < steps; ++k) {
        inStep += p[k] != q[k] ? 1 : 0;
        shifted += ps[k] != qs[k] ? 1 : 0;
        if (inStep > d + shifted) {
            worth = true;
            break;
        }
        // Far behind the inputs in step: not worth following further.
        if (shifted > inStep + 2 * kWindow) break;
    }
    verifySteps_ += k;
    work_.bytesCompared += 2 * k;
    if (!worth && k == steps && steps == shiftedRoom && A.ended && B.ended &&
        inStepRoom - steps <= most - steps) {
        // Both inputs end within the horizon: the rest of the pairs in step,
        // then the tails.
        for (; k < inStepRoom; ++k) inStep += p[k] != q[k] ? 1 : 0;
        verifySteps_ += inStepRoom - steps;
        work_.bytesCompared += inStepRoom - steps;
        const auto gap = [](std::uint64_t x, std::uint64_t y) { return x > y ? x - y : y - x; };
        const std::uint64_t tailInStep = gap(A.end() - a, B.end() - b);
        const std::uint64_t tailShifted = gap(A.end() - a - dA, B.end() - b - dB);
        worth = d + shifted + tailShifted < inStep + tailInStep;
    } else if (!worth && k < most) {
        clear = k < steps;  // broken off as far behind: a clear verdict
    }
    if (!worth && clear) {
        rejected_[nextRejected_] = {insertion, d, a, a + std::max<std::uint64_t>(k / 2, 1)};
        nextRejected_ = (nextRejected_ + 1) % kRejected;
    }
    return worth;
}

bool ShiftAligner::fastForward() {
    Side& A = side_[0];
    Side& B = side_[1];
    const auto n = static_cast<std::size_t>(std::min(A.end() - A.pos, B.end() - B.pos));
    const std::uint8_t* p = A.ptr(A.pos);
    const std::uint8_t* q = B.ptr(B.pos);
    const std::size_t k = ByteScan::firstDifference(p, q, 0, n);
    const bool differ = k < n;
    work_.bytesCompared += k + (differ ? 1 : 0);
    A.pos += k;
    B.pos += k;
    return differ;
}

void ShiftAligner::substitute(Batch& out) {
    Side& A = side_[0];
    Side& B = side_[1];
    const std::uint8_t b1 = A.at(A.pos), b2 = B.at(B.pos);
    ++work_.bytesCompared;
    if (b1 != b2) out.push_back({ShiftEvent::Kind::Substitution, b1, b2, A.pos, B.pos, 1});
    ++A.pos;
    ++B.pos;
}

bool ShiftAligner::tryShift(bool insertion, std::uint64_t d, Batch& out) {
    Side& A = side_[0];
    Side& B = side_[1];
    if (insertion ? !matchAt(A.pos, B.pos + d) : !matchAt(A.pos + d, B.pos)) return false;
    if (!worthShift(insertion, A.pos, B.pos, d)) return false;
    out.push_back({insertion ? ShiftEvent::Kind::Insertion : ShiftEvent::Kind::Deletion, 0, 0,
                   A.pos, B.pos, d});
    (insertion ? B : A).pos += d;
    shifted();
    state_ = State::InStep;
    return true;
}

bool ShiftAligner::endShift(Batch& out) {
    // An input has less than a window left, so no window can be hashed. The
    // shifts of up to kWindow bytes are tried byte by byte (a bounded amount
    // of work at each of fewer than kWindow offsets), then the one larger
    // shift that makes both inputs end together.
    const Side& A = side_[0];
    const Side& B = side_[1];
    const std::uint64_t ra = remaining(A, A.pos), rb = remaining(B, B.pos);
    const std::uint64_t near = std::min<std::uint64_t>(bound_, kWindow);
    for (std::uint64_t d = 1; d <= near; ++d) {
        if (d < rb && tryShift(true, d, out)) return true;
        if (d < ra && tryShift(false, d, out)) return true;
    }
    if (!A.ended || !B.ended) return false;
    if (rb > ra + near && rb - ra <= bound_) return tryShift(true, rb - ra, out);
    if (ra > rb + near && ra - rb <= bound_) return tryShift(false, ra - rb, out);
    return false;
}

bool ShiftAligner::findShift(Batch& out) {
    Side& A = side_[0];
    Side& B = side_[1];
    const std::uint64_t i = A.pos, j = B.pos;
    if (remaining(A, i) < kWindow || remaining(B, j) < kWindow) return endShift(out);
    // A search that found nothing looked at all of the bound; until that
    // much has been compared again, the next one looks only as far as the
    // inputs have moved since, so that searches cost at most one hash
    // comparison for each input byte and no stretch is left unsearched.
    const std::uint64_t reach =
        i >= noGrowBefore_ ? bound_ : std::min<std::uint64_t>(bound_, i - failedAt_);
    if (reach == 0) return false;
    // Grow both sides' hashed windows one offset at a time. A shift may
    // start at the pair itself or up to kShortRun pairs later (those become
    // substitutions); of the shifts worth taking, the one marking the
    // fewest bytes wins, so the search stops once d alone marks as many: a
    // shift of d costs O(d), paid for by the d bytes it skips.
    extend(A, i + kShortRun + 1);
    extend(B, j + kShortRun + 1);
    std::uint32_t h1[kShortRun + 1], h2[kShortRun + 1];
    std::uint64_t starts = 0;
    while (starts <= kShortRun && A.front > i + starts && B.front > j + starts) {
        h1[starts] = A.ring[(i + starts) & ringMask_];
        h2[starts] = B.ring[(j + starts) & ringMask_];
        ++starts;
    }
    Candidate best;
    tries_ = kTries;
    for (std::uint64_t d = 1; d <= reach && tries_ > 0; ++d) {
        if (best.has && d > best.cost) break;
        extend(A, i + d + starts);
        extend(B, j + d + starts);
        for (std::uint64_t u = 0; u < starts; ++u) {
            if (best.has && u + d > best.cost) break;
            if (B.front > j + u + d && B.ring[(j + u + d) & ringMask_] == h1[u]) {
                consider(true, u, d, best);
            }
            if (A.front > i + u + d && A.ring[(i + u + d) & ringMask_] == h2[u]) {
                consider(false, u, d, best);
            }
        }
        if (A.front <= i + d && B.front <= j + d) break;
    }
    if (best.has) return takeShift(best, out);
    if (reach == bound_) noGrowBefore_ = i + bound_;
    failedAt_ = i;
    return false;
}

void ShiftAligner::consider(bool insertion, std::uint64_t u, std::uint64_t d, Candidate& best) {
    const Side& A = side_[0];
    const Side& B = side_[1];
    const std::uint64_t a = A.pos + u, b = B.pos + u;
    if (tries_ == 0) return;
    --tries_;
    if (insertion ? !matchAt(a, b + d) : !matchAt(a + d, b)) return;
    std::uint64_t cost = d;
    for (std::uint64_t k = 0; k < u; ++k) cost += A.at(A.pos + k) != B.at(B.pos + k) ? 1u : 0u;
    if (best.has && cost > best.cost) return;
    // Of shifts marking as many bytes, the one that stays in step longer
    // (up to kSettle pairs).
    const std::uint64_t a2 = insertion ? a : a + d, b2 = insertion ? b + d : b;
    const std::uint64_t credit = 4 * (A.pos + B.pos) + 2 * horizon_;
    const std::uint64_t room = std::min(A.end() - a2, B.end() - b2);
    const std::uint64_t most =
        std::min<std::uint64_t>({kSettle, room, credit > verifySteps_ ? credit - verifySteps_ : 0});
    const std::uint8_t* p = A.ptr(a2);
    const std::uint8_t* q = B.ptr(b2);
    std::uint64_t agree = 0;
    while (agree < most && p[agree] == q[agree]) ++agree;
    verifySteps_ += agree;
    work_.bytesCompared += agree;
    if (best.has && cost == best.cost && agree <= best.agree) return;
    if (!worthShift(insertion, a, b, d)) return;
    best = {true, insertion, u, d, cost, agree};
}

void ShiftAligner::shifted() {
    // Rejections weighed shifts against the old alignment in step.
    for (Rejected& r : rejected_) r = Rejected{};
}

bool ShiftAligner::takeShift(const Candidate& c, Batch& out) {
    for (std::uint64_t k = 0; k < c.start; ++k) substitute(out);
    Side& A = side_[0];
    Side& B = side_[1];
    out.push_back({c.insertion ? ShiftEvent::Kind::Insertion : ShiftEvent::Kind::Deletion, 0, 0,
                   A.pos, B.pos, c.length});
    (c.insertion ? B : A).pos += c.length;
    shifted();
    state_ = State::InStep;
    return true;
}

void ShiftAligner::onMismatch(Batch& out) {
    Side& A = side_[0];
    Side& B = side_[1];
    const std::uint64_t i = A.pos, j = B.pos;
    for (std::uint64_t t = 1; t <= kShortRun; ++t) {
        if (i + t > A.end() || j + t > B.end()) break;
        if (matchAt(i + t, j + t)) {
            // The inputs agree again after t pairs. A short shift starting
            // within them is taken instead where it marks fewer bytes over
            // the horizon (an insertion at a run's edge shows at every edge
            // after it when compared in step).
            Candidate best;
            tries_ = kTries;
            const std::uint64_t most = std::min<std::uint64_t>(bound_, 2 * kShortRun);
            for (std::uint64_t d = 1; d <= most; ++d) {
                for (std::uint64_t u = 0; u <= t; ++u) {
                    if (best.has && u + d > best.cost) break;
                    if (remaining(B, j + u) > d) consider(true, u, d, best);
                    if (remaining(A, i + u) > d) consider(false, u, d, best);
                }
            }
            if (best.has) {
                takeShift(best, out);
                return;
            }
            for (std::uint64_t k = 0; k < t; ++k) substitute(out);
            return;
        }
    }
    if (findShift(out)) return;
    state_ = State::Diverged;
    zone_[0] = i;
    zone_[1] = j;
    pending_.has = false;
    divergedAt_ = i;
    if (limit_ != kDense) densify();
}

void ShiftAligner::densify() {
    // The windows ahead that went into the tables at the sparse rate get
    // the dense rate's company, so that every lookup of this diverged
    // stretch finds what it would have found without the sparse stretch
    // before. Only a stretch of sparseAfter_ bytes switches to the sparse
    // rate, which pays for this pass over at most the bound and two zones.
    limit_ = kDense;
    for (Side& s : side_) {
        for (std::uint64_t f = std::max(s.lo, s.pos + 1); f < s.front; ++f) {
            const std::uint32_t h = s.ring[f & ringMask_];
            if (sampled(h, kDense) && !sampled(h, kSparse)) insert(s, h, f, s.pos);
        }
    }
}

void ShiftAligner::anchor1(std::uint64_t a) {
    // File 1's window at a, found in file 2 further on than in step: an
    // insertion, starting where the agreement before the window starts.
    const Side& A = side_[0];
    Side& B = side_[1];
    const std::uint64_t i = A.pos, j = B.pos;
    const std::uint32_t h = A.ring[a & ringMask_];
    if (!sampled(h, limit_)) return;
    const std::uint64_t inStep = j + (a - i);
    std::uint64_t found[kWays];
    const std::size_t n = lookup(B, h, inStep + 1, inStep + bound_, found);
    for (std::size_t c = 0; c < n; ++c) {
        const std::uint64_t p2 = found[c];
        if (!matchAt(a, p2)) continue;
        const std::uint64_t delta = p2 - a;
        std::uint64_t s = a;
        while (s > i && A.at(s - 1) == B.at(s - 1 + delta)) {
            ++work_.bytesCompared;
            --s;
        }
        if (!worthShift(true, s, j + (s - i), p2 - inStep)) continue;
        pending_ = {true, true, s, p2 - inStep};
        return;
    }
}

void ShiftAligner::anchor2(std::uint64_t b) {
    // The same from file 2's window at b: a deletion.
    Side& A = side_[0];
    const Side& B = side_[1];
    const std::uint64_t i = A.pos, j = B.pos;
    const std::uint32_t h = B.ring[b & ringMask_];
    if (!sampled(h, limit_)) return;
    const std::uint64_t inStep = i + (b - j);
    std::uint64_t found[kWays];
    const std::size_t n = lookup(A, h, inStep + 1, inStep + bound_, found);
    for (std::size_t c = 0; c < n; ++c) {
        const std::uint64_t p1 = found[c];
        if (!matchAt(p1, b)) continue;
        const std::uint64_t delta = p1 - b;
        std::uint64_t t = b;
        while (t > j && B.at(t - 1) == A.at(t - 1 + delta)) {
            ++work_.bytesCompared;
            --t;
        }
        if (!worthShift(false, i + (t - j), t, p1 - inStep)) continue;
        pending_ = {true, false, i + (t - j), p1 - inStep};
        return;
    }
}

void ShiftAligner::firePending(Batch& out) {
    Side& A = side_[0];
    Side& B = side_[1];
    out.push_back({pending_.insertion ? ShiftEvent::Kind::Insertion : ShiftEvent::Kind::Deletion, 0,
                   0, A.pos, B.pos, pending_.length});
    (pending_.insertion ? B : A).pos += pending_.length;
    shifted();
    pending_.has = false;
    state_ = State::InStep;
}

void ShiftAligner::divergedStep(Batch& out) {
    Side& A = side_[0];
    Side& B = side_[1];
    const std::uint64_t i = A.pos, j = B.pos;
    if (remaining(A, i) < kWindow || remaining(B, j) < kWindow) {
        if (matchAt(i, j)) {
            pending_.has = false;
            state_ = State::InStep;
            return;
        }
        if (pending_.has && pending_.at1 == i) return firePending(out);
        if (!pending_.has && endShift(out)) return;
        substitute(out);
        return;
    }
    extend(A, i + kAnchorZone + bound_ + 1);
    extend(B, j + kAnchorZone + bound_ + 1);
    // Back in step comes first: a same-length change stays substitutions.
    if (A.ring[i & ringMask_] == B.ring[j & ringMask_] && matchAt(i, j)) {
        pending_.has = false;
        state_ = State::InStep;
        return;
    }
    if (!pending_.has) {
        // Windows entering the zone of kAnchorZone bytes ahead, nearest
        // first, alternately of file 1 and file 2, until one is found.
        const std::uint64_t z1 = std::min(i + kAnchorZone, A.front);
        const std::uint64_t z2 = std::min(j + kAnchorZone, B.front);
        zone_[0] = std::max(zone_[0], i);
        zone_[1] = std::max(zone_[1], j);
        while (!pending_.has && (zone_[0] < z1 || zone_[1] < z2)) {
            if (zone_[0] < z1) anchor1(zone_[0]++);
            if (!pending_.has && zone_[1] < z2) anchor2(zone_[1]++);
        }
    }
    if (pending_.has && pending_.at1 == i) return firePending(out);
    substitute(out);
    if (!pending_.has) divergedRun(out);
}

void ShiftAligner::divergedRun(Batch& out) {
    // The steps of divergedStep() while nothing is found, in blocks of up to
    // kAnchorZone steps: while both inputs hold more than the lookahead no
    // step needs the checks of the ends (also once an input has ended). A block first hashes the
    // windows its steps bring into reach at the fronts, then walks its pairs: back in step, anchors
    // entering the zone, substitutions. Hashing a block's fronts before its pairs changes nothing
    // that its lookups see: they only look at windows up to the bound past the zone, behind the
    // fronts of their own step, and a slot is only given up once it lies behind the pair at which
    // its step would have inserted, which is at most a block behind the lookups' start. After a
    // block broken off, the fronts are up to a block ahead; the ring holds that much more.
    //
    // The offsets, the fronts and their hashes are kept in locals, and a
    // block's events are written to the batch through a local pointer and
    // counted at the block's end, so that nothing stored makes the loop
    // read them again; the members are written before each call that reads
    // them and at the end.
    Side& A = side_[0];
    Side& B = side_[1];
    const std::uint64_t availA = A.end() - A.pos, availB = B.end() - B.pos;
    if (availA <= lookahead_ || availB <= lookahead_) return;
    if (out.size() >= kBatch) return;
    const std::uint64_t steps =
        std::min(std::min(availA, availB) - lookahead_, kBatch - out.size());
    const std::uint64_t ahead = kAnchorZone + bound_;
    std::uint64_t i = A.pos, j = B.pos;
    std::uint64_t fa = A.front, fb = B.front;
    if (fa < i + ahead || fb < j + ahead) return;  // not in the steady state
    constexpr std::uint64_t kZone = kAnchorZone - 1;
    if (zone_[0] != i + kZone || zone_[1] != j + kZone) return;

    std::uint32_t limit = limit_;
    const std::uint64_t mask = ringMask_;
    const std::uint8_t* const pa = A.buf.get();
    const std::uint8_t* const pb = B.buf.get();
    const std::uint64_t baseA = A.base, baseB = B.base;
    std::uint32_t* const ringA = A.ring.get();
    std::uint32_t* const ringB = B.ring.get();
    const auto sync = [&] {
        A.pos = i;
        B.pos = j;
        A.front = fa;
        B.front = fb;
    };
    // Hashes the windows of s from front up to (not including) to, rolled
    // from the one before; sampled ones go into its table as the step that
    // reaches them would have put them.
    const auto hashUpTo = [this, mask, ahead, &limit](Side& s, std::uint32_t* ring,
                                                      std::uint64_t& front, std::uint64_t to) {
        std::uint32_t h = ring[(front - 1) & mask];
        const std::uint8_t* p = s.ptr(front + kWindow - 1);
        for (std::uint64_t f = front; f < to;) {
            // Up to the end of the ring or to, the hashes go in a row.
            const std::uint64_t r = f & mask;
            const std::uint64_t count = std::min(to - f, mask + 1 - r);
            std::uint32_t* const row = ring + r;
            std::uint64_t c = 0;
            // Four windows at a time, with one test whether any of them is
            // sampled (sampled hashes are the smallest ones).
            for (; c + 4 <= count; c += 4) {
                const std::uint32_t h0 = roll(h, p[c]), h1 = roll(h0, p[c + 1]),
                                    h2 = roll(h1, p[c + 2]), h3 = roll(h2, p[c + 3]);
                row[c] = h0;
                row[c + 1] = h1;
                row[c + 2] = h2;
                row[c + 3] = h3;
                h = h3;
                if (sampled(std::min(std::min(h0, h1), std::min(h2, h3)), limit)) [[unlikely]] {
                    for (std::uint64_t u = c; u < c + 4; ++u) {
                        if (sampled(row[u], limit)) insert(s, row[u], f + u, f + u - ahead);
                    }
                }
            }
            for (; c < count; ++c) {
                h = roll(h, p[c]);
                row[c] = h;
                if (sampled(h, limit)) insert(s, h, f + c, f + c - ahead);
            }
            p += count;
            f += count;
        }
        work_.windowsHashed += to > front ? to - front : 0;
        front = std::max(front, to);
    };

    // Room for one substitution a step, reserved once.
    bool found = false;
    std::uint64_t k = 0;
    while (k < steps && !found) {
        const std::uint64_t n = std::min<std::uint64_t>(kAnchorZone, steps - k);
        // Past sparseAfter_ bytes without a find, fewer windows are sampled.
        if (limit == kDense && i - divergedAt_ >= sparseAfter_) limit = limit_ = kSparse;
        hashUpTo(A, ringA, fa, i + n + ahead);
        hashUpTo(B, ringB, fb, j + n + ahead);
        const std::uint64_t i0 = i, j0 = j;
        const std::uint8_t* const p1 = pa + (i0 - baseA);
        const std::uint8_t* const p2 = pb + (j0 - baseB);
        // Up to where neither ring wraps, the zone's hashes are read in a
        // row; the steps after that take the general path below.
        const std::uint64_t za = (i0 + kZone) & mask, zb = (j0 + kZone) & mask;
        const std::uint64_t plainEnd = std::min({n, mask + 1 - za, mask + 1 - zb});
        // The block's events go straight to the batch.
        ShiftEvent* const events = out.data.get() + out.count;
        std::size_t m = 0;
        std::uint64_t t = 0;
        for (;; ++t) {
            if (t < plainEnd) {
                t = plainSteps(p1, p2, ringA + za, ringB + zb, i0, j0, t, plainEnd, limit, events,
                               m);
            }
            if (t == n) break;
            i = i0 + t;
            j = j0 + t;
            const std::uint8_t b1 = p1[t], b2 = p2[t];
            if (b1 == b2) {
                // Back in step: the windows at the pair agree. Their first
                // eight bytes are a cheaper first test than their hashes,
                // read back from far behind the fronts.
                std::uint64_t wa, wb;
                std::memcpy(&wa, p1 + t, sizeof wa);
                std::memcpy(&wb, p2 + t, sizeof wb);
                if (wa == wb) {
                    sync();
                    if (matchAt(i, j)) {
                        state_ = State::InStep;
                        found = true;
                        break;
                    }
                }
            }
            // An anchor is looked up only for a sampled window (the same
            // test anchor1/anchor2 make first, taken here to spare the call).
            if (sampled(ringA[(i + kZone) & mask], limit)) {
                sync();
                anchor1(i + kZone);
            }
            if (!pending_.has && sampled(ringB[(j + kZone) & mask], limit)) {
                sync();
                anchor2(j + kZone);
            }
            if (pending_.has) {
                found = true;
                break;
            }
            if (b1 != b2) events[m++] = {ShiftEvent::Kind::Substitution, b1, b2, i, j, 1};
        }
        i = i0 + t;
        j = j0 + t;
        out.count += m;
        k += t;
    }
    // The zone's next windows (once an anchor is found, the zone is not
    // looked at again before its shift is taken).
    zone_[0] = i + kZone + (pending_.has ? 1 : 0);
    zone_[1] = j + kZone + (pending_.has ? 1 : 0);
    sync();
    work_.bytesCompared += k;
    if (pending_.has && pending_.at1 == A.pos) firePending(out);
}

bool ShiftAligner::tail(Batch& out) {
    Side& A = side_[0];
    Side& B = side_[1];
    // Which input is the longer one is decided once: moving its position
    // to the end of its bytes below must not make it look used up.
    if (!inTail_) {
        inTail_ = true;
        tailOf2_ = A.ended && A.pos == A.end();
        tailFrom_ = (tailOf2_ ? B : A).pos;
    }
    const bool aOut = tailOf2_;
    Side& longer = aOut ? B : A;
    longer.pos = longer.end();  // its bytes are only counted from here on
    if (!longer.ended) return false;
    const std::uint64_t length = longer.end() - tailFrom_;
    if (length > 0) {
        if (aOut) {
            out.push_back({ShiftEvent::Kind::Insertion, 0, 0, A.pos, tailFrom_, length});
        } else {
            out.push_back({ShiftEvent::Kind::Deletion, 0, 0, tailFrom_, B.pos, length});
        }
    }
    return true;
}

std::span<const ShiftEvent> ShiftAligner::run() {
    batch_.count = 0;
    runBatch(batch_);
    return {batch_.data.get(), batch_.count};
}

void ShiftAligner::runBatch(Batch& out) {
    // A turn of the loop starts with fewer than kBatch events and adds at
    // most kShortRun (a short run's substitutions), or one more than
    // divergedRun() fills up to kBatch: the batch's room suffices.
    Side& A = side_[0];
    Side& B = side_[1];
    for (;;) {
        if (out.size() >= kBatch) return;
        const bool aOut = A.ended && A.pos == A.end();
        const bool bOut = B.ended && B.pos == B.end();
        switch (state_) {
            case State::InStep:
                if (fastForward()) {
                    if (!ready(A) || !ready(B)) return;
                    onMismatch(out);
                    break;
                }
                if (A.ended && A.pos == A.end()) {
                    state_ = State::Tail;
                    break;
                }
                if (B.ended && B.pos == B.end()) {
                    state_ = State::Tail;
                    break;
                }
                return;
            case State::Diverged:
                if (aOut || bOut) {
                    state_ = State::Tail;
                    break;
                }
                if (!ready(A) || !ready(B)) return;
                divergedStep(out);
                break;
            case State::Tail:
                if (!tail(out)) return;
                state_ = State::Done;
                return;
            case State::Done:
                return;
        }
    }
}

}  // namespace kvirlon
