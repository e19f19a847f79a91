/*
 * Tests the text ReportLayout builds for a report: a header for each choice of representations, a
 * rule line of dashes, and one line per pair of differing bytes at an offset. Each diff line is
 * checked three ways that must agree: diffLine returns it, diffLineLength predicts its size, and
 * writeDiffLine fills a buffer of kMaxDiffLine bytes. An exhaustive test rebuilds every line from
 * TextUtil padding, for all 16 representation choices and all 256 bytes. It also checks
 * writeDiffLine866 against the same line converted by WinToDosStr. Smaller tests cover the binary
 * digits of a byte and the flags of a 16-bit word.
 */
#include "reportlayout.h"

#include <gtest/gtest.h>

#include "rowname.h"

#include <cstdio>
#include <string>

#include "textutil.h"

namespace kvirlon {
namespace {

using test::PrintTo;

// Fields in the order ascii, hex, dec, bin, the order in which the columns appear and
// referenceCells reads them.
constexpr Representations kAll{true, true, true, true};
constexpr Representations kNone{false, false, false, false};
constexpr Representations kHexOnly{false, true, false, false};
constexpr Representations kAsciiOnly{true, false, false, false};
constexpr Representations kDecBin{false, false, true, true};

// The title column starts every header and is 7 bytes long, the '|' included.
const std::string kTitle = "N\xE1\xE0\xE9\xF2\xE0|";  // "Nбайта|"

struct HeaderCase {
    const char* name;
    Representations rep;
    std::string expected;
};

class HeaderLineTest : public testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderLineTest, MatchesTheWorkedExamplesAndItsRuleLine) {
    const std::string header = ReportLayout::headerLine(GetParam().rep);
    EXPECT_EQ(header, GetParam().expected);
    // A rule line is exactly as long as its header.
    EXPECT_EQ(ReportLayout::ruleLine(header), std::string(header.size(), '-'));
}

INSTANTIATE_TEST_SUITE_P(
    Layout, HeaderLineTest,
    testing::Values(HeaderCase{"All", kAll,
                               kTitle +
                                   "ASCII| HEX | DEC |   BIN  | : |ASCII| HEX | DEC |  BIN   |"},
                    HeaderCase{"None", kNone, kTitle + " : |"},
                    HeaderCase{"HexOnly", kHexOnly, kTitle + " HEX | : | HEX |"},
                    HeaderCase{"AsciiOnly", kAsciiOnly, kTitle + "ASCII| : |ASCII|"},
                    HeaderCase{"DecBin", kDecBin, kTitle + " DEC |   BIN  | : | DEC |  BIN   |"}),
    test::RowName());

// However long the header, the rule line is capped at 255 dashes.
TEST(RuleLineTest, StopsAt255Minus) {
    EXPECT_EQ(ReportLayout::ruleLine(std::string(300, 'x')), std::string(255, '-'));
}

struct DiffCase {
    const char* name;
    std::uint64_t offset;
    std::uint8_t b1, b2;
    Representations rep;
    std::string expected;
};

class DiffLineTest : public testing::TestWithParam<DiffCase> {};

TEST_P(DiffLineTest, MatchesTheWorkedExample) {
    const DiffCase& c = GetParam();
    const std::string line = ReportLayout::diffLine(c.offset, c.b1, c.b2, c.rep);
    EXPECT_EQ(line, c.expected);
    // The buffer of kMaxDiffLine bytes must hold any line, even one at the largest offset, and
    // diffLineLength must give the size without building the line.
    EXPECT_EQ(ReportLayout::diffLineLength(c.offset, c.rep), c.expected.size());
    char buf[ReportLayout::kMaxDiffLine];
    const std::size_t n = ReportLayout::writeDiffLine(buf, c.offset, c.b1, c.b2, c.rep);
    EXPECT_EQ(std::string(buf, n), c.expected);
}

// In AllColumns, offset 0 is right-aligned in six places, then '|'. Each cell is right-aligned in
// five places (the binary cell in eight) and followed by a space, and "   |" separates the two
// bytes. 0x0A, being below 0x20, shows as "<?>". Offsets of seven or more digits widen the column
// rather than being cut.
INSTANTIATE_TEST_SUITE_P(
    Layout, DiffLineTest,
    testing::Values(
        DiffCase{"AllColumns", 0, 0x41, 0x0A, kAll,
                 "     0|    A    41    65 01000001    |  <?>    0A    10 00001010 "},
        DiffCase{"HexOnly", 5, 0x20, 0xC0, kHexOnly, "     5|   20    |   C0 "},
        DiffCase{"HexOnlySevenDigitOffset", 1234567, 0xFF, 0x00, kHexOnly,
                 "1234567|   FF    |   00 "},
        DiffCase{"NoRepresentation", 5, 1, 2, kNone, "     5|   |"},
        DiffCase{"AsciiOnlyBlankAndCyrillic", 5, 0x20, 0xC0, kAsciiOnly,
                 "     5|         |    \xC0 "},
        DiffCase{"DecBinSixDigitOffset", 999999, 0x07, 0xFF, kDecBin,
                 "999999|    7 00000111    |  255 11111111 "},
        DiffCase{"DecEdges", 1000000, 0, 100, Representations{false, false, true, false},
                 "1000000|    0    |  100 "},
        DiffCase{"AsciiControlAndDelAnd98", 1, 0x1F, 0x7F, kAsciiOnly,
                 "     1|  <?>    |    \x7F "},
        DiffCase{"Ascii98StandsAsItself", 2, 0x98, 0x0D, kAsciiOnly, "     2|    \x98    |  <?> "},
        DiffCase{"LargestOffset", UINT64_MAX, 0x00, 0xFF, kHexOnly,
                 "18446744073709551615|   00    |   FF "}),
    test::RowName());

// The cells as the layout describes them, built with the text routines.
std::string referenceCells(std::uint8_t b, const Representations& r) {
    // Rebuilds one byte's cells independently of ReportLayout's own formatting, except for the
    // binary digits, which come from ByteToBinStr.
    std::string out;
    auto cell = [&](std::string s, int width) {
        TextUtil::PadWithChar(s, ' ', width, false);
        out += s + ' ';
    };
    // Only bytes below 0x20 become "<?>"; every other byte, 0x7F and bytes of 0x80 or above
    // included, is written as itself.
    if (r.ascii) cell(b < 0x20 ? std::string("<?>") : std::string(1, static_cast<char>(b)), 5);
    char text[8];
    if (r.hex) {
        std::snprintf(text, sizeof text, "%02X", b);
        cell(text, 5);
    }
    if (r.dec) {
        std::snprintf(text, sizeof text, "%3d", b);
        cell(text, 5);
    }
    if (r.bin) cell(ReportLayout::ByteToBinStr(b), 8);
    return out;
}

TEST(DiffLineTest, EveryByteAndOptionSetFollowsTheCellRules) {
    // Bits 1, 2, 4 and 8 of the mask pick ascii, hex, dec and bin, so all 16 choices run. b and
    // 255 - b always differ, so each line is a real difference.
    for (unsigned mask = 0; mask < 16; ++mask) {
        const Representations r{(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0};
        for (unsigned b = 0; b < 256; ++b) {
            const auto b1 = static_cast<std::uint8_t>(b);
            const auto b2 = static_cast<std::uint8_t>(255 - b);
            // The offsets spread over many widths: mask 0 gives 0, and the largest, 255 × 4099 ×
            // 15 = 15678675, has eight digits.
            const std::uint64_t offset = b * 4099ull * mask;
            std::string expected = std::to_string(offset);
            TextUtil::PadWithChar(expected, ' ', 6, false);
            expected += "|" + referenceCells(b1, r) + "   |" + referenceCells(b2, r);
            ASSERT_EQ(ReportLayout::diffLine(offset, b1, b2, r), expected)
                << "mask " << mask << " byte " << b;

            // The 866 writer must give exactly the line that WinToDosStr makes of the Windows-form
            // line, raw bytes included.
            TextUtil::WinToDosStr(expected);
            char buf[ReportLayout::kMaxDiffLine];
            const std::size_t n = ReportLayout::writeDiffLine866(buf, offset, b1, b2, r);
            ASSERT_EQ(std::string(buf, n), expected) << "866, mask " << mask << " byte " << b;
        }
        if (mask == 15) {
            // With all four representations the header is 65 bytes: the 7-byte title plus 58 for
            // the columns.
            EXPECT_EQ(ReportLayout::headerLine(r).size(), 65u);
        }
    }
}

TEST(DiffLineTest, OffsetColumnAtEveryPowerOfTen) {
    // p runs from 1 to 10^19, which still fits in 64 bits. Checking p - 1 and p crosses every
    // change in digit count from one to 20 digits; p = 1, for example, checks offsets 0 and 1.
    for (std::uint64_t p = 1, k = 0; k < 20; ++k, p *= 10) {
        for (const std::uint64_t offset : {p - 1, p}) {
            std::string column = std::to_string(offset);
            TextUtil::PadWithChar(column, ' ', 6, false);
            const std::string expected = column + "|   |";
            const Representations none{false, false, false, false};
            EXPECT_EQ(ReportLayout::diffLine(offset, 1, 2, none), expected) << offset;
            EXPECT_EQ(ReportLayout::diffLineLength(offset, none), expected.size()) << offset;
        }
    }
}

TEST(HeaderLineTest, ConvertedHeaderKeepsCyrillicTitleIn866) {
    std::string header = ReportLayout::headerLine(kAll);
    // WinToDosStr changes only the five title bytes between 'N' and '|'; those two stay as they
    // are.
    EXPECT_EQ(header.substr(0, 7), "\x4E\xE1\xE0\xE9\xF2\xE0\x7C");
    TextUtil::WinToDosStr(header);
    EXPECT_EQ(header.substr(0, 7), "\x4E\xA1\xA0\xA9\xE2\xA0\x7C");
}

struct BinCase {
    const char* name;
    std::uint8_t byte;
    const char* bits;
};

class ByteToBinStrTest : public testing::TestWithParam<BinCase> {};

TEST_P(ByteToBinStrTest, EightDigitsMostSignificantFirst) {
    EXPECT_EQ(ReportLayout::ByteToBinStr(GetParam().byte), GetParam().bits);
}

// Digits run most significant first: 0xA5 gives "10100101".
INSTANTIATE_TEST_SUITE_P(
    Layout, ByteToBinStrTest,
    testing::Values(BinCase{"Zero", 0, "00000000"}, BinCase{"One", 1, "00000001"},
                    BinCase{"Five", 5, "00000101"}, BinCase{"A5", 0xA5, "10100101"},
                    BinCase{"High", 128, "10000000"}, BinCase{"Full", 255, "11111111"}),
    test::RowName());

// Element k is bit k of the word. 0x8421 sets bits 0, 5, 10 and 15, and the bits next to them, 1,
// 4, 9 and 14, stay clear.
TEST(WordToBitsTest, FlagKIsBitK) {
    const auto top = ReportLayout::WordToBits(32768);
    for (std::size_t k = 0; k < 16; ++k) EXPECT_EQ(top[k], k == 15 ? 1 : 0) << k;
    for (auto f : ReportLayout::WordToBits(65535)) EXPECT_EQ(f, 1);
    for (auto f : ReportLayout::WordToBits(0)) EXPECT_EQ(f, 0);
    const auto mixed = ReportLayout::WordToBits(0x8421);
    EXPECT_EQ(mixed[0], 1);
    EXPECT_EQ(mixed[5], 1);
    EXPECT_EQ(mixed[10], 1);
    EXPECT_EQ(mixed[15], 1);
    EXPECT_EQ(mixed[1] + mixed[4] + mixed[9] + mixed[14], 0);
}

}  // namespace
}  // namespace kvirlon
