// File names as bytes shown as text and back: every byte string survives the
// round trip, valid UTF-8 shows as its characters, and only the bytes that
// are not UTF-8 become the lone surrogates U+DC80..U+DCFF.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "pathtext.h"
#include "rowname.h"

using kvirlon::PathText;
using kvirlon::test::PrintTo;

namespace {

// The escaped UTF-8 form has no column: it is checked only by its round trip back to bytes.
struct PathCase {
    const char* name;
    std::string bytes;
    std::u16string text;
};

class PathTextRow : public ::testing::TestWithParam<PathCase> {};

}  // namespace

// Four checks per row: bytes to text, that text back to the same bytes, and the escaped form back
// to the same bytes.
TEST_P(PathTextRow, ShowsTheBytesAndGivesThemBack) {
    const PathCase& c = GetParam();
    EXPECT_EQ(PathText::toText(c.bytes), c.text);
    EXPECT_EQ(PathText::toBytes(c.text), c.bytes);
    const std::string escaped = PathText::toEscapedUtf8(c.bytes);
    EXPECT_EQ(PathText::fromEscapedUtf8(escaped), c.bytes);
}

// Each byte outside a valid sequence becomes 0xDC00 plus its value, e.g. 0xFF gives U+DCFF;
// overlong, encoded-surrogate and past-U+10FFFF sequences are escaped byte by byte, and a valid
// sequence after a bad byte still decodes, as in "MixedWithValid".
INSTANTIATE_TEST_SUITE_P(
    PathText, PathTextRow,
    ::testing::Values(PathCase{"Ascii", "/tmp/a.bin", u"/tmp/a.bin"},
                      PathCase{"Cyrillic", "/tmp/\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB", u"/tmp/файл"},
                      PathCase{"Emoji", "/\xF0\x9F\x98\x80", u"/\U0001F600"},
                      PathCase{"ByteFF", "/tmp/\xFF.bin", u"/tmp/\xDCFF.bin"},
                      PathCase{"Latin1Name", "/tmp/caf\xE9", u"/tmp/caf\xDCE9"},
                      PathCase{"Cp1251Name", "/\xF4\xE0\xE9\xEB", u"/\xDCF4\xDCE0\xDCE9\xDCEB"},
                      PathCase{"CutSequence", "/\xD1", u"/\xDCD1"},
                      PathCase{"Overlong", "/\xC0\xAF", u"/\xDCC0\xDCAF"},
                      PathCase{"EncodedSurrogate", "/\xED\xB3\xBF", u"/\xDCED\xDCB3\xDCBF"},
                      PathCase{"PastUnicode", "/\xF4\x90\x80\x80", u"/\xDCF4\xDC90\xDC80\xDC80"},
                      PathCase{"MixedWithValid", "/\xFF\xD1\x84", u"/\xDCFFф"}),
    kvirlon::test::RowName());

TEST(PathText, EveryByteStringSurvivesTheRoundTrip) {
    // The fixed seed makes every run test the same 20000 strings of 0 to 24 bytes; ASSERT stops at
    // the first string that fails.
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> byte(0, 255), length(0, 24);
    for (int i = 0; i < 20000; ++i) {
        std::string bytes(static_cast<std::size_t>(length(random)), '\0');
        for (char& b : bytes) b = static_cast<char>(byte(random));
        ASSERT_EQ(PathText::toBytes(PathText::toText(bytes)), bytes);
        ASSERT_EQ(PathText::fromEscapedUtf8(PathText::toEscapedUtf8(bytes)), bytes);
    }
}

TEST(PathText, EscapedFormIsUtf8ShapedAndRefusesOtherBytes) {
    // The escape U+DCFF written as UTF-8 is the three bytes ED B3 BF, while valid UTF-8 is copied
    // unchanged.
    EXPECT_EQ(PathText::toEscapedUtf8("/\xFF"), "/\xED\xB3\xBF");
    EXPECT_EQ(PathText::toEscapedUtf8("/\xD1\x84"), "/\xD1\x84") << "valid UTF-8 stays";
    // A byte that is not UTF-8, or a surrogate outside U+DC80..U+DCFF such as U+D800, gives
    // nullopt rather than bytes.
    EXPECT_EQ(PathText::fromEscapedUtf8("/\xFF"), std::nullopt);
    EXPECT_EQ(PathText::fromEscapedUtf8("/\xED\xA0\x80"), std::nullopt) << "not an escaped byte";
}

TEST(PathText, OtherLoneSurrogatesBecomeTheReplacementCharacter) {
    // A high surrogate (U+D800) or a low one below U+DC80 (U+DC10) is not an escape, so it becomes
    // U+FFFD, written as EF BF BD.
    EXPECT_EQ(PathText::toBytes(u"/\xD800x"), "/\xEF\xBF\xBDx");
    EXPECT_EQ(PathText::toBytes(u"/\xDC10"), "/\xEF\xBF\xBD");
}
