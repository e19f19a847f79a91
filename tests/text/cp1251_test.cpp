/*
 * Tests the conversion between a single-byte Cyrillic code page and Unicode: one byte to its code
 * point, strings and raw buffers to UTF-8, and UTF-8 back to bytes together with the check that
 * decides which UTF-8 input is accepted. Table rows check single bytes, among them a byte with no
 * character that maps to U+FFFD. The round-trip and buffer tests feed all 256 byte values in
 * order. The input rows separate malformed UTF-8 from valid UTF-8 whose characters have no byte in
 * the code page.
 */
#include "cp1251.h"

#include <gtest/gtest.h>

#include "casename.h"

#include <string>

namespace kvirlon {
namespace {

using test::PrintTo;

// One byte and the code point toUnicode must map it to; name only names the test instance.
struct CharCase {
    const char* name;
    unsigned char byte;
    char32_t unicode;
};

class Cp1251CharTest : public testing::TestWithParam<CharCase> {};

TEST_P(Cp1251CharTest, MapsByteToItsCharacter) {
    EXPECT_EQ(Cp1251::toUnicode(GetParam().byte), GetParam().unicode);
}

// Rows cover ASCII, the 0x80..0xBF range of punctuation and extra letters, and the ends of the
// Cyrillic letter run ("CapitalA" at 0xC0, "SmallYa" at 0xFF); the lambda names each test after
// the row's name.
INSTANTIATE_TEST_SUITE_P(
    Table, Cp1251CharTest,
    testing::Values(CharCase{"Ascii", 0x41, U'A'}, CharCase{"Nul", 0x00, U'\0'},
                    CharCase{"Dje", 0x80, U'\u0402'}, CharCase{"Euro", 0x88, U'\u20AC'},
                    CharCase{"Undefined98", 0x98, U'\uFFFD'},
                    CharCase{"Trademark", 0x99, U'\u2122'},
                    CharCase{"NoBreakSpace", 0xA0, U'\u00A0'},
                    CharCase{"CapitalYo", 0xA8, U'\u0401'}, CharCase{"SmallYo", 0xB8, U'\u0451'},
                    CharCase{"Numero", 0xB9, U'\u2116'}, CharCase{"CapitalA", 0xC0, U'\u0410'},
                    CharCase{"SmallYa", 0xFF, U'\u044F'}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cp1251Test, EveryByteStringSurvivesTheRoundTrip) {
    std::string all;
    // Bytes 0..255 in order, NUL included, which std::string keeps since it stores its length.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string utf8 = Cp1251::toUtf8(all);
    // The UTF-8 that toUtf8 produces must pass the same validity check used on input.
    EXPECT_TRUE(Cp1251::isValidUtf8(utf8));
    std::string back;
    // fromUtf8 reports success as a bool and writes into back; ASSERT stops the test so back is
    // not compared after a failed conversion.
    ASSERT_TRUE(Cp1251::fromUtf8(utf8, back));
    EXPECT_EQ(back, all);
}

TEST(Cp1251Test, BufferConversionMatchesTheStringOneForEveryByte) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    // CR LF is appended so the buffer path also meets line ends at the very end of its input.
    all += "\r\n";
    // Room for kMaxUtf8PerByte bytes per input byte plus one '#' sentinel: for 258 input bytes
    // that is 258 × kMaxUtf8PerByte + 1, and the byte at the returned count must still be '#'.
    std::string out(Cp1251::kMaxUtf8PerByte * all.size() + 1, '#');
    const std::size_t n = Cp1251::toUtf8(all.data(), all.size(), out.data());
    EXPECT_EQ(out.substr(0, n), Cp1251::toUtf8(all));
    EXPECT_EQ(out[n], '#');  // nothing written past the count it returned
    // A zero length writes nothing and returns 0.
    EXPECT_EQ(Cp1251::toUtf8(all.data(), 0, out.data()), 0u);
}

TEST(Cp1251Test, ConvertsCyrillicText) {
    // The ASCII letter and the bars pass through unchanged on both sides of the converted bytes.
    EXPECT_EQ(Cp1251::toUtf8("N\xE1\xE0\xE9\xF2\xE0|"), "Nбайта|");
    std::string out;
    ASSERT_TRUE(Cp1251::fromUtf8("Готово ...", out));
    EXPECT_EQ(out, "\xC3\xEE\xF2\xEE\xE2\xEE ...");
}

// valid and converts are kept apart because text can be well-formed UTF-8 and still have no byte
// in the code page.
struct Utf8Case {
    const char* name;
    std::string text;
    bool valid;     // isValidUtf8
    bool converts;  // fromUtf8
};

class Utf8InputTest : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8InputTest, RejectsBadOrForeignText) {
    const Utf8Case& c = GetParam();
    EXPECT_EQ(Cp1251::isValidUtf8(c.text), c.valid);
    std::string out;
    EXPECT_EQ(Cp1251::fromUtf8(c.text, out), c.converts);
}

// Rows true then false are valid UTF-8 outside the code page; rows false on both are malformed: a
// stray continuation, a cut sequence, overlong forms, an encoded surrogate, a code point above
// U+10FFFF, or a raw code-page byte. Empty text is valid and converts.
INSTANTIATE_TEST_SUITE_P(
    Input, Utf8InputTest,
    testing::Values(Utf8Case{"Empty", "", true, true}, Utf8Case{"Russian", "привет", true, true},
                    Utf8Case{"NotIn1251Greek", "\xCE\xB1", true, false},
                    Utf8Case{"NotIn1251Emoji", "\xF0\x9F\x98\x80", true, false},
                    Utf8Case{"Latin1Umlaut", "\xC3\xA4", true, false},
                    Utf8Case{"LoneContinuation", "\x80", false, false},
                    Utf8Case{"Truncated", "\xD0", false, false},
                    Utf8Case{"Overlong", "\xC0\xAF", false, false},
                    Utf8Case{"OverlongThreeByte", "\xE0\x80\xAF", false, false},
                    Utf8Case{"Surrogate", "\xED\xA0\x80", false, false},
                    Utf8Case{"AboveMax", "\xF4\x90\x80\x80", false, false},
                    Utf8Case{"Raw1251Byte", "\xC0", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvirlon
