// The shift-aware map of two files against a slow reference: the aligner's
// own events, run in one go over the whole inputs, expanded to one entry per
// slot. Every answer of the map (slots, offsets, the slot of a file-1
// offset, next and previous difference, the viewer's rows) is compared with
// the reference at every slot, for maps built in one go and in small slices.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "alignmentcheck.h"
#include "alignmentmap.h"
#include "differencefinder.h"
#include "rowname.h"
#include "tempdir.h"

namespace kvirlon {

// Slots in failure messages: "3/-" for byte 3 of file 1 against none.
void PrintTo(const AlignmentMap::Slot& s, std::ostream* os) {
    const auto side = [os](const std::optional<std::uint64_t>& o) {
        if (o)
            *os << *o;
        else
            *os << '-';
    };
    side(s.offset1);
    *os << '/';
    side(s.offset2);
}

namespace {

using test::Bytes;
using test::PrintTo;
using Outcome = DifferenceFinder::Outcome;
using Slot = AlignmentMap::Slot;

constexpr std::size_t kBound = 1024;
constexpr std::uint64_t kAll = std::numeric_limits<std::uint64_t>::max();

Bytes randomBytes(std::size_t n, std::uint32_t seed) {
    std::mt19937 gen(seed);
    Bytes v(n);
    for (auto& b : v) b = static_cast<std::uint8_t>(gen());
    return v;
}

const Bytes kR = randomBytes(3000, 1);
const Bytes kX = randomBytes(3000, 2);  // bytes that appear in neither file otherwise

Bytes slice(const Bytes& v, std::size_t from, std::size_t to) {
    return Bytes(v.begin() + static_cast<std::ptrdiff_t>(from),
                 v.begin() + static_cast<std::ptrdiff_t>(to));
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes substituted(Bytes v, std::initializer_list<std::size_t> at) {
    for (const std::size_t k : at) v[k] = static_cast<std::uint8_t>(v[k] ^ 0x5A);
    return v;
}

std::string text(const Bytes& v) {
    return std::string(v.begin(), v.end());
}

// One slot of the reference, with whether a search stops there.
struct RefSlot {
    Slot slot;
    bool differs = false;   // a pair of unequal bytes, or one side absent
    bool gapStart = false;  // the first slot of a run absent on one side
};

std::vector<RefSlot> expand(const Bytes& a, const Bytes& b, const std::vector<ShiftEvent>& events) {
    std::vector<RefSlot> out;
    std::uint64_t i = 0, j = 0;
    const auto pairs = [&](std::uint64_t to1) {
        while (i < to1) out.push_back({{i++, j++}});
    };
    for (const ShiftEvent& e : events) {
        pairs(e.offset1);
        if (e.kind == ShiftEvent::Kind::Substitution) pairs(i + 1);
        for (std::uint64_t k = 0; e.kind == ShiftEvent::Kind::Insertion && k < e.length; ++k)
            out.push_back({{std::nullopt, j++}});
        for (std::uint64_t k = 0; e.kind == ShiftEvent::Kind::Deletion && k < e.length; ++k)
            out.push_back({{i++, std::nullopt}});
    }
    pairs(a.size());
    for (std::size_t s = 0; s < out.size(); ++s) {
        RefSlot& r = out[s];
        const Slot* prev = s > 0 ? &out[s - 1].slot : nullptr;
        r.differs = !r.slot.offset1 || !r.slot.offset2 || a[*r.slot.offset1] != b[*r.slot.offset2];
        r.gapStart = (!r.slot.offset1 && (!prev || prev->offset1)) ||
                     (!r.slot.offset2 && (!prev || prev->offset2));
    }
    return out;
}

bool inGap(const RefSlot& r) {
    return !r.slot.offset1 || !r.slot.offset2;
}

// The first difference at or after `from` (a gap only at its start).
std::optional<std::uint64_t> refNext(const std::vector<RefSlot>& ref, std::uint64_t from) {
    for (std::uint64_t s = from; s < ref.size(); ++s)
        if (inGap(ref[s]) ? ref[s].gapStart : ref[s].differs) return s;
    return std::nullopt;
}

// The last difference before `before`; a slot in a gap finds the gap's start.
std::optional<std::uint64_t> refPrevious(const std::vector<RefSlot>& ref, std::uint64_t before) {
    for (std::uint64_t s = std::min<std::uint64_t>(before, ref.size()); s > 0; --s) {
        if (!inGap(ref[s - 1])) {
            if (ref[s - 1].differs) return s - 1;
            continue;
        }
        std::uint64_t g = s - 1;
        while (!ref[g].gapStart) --g;
        return g;
    }
    return std::nullopt;
}

// A search run to its end in steps of `bound` slots.
std::optional<std::uint64_t> searchAll(AlignmentMap& map, bool next, std::uint64_t at,
                                       std::uint64_t bound) {
    for (int steps = 0; steps < 100000; ++steps) {
        const DifferenceFinder::Result r = next ? map.next(at, bound) : map.previous(at, bound);
        if (r.outcome == Outcome::Found) return r.offset;
        if (r.outcome == Outcome::End) return std::nullopt;
        at = r.offset;
    }
    ADD_FAILURE() << "search does not end";
    return std::nullopt;
}

struct MapCase {
    std::string name;
    Bytes one, two;
    std::optional<std::size_t> gaps;  // gaps the map keeps, where known
};

class AlignmentMapTest : public testing::TestWithParam<MapCase> {
protected:
    void SetUp() override {
        const MapCase& c = GetParam();
        finder_.open(dir_.write("one", text(c.one)), dir_.write("two", text(c.two)));
        const test::AlignResult aligned =
            test::alignInChunks(c.one, c.two, kBound, 1 << 20, 1 << 20);
        ASSERT_EQ(test::checkAlignment(c.one, c.two, aligned.events), "");
        ref_ = expand(c.one, c.two, aligned.events);
    }

    // Every answer of a finished map against the reference.
    void checkMap(AlignmentMap& map) {
        const MapCase& c = GetParam();
        ASSERT_EQ(map.state(), AlignmentMap::State::Done);
        EXPECT_EQ(map.percent(), 100);
        ASSERT_EQ(map.knownSlots(), ref_.size());
        if (c.gaps) {
            EXPECT_EQ(map.gaps(), *c.gaps);
        }
        for (std::uint64_t s = 0; s < ref_.size(); ++s) {
            ASSERT_EQ(map.at(s), ref_[s].slot) << "slot " << s;
            if (ref_[s].slot.offset1) {
                EXPECT_EQ(map.slotOf(*ref_[s].slot.offset1), s);
            }
            if (ref_[s].slot.offset2) {
                EXPECT_EQ(map.slotOf2(*ref_[s].slot.offset2), s);
            }
        }
        // The overview counts each difference as the searches find them.
        std::uint64_t differences = 0;
        for (const RefSlot& r : ref_) differences += r.gapStart || (r.differs && !inGap(r)) ? 1 : 0;
        EXPECT_EQ(map.overview().total(), differences);
        EXPECT_EQ(map.at(ref_.size()), Slot{});
        // File 1's byte at a slot, or its next one.
        std::uint64_t next1 = c.one.size();
        for (std::uint64_t s = ref_.size() + 1; s-- > 0;) {
            if (s < ref_.size() && ref_[s].slot.offset1) next1 = *ref_[s].slot.offset1;
            ASSERT_EQ(map.offset1From(s), next1) << "slot " << s;
        }
        for (const std::uint64_t s : probes()) {
            EXPECT_EQ(searchAll(map, true, s, kAll), refNext(ref_, s)) << "next from " << s;
            EXPECT_EQ(searchAll(map, true, s, 37), refNext(ref_, s)) << "next in steps from " << s;
            EXPECT_EQ(searchAll(map, false, s, kAll), refPrevious(ref_, s)) << "previous " << s;
            EXPECT_EQ(searchAll(map, false, s, 37), refPrevious(ref_, s))
                << "previous, steps " << s;
        }
        checkRows(map, c.one, c.two);
    }

    // Slots to search from: both ends, each slot around a difference or a
    // gap's edge, and every 499th.
    std::vector<std::uint64_t> probes() const {
        std::vector<std::uint64_t> out{0, ref_.size()};
        for (std::uint64_t s = 0; s < ref_.size(); ++s) {
            const bool edge = s % 499 == 0 || (ref_[s].differs && !inGap(ref_[s])) ||
                              (s > 0 && inGap(ref_[s - 1]) != inGap(ref_[s]));
            if (!edge) continue;
            if (s > 0) out.push_back(s - 1);
            out.push_back(s);
            out.push_back(s + 1);
        }
        return out;
    }

    void checkRows(AlignmentMap& map, const Bytes& a, const Bytes& b) {
        const std::size_t count = ref_.size() / 16 + 2;  // one row past the end
        const std::vector<AlignmentMap::Row> rows = map.rows(0, count);
        ASSERT_EQ(rows.size(), count);
        for (std::size_t s = 0; s < count * 16; ++s) {
            const AlignmentMap::Row& row = rows[s / 16];
            const HexRow::Cell& one = row.one[s % 16];
            const HexRow::Cell& two = row.two[s % 16];
            const Slot slot = s < ref_.size() ? ref_[s].slot : Slot{};
            EXPECT_EQ(one.present, slot.offset1.has_value()) << "slot " << s;
            EXPECT_EQ(two.present, slot.offset2.has_value()) << "slot " << s;
            if (one.present) {
                EXPECT_EQ(one.byte, a[*slot.offset1]) << "slot " << s;
            }
            if (two.present) {
                EXPECT_EQ(two.byte, b[*slot.offset2]) << "slot " << s;
            }
            const bool differs = s < ref_.size() && ref_[s].differs;
            EXPECT_EQ(one.differs, differs) << "slot " << s;
            EXPECT_EQ(two.differs, differs) << "slot " << s;
            if (s % 16 == 0) {
                std::optional<std::uint64_t> first1, first2;
                for (std::size_t k = s; k < s + 16 && k < ref_.size(); ++k) {
                    if (!first1) first1 = ref_[k].slot.offset1;
                    if (!first2) first2 = ref_[k].slot.offset2;
                }
                EXPECT_EQ(row.offset1, first1) << "row " << s / 16;
                EXPECT_EQ(row.offset2, first2) << "row " << s / 16;
            }
        }
    }

    test::TempDir dir_;
    DifferenceFinder finder_;
    std::vector<RefSlot> ref_;
};

TEST_P(AlignmentMapTest, InOneGoMatchesTheReference) {
    AlignmentMap map(finder_, kBound, AlignmentMap::kDefaultMaxGaps, 50);
    EXPECT_TRUE(map.step(kAll));
    checkMap(map);
}

// A byte or a few at a time, the map ends the same; the slots known on the
// way never contradict the finished map.
TEST_P(AlignmentMapTest, InSlicesMatchesTheReference) {
    for (const std::uint64_t bytes : {1u, 5u, 333u}) {
        AlignmentMap map(finder_, kBound, AlignmentMap::kDefaultMaxGaps, 16);
        int steps = 0;
        while (!map.step(bytes)) {
            ++steps;
            for (std::uint64_t s = 0; s < map.knownSlots(); ++s) ASSERT_EQ(map.at(s), ref_[s].slot);
            ASSERT_LT(steps, 100000);
        }
        EXPECT_GE(static_cast<std::uint64_t>(steps) + 1,
                  std::max(GetParam().one.size(), GetParam().two.size()) / bytes)
            << "slices of " << bytes;
        checkMap(map);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Maps, AlignmentMapTest,
    testing::Values(MapCase{"Identical", kR, kR, 0},
                    MapCase{"SubstitutionsOnly", kR, substituted(kR, {0, 5, 6, 1500, 2999}), 0},
                    MapCase{"OneInsertion", kR,
                            slice(kR, 0, 1000) + slice(kX, 0, 40) + slice(kR, 1000, 3000), 1},
                    MapCase{"OneDeletion", kR, slice(kR, 0, 1000) + slice(kR, 1100, 3000), 1},
                    MapCase{"Several", kR,
                            slice(kR, 0, 300) + slice(kX, 0, 20) + slice(kR, 300, 900) +
                                substituted(slice(kR, 950, 1600), {100}) + slice(kX, 100, 300) +
                                slice(kR, 1600, 3000),
                            3},
                    MapCase{"InsertionAtTheStart", kR, slice(kX, 0, 50) + kR, 1},
                    MapCase{"DeletionAtTheStart", kR, slice(kR, 50, 3000), 1},
                    MapCase{"LongerFileTwo", kR, kR + slice(kX, 0, 77), 1},
                    MapCase{"LongerFileOne", kR, slice(kR, 0, 2900), 1},
                    MapCase{"ShiftAndLongerFileOne", kR, slice(kR, 0, 500) + slice(kR, 530, 2000),
                            2},
                    MapCase{"EmptyFileOne", Bytes{}, slice(kR, 0, 100), 1},
                    MapCase{"EmptyFileTwo", slice(kR, 0, 100), Bytes{}, 1},
                    MapCase{"BothEmpty", Bytes{}, Bytes{}, 0}),
    test::RowName());

// Random edits of a random file: inserted, deleted and changed stretches of
// random lengths (some next to each other, some at the ends), whatever the
// aligner makes of them.
std::vector<MapCase> randomEdits() {
    std::vector<MapCase> out;
    for (std::uint32_t seed = 1; seed <= 24; ++seed) {
        std::mt19937 gen(seed);
        const auto pick = [&gen](std::size_t n) { return static_cast<std::size_t>(gen() % n); };
        const Bytes one = randomBytes(500 + pick(2500), seed * 101);
        Bytes two;
        std::size_t at = 0;
        while (at < one.size()) {
            const std::size_t keep = std::min(one.size() - at, pick(3) == 0 ? pick(8) : pick(600));
            two = two + slice(one, at, at + keep);
            at += keep;
            switch (pick(4)) {
                case 0:  // inserted
                    two = two +
                          randomBytes(1 + pick(90), seed * 1000 + static_cast<std::uint32_t>(at));
                    break;
                case 1:  // deleted
                    at = std::min(one.size(), at + 1 + pick(90));
                    break;
                case 2:  // changed
                    for (std::size_t n = 1 + pick(12); n > 0 && at < one.size(); --n, ++at)
                        two.push_back(static_cast<std::uint8_t>(one[at] ^ 0x80));
                    break;
                default:
                    break;
            }
        }
        out.push_back({"RandomEdits" + std::to_string(seed), one, two, std::nullopt});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Random, AlignmentMapTest, testing::ValuesIn(randomEdits()),
                         test::RowName());

// Files longer than the aligner holds: slots become known while the map is
// built, each known one as the finished map has it, with growing progress.
TEST(AlignmentMapGrowth, KnownSlotsGrowAndNeverChange) {
    const Bytes big = randomBytes(3200000, 7);
    // In each 100000 bytes, 10 bytes inserted in the middle and the last 30 deleted.
    Bytes other;
    for (std::size_t at = 0; at < big.size(); at += 100000) {
        const std::size_t end = std::min(big.size(), at + 100000);
        other = other + slice(big, at, at + 50000) +
                slice(kX, at / 100000 * 10, at / 100000 * 10 + 10) +
                slice(big, at + 50000, end - 30);
    }
    test::TempDir dir;
    DifferenceFinder finder;
    finder.open(dir.write("one", text(big)), dir.write("two", text(other)));
    AlignmentMap whole(finder, 64);
    ASSERT_TRUE(whole.step(kAll));
    ASSERT_EQ(whole.state(), AlignmentMap::State::Done);
    EXPECT_EQ(whole.gaps(), 2 * 32u);

    AlignmentMap map(finder, 64);
    std::uint64_t known = 0;
    int percent = 0, partial = 0;
    while (!map.step(256 * 1024)) {
        ASSERT_GE(map.knownSlots(), known);
        ASSERT_GE(map.percent(), percent);
        for (std::uint64_t s = known; s < map.knownSlots(); ++s) ASSERT_EQ(map.at(s), whole.at(s));
        if (map.knownSlots() > 0) ++partial;
        known = map.knownSlots();
        percent = map.percent();
    }
    EXPECT_GT(partial, 5);
    EXPECT_EQ(map.knownSlots(), whole.knownSlots());
    EXPECT_EQ(map.gaps(), whole.gaps());
    for (std::uint64_t s = known; s < map.knownSlots(); ++s) ASSERT_EQ(map.at(s), whole.at(s));
}

// More gaps than allowed: the map stops at the first one that does not fit,
// the slots before it known and right.
TEST(AlignmentMapLimit, StopsAtTheFirstGapBeyondTheLimit) {
    const Bytes two = slice(kR, 0, 300) + slice(kX, 0, 20) + slice(kR, 300, 900) +
                      slice(kR, 950, 1600) + slice(kX, 100, 300) + slice(kR, 1600, 3000);
    test::TempDir dir;
    DifferenceFinder finder;
    finder.open(dir.write("one", text(kR)), dir.write("two", text(two)));
    AlignmentMap map(finder, kBound, 2);
    EXPECT_TRUE(map.step(kAll));
    EXPECT_EQ(map.state(), AlignmentMap::State::TooManyGaps);
    EXPECT_EQ(map.gaps(), 2u);
    // The third gap (the inserted 200 bytes) is at file 1's 1600, after 20
    // inserted slots: slot 1620.
    EXPECT_EQ(map.knownSlots(), 1600u + 20u);
    EXPECT_EQ(map.at(1619), (Slot{1599, 1569}));
    EXPECT_EQ(map.at(1620), Slot{});
    EXPECT_TRUE(map.step(kAll));
    EXPECT_EQ(map.knownSlots(), 1620u);
}

}  // namespace
}  // namespace kvirlon
