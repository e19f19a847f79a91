// ShiftReportLayout: each line byte for byte, and the columns of every line
// kind lining up under the header.
#include "shiftreportlayout.h"

#include <gtest/gtest.h>

#include <string>

#include "rowname.h"

namespace kvirlon {
namespace {

using test::PrintTo;
using Kind = ShiftEvent::Kind;

// Field order, as the headers below show: the ASCII column first, then HEX; the kAll header puts
// DEC and BIN after them.
constexpr Representations kAll{true, true, true, true};
constexpr Representations kNone{false, false, false, false};
constexpr Representations kHexOnly{false, true, false, false};
constexpr Representations kAsciiOnly{true, false, false, false};

// Both titles are 7 bytes, so the columns keep their width in either code page.
const std::string kTitle = "N\xE1\xE0\xE9\xF2\xE0|";     // "Nбайта|" in 1251
const std::string kTitle866 = "N\xA1\xA0\xA9\xE2\xA0|";  // the same in 866

// A one-byte substitution; the braces give kind, the two bytes, the two offsets and the length.
ShiftEvent sub(std::uint64_t o1, std::uint64_t o2, std::uint8_t b1, std::uint8_t b2) {
    return {Kind::Substitution, b1, b2, o1, o2, 1};
}

struct LineCase {
    const char* name;
    ShiftEvent event;
    Representations rep;
    bool dos;
    std::string expected;
};

class ShiftLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(ShiftLineTest, IsExactlyTheseBytes) {
    const LineCase& c = GetParam();
    EXPECT_EQ(ShiftReportLayout::line(c.event, c.rep, c.dos), c.expected);
    // writeLine fills a buffer of kMaxLine bytes and returns the count written, so both entry
    // points must agree byte for byte.
    char buf[ShiftReportLayout::kMaxLine];
    const std::size_t n = ShiftReportLayout::writeLine(buf, c.event, c.rep, c.dos);
    EXPECT_EQ(std::string(buf, n), c.expected);
}

// A range line pads sign and length to the width the cells take between the offsets: with kAll
// that is 58, so "+777" gets 54 blanks and the 21-character largest value gets 37. A range wider
// than the cells, like "+65536" with no column, keeps one blank before file 2's offset, and
// offsets past six digits widen their column.
INSTANTIATE_TEST_SUITE_P(
    Layout, ShiftLineTest,
    testing::Values(
        LineCase{"SubstitutionInStepIsTheDefaultLineAndTheSecondOffset", sub(11, 11, '2', '3'),
                 kAll, false,
                 "    11|    2    32    50 00110010    |    3    33    51 00110011     11|"},
        LineCase{"SubstitutionAfterAShift", sub(5, 7, 0x20, 0xC0), kHexOnly, false,
                 "     5|   20    |   C0      7|"},
        LineCase{"SubstitutionInCodePage866", sub(22, 23, 0xE5, 0xC5), kAsciiOnly, true,
                 "    22|    \xA5    |    \x85     23|"},
        LineCase{"SubstitutionIn1251", sub(22, 23, 0xE5, 0xC5), kAsciiOnly, false,
                 "    22|    \xE5    |    \xC5     23|"},
        LineCase{"SubstitutionSevenDigitSecondOffset", sub(5, 1234567, 1, 2), kNone, false,
                 "     5|   |1234567|"},
        LineCase{"InsertionAllColumns",
                 {Kind::Insertion, 0, 0, 40000, 40000, 777},
                 kAll,
                 false,
                 " 40000|+777" + std::string(54, ' ') + " 40000|"},
        LineCase{"DeletionHexOnly",
                 {Kind::Deletion, 0, 0, 5, 5, 300},
                 kHexOnly,
                 false,
                 "     5|-300" + std::string(12, ' ') + "     5|"},
        LineCase{"InsertionLongerThanTheCellsKeepsOneBlank",
                 {Kind::Insertion, 0, 0, 0, 0, 65536},
                 kNone,
                 false,
                 "     0|+65536      0|"},
        LineCase{"DeletionWideOffsets",
                 {Kind::Deletion, 0, 0, 12345678, 9999999, 1},
                 kNone,
                 true,
                 "12345678|-1  9999999|"},
        LineCase{"LargestValues",
                 {Kind::Insertion, 0, 0, UINT64_MAX, UINT64_MAX, UINT64_MAX},
                 kAll,
                 false,
                 "18446744073709551615|+18446744073709551615" + std::string(37, ' ') +
                     "18446744073709551615|"}),
    test::RowName());

TEST(ShiftHeaderLineTest, IsTheDefaultHeaderAndATitleForTheSecondOffset) {
    EXPECT_EQ(ShiftReportLayout::headerLine(kAll, false),
              kTitle + "ASCII| HEX | DEC |   BIN  | : |ASCII| HEX | DEC |  BIN   |" + kTitle);
    EXPECT_EQ(ShiftReportLayout::headerLine(kNone, false), kTitle + " : |" + kTitle);
    EXPECT_EQ(ShiftReportLayout::headerLine(kHexOnly, true),
              kTitle866 + " HEX | : | HEX |" + kTitle866);
}

// With offsets of up to six digits every line is as long as the header, and
// file 2's offset column ends where the header's last title ends, as long as
// a range's sign and length fit where the cells stand (with no column chosen
// that is 3 characters).
TEST(ShiftLineColumnsTest, EveryLineKindIsAsLongAsTheHeaderForEveryChoiceOfColumns) {
    // Each of the 16 masks picks one subset of the four columns, bit 0 for the first field.
    for (int mask = 0; mask < 16; ++mask) {
        const Representations r{(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0};
        const std::size_t width = ShiftReportLayout::headerLine(r, false).size();
        const ShiftEvent events[] = {sub(0, 999999, 0, 255),
                                     {Kind::Insertion, 0, 0, 999999, 5, 1},
                                     {Kind::Deletion, 0, 0, 12, 999999, mask ? 4096u : 99u}};
        for (const ShiftEvent& e : events) {
            SCOPED_TRACE("columns " + std::to_string(mask) + " kind " +
                         std::to_string(static_cast<int>(e.kind)));
            const std::string line = ShiftReportLayout::line(e, r, false);
            EXPECT_EQ(line.size(), width);
            // The last 7 characters are file 2's offset right-aligned in 6 plus the bar; only the
            // insertion has offset 5.
            EXPECT_EQ(line.substr(width - 7), e.offset2 == 5 ? "     5|" : "999999|");
        }
    }
}

}  // namespace
}  // namespace kvirlon
