/*
 * Tests decoding one UTF-8 sequence at an offset: the return value is the sequence length, 0 when
 * no valid sequence starts there, and the code point comes back through an out parameter. Each row
 * is decoded twice, once by default, which refuses encoded surrogates, and once with
 * Surrogates::Allowed, so the two length columns differ only on surrogate rows.
 */
#include "utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "rowname.h"

namespace kvirlon {
namespace {

// One sequence after a leading "x" (decoded at position 1), with the length
// and code point expected when surrogates are refused and when allowed
// (length 0: no sequence).
struct DecodeCase {
    const char* name;
    std::string bytes;
    std::size_t length;
    char32_t code;
    std::size_t lengthWithSurrogates;
};

class Utf8Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decode, GivesLengthAndCodePoint) {
    const DecodeCase& row = GetParam();
    // The "x" makes the decoding start at a nonzero offset, and the "y" checks that it stops at
    // the end of the sequence, not the end of the string.
    const std::string text = "x" + row.bytes + "y";
    char32_t c = 0;
    EXPECT_EQ(Utf8::decode(text, 1, c), row.length);
    // The code point is compared only when a length was returned; on failure the tests expect
    // nothing in c.
    if (row.length != 0) {
        EXPECT_EQ(c, row.code);
    }
    // Reset so the second check cannot pass on the value left by the first call.
    c = 0;
    EXPECT_EQ(Utf8::decode(text, 1, c, Utf8::Surrogates::Allowed), row.lengthWithSurrogates);
    if (row.lengthWithSurrogates != 0) {
        EXPECT_EQ(c, row.code);
    }
}

// U+10FFFF is the last accepted code point and F4 90 80 80 just above it is refused even with
// surrogates allowed, as are overlong forms, a stray continuation, a lead byte followed by too few
// continuations, and lead byte F5.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Utf8Decode,
    testing::Values(DecodeCase{"Ascii", "A", 1, U'A', 1},
                    DecodeCase{"TwoBytes", "\xD0\xB6", 2, U'ж', 2},
                    DecodeCase{"ThreeBytes", "\xE2\x82\xAC", 3, U'€', 3},
                    DecodeCase{"FourBytes", "\xF0\x9F\x98\x80", 4, U'\U0001F600', 4},
                    DecodeCase{"LastCodePoint", "\xF4\x8F\xBF\xBF", 4, U'\U0010FFFF', 4},
                    DecodeCase{"Surrogate", "\xED\xA0\x80", 0, 0xD800, 3},
                    DecodeCase{"LastSurrogate", "\xED\xBF\xBF", 0, 0xDFFF, 3},
                    DecodeCase{"AboveLastCodePoint", "\xF4\x90\x80\x80", 0, 0, 0},
                    DecodeCase{"OverlongTwoBytes", "\xC1\xBF", 0, 0, 0},
                    DecodeCase{"OverlongThreeBytes", "\xE0\x9F\xBF", 0, 0, 0},
                    DecodeCase{"OverlongFourBytes", "\xF0\x8F\xBF\xBF", 0, 0, 0},
                    DecodeCase{"StrayContinuation", "\x80", 0, 0, 0},
                    DecodeCase{"LeadWithoutContinuation", "\xE2\x82", 0, 0, 0},
                    DecodeCase{"LeadByteF5", "\xF5\x80\x80\x80", 0, 0, 0}),
    test::RowName());

// Here the text ends inside the sequence, so decode must find no sequence instead of reading past
// the end.
TEST(Utf8DecodeAtTheEnd, SequenceCutShortByTheEndOfTheTextIsNone) {
    const std::string text = "a\xE2\x82";
    char32_t c = 0;
    EXPECT_EQ(Utf8::decode(text, 1, c), 0u);
    EXPECT_EQ(Utf8::decode(text, 1, c, Utf8::Surrogates::Allowed), 0u);
}

}  // namespace
}  // namespace kvirlon
