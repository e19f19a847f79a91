/*
 * Tests the byte-string helpers: trimming blanks at the ends, filling with a repeated character,
 * padding to a width, and mapping code-page letters to the DOS code page. Trim rows hold their
 * routine as a std::function, so the three TextUtil cut routines and Blank::trim for hand-edited
 * settings text share one table. Repeat and pad rows fix the 255-character limit at, above and
 * below it. The DOS tests check single bytes through both overloads, the whole 256-byte range, and
 * that a second conversion changes the text again.
 */
#include "textutil.h"

#include <gtest/gtest.h>

#include "blank.h"
#include "rowname.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kvirlon {
namespace {

using test::PrintTo;

// routine wraps each call in a lambda so routines with different signatures fit one row type.
struct TrimCase {
    const char* name;
    std::function<void(std::string&)> routine;
    std::string input;
    std::string expected;
};

class TrimTest : public testing::TestWithParam<TrimCase> {};

// Works on a copy, since the routines change the string in place.
TEST_P(TrimTest, RemovesOnlyTheBlanksAtItsEnds) {
    std::string text = GetParam().input;
    GetParam().routine(text);
    EXPECT_EQ(text, GetParam().expected);
}

const auto kCut = [](std::string& s) { TextUtil::CutSpaces(s); };
const auto kCutLeft = [](std::string& s) { TextUtil::CutLeftSpaces(s); };
const auto kCutRight = [](std::string& s) { TextUtil::CutRightSpaces(s); };
// The wider blank of hand-edited settings text.
const auto kBlankTrim = [](std::string& s) { s = std::string(Blank::trim(s)); };

// The cut routines drop spaces but keep tab, byte 0xA0, CR and LF; Blank::trim also drops tab,
// vertical tab and form feed, yet still stops at CR and 0xA0. Blanks inside the text are never
// removed, e.g. "a\fb" keeps its form feed.
INSTANTIATE_TEST_SUITE_P(
    Trim, TrimTest,
    testing::Values(TrimCase{"BothSidesInnerBlankStays", kCut, "  a b  ", "a b"},
                    TrimCase{"BlanksOnly", kCut, "   ", ""}, TrimCase{"Empty", kCut, "", ""},
                    TrimCase{"RightOnly", kCutRight, " a ", " a"},
                    TrimCase{"LeftOnly", kCutLeft, " a ", "a "},
                    TrimCase{"TabIsNoBlank", kCut, " a\t", "a\t"},
                    TrimCase{"NoBreakSpaceIsNoBlank", kCut,
                             "\xA0"
                             "a \xA0",
                             "\xA0"
                             "a \xA0"},
                    TrimCase{"LineEndsAreNoBlanks", kCut, "\r\na\r\n ", "\r\na\r\n"},
                    TrimCase{"HandEditedTabsAndFeeds", kBlankTrim, "\t\v a\fb \f", "a\fb"},
                    TrimCase{"HandEditedStopsAtLineEndAndNoBreakSpace", kBlankTrim, "\r a\xA0",
                             "\r a\xA0"},
                    TrimCase{"HandEditedBlanksOnly", kBlankTrim, " \t\v\f", ""}),
    test::RowName());

// count is a signed 32-bit value so negative counts and INT32_MAX can be passed.
struct RepeatCase {
    const char* name;
    std::int32_t count;
    std::size_t expectedLength;
};

class RepeatCharTest : public testing::TestWithParam<RepeatCase> {};

TEST_P(RepeatCharTest, ReplacesTextWithAtMost255Copies) {
    // The text starts non-empty to show RepeatChar replaces it rather than appending to it.
    std::string text = "old text";
    TextUtil::RepeatChar(text, '-', GetParam().count);
    EXPECT_EQ(text, std::string(GetParam().expectedLength, '-'));
}

// The count is clamped to 0..255: -5 gives an empty string, 1000 and INT32_MAX give 255 dashes.
INSTANTIATE_TEST_SUITE_P(Repeat, RepeatCharTest,
                         testing::Values(RepeatCase{"Zero", 0, 0}, RepeatCase{"Negative", -5, 0},
                                         RepeatCase{"Three", 3, 3}, RepeatCase{"Max254", 254, 254},
                                         RepeatCase{"Exactly255", 255, 255},
                                         RepeatCase{"Above255", 1000, 255},
                                         RepeatCase{"Int32Max", INT32_MAX, 255}),
                         test::RowName());

// atEnd picks the side: false fills before the text, true after it.
struct PadCase {
    const char* name;
    std::string input;
    char fill;
    std::int32_t width;
    bool atEnd;
    std::string expected;
};

class PadWithCharTest : public testing::TestWithParam<PadCase> {};

TEST_P(PadWithCharTest, PadsUpToWidthOrLeavesTextAlone) {
    const PadCase& c = GetParam();
    std::string text = c.input;
    TextUtil::PadWithChar(text, c.fill, c.width, c.atEnd);
    EXPECT_EQ(text, c.expected);
}

// The fill count is width minus length, so "7" at width 6 gets 5 fills; width 255 on "ab" gives
// 253 '*' then "ab", but width 256 leaves the text unchanged rather than capping. A width of zero
// or below, or text already as long, leaves it as it is and longer text is never cut.
INSTANTIATE_TEST_SUITE_P(
    Pad, PadWithCharTest,
    testing::Values(PadCase{"LeftFill", "7", ' ', 6, false, "     7"},
                    PadCase{"RightFill", "7", ' ', 6, true, "7     "},
                    PadCase{"AlreadyWideEnough", "123456", ' ', 6, false, "123456"},
                    PadCase{"LongerIsNotCut", "1234567", ' ', 6, false, "1234567"},
                    PadCase{"Width255", "ab", '*', 255, false, std::string(253, '*') + "ab"},
                    PadCase{"Width256Unchanged", "ab", '*', 256, false, "ab"},
                    PadCase{"WidthZero", "ab", ' ', 0, false, "ab"},
                    PadCase{"WidthNegative", "ab", ' ', -3, true, "ab"},
                    PadCase{"EmptyText", "", 'x', 5, false, "xxxxx"}),
    test::RowName());

// win is the byte before the mapping, dos the byte expected after it.
struct DosCharCase {
    const char* name;
    unsigned char win;
    unsigned char dos;
};

class WinToDosCharTest : public testing::TestWithParam<DosCharCase> {};

// Both overloads must agree; the char one receives the byte through a cast, so values above 0x7F
// are negative where char is signed.
TEST_P(WinToDosCharTest, MapsRussianLettersOnly) {
    unsigned char u = GetParam().win;
    TextUtil::WinToDosChar(u);
    EXPECT_EQ(u, GetParam().dos);
    char c = static_cast<char>(GetParam().win);
    TextUtil::WinToDosChar(c);
    EXPECT_EQ(static_cast<unsigned char>(c), GetParam().dos);
}

// The rows give the rule: 0xC0..0xEF go down by 0x40 (0xE0 becomes 0xA0) and 0xF0..0xFF by 0x10
// (0xF0 becomes 0xE0), while 0xA8, 0xB8, ASCII and 0x80..0xBF stay.
INSTANTIATE_TEST_SUITE_P(
    Dos, WinToDosCharTest,
    testing::Values(DosCharCase{"CapitalA", 0xC0, 0x80}, DosCharCase{"CapitalYa", 0xDF, 0x9F},
                    DosCharCase{"SmallA", 0xE0, 0xA0}, DosCharCase{"SmallPe", 0xEF, 0xAF},
                    DosCharCase{"SmallEr", 0xF0, 0xE0}, DosCharCase{"SmallYa", 0xFF, 0xEF},
                    DosCharCase{"CapitalYoStays", 0xA8, 0xA8},
                    DosCharCase{"SmallYoStays", 0xB8, 0xB8}, DosCharCase{"LatinA", 0x41, 0x41},
                    DosCharCase{"Blank", 0x20, 0x20}, DosCharCase{"Nul", 0x00, 0x00},
                    DosCharCase{"Del", 0x7F, 0x7F}, DosCharCase{"Byte80", 0x80, 0x80},
                    DosCharCase{"ByteBF", 0xBF, 0xBF}),
    test::RowName());

// Every byte is checked, so any change outside 0xC0..0xFF fails too.
TEST(WinToDosStrTest, ChangesExactlyTheLast64OfAll256Bytes) {
    std::string text;
    for (int b = 0; b < 256; ++b) text += static_cast<char>(b);
    TextUtil::WinToDosStr(text);
    ASSERT_EQ(text.size(), 256u);
    for (int b = 0; b < 256; ++b) {
        unsigned char expected = static_cast<unsigned char>(b);
        // The 0xF0 test must come first, since those bytes also satisfy b >= 0xC0 and would
        // otherwise be shifted by 0x40.
        if (b >= 0xF0)
            expected = static_cast<unsigned char>(b - 0x10);
        else if (b >= 0xC0)
            expected = static_cast<unsigned char>(b - 0x40);
        EXPECT_EQ(static_cast<unsigned char>(text[static_cast<std::size_t>(b)]), expected) << b;
    }
}

// The conversion is not idempotent: bytes it produced can fall in the range again, so 0xE0 becomes
// 0xA0 and 0xEF becomes 0xAF on a second pass; a string must be converted exactly once.
TEST(WinToDosStrTest, ConvertsEachByteOnceSoASecondPassDiffers) {
    std::string once =
        "\xF0\xFF"
        "abc 123";  // р я, then Latin text
    TextUtil::WinToDosStr(once);
    EXPECT_EQ(once,
              "\xE0\xEF"
              "abc 123");
    std::string twice = once;
    TextUtil::WinToDosStr(twice);
    EXPECT_EQ(twice,
              "\xA0\xAF"
              "abc 123");
    std::string empty;
    // Empty input stays empty.
    TextUtil::WinToDosStr(empty);
    EXPECT_TRUE(empty.empty());
}

}  // namespace
}  // namespace kvirlon
