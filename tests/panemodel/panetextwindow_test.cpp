// The screen reader's window over the pane's text: whole lines, never more
// than its bound, around the row of interest, moving only when that row
// leaves its middle half, growing with appended lines while it has room.
#include <gtest/gtest.h>

#include "rowname.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "panelines.h"
#include "panetextwindow.h"

namespace {

using kvirlon::test::PrintTo;

using Change = PaneTextWindow::Change;

// Lines "line 00000" .. of ten characters: line r starts at offset 11 r.
void addNumbered(PaneLines& lines, int from, int to) {
    for (int r = from; r < to; ++r) {
        std::string line = "line " + std::to_string(100000 + r).substr(1);
        lines.addText(line);
    }
}

// A window of at most 110 characters (ten such lines) following the rows
// `path` in turn over `lines` numbered lines.
struct WindowCase {
    const char* name;
    int lines;
    std::vector<std::size_t> path;
    std::size_t first;
    std::size_t last;
    Change change;  // of the last step
};

class Windows : public ::testing::TestWithParam<WindowCase> {};

TEST_P(Windows, HoldWholeLinesAroundTheRow) {
    const WindowCase& c = GetParam();
    PaneLines lines;
    addNumbered(lines, 0, c.lines);
    PaneTextWindow window(110);
    Change change = Change::None;
    for (std::size_t row : c.path) change = window.follow(lines, row);
    EXPECT_EQ(window.first(), c.first);
    EXPECT_EQ(window.last(), c.last);
    EXPECT_EQ(change, c.change);
    EXPECT_EQ(window.start(), 11 * c.first);
    EXPECT_EQ(window.length(), c.last == c.first ? 0 : 11 * (c.last - c.first) - 1);
    EXPECT_LE(window.length(), 110U);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Windows,
    ::testing::Values(
        WindowCase{"EmptyText", 0, {0}, 0, 0, Change::None},
        WindowCase{"SmallTextIsWhole", 5, {3}, 0, 5, Change::Grown},
        WindowCase{"TenLinesFillTheBound", 10, {9}, 0, 10, Change::Grown},
        WindowCase{"CaretAtTheStart", 1000, {0}, 0, 10, Change::Grown},
        WindowCase{"CaretInTheMiddle", 1000, {0, 500}, 495, 505, Change::Moved},
        WindowCase{"CaretAtTheEndKeepsTheWindowFull", 1000, {0, 999}, 990, 1000, Change::Moved},
        WindowCase{"RowPastTheEndIsTheLast", 1000, {0, 5000}, 990, 1000, Change::Moved},
        WindowCase{"StepsInTheMiddleHalfLeaveIt", 1000, {0, 500, 497, 502}, 495, 505, Change::None},
        WindowCase{"StepOutOfTheMiddleHalfMovesIt", 1000, {0, 500, 503}, 498, 508, Change::Moved},
        WindowCase{
            "StepBackBeforeTheMiddleHalfMovesIt", 1000, {0, 500, 496}, 491, 501, Change::Moved},
        WindowCase{"AtTheStartTheMiddleReachesTheStart", 1000, {0, 0, 1}, 0, 10, Change::None},
        WindowCase{"BackToTheStart", 1000, {0, 500, 2}, 0, 10, Change::Moved},
        WindowCase{"AtTheEndTheMiddleReachesTheEnd", 1000, {0, 999, 998}, 990, 1000, Change::None}),
    kvirlon::test::RowName());

// Lines appended come into a window with room, as growth; once it is full
// the window stays put until the row leaves its middle; a cleared store
// starts over.
TEST(PaneTextWindow, GrowsWithAppendedLinesUntilFull) {
    PaneLines lines;
    PaneTextWindow window(110);
    addNumbered(lines, 0, 3);
    EXPECT_EQ(window.follow(lines, 0), Change::Grown);
    EXPECT_EQ(window.follow(lines, 0), Change::None);
    addNumbered(lines, 3, 6);
    EXPECT_EQ(window.follow(lines, 0), Change::Grown);
    EXPECT_EQ(window.last(), 6U);
    EXPECT_EQ(window.length(), 65U);
    addNumbered(lines, 6, 40);
    EXPECT_EQ(window.follow(lines, 0), Change::Grown);
    EXPECT_EQ(window.last(), 10U);
    addNumbered(lines, 40, 50);
    EXPECT_EQ(window.follow(lines, 0), Change::None);
    EXPECT_EQ(window.follow(lines, 49), Change::Moved);
    EXPECT_EQ(window.last(), 50U);

    lines.clear();
    window.reset();
    EXPECT_EQ(window.follow(lines, 0), Change::None);
    EXPECT_EQ(window.length(), 0U);
    lines.addText("");  // one empty line: a window of no character
    EXPECT_EQ(window.follow(lines, 0), Change::Grown);
    EXPECT_EQ(window.last(), 1U);
    EXPECT_EQ(window.length(), 0U);
    lines.clear();
    EXPECT_EQ(window.follow(lines, 0), Change::Moved);  // an emptied store empties it too
    EXPECT_EQ(window.last(), 0U);
}

// A line longer than the bound is a window of its own, cut at the bound.
TEST(PaneTextWindow, LineLongerThanTheBoundIsCut) {
    PaneLines lines;
    addNumbered(lines, 0, 20);
    lines.addText(std::string(500, 'x'));
    addNumbered(lines, 21, 40);
    PaneTextWindow window(110);
    EXPECT_EQ(window.follow(lines, 0), Change::Grown);  // rows 0..9
    EXPECT_EQ(window.follow(lines, 20), Change::Moved);
    EXPECT_EQ(window.first(), 20U);
    EXPECT_EQ(window.last(), 21U);
    EXPECT_EQ(window.start(), 220U);
    EXPECT_EQ(window.length(), 110U);
    EXPECT_EQ(window.follow(lines, 21), Change::Moved);
    EXPECT_LE(window.first(), 21U);
    EXPECT_GT(window.last(), 21U);
}

// Lines of mixed lengths, the row of interest jumping about: the window
// always holds the row, whole lines, at most the bound, and is full
// whenever the text would fill it.
TEST(PaneTextWindow, AnyRowOfALongTextComesIntoAFullWindow) {
    std::mt19937 random(7);
    PaneLines lines;
    for (int r = 0; r < 20000; ++r)
        lines.addText(std::string(std::uniform_int_distribution<std::size_t>(0, 90)(random), 'a'));
    constexpr std::uint64_t kMax = 4096;
    PaneTextWindow window(kMax);
    std::uniform_int_distribution<std::size_t> anyRow(0, lines.size() - 1);
    for (int step = 0; step < 2000; ++step) {
        const std::size_t row = step % 3 == 0 ? window.last() + step % 7 : anyRow(random);
        window.follow(lines, row);
        const std::size_t clamped = std::min(row, lines.size() - 1);
        ASSERT_LE(window.first(), clamped) << step;
        ASSERT_GT(window.last(), clamped) << step;
        ASSERT_EQ(window.start(), lines.rowStart(window.first())) << step;
        ASSERT_EQ(window.length(), lines.rowStart(window.last()) - 1 - window.start()) << step;
        ASSERT_LE(window.length(), kMax) << step;
        // Full: one more line at either end would not fit.
        if (window.last() < lines.size()) {
            ASSERT_GT(lines.rowStart(window.last() + 1) - 1 - window.start(), kMax) << step;
        }
        if (window.first() > 0 && window.last() == lines.size()) {
            ASSERT_GT(lines.charCount() - lines.rowStart(window.first() - 1), kMax) << step;
        }
    }
}

}  // namespace
