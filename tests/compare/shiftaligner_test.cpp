// ShiftAligner: every result is walked by checkAlignment (an alignment of
// both inputs that explains every byte); the rows then say what a good
// alignment of that pair looks like.
#include "shiftaligner.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "alignmentcheck.h"
#include "rowname.h"

namespace kvirlon {
namespace {

using namespace test;
using test::PrintTo;
using Kind = ShiftEvent::Kind;

Bytes randomBytes(std::size_t n, std::uint32_t seed, unsigned alphabet = 256) {
    std::mt19937 gen(seed);
    Bytes v(n);
    for (auto& x : v) x = static_cast<std::uint8_t>(gen() % alphabet);
    return v;
}

Bytes inserted(Bytes v, std::size_t at, const Bytes& what) {
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(at), what.begin(), what.end());
    return v;
}

Bytes erased(Bytes v, std::size_t at, std::size_t n) {
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(at),
            v.begin() + static_cast<std::ptrdiff_t>(at + n));
    return v;
}

// Every byte of [at, at + n) changed to another value.
Bytes substituted(Bytes v, std::size_t at, std::size_t n) {
    for (std::size_t k = at; k < at + n; ++k) v[k] ^= 0x5A;
    return v;
}

Bytes periodic(std::size_t n, const std::string& period) {
    Bytes v(n);
    for (std::size_t k = 0; k < n; ++k) v[k] = static_cast<std::uint8_t>(period[k % period.size()]);
    return v;
}

// Chunk sizes for file 1 and file 2: byte by byte, odd sizes, one input in
// large blocks and the other byte by byte, everything at once; fed, or
// written in place.
struct Chunking {
    std::size_t chunk1, chunk2;
    bool inPlace;
    bool lateEnd = false;
};
const Chunking kChunkings[] = {{1, 1, false},
                               {7, 13, false},
                               {4093, 1, false},
                               {1, 65537, false},
                               {std::size_t(-1), std::size_t(-1), false},
                               {3, 5, true},
                               {std::size_t(-1), 100003, true},
                               {4096, 4096, false, true},
                               {std::size_t(-1), std::size_t(-1), true, true}};

constexpr int kAny = -1;

struct AlignCase {
    const char* name;
    std::function<std::pair<Bytes, Bytes>()> make;
    std::size_t bound = 1024;
    int ranges = kAny;                   // Insertion + Deletion events expected
    int substitutions = kAny;            // Substitution events expected
    std::vector<ShiftEvent> exact = {};  // when not empty: exactly these events
};

ShiftEvent ins(std::uint64_t o1, std::uint64_t o2, std::uint64_t n) {
    return {Kind::Insertion, 0, 0, o1, o2, n};
}
ShiftEvent del(std::uint64_t o1, std::uint64_t o2, std::uint64_t n) {
    return {Kind::Deletion, 0, 0, o1, o2, n};
}

const Bytes kR = randomBytes(100000, 1);
const Bytes kX = randomBytes(70000, 2);  // inserted bytes
Bytes part(std::size_t n) {
    return Bytes(kX.begin(), kX.begin() + static_cast<std::ptrdiff_t>(n));
}

// In kR the bytes at 40000 and at 40000 + k differ (checked by the rows:
// the shift is seen at once, so its place is exact).
const AlignCase kCases[] = {
    {"BothEmpty",
     [] {
         return std::pair{Bytes{}, Bytes{}};
     },
     1024, 0, 0},
    {"Identical",
     [] {
         return std::pair{kR, kR};
     },
     1024, 0, 0},
    {"File1Empty",
     [] {
         return std::pair{Bytes{}, part(300)};
     },
     1024,
     1,
     0,
     {ins(0, 0, 300)}},
    {"File2Empty",
     [] {
         return std::pair{part(300), Bytes{}};
     },
     1024,
     1,
     0,
     {del(0, 0, 300)}},
    {"OneInsertion",
     [] {
         return std::pair{kR, inserted(kR, 40000, part(777))};
     },
     1024,
     1,
     0,
     {ins(40000, 40000, 777)}},
    {"OneDeletion",
     [] {
         return std::pair{kR, erased(kR, 40000, 777)};
     },
     1024,
     1,
     0,
     {del(40000, 40000, 777)}},
    {"OneByteInserted",
     [] {
         return std::pair{kR, inserted(kR, 40000, part(1))};
     },
     1024,
     1,
     0,
     {ins(40000, 40000, 1)}},
    {"InsertionOfTheBound",
     [] {
         return std::pair{kR, inserted(kR, 40000, part(1024))};
     },
     1024,
     1,
     0,
     {ins(40000, 40000, 1024)}},
    {"DeletionOfTheDefaultBound",
     [] {
         return std::pair{kR, erased(kR, 20000, 65536)};
     },
     ShiftAligner::kDefaultBound,
     1,
     0,
     {del(20000, 20000, 65536)}},
    {"InsertionAtStart",
     [] {
         return std::pair{kR, inserted(kR, 0, part(50))};
     },
     1024,
     1,
     0,
     {ins(0, 0, 50)}},
    {"DeletionAtStart",
     [] {
         return std::pair{kR, erased(kR, 0, 50)};
     },
     1024,
     1,
     0,
     {del(0, 0, 50)}},
    {"InsertionTenBeforeEnd",
     [] {
         return std::pair{kR, inserted(kR, 99990, part(500))};
     },
     1024,
     1,
     0,
     {ins(99990, 99990, 500)}},
    {"DeletionTenBeforeEnd",
     [] {
         return std::pair{kR, erased(kR, 99900, 90)};
     },
     1024,
     1,
     0,
     {del(99900, 99900, 90)}},
    {"InsertionJustBeforeAChangedEnd",
     [] {
         return std::pair{kR, inserted(substituted(kR, 99996, 4), 99980, part(40))};
     },
     1024, 1, 4},
    {"LongerFile2IsOneTail",
     [] {
         return std::pair{kR, inserted(kR, 100000, part(5000))};
     },
     1024,
     1,
     0,
     {ins(100000, 100000, 5000)}},
    {"LongerFile1IsOneTail",
     [] {
         return std::pair{kR, erased(kR, 60000, 40000)};
     },
     1024,
     1,
     0,
     {del(60000, 60000, 40000)}},
    {"SeveralOfEach",
     [] {
         Bytes b = inserted(kR, 90000, part(3));
         b = erased(b, 70000, 1000);
         b = inserted(b, 50000, part(200));
         b = erased(b, 30000, 17);
         b = inserted(b, 10000, part(1024));
         b = erased(b, 5000, 1);
         return std::pair{kR, b};
     },
     1024, 6, 0},
    {"SubstitutionRunsOnly",
     [] {
         Bytes b = substituted(kR, 1000, 1);
         b = substituted(b, 2000, 3);
         b = substituted(b, 3000, 8);
         b = substituted(b, 4000, 9);
         b = substituted(b, 5000, 40);
         b = substituted(b, 6000, 1500);
         b = substituted(b, 99990, 10);
         return std::pair{kR, b};
     },
     1024, 0, 1 + 3 + 8 + 9 + 40 + 1500 + 10},
    {"InsertionInsideASubstitutionRun",
     [] {
         return std::pair{kR, inserted(substituted(kR, 20000, 20), 20010, part(50))};
     },
     1024, 1, kAny},
    {"DeletionRightAfterASubstitutionRun",
     [] {
         return std::pair{kR, erased(substituted(kR, 20000, 20), 20020, 333)};
     },
     1024, 1, 20},
    {"DeletionOfTheBound",
     [] {
         return std::pair{kR, erased(kR, 40000, 1024)};
     },
     1024,
     1,
     0,
     {del(40000, 40000, 1024)}},
    // After a long run of substitutions the shift is found ahead, by a
    // window of the zone, and followed back to where the files agree again;
    // the runs end inside, at and just past the loop's blocks of steps.
    {"InsertionAfter255Substitutions",
     [] {
         return std::pair{kR, inserted(substituted(kR, 20000, 255), 20255, part(100))};
     },
     1024, 1, 255},
    {"InsertionAfter256Substitutions",
     [] {
         return std::pair{kR, inserted(substituted(kR, 20000, 256), 20256, part(1000))};
     },
     1024, 1, 256},
    {"DeletionAfter257Substitutions",
     [] {
         return std::pair{kR, erased(substituted(kR, 20000, 257), 20257, 1000)};
     },
     1024, 1, 257},
    {"DeletionOfTheBoundAfter700Substitutions",
     [] {
         return std::pair{kR, erased(substituted(kR, 20000, 700), 20700, 1024)};
     },
     1024, 1, 700},
    // A long unrelated stretch makes the loop sample fewer windows; back in
    // step, the next diverged stretch samples as many as before again, also
    // among the windows ahead that went into the tables meanwhile. In kR no
    // window from 24566 to 24914 is one of the sparse rate's, so a shift
    // whose agreement starts at 24566 is found at its start only with the
    // dense rate's windows.
    {"InsertionAfterSubstitutionsRightAfterALongUnrelatedStretch",
     [] {
         const Bytes b = substituted(substituted(kR, 20000, 4000), 24100, 466);
         return std::pair{kR, inserted(b, 24566, part(300))};
     },
     1024, 1, 4000 + 466},
    {"DeletionAfterSubstitutionsRightAfterALongUnrelatedStretch",
     [] {
         const Bytes b = substituted(substituted(kR, 20000, 4000), 24100, 366);
         return std::pair{kR, erased(b, 24466, 100)};
     },
     1024, 1, 4000 + 366},
    {"ShiftLargerThanTheBound",
     [] {
         return std::pair{kR, inserted(kR, 40000, part(5000))};
     },
     1024, kAny, kAny},
    {"RandomVsRandomOfOtherLength",
     [] {
         return std::pair{kR, randomBytes(80000, 3)};
     },
     1024, kAny, kAny},
    {"PeriodicWithInsertion",
     [] {
         const Bytes a = periodic(70000, "abcdefg");
         return std::pair{a, inserted(a, 30000, Bytes{'X', 'Y', 'Z'})};
     },
     1024,
     1,
     0,
     {ins(30000, 30000, 3)}},
    {"ZerosWithAShiftedMarker",
     [] {
         Bytes a(20000, 0);
         a[10000] = 0xFF;
         return std::pair{a, inserted(a, 5000, Bytes(100, 0))};
     },
     1024, kAny, kAny},
    {"ZerosAndLongerZeros",
     [] {
         return std::pair{Bytes(10000, 0), Bytes(10100, 0)};
     },
     1024,
     1,
     0,
     {ins(10000, 10000, 100)}},
    {"TwoLetterAlphabetWithShifts",
     [] {
         const Bytes a = randomBytes(60000, 4, 2);
         return std::pair{a, erased(inserted(a, 40000, Bytes(300, 1)), 10000, 77)};
     },
     1024, kAny, kAny},
};

class ShiftAlignerCaseTest : public testing::TestWithParam<AlignCase> {};

TEST_P(ShiftAlignerCaseTest, GivesAValidAlignmentOfTheExpectedShapeInAnyChunking) {
    const AlignCase& c = GetParam();
    const auto [a, b] = c.make();
    for (const auto& [chunk1, chunk2, inPlace, lateEnd] : kChunkings) {
        SCOPED_TRACE("chunks " + std::to_string(chunk1) + "/" + std::to_string(chunk2) +
                     (inPlace ? " in place" : "") + (lateEnd ? " ends told late" : ""));
        const AlignResult r = alignInChunks(a, b, c.bound, chunk1, chunk2, inPlace, lateEnd);
        ASSERT_FALSE(r.stalled);
        EXPECT_EQ(checkAlignment(a, b, r.events), "");
        const auto ranges =
            countKind(r.events, Kind::Insertion) + countKind(r.events, Kind::Deletion);
        if (c.ranges != kAny) {
            EXPECT_EQ(ranges, static_cast<std::size_t>(c.ranges));
        }
        if (c.substitutions != kAny) {
            EXPECT_EQ(countKind(r.events, Kind::Substitution),
                      static_cast<std::size_t>(c.substitutions));
        }
        if (!c.exact.empty()) {
            EXPECT_EQ(r.events, c.exact);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Alignments, ShiftAlignerCaseTest, testing::ValuesIn(kCases), RowName());

// A single insertion or deletion of k <= bound bytes in random data: one
// range event of k bytes at the first offset where the inputs differ, and no
// substitution, whatever k and the place.
TEST(ShiftAlignerQualityTest, OneShiftInRandomDataIsOneRangeAtItsStart) {
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        std::mt19937 gen(seed);
        const std::size_t bound = seed % 3 == 0 ? ShiftAligner::kDefaultBound : 2000;
        const Bytes a = randomBytes(150000, seed);
        const std::size_t k = 1 + gen() % bound;
        const std::size_t at = gen() % (a.size() - k);
        const bool insertion = seed % 2 == 0;
        const Bytes b = insertion ? inserted(a, at, randomBytes(k, seed + 1000)) : erased(a, at, k);
        std::size_t first = 0;
        while (a[first] == b[first]) ++first;
        SCOPED_TRACE("seed " + std::to_string(seed) + " k " + std::to_string(k) + " at " +
                     std::to_string(at));
        const AlignResult r = alignInChunks(a, b, bound, 1 + seed * 97, 1 + seed * 31);
        EXPECT_EQ(checkAlignment(a, b, r.events), "");
        const std::vector<ShiftEvent> one{insertion ? ins(first, first, k) : del(first, first, k)};
        EXPECT_EQ(r.events, one);
    }
}

// Randomised pairs: a base of random bytes over 2, 4 or 256 letters, then up
// to 12 edits (runs of substitutions, insertions and deletions up to twice
// the bound), fed in random chunk sizes.
TEST(ShiftAlignerRandomisedTest, EveryResultIsAValidAlignment) {
    for (std::uint32_t seed = 1; seed <= 150; ++seed) {
        std::mt19937 gen(seed * 7919);
        const unsigned alphabets[] = {2, 4, 256};
        const unsigned alphabet = alphabets[seed % 3];
        const std::size_t bound = 64 + gen() % 2000;
        Bytes a = randomBytes(1000 + gen() % 60000, seed, alphabet);
        Bytes b = a;
        const unsigned edits = gen() % 13;
        for (unsigned e = 0; e < edits && !b.empty(); ++e) {
            const std::size_t at = gen() % b.size();
            const std::size_t n = 1 + gen() % (2 * bound);
            switch (gen() % 3) {
                case 0:
                    b = substituted(b, at, std::min(n % 64 + 1, b.size() - at));
                    break;
                case 1:
                    b = inserted(b, at, randomBytes(n, seed + e, alphabet));
                    break;
                default:
                    b = erased(b, at, std::min(n, b.size() - at));
                    break;
            }
        }
        if (seed % 5 == 0) std::swap(a, b);
        SCOPED_TRACE("seed " + std::to_string(seed));
        const AlignResult r = alignInChunks(a, b, bound, 1 + gen() % 5000, 1 + gen() % 5000);
        ASSERT_FALSE(r.stalled);
        EXPECT_EQ(checkAlignment(a, b, r.events), "");
    }
}

// Same-length changes of random data stay substitutions, however long the
// runs and however close together.
TEST(ShiftAlignerRandomisedTest, SubstitutionsNeverBecomeRanges) {
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        std::mt19937 gen(seed);
        const Bytes a = randomBytes(50000, seed);
        Bytes b = a;
        std::size_t changed = 0;
        for (int e = 0; e < 30; ++e) {
            const std::size_t n = 1 + gen() % 300;
            const std::size_t at = gen() % (b.size() - n);
            b = substituted(b, at, n);
        }
        for (std::size_t k = 0; k < a.size(); ++k) changed += a[k] != b[k] ? 1 : 0;
        SCOPED_TRACE("seed " + std::to_string(seed));
        const AlignResult r = alignInChunks(a, b, 1024, 4096, 4096);
        EXPECT_EQ(checkAlignment(a, b, r.events), "");
        EXPECT_EQ(countKind(r.events, Kind::Substitution), changed);
        EXPECT_EQ(r.events.size(), changed);
    }
}

// Work for each input byte stays under a constant on inputs made to provoke
// many candidates, collisions or searches; quadratic work would show as
// hundreds or thousands per byte with this bound and these sizes.
struct WorkCase {
    const char* name;
    std::function<std::pair<Bytes, Bytes>()> make;
};

Bytes thueMorse(std::size_t n, std::size_t from) {
    Bytes v(n);
    for (std::size_t k = 0; k < n; ++k) v[k] = std::popcount(k + from) % 2 ? 'b' : 'a';
    return v;
}

constexpr std::size_t kWorkSize = 1 << 20;

const WorkCase kWorkCases[] = {
    {"RandomVsRandom",
     [] {
         return std::pair{randomBytes(kWorkSize, 5), randomBytes(kWorkSize, 6)};
     }},
    {"ZerosVsOnes",
     [] {
         return std::pair{Bytes(kWorkSize, 0), Bytes(kWorkSize, 1)};
     }},
    {"ZerosVsZerosWithAOneEvery20",
     [] {
         Bytes b(kWorkSize, 0);
         for (std::size_t k = 19; k < b.size(); k += 20) b[k] = 1;
         return std::pair{Bytes(kWorkSize, 0), b};
     }},
    {"ZerosVsZerosWithAOneEvery41",
     [] {
         Bytes b(kWorkSize, 0);
         for (std::size_t k = 40; k < b.size(); k += 41) b[k] = 1;
         return std::pair{Bytes(kWorkSize, 0), b};
     }},
    {"ZerosVsPairsOfOnesThatDefeatTheShortRunTest",
     [] {
         // A one at m and m + 20 every 60 bytes: every in-step window tried
         // after m fails late, the inputs agree again only after m + 20.
         Bytes b(kWorkSize, 0);
         for (std::size_t k = 60; k + 20 < b.size(); k += 60) b[k] = b[k + 20] = 1;
         return std::pair{Bytes(kWorkSize, 0), b};
     }},
    {"PeriodVsShiftedPeriod",
     [] {
         return std::pair{periodic(kWorkSize, "abc"), periodic(kWorkSize, "bcab")};
     }},
    {"ThueMorseVsShiftedThueMorse",
     [] {
         return std::pair{thueMorse(kWorkSize, 0), thueMorse(kWorkSize, 1)};
     }},
    {"RandomWithAShiftEvery3000",
     [] {
         Bytes a = randomBytes(kWorkSize, 7), b = a;
         for (std::size_t at = b.size() - 5000; at > 3000; at -= 3000) {
             b = at % 2 ? erased(b, at, 1 + at % 2000) : inserted(b, at, part(1 + at % 2000));
         }
         return std::pair{a, b};
     }},
    {"TwoLetterRandomVsTwoLetterRandom",
     [] {
         return std::pair{randomBytes(kWorkSize, 8, 2), randomBytes(kWorkSize, 9, 2)};
     }},
};

class ShiftAlignerWorkTest : public testing::TestWithParam<WorkCase> {};

TEST_P(ShiftAlignerWorkTest, StaysUnderAConstantForEachInputByte) {
    const auto [a, b] = GetParam().make();
    const AlignResult r = alignInChunks(a, b, ShiftAligner::kDefaultBound, 65536, 65536);
    ASSERT_FALSE(r.stalled);
    EXPECT_EQ(checkAlignment(a, b, r.events), "");
    const double bytes = static_cast<double>(a.size() + b.size());
    const ShiftAligner::Work& w = r.work;
    EXPECT_LE(static_cast<double>(w.bytesCompared) / bytes, 40.0);
    EXPECT_LE(static_cast<double>(w.windowsHashed) / bytes, 2.0);
    EXPECT_LE(static_cast<double>(w.tableProbes) / bytes, 16.0);
}

INSTANTIATE_TEST_SUITE_P(Adversarial, ShiftAlignerWorkTest, testing::ValuesIn(kWorkCases),
                         RowName());

TEST(ShiftAlignerLimitsTest, RejectsBoundsOutsideItsRangeAndFeedsBeyondRoom) {
    EXPECT_THROW(ShiftAligner(0), std::invalid_argument);
    EXPECT_THROW(ShiftAligner((std::size_t{1} << 30) + 1), std::invalid_argument);
    ShiftAligner aligner(16);
    const Bytes big(aligner.room1() + 1, 0);
    EXPECT_THROW(aligner.feed1(big.data(), big.size()), std::logic_error);
    aligner.end2();
    EXPECT_EQ(aligner.room2(), 0u);
}

}  // namespace
}  // namespace kvirlon
