// Rows of the difference viewer: which bytes differ or are absent, the row
// as text, the columns of its parts against that text, the characters of
// both code pages, offsets typed by the user.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "hexrow.h"
#include "rowname.h"

namespace kvirlon {
namespace {

using test::PrintTo;

// One row of the text test: the bytes each file has at the row's offset, the code page switch and
// the whole expected row.
struct RowCase {
    std::string name;
    std::string one, two;  // the bytes each file has in the row (up to 16)
    // When true the character columns use code page 866; the cases with it false expect the 1251
    // letters.
    bool dos866;
    std::string text;
};

// Lays out both byte strings with HexRow::layout, which fills one Cells for each file from raw
// bytes and counts, then renders them with HexRow::text. The casts only turn char data into the
// unsigned bytes layout takes. Strings shorter than 16 leave the rest of the row as absent bytes.
std::string rowText(const RowCase& c, std::uint64_t offset, int digits) {
    HexRow::Cells a, b;
    HexRow::layout(reinterpret_cast<const unsigned char*>(c.one.data()), c.one.size(),
                   reinterpret_cast<const unsigned char*>(c.two.data()), c.two.size(), a, b);
    return HexRow::text(offset, digits, a, b, c.dos866);
}

class HexRowText : public testing::TestWithParam<RowCase> {};

TEST_P(HexRowText, ShowsBothFilesWithDifferencesMarked) {
    // Every case is drawn at offset 0x120 with 8 digits, so each expected text starts "00000120"
    // and two spaces.
    EXPECT_EQ(rowText(GetParam(), 0x120, 8), GetParam().text);
}

// How to read the expected texts: the offset and two spaces, then for each byte two hex digits and
// one marker. The marker is '*' when the byte differs from the other file's byte or only one file
// has it, and a space otherwise. Then come a space, 16 characters, " | " and the same for file 2.
// Bytes absent from a file show as "--" with blank characters. Positions absent from both files
// show "--" with no mark, as bytes 3 to 15 of BothEndInTheRow do.
INSTANTIATE_TEST_SUITE_P(
    Rows, HexRowText,
    testing::Values(
        RowCase{"Equal", "0123456789abcdef", "0123456789abcdef", false,
                "00000120  30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66  0123456789abcdef | "
                "30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66  0123456789abcdef"},
        RowCase{"DifferAtFirstAndLast", "0123456789abcdef", "x123456789abcdeF", false,
                "00000120  30*31 32 33 34 35 36 37 38 39 61 62 63 64 65 66* 0123456789abcdef | "
                "78*31 32 33 34 35 36 37 38 39 61 62 63 64 65 46* x123456789abcdeF"},
        RowCase{"SecondEndsInTheRow", "0123456789abcdef", "0123456789", false,
                "00000120  30 31 32 33 34 35 36 37 38 39 61*62*63*64*65*66* 0123456789abcdef | "
                "30 31 32 33 34 35 36 37 38 39 --*--*--*--*--*--* 0123456789      "},
        RowCase{"BothEndInTheRow", "ab", "abc", false,
                "00000120  61 62 --*-- -- -- -- -- -- -- -- -- -- -- -- --  ab               | "
                "61 62 63*-- -- -- -- -- -- -- -- -- -- -- -- --  abc             "},
        RowCase{"Cyrillic1251AndHiddenBytes", std::string("\xC0\xFF\xA8\x98\x00\x7F\x1F ", 8),
                std::string("\xC0\xFF\xA8\x98\x00\x7F\x1F ", 8), false,
                "00000120  C0 FF A8 98 00 7F 1F 20 -- -- -- -- -- -- -- --  АяЁ....          | "
                "C0 FF A8 98 00 7F 1F 20 -- -- -- -- -- -- -- --  АяЁ....         "},
        RowCase{"Dos866Letters", "\x80\xAF\xE0\xEF\xB0\xC0", "\x80\xAF\xE0\xEF\xB0\xC0", true,
                "00000120  80 AF E0 EF B0 C0 -- -- -- -- -- -- -- -- -- --  Апря..           | "
                "80 AF E0 EF B0 C0 -- -- -- -- -- -- -- -- -- --  Апря..          "}),
    test::RowName());

// Every column of a row names the byte whose text stands there, and each
// byte's hex digits and character stand at the columns given for them; the
// same for aligned rows with file 2's own offset column.
TEST(HexRowColumns, ColumnsAgreeWithTheText) {
    // Upper-case letters against lower-case ones make all 16 bytes differ, so every marker column
    // holds '*'. Each letter is one byte of the string, so string indices are columns.
    const RowCase c{"", "ABCDEFGHIJKLMNOP", "abcdefghijklmnop", false, ""};
    HexRow::Cells a, b;
    HexRow::layout(reinterpret_cast<const unsigned char*>(c.one.data()), 16,
                   reinterpret_cast<const unsigned char*>(c.two.data()), 16, a, b);
    // two selects the aligned row from alignedText, which also prints file 2's own offset; digits
    // 8, 9 and 16 cover the widths offsetDigits can give.
    for (const bool two : {false, true}) {
        for (const int digits : {8, 9, 16}) {
            const std::string text =
                two ? HexRow::alignedText(0x77, 0x99, digits, a, b, false) : rowText(c, 0, digits);
            // With 8 digits the plain row is 8+2 for the offset, 48+1+16 for file 1, 3 for " | "
            // and 48+1+16 for file 2: width 143.
            ASSERT_EQ(static_cast<int>(text.size()), HexRow::width(digits, two));
            for (int side = 0; side < 2; ++side) {
                const std::string& bytes = side == 0 ? c.one : c.two;
                for (unsigned i = 0; i < HexRow::kBytes; ++i) {
                    // hexColumn gives the first of the byte's two digits, charColumn the byte's
                    // character.
                    const int hex = HexRow::hexColumn(digits, side, i, two);
                    const int chr = HexRow::charColumn(digits, side, i, two);
                    char digitsOfByte[3];
                    std::snprintf(digitsOfByte, sizeof digitsOfByte, "%02X",
                                  static_cast<unsigned char>(bytes[i]));
                    EXPECT_EQ(text.substr(static_cast<std::size_t>(hex), 2), digitsOfByte);
                    EXPECT_EQ(text[static_cast<std::size_t>(chr)], bytes[i]);
                    // The marker column hex+2 belongs to the byte before it, so a click there
                    // still names byte i.
                    for (const int column : {hex, hex + 1, hex + 2, chr})
                        EXPECT_EQ(HexRow::hit(digits, column, two), (HexRow::Hit{side, i}))
                            << "digits " << digits << " column " << column << " two " << two;
                }
            }
            // The offsets, the gaps and the divider name no byte.
            for (const int column : {0, digits - 1, digits, digits + 1, HexRow::width(digits, two)})
                EXPECT_FALSE(HexRow::hit(digits, column, two)) << "column " << column;
            // Two past the last character of file 1: with 8 digits that is column 74 + 2 = 76,
            // after the space at 75.
            const int divider = HexRow::charColumn(digits, 0, 15, two) + 2;
            EXPECT_EQ(text[static_cast<std::size_t>(divider)], '|');
            EXPECT_FALSE(HexRow::hit(digits, divider, two));
            if (!two) continue;
            const int offset2 = HexRow::offsetColumn(digits, 1);
            EXPECT_EQ(
                text.substr(static_cast<std::size_t>(offset2), static_cast<std::size_t>(digits)),
                HexRow::offsetText(0x99, digits));
            // The aligned row puts file 2's offset right after " | ", so its digits start two
            // columns past the divider.
            EXPECT_EQ(offset2, divider + 2);
            EXPECT_FALSE(HexRow::hit(digits, offset2 + digits - 1, two));
        }
    }
}

// An aligned row: each side at its own offset, absent bytes as past the end,
// no offset for a side with no byte in the row.
TEST(HexRowAligned, EachSideAtItsOwnOffset) {
    HexRow::Cells a, b;
    HexRow::layout(reinterpret_cast<const unsigned char*>("AB"), 2,
                   reinterpret_cast<const unsigned char*>("ABC"), 3, a, b);
    // File 1 has two bytes and file 2 has three, so byte 2 is marked on both sides, and each side
    // prints its own offset, 0x40 and 0x5A.
    EXPECT_EQ(HexRow::alignedText(0x40, 0x5A, 8, a, b, false),
              "00000040  41 42 --*-- -- -- -- -- -- -- -- -- -- -- -- --  AB               | "
              "0000005A  41 42 43*-- -- -- -- -- -- -- -- -- -- -- -- --  ABC             ");
    HexRow::Cells none;
    // With no offset for file 1, its offset field is blank and all 16 of its bytes show "--"
    // unmarked, while file 2's byte 2 keeps its mark.
    EXPECT_EQ(HexRow::alignedText(std::nullopt, 0x5A, 8, none, b, false),
              "          -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- --                   | "
              "0000005A  41 42 43*-- -- -- -- -- -- -- -- -- -- -- -- --  ABC             ");
}

TEST(HexRowOffsets, DigitsGrowPastFourGiB) {
    const std::uint64_t g4 = std::uint64_t(1) << 32;
    // Eight digits hold up to 2^32 itself; 2^32+1 needs nine, and the largest 64-bit value needs
    // sixteen.
    EXPECT_EQ(HexRow::offsetDigits(0), 8);
    EXPECT_EQ(HexRow::offsetDigits(g4), 8);
    EXPECT_EQ(HexRow::offsetDigits(g4 + 1), 9);
    EXPECT_EQ(HexRow::offsetDigits(std::numeric_limits<std::uint64_t>::max()), 16);
    EXPECT_EQ(HexRow::offsetText(g4, 9), "100000000");
    // offsetText pads with zeros to the given width, in upper-case hex.
    EXPECT_EQ(HexRow::offsetText(0xABC, 8), "00000ABC");
    // An empty file still has one row; 16 bytes fill one row, and the 17th starts a second.
    EXPECT_EQ(HexRow::rowCount(0), 1u);
    EXPECT_EQ(HexRow::rowCount(16), 1u);
    EXPECT_EQ(HexRow::rowCount(17), 2u);
    // Rows are 16 bytes long: byte 2^32+15 lies in row 2^32/16 = 0x10000000.
    EXPECT_EQ(HexRow::rowOf(g4 + 15), g4 / 16);
}

struct OffsetCase {
    std::string name;
    std::string text;
    bool ok;
    std::uint64_t value;
};

class TypedOffset : public testing::TestWithParam<OffsetCase> {};

TEST_P(TypedOffset, DecimalOrHex) {
    const OffsetCase& c = GetParam();
    // 77 is a marker value: a rejected text must leave value untouched, and an accepted one must
    // overwrite it.
    std::uint64_t value = 77;
    ASSERT_EQ(HexRow::parseOffset(c.text, value), c.ok);
    EXPECT_EQ(value, c.ok ? c.value : 77u);
}

// Accepted: decimal, or hex after 0x or 0X with digits of either case, with blanks around it.
// Rejected: a sign, hex digits without the prefix, a bare prefix, blanks only, two numbers, and
// anything past 2^64-1 in either base.
INSTANTIATE_TEST_SUITE_P(
    Texts, TypedOffset,
    testing::Values(OffsetCase{"Zero", "0", true, 0}, OffsetCase{"Decimal", "4096", true, 4096},
                    OffsetCase{"HexWithBlanks", " 0x1F\t", true, 31},
                    OffsetCase{"HexUpperX", "0XfF", true, 255},
                    OffsetCase{"LargestDecimal", "18446744073709551615", true,
                               std::numeric_limits<std::uint64_t>::max()},
                    OffsetCase{"PastLargestDecimal", "18446744073709551616", false, 0},
                    OffsetCase{"PastLargestHex", "0x10000000000000000", false, 0},
                    OffsetCase{"PrefixOnly", "0x", false, 0}, OffsetCase{"Empty", "  ", false, 0},
                    OffsetCase{"Negative", "-1", false, 0}, OffsetCase{"Plus", "+1", false, 0},
                    OffsetCase{"HexDigitsWithoutPrefix", "1f", false, 0},
                    OffsetCase{"TwoNumbers", "1 2", false, 0}),
    test::RowName());

}  // namespace
}  // namespace kvirlon
