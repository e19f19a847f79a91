// The viewer's selection and its copied texts: the run an anchor and a
// cursor make; hex of one file's bytes, stopping where that file ends, also
// across the blocks it is read in; rows in the viewer's row layout, left
// out past both files' ends; an error of the reader passes through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "byteselection.h"
#include "rowname.h"
#include "selectiontext.h"

namespace {

using kvirlon::ByteSelection;
using kvirlon::SelectionText;
using kvirlon::test::PrintTo;

// One call of moveTo: to is the new cursor, and extend keeps the anchor where it was.
struct Move {
    std::uint64_t to;
    bool extend;
};

struct SelectionCase {
    std::string name;
    std::vector<Move> moves;
    bool active;
    // The expected run: first and last are its lower and upper ends, and count is its number of
    // bytes.
    std::uint64_t first, last, count;
};

class Selections : public testing::TestWithParam<SelectionCase> {};

TEST_P(Selections, RunFromTheAnchorToTheCursor) {
    const SelectionCase& c = GetParam();
    ByteSelection s;
    // A move without extend puts both anchor and cursor on to; with extend only the cursor moves,
    // so the anchor stays at the last move that did not extend.
    for (const Move& m : c.moves) s.moveTo(m.to, m.extend);
    EXPECT_EQ(s.active(), c.active);
    EXPECT_EQ(s.first(), c.first);
    EXPECT_EQ(s.last(), c.last);
    EXPECT_EQ(s.byteCount(), c.count);
    EXPECT_EQ(s.cursor(), c.moves.back().to);
    EXPECT_EQ(s.selects(c.first), c.active);
    EXPECT_EQ(s.selects(c.last), c.active);
    // These guards keep last+1 and first-1 from wrapping at the ends of the 64-bit range.
    if (c.last < UINT64_MAX) {
        EXPECT_FALSE(s.selects(c.last + 1));
    }
    if (c.first > 0) {
        EXPECT_FALSE(s.selects(c.first - 1));
    }
}

constexpr std::uint64_t kMax = UINT64_MAX;

// In NothingSelected one move without extend leaves first = last = cursor and a count of 1, though
// the selection is not active. In AllOf64Bits the run 0 to 2^64-1 holds 2^64 bytes, and the
// expected count is UINT64_MAX.
INSTANTIATE_TEST_SUITE_P(
    Runs, Selections,
    testing::Values(
        SelectionCase{"NothingSelected", {{7, false}}, false, 7, 7, 1},
        SelectionCase{"ForwardFromTheOldCursor", {{7, false}, {9, true}}, true, 7, 9, 3},
        SelectionCase{"BackwardFromTheOldCursor", {{7, false}, {2, true}}, true, 2, 7, 6},
        SelectionCase{"AnchorStaysWhileExtending",
                      {{7, false}, {9, true}, {20, true}, {3, true}},
                      true,
                      3,
                      7,
                      5},
        SelectionCase{
            "BackOnTheAnchorIsOneByte", {{7, false}, {9, true}, {7, true}}, true, 7, 7, 1},
        SelectionCase{
            "AMoveWithoutExtendingDrops", {{7, false}, {9, true}, {12, false}}, false, 12, 12, 1},
        SelectionCase{"AllOf64Bits", {{0, false}, {kMax, true}}, true, 0, kMax, kMax}),
    kvirlon::test::RowName());

// Two files as the reader serves them, counting the reads.
struct Files {
    std::string one, two;
    int reads = 0;
    // The reader captures this, so the Files object must outlive every use of the reader.
    SelectionText::Reader reader() {
        return [this](int side, std::uint64_t offset, char* buf, std::size_t n) {
            ++reads;
            const std::string& f = side == 0 ? one : two;
            // Past a file's end a read returns 0; near the end it returns fewer bytes than asked.
            if (offset >= f.size()) return std::size_t{0};
            const std::size_t got = std::min<std::size_t>(n, f.size() - offset);
            f.copy(buf, got, offset);
            return got;
        };
    }
};

struct HexCase {
    std::string name;
    std::string file;
    std::uint64_t first, last;
    std::string text;
};

class HexTexts : public testing::TestWithParam<HexCase> {};

TEST_P(HexTexts, BytesOfOneFile) {
    const HexCase& c = GetParam();
    // Each case runs once for each side with the other file left empty, so the text must come from
    // the chosen side only.
    for (const int side : {0, 1}) {
        Files f;
        (side == 0 ? f.one : f.two) = c.file;
        EXPECT_EQ(SelectionText::hex(c.first, c.last, side, f.reader()), c.text) << side;
    }
}

// In StopsAtTheFilesEnd, bytes 1 to 100 of a three-byte file give only bytes 1 and 2; a first byte
// equal to the size gives "".
INSTANTIATE_TEST_SUITE_P(
    Hex, HexTexts,
    testing::Values(HexCase{"OneByte", "\x3E\x56\x0A", 1, 1, "56"},
                    HexCase{"UpperCaseAndBlanks", "\x3E\x56\x0A\xff", 0, 3, "3E 56 0A FF"},
                    HexCase{"StopsAtTheFilesEnd", "abc", 1, 100, "62 63"},
                    HexCase{"NothingPastTheEnd", "abc", 3, 9, ""},
                    HexCase{"NulBytes", std::string("\0\0", 2), 0, 1, "00 00"}),
    kvirlon::test::RowName());

// Blocks of 64 KiB: every byte once, in order, across three block edges.
TEST(HexTexts, ALongRunIsReadInBlocksWithoutGapsOrRepeats) {
    Files f;
    // 251 is not a power of two, so the pattern does not repeat in step with 64 KiB blocks, and a
    // block read at the wrong offset shows wrong bytes.
    for (std::size_t i = 0; i < 200'000; ++i) f.one += static_cast<char>(i % 251);
    const std::string text = SelectionText::hex(5, 199'990, 0, f.reader());
    // 199986 bytes at two digits and a blank each, less the last blank: 599957 characters.
    ASSERT_EQ(text.size(), (199'990 - 5 + 1) * 3 - 1);
    for (std::size_t i = 5; i <= 199'990; i += 997) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned>(i % 251));
        EXPECT_EQ(text.substr((i - 5) * 3, 2), pair) << i;
    }
    EXPECT_EQ(text.substr(text.size() - 2), "C2");  // 199990 % 251 == 194
    // 199986 bytes need four 64 KiB blocks; one more call, which may meet the end, is allowed.
    EXPECT_GE(f.reads, 4);
    EXPECT_LE(f.reads, 5);
}

TEST(RowTexts, RowsInTheViewersLayoutUpToTheLongerFilesEnd) {
    Files f;
    f.one = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    f.two = "ABCDEFGHIJKLMNOPQRST#";
    // File 1 has 26 bytes and file 2 has 21. Row 1 shows file 1's bytes 16 to 25 and file 2's
    // bytes 16 to 20. Bytes 20 to 25 are all marked, and the rest show "--".
    EXPECT_EQ(SelectionText::rows(0, 5, 8, false, f.reader()),
              "00000000  41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50  ABCDEFGHIJKLMNOP | "
              "41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50  ABCDEFGHIJKLMNOP\n"
              "00000010  51 52 53 54 55*56*57*58*59*5A*-- -- -- -- -- --  QRSTUVWXYZ       | "
              "51 52 53 54 23*--*--*--*--*--*-- -- -- -- -- --  QRST#           ");
    EXPECT_EQ(SelectionText::rows(1, 1, 8, false, f.reader()).substr(0, 10), "00000010  ");
    // Row 2 starts at byte 32, past the longer file's 26 bytes, so rows 2 to 3 give an empty text.
    EXPECT_EQ(SelectionText::rows(2, 3, 8, false, f.reader()), "");
}

TEST(RowTexts, ManyRowsAcrossBlocks) {
    Files f;
    f.one.assign(5000 * 16, 'a');
    f.two = f.one;
    // 80000 bytes per file, more than one 64 KiB block.
    const std::string text = SelectionText::rows(10, 4999, 8, false, f.reader());
    // 4990 rows are joined by newlines with none after the last, which makes 4989.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4999 - 10);
    // Row 10 starts at byte 160, which is 0xA0.
    EXPECT_EQ(text.substr(0, 8), "000000A0");
    EXPECT_EQ(text.substr(text.rfind('\n') + 1, 8), "00013870");  // row 4999
}

TEST(RowTexts, AReadErrorPassesThrough) {
    const SelectionText::Reader failing = [](int, std::uint64_t, char*,
                                             std::size_t) -> std::size_t {
        throw std::runtime_error("EIO");
    };
    // Neither rows nor hex catches the reader's runtime_error; it reaches the caller.
    EXPECT_THROW(SelectionText::rows(0, 1, 8, false, failing), std::runtime_error);
    EXPECT_THROW(SelectionText::hex(0, 1, 0, failing), std::runtime_error);
}

}  // namespace
