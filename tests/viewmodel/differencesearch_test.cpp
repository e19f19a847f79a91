// A search for the next or previous difference in steps of a bound: where
// it lands, after how many steps, and its progress on the way.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>

#include "alignmentmap.h"
#include "differencefinder.h"
#include "differencesearch.h"
#include "rowname.h"
#include "tempdir.h"

namespace kvirlon {
namespace {

using test::PrintTo;
using Direction = DifferenceSearch::Direction;
using Outcome = DifferenceFinder::Outcome;

// `steps` counts every step call, the last one that finishes included.
struct SearchCase {
    std::string name;
    Direction direction;
    std::uint64_t from, bound;
    Outcome outcome;
    std::uint64_t offset;
    int steps;
};

class DifferenceSearchTest : public testing::TestWithParam<SearchCase> {};

// 6000 bytes each, differing at 10 and 5000.
TEST_P(DifferenceSearchTest, LandsAfterItsStepsWithGrowingProgress) {
    const SearchCase& c = GetParam();
    test::TempDir dir;
    std::string one(6000, 'a');
    std::string two = one;
    two[10] = two[5000] = 'b';
    DifferenceFinder finder(64);
    finder.open(dir.write("one", one), dir.write("two", two));

    DifferenceSearch search(finder, c.direction, c.from);
    int steps = 0, percent = -1;
    while (!search.step(c.bound)) {
        ++steps;
        // Percent must grow strictly from step to step. On the first step the check is eased so
        // that any value at or above the initial -1 passes.
        EXPECT_GT(search.percent(), percent - (steps == 1 ? 1 : 0)) << "step " << steps;
        EXPECT_LT(search.percent(), 100);
        percent = search.percent();
        ASSERT_LT(steps, 1000);
    }
    // The loop counts only the calls that returned false; +1 adds the call that finished.
    EXPECT_EQ(steps + 1, c.steps);
    EXPECT_TRUE(search.done());
    EXPECT_EQ(search.percent(), 100);
    EXPECT_EQ(search.result().outcome, c.outcome);
    EXPECT_EQ(search.result().offset, c.offset);
    // A finished search keeps returning true.
    EXPECT_TRUE(search.step(c.bound));  // done stays done
}

// Previous from 5000 with bound 1000 covers [4000, 5000) down to [0, 1000), so its 5th step finds
// 10. NextNoneLeft scans 5001 to 6000, 999 bytes in 10 steps. PreviousNoneLeft covers [7, 10), [4,
// 7), [1, 4) and [0, 1), 4 steps. From 9000 one step of 100000 reaches 5000.
INSTANTIATE_TEST_SUITE_P(
    Searches, DifferenceSearchTest,
    testing::Values(
        // [11, 111), [111, 211) … the 50th step covers 5000.
        SearchCase{"NextAcrossManySteps", Direction::Next, 11, 100, Outcome::Found, 5000, 50},
        SearchCase{"NextAtItsStart", Direction::Next, 10, 100, Outcome::Found, 10, 1},
        SearchCase{"NextNoneLeft", Direction::Next, 5001, 100, Outcome::End, 0, 10},
        SearchCase{"PreviousAcrossManySteps", Direction::Previous, 5000, 1000, Outcome::Found, 10,
                   5},
        SearchCase{"PreviousNoneLeft", Direction::Previous, 10, 3, Outcome::End, 0, 4},
        SearchCase{"PreviousFromPastTheEnd", Direction::Previous, 9000, 100000, Outcome::Found,
                   5000, 1}),
    test::RowName());

// Over a map of slots: 1000 bytes each, file N 2 with 40 bytes inserted at
// 300 and one changed at file 1's 700 (slot 740).
TEST(DifferenceSearchSlots, LandsOnSlotsOfTheMap) {
    // Slots 300 to 339 hold only file 2's inserted bytes, which shift file 1's 700 to slot 740 and
    // give 1040 slots. The changed byte two[740] stands against one[700].
    test::TempDir dir;
    std::string one(1000, '\0');
    for (std::size_t i = 0; i < one.size(); ++i) one[i] = static_cast<char>((i * 7919) >> 3);
    std::string two = one.substr(0, 300) + std::string(40, '\x5A') + one.substr(300);
    two[740] = static_cast<char>(two[740] ^ 1);
    DifferenceFinder finder;
    finder.open(dir.write("one", one), dir.write("two", two));
    AlignmentMap map(finder);
    ASSERT_TRUE(map.step(1 << 20));
    ASSERT_EQ(map.knownSlots(), 1040u);
    // Next from 0 stops at the gap's first slot and next from 301, inside the gap, passes on to
    // 740. Previous from 740 goes back to the gap's start.
    for (const auto& [direction, from, outcome, slot] :
         {std::tuple{Direction::Next, 0, Outcome::Found, 300},
          std::tuple{Direction::Next, 301, Outcome::Found, 740},
          std::tuple{Direction::Next, 741, Outcome::End, 0},
          std::tuple{Direction::Previous, 740, Outcome::Found, 300},
          std::tuple{Direction::Previous, 1040, Outcome::Found, 740}}) {
        DifferenceSearch search(map, direction, static_cast<std::uint64_t>(from));
        int steps = 0;
        while (!search.step(50)) ASSERT_LT(++steps, 100);
        EXPECT_EQ(search.result().outcome, outcome) << from;
        EXPECT_EQ(search.result().offset, static_cast<std::uint64_t>(slot)) << from;
        // Each search crosses more than 50 slots, at least 299, so it cannot finish in its first
        // step of 50.
        EXPECT_GT(steps, 0) << from;
    }
}

}  // namespace
}  // namespace kvirlon
