// ByteScan: the first and the last differing byte of two ranges, against a
// byte-by-byte reading, with the differences placed around the word, the
// near window and the memcmp steps where an off-by-one would hide; and
// counting the differing bytes: every byte value pair that differs counts
// once (also those that differ only in the high bit or only in a low one),
// at any start and length around the word and step sizes.
#include "bytescan.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "rowname.h"

namespace kvirlon {
namespace {

using test::PrintTo;

struct ScanCase {
    const char* name;
    std::size_t length;  // bytes in both ranges
    std::size_t from;    // the scan's start
    std::vector<std::size_t> differing;
};

std::size_t naiveFirst(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b,
                       std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k)
        if (a[k] != b[k]) return k;
    return to;
}

std::size_t naiveLast(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b,
                      std::size_t from, std::size_t to) {
    for (std::size_t k = to; k > from; --k)
        if (a[k - 1] != b[k - 1]) return k - 1;
    return to;
}

class ByteScanTest : public testing::TestWithParam<ScanCase> {};

// Every end of the scan from `from` on, so that each difference is once
// inside and once just outside the range, and a range that ends inside a
// word or a step is read no further.
TEST_P(ByteScanTest, FindsWhatAByteByByteReadingFinds) {
    const ScanCase& c = GetParam();
    std::vector<unsigned char> a(c.length), b(c.length);
    for (std::size_t k = 0; k < c.length; ++k) a[k] = b[k] = static_cast<unsigned char>(k * 7);
    for (std::size_t k : c.differing) b[k] ^= 0x20;
    for (std::size_t to = c.from; to <= c.length; ++to) {
        ASSERT_EQ(ByteScan::firstDifference(a.data(), b.data(), c.from, to),
                  naiveFirst(a, b, c.from, to))
            << "to " << to;
        ASSERT_EQ(ByteScan::lastDifference(a.data(), b.data(), c.from, to),
                  naiveLast(a, b, c.from, to))
            << "to " << to;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scan, ByteScanTest,
    testing::Values(
        ScanCase{"EmptyRange", 0, 0, {}}, ScanCase{"EqualAcrossSeveralSteps", 9000, 0, {}},
        ScanCase{"FirstAndLastByteOnly", 70, 0, {0, 69}},
        ScanCase{"EveryByteOfAWord", 24, 3, {3, 4, 5, 6, 7, 8, 9, 10}},
        ScanCase{"AroundTheNearWindowsEnd", 200, 5, {68, 69, 70}},
        ScanCase{
            "AroundAStepsEndFromAnOddStart", 8400, 3, {3 + 4095, 3 + 4096, 3 + 64 + 4096, 8399}},
        ScanCase{"DifferenceBeforeTheStartIsNotSeen", 300, 130, {2, 129, 250}},
        ScanCase{"DenseRunAfterALongEqualStretch",
                 5000,
                 0,
                 {4800, 4801, 4802, 4803, 4804, 4805, 4806, 4807, 4808}}),
    test::RowName{});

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
