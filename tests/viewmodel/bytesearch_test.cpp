// The viewer's search for bytes: every match found in either direction from
// any offset, in file 1, file 2 or the nearer of both, against a plain scan
// of the bytes; in steps of any bound; and the patterns typed as hex or as
// text of each code page.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "bytesearch.h"
#include "differencefinder.h"
#include "rowname.h"
#include "searchpattern.h"
#include "tempdir.h"

namespace kvirlon {
namespace {

using test::PrintTo;
using Where = ByteSearch::Where;
using Direction = ByteSearch::Direction;
using Match = ByteSearch::Match;

// The match a plain scan finds.
std::optional<Match> reference(const std::string& one, const std::string& two,
                               const std::string& pattern, Where where, Direction direction,
                               std::uint64_t from) {
    // Forward, a match may start at `from` itself. Backward, only a match starting before `from`
    // counts, so rfind starts at from - 1. A match found there may run past `from`: backward from
    // 8 finds the pattern at 7. Forward from past the end finds nothing.
    const auto find = [&](const std::string& bytes) -> std::optional<std::uint64_t> {
        if (direction == Direction::Forward) {
            const std::size_t k = bytes.find(pattern, from);
            if (k == std::string::npos) return std::nullopt;
            return k;
        }
        // Offset 0 has nothing before it, and from - 1 would wrap to the largest offset.
        if (from == 0) return std::nullopt;
        const std::size_t k = bytes.rfind(pattern, from - 1);
        if (k == std::string::npos) return std::nullopt;
        return k;
    };
    // Where::Two leaves file 1 unscanned and Where::One leaves file 2 unscanned; Either scans
    // both.
    const std::optional<std::uint64_t> a = where != Where::Two ? find(one) : std::nullopt;
    const std::optional<std::uint64_t> b = where != Where::One ? find(two) : std::nullopt;
    // Of the two matches, the nearer one in the search's direction wins: the smaller offset
    // forward, the larger backward. A tie goes to file 1 (index 0). Forward from 1001 with Either,
    // both files match at 1500, so Match{0, 1500}.
    if (a && (!b || (direction == Direction::Forward ? *a <= *b : *a >= *b))) return Match{0, *a};
    if (b) return Match{1, *b};
    return std::nullopt;
}

// `block` goes to the ByteSearch constructor and `bound` to each step call.
struct SearchCase {
    std::string name;
    std::string pattern;
    Where where;
    std::size_t block;
    std::uint64_t bound;
};

class ByteSearchTest : public testing::TestWithParam<SearchCase> {};

// File 1: 3000 bytes of a pattern with "MZ\x90" at 7, 1500 and 2997 (its
// very end); file 2: 2500 bytes with it at 1000 and 1500 and a cut "MZ" at
// its end.
TEST_P(ByteSearchTest, FindsWhatAPlainScanFindsFromEveryOffset) {
    const SearchCase& c = GetParam();
    // The fillers repeat every 13 and every 11 bytes, so the files differ apart from the planted
    // patterns.
    std::string one(3000, '\0'), two(2500, '\0');
    for (std::size_t i = 0; i < one.size(); ++i) one[i] = static_cast<char>('a' + i % 13);
    for (std::size_t i = 0; i < two.size(); ++i) two[i] = static_cast<char>('a' + i % 11);
    // The copy at 2997 fills the last three bytes of file 1, so a match ends exactly at the end of
    // the file.
    for (const std::size_t k : {7, 1500, 2997}) one.replace(k, 3, "MZ\x90");
    for (const std::size_t k : {1000, 1500}) two.replace(k, 3, "MZ\x90");
    // Only "MZ" fits at 2498, so the three-byte pattern must not match there while a two-byte "MZ"
    // does.
    two.replace(2498, 2, "MZ");
    test::TempDir dir;
    DifferenceFinder finder;
    finder.open(dir.write("one", one), dir.write("two", two));
    for (const Direction direction : {Direction::Forward, Direction::Backward}) {
        // Every offset is probed near both ends and every 37th in between, up to 3001, past the
        // end of both files.
        for (std::uint64_t from = 0; from <= 3001; from += from < 20 || from > 2980 ? 1 : 37) {
            ByteSearch search(finder, c.pattern, c.where, direction, from, c.block);
            int steps = 0;
            while (!search.step(c.bound)) ASSERT_LT(++steps, 100000);
            ASSERT_EQ(search.match(), reference(one, two, c.pattern, c.where, direction, from))
                << (direction == Direction::Forward ? "forward" : "backward") << " from " << from;
            EXPECT_EQ(search.percent(), 100);
        }
    }
}

// The cases vary the file searched, the block size and the step bound. A block of 5 or 7 and a
// step bound of 3 or 11 are all shorter than the files, so a search takes many blocks and many
// steps.
INSTANTIATE_TEST_SUITE_P(
    Patterns, ByteSearchTest,
    testing::Values(SearchCase{"FirstFile", "MZ\x90", Where::One, 1 << 20, 1 << 20},
                    SearchCase{"SecondFile", "MZ\x90", Where::Two, 1 << 20, 1 << 20},
                    SearchCase{"EitherFile", "MZ\x90", Where::Either, 1 << 20, 1 << 20},
                    SearchCase{"EitherInSmallBlocks", "MZ\x90", Where::Either, 5, 1 << 20},
                    SearchCase{"EitherInSmallSteps", "MZ\x90", Where::Either, 64, 3},
                    SearchCase{"CutPatternAtTheEnd", "MZ", Where::Two, 7, 11},
                    SearchCase{"OneByte", "\x90", Where::Either, 16, 40},
                    SearchCase{"NowhereToBeFound", "zzz", Where::Either, 100, 100}),
    test::RowName());

struct PatternCase {
    std::string name;
    SearchPattern::Kind kind;
    std::u32string text;
    std::optional<std::string> bytes;
};

class SearchPatternTest : public testing::TestWithParam<PatternCase> {};

// A rejected pattern gives nullopt instead of bytes.
TEST_P(SearchPatternTest, TurnsTheTypedTextIntoBytes) {
    const PatternCase& c = GetParam();
    EXPECT_EQ(SearchPattern::bytes(c.kind, c.text), c.bytes);
}

using Kind = SearchPattern::Kind;
// Hex digits may be of either case, with blanks between and around the pairs. An odd digit count,
// a lone digit, a non-hex character or only blanks is rejected. A letter missing from the code
// page is rejected too.
INSTANTIATE_TEST_SUITE_P(
    Texts, SearchPatternTest,
    testing::Values(PatternCase{"HexPairs", Kind::Hex, U"4d5A 90", std::string("MZ\x90")},
                    PatternCase{"HexBlanksAround", Kind::Hex, U"  00 ff ",
                                std::string("\x00\xFF", 2)},
                    PatternCase{"HexOddDigits", Kind::Hex, U"4d5", std::nullopt},
                    PatternCase{"HexDigitAloneBeforeABlank", Kind::Hex, U"4 d5", std::nullopt},
                    PatternCase{"HexNotADigit", Kind::Hex, U"4g", std::nullopt},
                    PatternCase{"Empty", Kind::Hex, U"  ", std::nullopt},
                    PatternCase{"Text1251", Kind::Text1251, U"Ёж.", std::string("\xA8\xE6.")},
                    PatternCase{"Text866", Kind::Text866, U"Жук", std::string("\x86\xE3\xAA")},
                    PatternCase{"Text866LacksTheLetter", Kind::Text866, U"«", std::nullopt},
                    PatternCase{"TextUtf8", Kind::Utf8, U"Ж1",
                                std::string("\xD0\x96"
                                            "1")}),
    test::RowName());

// kMaxBytes ASCII letters give exactly kMaxBytes UTF-8 bytes and are accepted; one more is
// rejected. The optional result tests as a bool.
TEST(SearchPattern, NoMoreThanTheLongestPattern) {
    EXPECT_TRUE(SearchPattern::bytes(Kind::Utf8, std::u32string(SearchPattern::kMaxBytes, U'a')));
    EXPECT_FALSE(
        SearchPattern::bytes(Kind::Utf8, std::u32string(SearchPattern::kMaxBytes + 1, U'a')));
}

}  // namespace
}  // namespace kvirlon
