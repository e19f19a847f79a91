// A search for the next or previous difference in steps of a bound: where
// it lands, after how many steps, and its progress on the way.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "differencefinder.h"
#include "differencesearch.h"
#include "rowname.h"
#include "tempdir.h"

namespace kvirlon {
namespace {

using test::PrintTo;
using Direction = DifferenceSearch::Direction;
using Outcome = DifferenceFinder::Outcome;

// steps is the total number of step() calls, counting the last one that reports done.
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
    // Differences at 10 and 5000 let cases land at either end or find nothing past 5000.
    two[10] = two[5000] = 'b';
    DifferenceFinder finder(64);
    finder.open(dir.write("one", one), dir.write("two", two));

    DifferenceSearch search(finder, c.direction, c.from);
    int steps = 0, percent = -1;
    while (!search.step(c.bound)) {
        ++steps;
        // Progress must rise on every unfinished step; the first is only held above -2, so any
        // starting value passes.
        EXPECT_GT(search.percent(), percent - (steps == 1 ? 1 : 0)) << "step " << steps;
        EXPECT_LT(search.percent(), 100);
        percent = search.percent();
        ASSERT_LT(steps, 1000);
    }
    // The loop does not count the final call that returns true, hence the added one.
    EXPECT_EQ(steps + 1, c.steps);
    EXPECT_TRUE(search.done());
    EXPECT_EQ(search.percent(), 100);
    EXPECT_EQ(search.result().outcome, c.outcome);
    EXPECT_EQ(search.result().offset, c.offset);
    EXPECT_TRUE(search.step(c.bound));  // done stays done
}

// Next includes from, while Previous looks only below it. From 10 with bound 3, Previous covers
// [7,10), [4,7), [1,4) and [0,1) and ends with nothing in 4 steps. From 5001, Next needs 10 steps
// of 100 to pass 6000.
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

}  // namespace
}  // namespace kvirlon
