// Counting the differing bytes of two ranges: every byte value pair that
// differs counts once (also those that differ only in the high bit or only
// in a low one), at any start and length around the word and step sizes.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "bytescan.h"
#include "rowname.h"

namespace kvirlon {
namespace {

using test::PrintTo;

struct CountCase {
    std::string name;
    std::size_t size, from, to;
    std::size_t every;  // a differing byte every `every` bytes (0: none)
};

class CountDifferencesTest : public testing::TestWithParam<CountCase> {};

TEST_P(CountDifferencesTest, CountsEachDifferingByteInTheRange) {
    const CountCase& c = GetParam();
    std::vector<unsigned char> a(c.size), b(c.size);
    for (std::size_t i = 0; i < c.size; ++i) a[i] = b[i] = static_cast<unsigned char>(i * 7);
    // Differences of every kind of bit pattern: only 0x80, only 0x01, all bits.
    static const unsigned char kFlips[] = {0x80, 0x01, 0xFF, 0x7F, 0x10};
    std::size_t expected = 0;
    for (std::size_t i = 0; c.every != 0 && i < c.size; i += c.every) {
        b[i] = static_cast<unsigned char>(b[i] ^ kFlips[i % 5]);
        if (i >= c.from && i < c.to) ++expected;
    }
    EXPECT_EQ(ByteScan::countDifferences(a.data(), b.data(), c.from, c.to), expected);
}

INSTANTIATE_TEST_SUITE_P(Ranges, CountDifferencesTest,
                         testing::Values(CountCase{"Empty", 16, 5, 5, 1},
                                         CountCase{"EqualLong", 5000, 0, 5000, 0},
                                         CountCase{"EveryByteWithinAWord", 7, 0, 7, 1},
                                         CountCase{"EveryByteUnaligned", 3000, 3, 2999, 1},
                                         CountCase{"EveryThirdAcrossSteps", 4099, 1, 4099, 3},
                                         CountCase{"SparseAcrossSteps", 10000, 17, 9001, 997},
                                         CountCase{"OnlyTheLastByte", 2049, 2048, 2049, 2048}),
                         test::RowName());

}  // namespace
}  // namespace kvirlon
