// The background count of differences: its total against the bytes (the
// tail of the longer file once), the number before every offset, the
// overview marks merged into parts, progress on the way, holes, and a
// stopped or failed pass.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "differencecount.h"
#include "differencefinder.h"
#include "overviewbuckets.h"
#include "rowname.h"
#include "sparsefile.h"
#include "tempdir.h"

namespace kvirlon {
namespace {

using test::PrintTo;

// The differences as DifferenceFinder counts them, one offset each.
std::vector<std::uint64_t> differencesOf(const std::string& one, const std::string& two) {
    // Every mismatch in the common length counts once, and unequal lengths add one more at
    // `common`. For sizes 300 and 420 with file 2 changed at 10, the result is {10, 300}.
    std::vector<std::uint64_t> out;
    const std::size_t common = std::min(one.size(), two.size());
    for (std::size_t k = 0; k < common; ++k)
        if (one[k] != two[k]) out.push_back(k);
    if (one.size() != two.size()) out.push_back(common);
    return out;
}

struct CountCase {
    std::string name;
    std::size_t size1, size2;
    // Each offset must lie below size2; the byte there becomes '#'.
    std::vector<std::size_t> changed;  // offsets where file 2 differs
    std::size_t buckets, block;
};

class DifferenceCountTest : public testing::TestWithParam<CountCase> {};

TEST_P(DifferenceCountTest, CountsAsTheFinderAndKnowsTheNumberBeforeEachOffset) {
    const CountCase& c = GetParam();
    std::string one(c.size1, '\0'), two(c.size2, '\0');
    // Both files get the same 23-byte cycle, so they differ only at `changed` and in length.
    for (std::size_t i = 0; i < one.size(); ++i) one[i] = static_cast<char>('a' + i % 23);
    for (std::size_t i = 0; i < two.size(); ++i) two[i] = static_cast<char>('a' + i % 23);
    for (const std::size_t k : c.changed) two[k] = '#';
    test::TempDir dir;
    const std::string p1 = dir.write("one", one), p2 = dir.write("two", two);

    DifferenceCount count(c.buckets, c.block);
    count.open(p1, p2);
    int steps = 0;
    std::uint64_t found = 0;
    // Each step gets a bound of 7, so most cases take many steps. Until the pass is done, `found`
    // never drops and percent stays below 100.
    while (!count.step(7)) {
        const DifferenceCount::Progress p = count.progress();
        EXPECT_GE(p.found, found);
        EXPECT_LT(p.percent(), 100);
        found = p.found;
        ASSERT_LT(++steps, 100000);
    }
    const std::vector<std::uint64_t> expected = differencesOf(one, two);
    const DifferenceCount::Progress p = count.progress();
    EXPECT_TRUE(p.done);
    EXPECT_FALSE(p.failed);
    EXPECT_EQ(p.percent(), 100);
    EXPECT_EQ(p.found, expected.size());

    DifferenceFinder reader;
    reader.open(p1, p2);
    // Offsets run up to and including the longer size, so the offset just past the common part is
    // checked as well.
    const std::size_t longer = std::max(one.size(), two.size());
    for (std::uint64_t offset = 0; offset <= longer; ++offset) {
        // The number of differences strictly before `offset`: with {0, 5, 6, 63, 64, 999}, offset
        // 6 gives 2.
        const auto before = static_cast<std::uint64_t>(
            std::lower_bound(expected.begin(), expected.end(), offset) - expected.begin());
        ASSERT_EQ(count.countBefore(offset, reader), before) << "offset " << offset;
    }
}

// The bucket counts and block sizes range from fewer buckets than blocks to 1000 buckets for 5
// bytes. Tiny blocks make a run of differences cross many block edges.
INSTANTIATE_TEST_SUITE_P(
    Files, DifferenceCountTest,
    testing::Values(CountCase{"Identical", 500, 500, {}, 16, 64},
                    CountCase{"BothEmpty", 0, 0, {}, 16, 64},
                    CountCase{
                        "ScatteredInSmallBuckets", 1000, 1000, {0, 5, 6, 63, 64, 999}, 37, 50},
                    CountCase{"DenseRunAcrossBlocks",
                              700,
                              700,
                              {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112},
                              3,
                              4},
                    CountCase{"LongerSecondTailOnce", 300, 420, {10}, 8, 32},
                    CountCase{"LongerFirstTailOnce", 420, 300, {299}, 8, 32},
                    CountCase{"OneFileEmpty", 0, 90, {}, 4, 32},
                    CountCase{"MoreBucketsThanBytes", 5, 5, {1, 4}, 1000, 2}),
    test::RowName());

// Ten buckets over 1000 bytes hold 100 bytes each, with differences at 5 (bucket 0) and 950
// (bucket 9). Five parts of 200 bytes put them in parts 0 and 4.
TEST(DifferenceCount, MarksShowWhereTheDifferencesLieInAnyNumberOfParts) {
    test::TempDir dir;
    std::string one(1000, 'x'), two = one;
    two[5] = two[950] = 'y';
    DifferenceCount count(10, 64);
    count.open(dir.write("one", one), dir.write("two", two));
    while (!count.step(100)) {}
    using Marks = std::vector<std::uint8_t>;
    constexpr std::uint8_t C = OverviewBuckets::kChanged;
    EXPECT_EQ(count.marks(10), (Marks{C, 0, 0, 0, 0, 0, 0, 0, 0, C}));
    EXPECT_EQ(count.marks(5), (Marks{C, 0, 0, 0, C}));
    EXPECT_EQ(count.marks(1), (Marks{C}));
    // More parts than buckets: a bucket's mark spans all its parts.
    const Marks twenty = count.marks(20);
    EXPECT_EQ(twenty[0], C);
    EXPECT_EQ(twenty[1], C);
    EXPECT_EQ(twenty[2], 0);
    EXPECT_EQ(twenty[17], 0);
    EXPECT_EQ(twenty[18], C);
    EXPECT_EQ(twenty[19], C);
    // partStart gives a part's first byte: 19 * 1000 / 20 = 950, and 1 * 1000 / 3 rounds down to
    // 333.
    EXPECT_EQ(count.partStart(19, 20), 950u);
    EXPECT_EQ(count.partStart(1, 3), 333u);
}

// Both files are 4 GiB + 10 bytes, mostly holes. They agree at 3 and differ at `far` and at far +
// 9, where only file 2 has data, so two differences.
TEST(DifferenceCount, PassesOverHolesOfFourGiBAndCountsTheBytesInData) {
    test::TempDir dir;
    const std::uint64_t size = (std::uint64_t{4} << 30) + 10;
    const std::uint64_t far = std::uint64_t{4} << 30;
    test::sparseFile(dir.file("one"), size, {{3, 'a'}, {far, 'b'}});
    test::sparseFile(dir.file("two"), size, {{3, 'a'}, {far, 'c'}, {far + 9, 'd'}});
    DifferenceCount count;
    std::atomic<bool> stop{false};
    // run does the whole pass in one call and watches `stop`.
    count.run(dir.file("one"), dir.file("two"), stop);
    EXPECT_TRUE(count.progress().done);
    EXPECT_EQ(count.progress().found, 2u);
    DifferenceFinder reader;
    reader.open(dir.file("one"), dir.file("two"));
    EXPECT_EQ(count.countBefore(far, reader), 0u);
    EXPECT_EQ(count.countBefore(far + 1, reader), 1u);
    EXPECT_EQ(count.countBefore(size, reader), 2u);
}

TEST(DifferenceCount, AStoppedPassAndAFailedOpenAreNotDone) {
    test::TempDir dir;
    const std::string p1 = dir.write("one", std::string(4096, 'a'));
    const std::string p2 = dir.write("two", std::string(4096, 'b'));
    // With `stop` already set, the pass ends unfinished but not failed. countBefore then has no
    // answer and gives nullopt.
    std::atomic<bool> stop{true};
    DifferenceCount stopped(16, 64);
    stopped.run(p1, p2, stop);
    EXPECT_FALSE(stopped.progress().done);
    EXPECT_FALSE(stopped.progress().failed);
    DifferenceFinder reader;
    reader.open(p1, p2);
    EXPECT_EQ(stopped.countBefore(10, reader), std::nullopt);

    DifferenceCount failed;
    // `stop` is cleared first, so the failure comes from the missing second file and not from a
    // stop.
    stop = false;
    failed.run(p1, dir.file("missing"), stop);
    EXPECT_TRUE(failed.progress().failed);
    EXPECT_FALSE(failed.progress().done);
}

}  // namespace
}  // namespace kvirlon
