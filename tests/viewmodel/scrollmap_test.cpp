// The viewer's scroll bar over 64-bit rows: ends to ends, order kept, a
// bar value comes back from its row, one value per row while they fit.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "rowname.h"
#include "scrollmap.h"

namespace kvirlon {
namespace {

using test::PrintTo;

struct MapCase {
    std::string name;
    // The far end of the rows the map covers; the bar spans 0 to at most ScrollMap::kMaxBar.
    std::uint64_t maxTop;
};

class ScrollMapTest : public testing::TestWithParam<MapCase> {};

TEST_P(ScrollMapTest, EndsOrderAndRoundTrip) {
    const ScrollMap map(GetParam().maxTop);
    const int top = map.barMaximum();
    // The bar has one value per row up to kMaxBar values; past that it stops at kMaxBar.
    EXPECT_EQ(top,
              static_cast<int>(std::min<std::uint64_t>(GetParam().maxTop, ScrollMap::kMaxBar)));
    EXPECT_EQ(map.toBar(0), 0);
    EXPECT_EQ(map.fromBar(0), 0u);
    EXPECT_EQ(map.toBar(map.maxTop()), top);
    // Rows and bar values past the ends clamp to the ends, and a negative bar value clamps to row
    // 0.
    EXPECT_EQ(map.toBar(map.maxTop() + 1), top);
    EXPECT_EQ(map.fromBar(top), map.maxTop());
    EXPECT_EQ(map.fromBar(top + 1), map.maxTop());
    EXPECT_EQ(map.fromBar(-5), 0u);
    // For a small maxTop the list holds repeats and values below 0 or above top (top 0 gives -2
    // and -1), which the guards skip.
    const std::vector<int> values = {0, 1, 2, top / 3, top / 2, top - 2, top - 1, top};
    for (const int v : values) {
        if (v < 0 || v > top) continue;
        EXPECT_EQ(map.toBar(map.fromBar(v)), v) << "value " << v;
        if (v < top) {
            // Strictly increasing rows mean no two bar values share a row, so each step of the bar
            // moves the view.
            EXPECT_LT(map.fromBar(v), map.fromBar(v + 1)) << "value " << v;
        }
    }
    // Rows between two values' rows go to one of those two values.
    for (const int v : values) {
        if (v < 0 || v >= top) continue;
        // The row halfway between the rows of v and v+1; the check above makes the gap at least 1.
        const std::uint64_t mid = map.fromBar(v) + (map.fromBar(v + 1) - map.fromBar(v)) / 2;
        EXPECT_GE(map.toBar(mid), v);
        EXPECT_LE(map.toBar(mid), v + 1);
    }
    // While the rows fit the bar the map is the identity: value v is row v.
    if (GetParam().maxTop <= ScrollMap::kMaxBar) {
        for (const int v : values) {
            if (v >= 0 && v <= top) {
                EXPECT_EQ(map.fromBar(v), static_cast<std::uint64_t>(v));
            }
        }
    }
}

// SixtyFourGiBOfRows has 2^32 rows, which is 64 GiB at 16 bytes a row; LargestFile has (2^64-1)/16
// = 2^60-1 rows.
INSTANTIATE_TEST_SUITE_P(
    Ranges, ScrollMapTest,
    testing::Values(MapCase{"NothingToScroll", 0}, MapCase{"OneRow", 1}, MapCase{"Small", 1000},
                    MapCase{"AsManyAsTheBar", ScrollMap::kMaxBar},
                    MapCase{"OneMoreThanTheBar", std::uint64_t(ScrollMap::kMaxBar) + 1},
                    MapCase{"SixtyFourGiBOfRows", std::uint64_t(1) << 32},
                    MapCase{"LargestFile", (~std::uint64_t(0)) / 16}),
    test::RowName());

}  // namespace
}  // namespace kvirlon
