// ShiftAligner on pairs made from known edits: the report never marks more
// bytes than the edits changed, and a pair that differs only by substituted
// bytes gets exactly the in-step differences, whatever the data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alignmentcheck.h"
#include "editedpairs.h"
#include "rowname.h"
#include "shiftaligner.h"

namespace kvirlon {
namespace {

using namespace test;
using test::PrintTo;
using Kind = ShiftEvent::Kind;

std::size_t ranges(const std::vector<ShiftEvent>& events) {
    return countKind(events, Kind::Insertion) + countKind(events, Kind::Deletion);
}

// One generated pair of each kind of data with each kind of edit.
struct GeneratedRow {
    const char* name;
    DataKind data;
    EditKind edit;
    std::uint32_t seed;
};

const GeneratedRow kGenerated[] = {
    {"RandomSubstitutions", DataKind::Random, EditKind::Substitution, 1000},
    {"RandomInsertions", DataKind::Random, EditKind::Insertion, 1001},
    {"RandomReplacement", DataKind::Random, EditKind::Replacement, 1003},
    {"TextInsertedLines", DataKind::Text, EditKind::Insertion, 1011},
    {"TextDeletions", DataKind::Text, EditKind::Deletion, 1012},
    {"TextAdjacentEdits", DataKind::Text, EditKind::Adjacent, 1014},
    {"ZeroPaddedInsertions", DataKind::ZeroPadded, EditKind::Insertion, 1021},
    {"ZeroPaddedDeletions", DataKind::ZeroPadded, EditKind::Deletion, 1022},
    {"ZeroPaddedReplacement", DataKind::ZeroPadded, EditKind::Replacement, 1023},
    {"ZeroPaddedAtEnds", DataKind::ZeroPadded, EditKind::AtEnds, 1025},
    {"PeriodicSubstitutions", DataKind::Periodic, EditKind::Substitution, 1030},
    {"PeriodicInsertions", DataKind::Periodic, EditKind::Insertion, 1031},
    {"PeriodicReplacement", DataKind::Periodic, EditKind::Replacement, 1033},
    {"PeriodicAtEnds", DataKind::Periodic, EditKind::AtEnds, 1035},
    {"RunsInsertions", DataKind::Runs, EditKind::Insertion, 1041},
    {"RunsDeletions", DataKind::Runs, EditKind::Deletion, 1042},
    {"RunsAdjacentEdits", DataKind::Runs, EditKind::Adjacent, 1044},
    {"CodeInsertions", DataKind::Code, EditKind::Insertion, 1051},
    {"CodeReplacement", DataKind::Code, EditKind::Replacement, 1053},
    {"CodeAdjacentEdits", DataKind::Code, EditKind::Adjacent, 1054},
    {"SmallAlphabetDeletions", DataKind::SmallAlphabet, EditKind::Deletion, 1062},
    {"SmallAlphabetReplacement", DataKind::SmallAlphabet, EditKind::Replacement, 1063},
    {"SmallAlphabetAtEnds", DataKind::SmallAlphabet, EditKind::AtEnds, 1065},
};

class ShiftAlignerGeneratedTest : public testing::TestWithParam<GeneratedRow> {};

TEST_P(ShiftAlignerGeneratedTest, MarksNoMoreBytesThanTheEditsChanged) {
    const GeneratedRow& row = GetParam();
    EditedPairMaker maker(row.data, row.seed);
    const EditedPair p = maker.pair(row.edit);
    SCOPED_TRACE(p.script);
    const AlignResult r = alignInChunks(p.a, p.b, ShiftAligner::kDefaultBound, 4096, 7919);
    ASSERT_FALSE(r.stalled);
    EXPECT_EQ(checkAlignment(p.a, p.b, r.events), "");
    EXPECT_LE(markedBytes(r.events), p.changed);
}

INSTANTIATE_TEST_SUITE_P(EditKinds, ShiftAlignerGeneratedTest, testing::ValuesIn(kGenerated),
                         RowName());

// Pairs of equal length made by substitutions only, over every kind of data
// and with small and large bounds: exactly the in-step differences, no range.
TEST(ShiftAlignerSubstitutionsTest, EqualLengthPairsGiveExactlyTheInStepDifferences) {
    for (const DataKind data : kDataKinds) {
        for (std::uint32_t seed = 1; seed <= 12; ++seed) {
            EditedPairMaker maker(data, seed * 101);
            const EditedPair p = maker.pair(EditKind::Substitution);
            const std::size_t bound = seed % 3 == 0 ? 1000 : ShiftAligner::kDefaultBound;
            SCOPED_TRACE(p.script + " bound " + std::to_string(bound));
            const AlignResult r = alignInChunks(p.a, p.b, bound, 65536, 65536);
            std::vector<ShiftEvent> inStep;
            for (std::uint64_t k = 0; k < p.a.size(); ++k) {
                if (p.a[k] != p.b[k])
                    inStep.push_back({Kind::Substitution, p.a[k], p.b[k], k, k, 1});
            }
            EXPECT_EQ(r.events, inStep);
        }
    }
}

// The pairs that went wrong when the nearest realignment was taken.
struct FixtureRow {
    const char* name;
    std::vector<std::uint8_t> a, b;
    std::size_t bound;
    std::uint64_t changed;  // bytes the edit changed
    int ranges;             // range events expected
};

std::vector<std::uint8_t> periodicBytes(std::size_t n, std::size_t period, std::uint32_t seed) {
    std::mt19937 gen(seed);
    std::vector<std::uint8_t> pattern(period);
    for (auto& x : pattern) x = static_cast<std::uint8_t>(gen());
    std::vector<std::uint8_t> v(n);
    for (std::size_t k = 0; k < n; ++k) v[k] = pattern[k % period];
    return v;
}

std::vector<std::uint8_t> randomRun(std::size_t n, std::uint32_t seed) {
    std::mt19937 gen(seed);
    std::vector<std::uint8_t> v(n);
    for (auto& x : v) x = static_cast<std::uint8_t>(gen());
    return v;
}

FixtureRow periodicWithSubstitutions() {
    // Period 1000 and a bound of 1000: a run of 139 changed bytes.
    FixtureRow row{
        "PeriodicSubstitutionRunAtTheBound", periodicBytes(200000, 1000, 1), {}, 1000, 139, 0};
    row.b = row.a;
    for (std::size_t k = 0; k < 139; ++k) row.b[50000 + k] ^= 0x21;
    return row;
}

FixtureRow zeroPaddedWithAReplacedBlock() {
    // Sections padded with zeros; one section's 12,760 bytes replaced by
    // others of the same length.
    std::vector<std::uint8_t> a;
    for (std::uint32_t s = 0; s < 16; ++s) {
        const std::vector<std::uint8_t> data = randomRun(s == 7 ? 12760 : 3000 + s * 100, s);
        a.insert(a.end(), data.begin(), data.end());
        a.resize((a.size() + 4095) / 4096 * 4096, 0);
    }
    FixtureRow row{"ZeroPaddedSectionReplaced", a, a, ShiftAligner::kDefaultBound, 0, 0};
    const std::vector<std::uint8_t> other = randomRun(12760, 99);
    std::size_t at = 0;
    for (std::uint32_t s = 0; s < 7; ++s) at = (at + 3000 + s * 100 + 4095) / 4096 * 4096;
    for (std::size_t k = 0; k < other.size(); ++k) {
        row.b[at + k] = other[k];
        row.changed += row.a[at + k] != other[k] ? 1 : 0;
    }
    return row;
}

FixtureRow insertionCopiedFromFurtherOn() {
    // 50 bytes inserted that are a copy of the bytes 18 KB further on, a
    // little after a run of 20 substituted bytes (where a search for a
    // shift finds nothing).
    const std::vector<std::uint8_t> a = randomRun(100000, 5);
    std::vector<std::uint8_t> b = a;
    for (std::size_t k = 29000; k < 29020; ++k) b[k] ^= 0x40;
    b.insert(b.begin() + 30000, a.begin() + 48000, a.begin() + 48050);
    return {"InsertionCopiedFrom18KBFurther", a, b, ShiftAligner::kDefaultBound, 70, 1};
}

FixtureRow insertionInsideARunOfFF() {
    // Runs of 0xFF of a few thousand bytes between data; 300 more bytes of
    // 0xFF in the second run.
    std::vector<std::uint8_t> a;
    for (std::uint32_t s = 0; s < 8; ++s) {
        const std::vector<std::uint8_t> data = randomRun(700, s + 20);
        a.insert(a.end(), data.begin(), data.end());
        a.resize(a.size() + 2000 + 500 * s, 0xFF);
    }
    std::vector<std::uint8_t> b = a;
    b.insert(b.begin() + 700 * 2 + 2000 + 100, 300, 0xFF);
    return {"InsertionInsideARunOfFF", a, b, ShiftAligner::kDefaultBound, 300, 1};
}

class ShiftAlignerFixtureTest : public testing::TestWithParam<FixtureRow> {};

TEST_P(ShiftAlignerFixtureTest, MarksNoMoreBytesThanTheEditChanged) {
    const FixtureRow& row = GetParam();
    const AlignResult r = alignInChunks(row.a, row.b, row.bound, 65536, 4096);
    ASSERT_FALSE(r.stalled);
    EXPECT_EQ(checkAlignment(row.a, row.b, r.events), "");
    EXPECT_EQ(ranges(r.events), static_cast<std::size_t>(row.ranges));
    EXPECT_LE(markedBytes(r.events), row.changed);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ShiftAlignerFixtureTest,
                         testing::Values(periodicWithSubstitutions(),
                                         zeroPaddedWithAReplacedBlock(),
                                         insertionCopiedFromFurtherOn(), insertionInsideARunOfFF()),
                         RowName());

}  // namespace
}  // namespace kvirlon
