// What screen readers get from the result pane: its role and state, its text
// (the window around the caret) read by ranges and by characters, words and
// lines, and its caret and selection in both directions.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QScrollBar>
#include <QTest>
#include <climits>
#include <vector>
#include "rowname.h"

#include "reportlayout.h"
#include "resultpane.h"
#include "resultpaneaccessible.h"

namespace {

using kvirlon::ReportLayout;
using kvirlon::Representations;

QAccessibleTextInterface* textOf(ResultPane& pane) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&pane);
    return iface ? iface->textInterface() : nullptr;
}

// Lines "ab cd", "" and "x  y": the text "ab cd\n\nx  y" (11 characters).
class SmallPane : public ::testing::Test {
public:
    void SetUp() override {
        for (const char* line : {"ab cd", "", "x  y"}) pane.addLine(line);
        text = textOf(pane);
        ASSERT_NE(text, nullptr);
    }
    ResultPane pane;
    QAccessibleTextInterface* text = nullptr;
};

TEST_F(SmallPane, IsReadOnlyMultiLineTextWithTheLinesJoined) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&pane);
    EXPECT_EQ(iface->role(), QAccessible::EditableText);
    EXPECT_TRUE(iface->state().readOnly);
    EXPECT_TRUE(iface->state().multiLine);
    EXPECT_FALSE(iface->state().editable);
    EXPECT_EQ(iface->editableTextInterface(), nullptr);

    EXPECT_EQ(text->characterCount(), 11);
    EXPECT_EQ(text->text(0, 11), QStringLiteral("ab cd\n\nx  y"));
    EXPECT_EQ(text->text(0, -1), QStringLiteral("ab cd\n\nx  y"));
    EXPECT_EQ(text->text(4, 8), QStringLiteral("d\n\nx"));
    EXPECT_EQ(text->text(5, 6), QStringLiteral("\n"));
    EXPECT_EQ(text->text(9, 50), QStringLiteral(" y"));
    EXPECT_EQ(text->text(3, 3), QString());

    pane.clear();
    EXPECT_EQ(text->characterCount(), 0);
    EXPECT_EQ(text->text(0, -1), QString());
}

struct PieceCase {
    const char* name;
    int offset;
    QAccessible::TextBoundaryType boundary;
    int atStart;
    const char* at;
    int beforeStart;
    const char* before;
    int afterStart;
    const char* after;
};

void PrintTo(const PieceCase& c, std::ostream* os) {
    *os << c.name;
}

class SmallPanePieces : public SmallPane, public ::testing::WithParamInterface<PieceCase> {};

TEST_P(SmallPanePieces, AtBeforeAndAfterTheOffset) {
    const PieceCase& c = GetParam();
    const auto check = [&](const char* what, QString got, int start, int end, int wantStart,
                           const char* want) {
        const QString w = QString::fromLatin1(want);
        EXPECT_EQ(got, w) << what;
        EXPECT_EQ(start, wantStart) << what;
        EXPECT_EQ(end, wantStart + w.size()) << what;
    };
    int start = -9;
    int end = -9;
    QString got = text->textAtOffset(c.offset, c.boundary, &start, &end);
    check("at", got, start, end, c.atStart, c.at);
    got = text->textBeforeOffset(c.offset, c.boundary, &start, &end);
    check("before", got, start, end, c.beforeStart, c.before);
    got = text->textAfterOffset(c.offset, c.boundary, &start, &end);
    check("after", got, start, end, c.afterStart, c.after);
}

using B = QAccessible::TextBoundaryType;
INSTANTIATE_TEST_SUITE_P(
    Cases, SmallPanePieces,
    ::testing::Values(
        PieceCase{"CharInALine", 3, B::CharBoundary, 3, "c", 2, " ", 4, "d"},
        PieceCase{"CharAtTheEnd", 11, B::CharBoundary, 11, "", 10, "y", 11, ""},
        PieceCase{"FirstWord", 1, B::WordBoundary, 0, "ab ", 0, "", 3, "cd\n"},
        PieceCase{"WordEndingInTheLineBreak", 5, B::WordBoundary, 3, "cd\n", 0, "ab ", 6, "\n"},
        PieceCase{"WordWithTwoBlanks", 9, B::WordBoundary, 7, "x  ", 6, "\n", 10, "y"},
        PieceCase{"FirstLine", 4, B::LineBoundary, 0, "ab cd\n", 0, "", 6, "\n"},
        PieceCase{"EmptyLine", 6, B::LineBoundary, 6, "\n", 0, "ab cd\n", 7, "x  y"},
        PieceCase{"LastLineFromTheEnd", 11, B::LineBoundary, 7, "x  y", 6, "\n", 11, ""},
        PieceCase{"ParagraphIsTheLine", 8, B::ParagraphBoundary, 7, "x  y", 6, "\n", 11, ""},
        PieceCase{"NoBoundaryIsEverything", 2, B::NoBoundary, 0, "ab cd\n\nx  y", 0, "", 11, ""}),
    kvirlon::test::RowName());

TEST_F(SmallPane, CaretAndSelectionGoBothWays) {
    text->setCursorPosition(7);
    EXPECT_EQ(text->cursorPosition(), 7);
    QTest::keyClick(&pane, Qt::Key_Right);  // the pane's own caret moved
    EXPECT_EQ(text->cursorPosition(), 8);
    EXPECT_EQ(text->selectionCount(), 0);

    text->setSelection(0, 1, 8);
    EXPECT_EQ(pane.selectedText(), QStringLiteral("b cd\n\nx"));
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(1, 8));
    EXPECT_EQ(text->cursorPosition(), 8);

    QTest::keyClick(&pane, Qt::Key_Up, Qt::ShiftModifier);  // extended by the user
    text->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(1, 6));

    text->removeSelection(0);
    EXPECT_EQ(text->selectionCount(), 0);
    EXPECT_FALSE(pane.hasSelection());

    pane.selectAll();
    text->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(0, 11));
}

TEST_F(SmallPane, CharacterRectanglesAndPointsMatch) {
    pane.resize(300, 120);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    for (int offset : {0, 4, 6, 8, 10}) {
        const QRect r = text->characterRect(offset);
        ASSERT_TRUE(r.isValid()) << offset;
        EXPECT_TRUE(pane.viewport()->rect().contains(pane.viewport()->mapFromGlobal(r.center())));
        // The left part of a character's cell is nearest the gap before it.
        EXPECT_EQ(text->offsetAtPoint(r.topLeft() + QPoint(1, r.height() / 2)), offset) << offset;
    }
    EXPECT_EQ(text->offsetAtPoint(pane.viewport()->mapToGlobal(QPoint(-5, -5))), -1);
}

// Rectangles of characters in a pane of 1000 lines of ten characters ("line
// NNNNN" and its line break: line r starts at offset 11 r), scrolled to a
// row after a first request at the top: a character on a row on screen (the
// row cut at the bottom included) has its cell, one off screen or outside the
// text has none.
struct RectCase {
    const char* name;
    int top;     // row scrolled to the top; -1: scrolled to the end
    int row;     // row of the character, from the top of the text
    int column;  // 10: the line break
    bool shown;
    int offset = INT_MIN;  // when set: this offset instead of row and column
};

void PrintTo(const RectCase& c, std::ostream* os) {
    *os << c.name;
}

class PaneRects : public ::testing::TestWithParam<RectCase> {};

TEST_P(PaneRects, OnlyCharactersOnScreenHaveACell) {
    const RectCase& c = GetParam();
    ResultPane pane;
    for (int row = 0; row < 1000; ++row)
        pane.addLine(QStringLiteral("line %1").arg(row, 5, 10, QLatin1Char('0')).toStdString());
    pane.resize(400, 200);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    QAccessibleTextInterface* text = textOf(pane);
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(text->characterRect(0).isValid());  // answered at the top first
    const int top = c.top < 0 ? pane.verticalScrollBar()->maximum() : c.top;
    pane.verticalScrollBar()->setValue(top);
    ASSERT_EQ(pane.verticalScrollBar()->value(), top);
    const int rowsOnScreen = pane.viewport()->height() / text->characterRect(top * 11).height();

    const int row = c.row < 0 ? top + rowsOnScreen + 1 + c.row : c.row;
    const int offset = c.offset != INT_MIN ? c.offset : row * 11 + c.column;
    const QRect cell = text->characterRect(offset);
    EXPECT_EQ(cell.isValid(), c.shown) << "offset " << offset;
    if (!c.shown) return;
    const QPoint local = pane.viewport()->mapFromGlobal(cell.topLeft());
    EXPECT_EQ(local.y(), (row - top) * cell.height());
    const QPoint inside = cell.topLeft() + QPoint(1, cell.height() / 2);
    if (pane.viewport()->rect().contains(pane.viewport()->mapFromGlobal(inside))) {
        EXPECT_EQ(text->offsetAtPoint(inside), offset);
    }
}

// Negative rows count back from the row below the one cut at the bottom:
// -1 is the cut row, 0 the first row not shown at all.
INSTANTIATE_TEST_SUITE_P(Rows, PaneRects,
                         ::testing::Values(RectCase{"FirstOfTheTopRow", 500, 500, 0, true},
                                           RectCase{"LineBreakOfTheTopRow", 500, 500, 10, true},
                                           RectCase{"RowCutAtTheBottom", 500, -1, 3, true},
                                           RectCase{"RowBelowTheScreen", 500, 0, 0, false},
                                           RectCase{"LastRowAboveTheScreen", 500, 499, 10, false},
                                           RectCase{"TopOfTheTextAfterScrolling", 500, 0, 0, false},
                                           RectCase{"LastCharacterAtTheEnd", -1, 999, 9, true},
                                           RectCase{"EndOfTheText", -1, 999, 10, true},
                                           RectCase{"PastTheEnd", -1, 0, 0, false, 11000},
                                           RectCase{"Negative", 0, 0, 0, false, -1}),
                         kvirlon::test::RowName());

// A pane of many lines: the window holds whole lines, at most the bound,
// and any line scrolled into view (the caret off screen) comes into it, at
// the offset where a line search finds it.
TEST(ResultPaneAccessible, AnyLineOfALargePaneComesIntoTheWindowWithTheView) {
    constexpr Representations kAll{};
    ResultPane pane;
    pane.resize(400, 200);
    const std::string header = ReportLayout::headerLine(kAll);
    pane.addLine(header);
    pane.addLine(ReportLayout::ruleLine(header));
    constexpr int n = 300'000;
    for (int i = 0; i < n; ++i)
        pane.addDiff(static_cast<std::uint64_t>(i) * 3, static_cast<std::uint8_t>(i), 0, kAll);
    pane.refreshNow();
    QAccessibleTextInterface* text = textOf(pane);
    ASSERT_NE(text, nullptr);

    for (qsizetype row :
         {qsizetype{0}, qsizetype{2}, qsizetype{1000}, qsizetype{n / 2}, pane.lineCount() - 1}) {
        pane.verticalScrollBar()->setValue(static_cast<int>(row));
        const int count = text->characterCount();
        EXPECT_LE(count, ResultPaneAccessible::kMaxTextLength) << row;
        EXPECT_GT(count, ResultPaneAccessible::kMaxTextLength - 90) << row;  // full
        const QString all = text->text(0, -1);
        ASSERT_EQ(all.size(), count) << row;
        // Whole lines: the window starts and ends with a line of the pane.
        const QString first = all.left(all.indexOf(QLatin1Char('\n')));
        const QString last = all.mid(all.lastIndexOf(QLatin1Char('\n')) + 1);
        EXPECT_EQ(first.size(), last.size()) << row;

        const QString line = pane.lineText(row);
        const bool lastRow = row == pane.lineCount() - 1;
        const QString breakAfter = lastRow ? QString() : QStringLiteral("\n");
        const qsizetype at = row == 0 ? 0 : all.indexOf(QLatin1Char('\n') + line + breakAfter) + 1;
        ASSERT_GT(at, row == 0 ? -1 : 0) << row;
        int start = -1;
        int end = -1;
        EXPECT_EQ(text->textAtOffset(static_cast<int>(at) + 3, B::LineBoundary, &start, &end),
                  line + breakAfter)
            << row;
        EXPECT_EQ(start, at) << row;
        // The caret stays on the first line, in the window while it starts the text.
        EXPECT_EQ(text->cursorPosition(), row <= 1000 ? 0 : -1) << row;
    }
}

// A pane far longer than the window: 100 000 difference lines of all four
// columns (the header and rule lines are as long), some 6.6 million
// characters, the caret at the start. Whatever is asked, no answer holds
// more than the window, and what it holds is the text at the offsets it
// reports, the window being the text's first lines.
class LargePane : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        constexpr Representations kAll{};
        pane = new ResultPane;
        const std::string header = ReportLayout::headerLine(kAll);
        pane->addLine(header);
        pane->addLine(ReportLayout::ruleLine(header));
        for (int i = 0; i < 100'000; ++i)
            pane->addDiff(static_cast<std::uint64_t>(i), static_cast<std::uint8_t>(i), 0, kAll);
        pane->refreshNow();  // the view follows the end: the caret goes back to the top
        QTest::keyClick(pane, Qt::Key_Home, Qt::ControlModifier);
    }
    static void TearDownTestSuite() {
        delete pane;
        pane = nullptr;
    }
    // The pane's text from `start`, `length` characters, built from its lines.
    static QString expected(qsizetype start, qsizetype length) {
        QString all;
        qsizetype row = 0;
        qsizetype at = 0;
        for (; row < pane->lineCount(); ++row) {  // the line holding `start`
            const qsizetype next = at + pane->lineText(row).size() + 1;
            if (next > start) break;
            at = next;
        }
        for (; row < pane->lineCount() && all.size() < start - at + length; ++row)
            all += pane->lineText(row) + QLatin1Char('\n');
        return all.mid(start - at, length);
    }
    static ResultPane* pane;
};
ResultPane* LargePane::pane = nullptr;

// Every line of the pane is 65 characters and its break: the window holds
// as many whole lines as the bound takes.
constexpr int kMax = ResultPaneAccessible::kMaxTextLength;
constexpr int kWindow = (kMax + 1) / 66 * 66 - 1;

enum class Ask { Range, At, Before, After };
constexpr int kEnd = INT_MIN;

struct LongAnswerCase {
    const char* name;
    Ask ask;
    int start;  // a negative start counts from the end of the window, kEnd is the end
    int end;    // Range only; -1: to the end
    B boundary;
    int wantStart;  // as start
    int wantLength;
};

class LargePaneAnswers : public LargePane, public ::testing::WithParamInterface<LongAnswerCase> {};

TEST_P(LargePaneAnswers, HoldAtMostTheWindowAndTheTextAtTheirOffsets) {
    const LongAnswerCase& c = GetParam();
    QAccessibleTextInterface* text = textOf(*pane);
    ASSERT_NE(text, nullptr);
    const int count = text->characterCount();
    ASSERT_EQ(count, kWindow);
    const auto from = [count](int at) { return at == kEnd ? count : at < 0 ? count + at : at; };
    int start = -9;
    int end = -9;
    QString got;
    switch (c.ask) {
        case Ask::Range:
            got = text->text(from(c.start), c.end);
            start = from(c.start);
            end = start + static_cast<int>(got.size());
            break;
        case Ask::At:
            got = text->textAtOffset(from(c.start), c.boundary, &start, &end);
            break;
        case Ask::Before:
            got = text->textBeforeOffset(from(c.start), c.boundary, &start, &end);
            break;
        case Ask::After:
            got = text->textAfterOffset(from(c.start), c.boundary, &start, &end);
            break;
    }
    EXPECT_LE(got.size(), kMax);
    EXPECT_EQ(start, from(c.wantStart));
    EXPECT_EQ(got.size(), c.wantLength);
    EXPECT_EQ(end - start, got.size());
    EXPECT_EQ(got, expected(start, static_cast<int>(got.size())));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LargePaneAnswers,
    ::testing::Values(
        LongAnswerCase{"EverythingIsTheWindow", Ask::Range, 0, -1, B::NoBoundary, 0, kWindow},
        LongAnswerCase{"WholeRangeIsCutAtTheWindow", Ask::Range, 1000, 6'000'000, B::NoBoundary,
                       1000, kWindow - 1000},
        LongAnswerCase{"RangeWithinTheWindowIsWhole", Ask::Range, 70, 70 + kMax / 2, B::NoBoundary,
                       70, kMax / 2},
        LongAnswerCase{"RestOfTheWindowNearItsEndIsWhole", Ask::Range, -100, -1, B::NoBoundary,
                       -100, 100},
        LongAnswerCase{"NoBoundaryPieceIsTheWindow", Ask::At, 100'000, 0, B::NoBoundary, 0,
                       kWindow},
        LongAnswerCase{"NothingBeforeTheWholeText", Ask::Before, 100'000, 0, B::NoBoundary, 0, 0},
        LongAnswerCase{"NothingAfterTheWholeText", Ask::After, 5, 0, B::NoBoundary, kEnd, 0},
        LongAnswerCase{"LineInTheMiddleIsOneLine", Ask::At, 100'000, 0, B::LineBoundary,
                       100'000 - 100'000 % 66, 66},
        LongAnswerCase{"LastLineOfTheWindowHasNoBreak", Ask::At, -3, 0, B::LineBoundary, -65, 65},
        LongAnswerCase{"NoLineAfterTheWindow", Ask::After, -3, 0, B::LineBoundary, kEnd, 0},
        LongAnswerCase{"CharacterPastTheWindowIsNone", Ask::Range, kEnd, kEnd + 5, B::NoBoundary,
                       kEnd, 0}),
    kvirlon::test::RowName());

// The window over the large pane with the caret put at the start, in the
// middle or at the end of the text: it holds the caret's line, as full as
// the bound allows, and the caret's offset in it; the range extents of the
// whole window, asked as Qt's bridge asks them, take one call a character.
struct CaretCase {
    const char* name;
    enum { Start, Middle, End } where;
};

class LargePaneCaret : public LargePane, public ::testing::WithParamInterface<CaretCase> {
public:
    void TearDown() override { QTest::keyClick(pane, Qt::Key_Home, Qt::ControlModifier); }
};

TEST_P(LargePaneCaret, WindowHoldsTheCaretLine) {
    const CaretCase& c = GetParam();
    QAccessibleTextInterface* text = textOf(*pane);
    ASSERT_NE(text, nullptr);
    pane->resize(400, 200);
    qsizetype row = 0;
    if (c.where == CaretCase::End) {
        QTest::keyClick(pane, Qt::Key_End, Qt::ControlModifier);
        row = pane->lineCount() - 1;
    } else if (c.where == CaretCase::Middle) {
        // Scrolled there, then the line in the middle of the window picked
        // by the reader.
        row = pane->lineCount() / 2;
        pane->verticalScrollBar()->setValue(static_cast<int>(row) - 3);
        const int at = text->text(0, -1).indexOf(pane->lineText(row));
        ASSERT_GT(at, 0);
        text->setCursorPosition(at + 7);
    }
    const int count = text->characterCount();
    EXPECT_EQ(count, kWindow);
    const int caret = text->cursorPosition();
    ASSERT_GE(caret, 0);
    int start = -1;
    int end = -1;
    const QString line = text->textAtOffset(caret, B::LineBoundary, &start, &end);
    EXPECT_EQ(line.left(65), pane->lineText(row));
    EXPECT_EQ(caret - start, c.where == CaretCase::Start    ? 0
                             : c.where == CaretCase::Middle ? 7
                                                            : line.size());
    if (c.where == CaretCase::Start) {
        EXPECT_EQ(text->text(0, 65), pane->lineText(0));
    }
    if (c.where == CaretCase::End) {
        EXPECT_EQ(caret, count);
    }
    if (c.where == CaretCase::Middle) {  // the line near the window's middle
        EXPECT_GT(start, count / 4);
        EXPECT_LT(start, count * 3 / 4);
    }

    QRect extents = text->characterRect(0);
    int calls = 1;
    for (int i = 1; i <= count; ++i, ++calls) extents |= text->characterRect(i);
    EXPECT_EQ(calls, kWindow + 1);
    EXPECT_TRUE(text->characterRect(count + 1).isNull());
}

INSTANTIATE_TEST_SUITE_P(Cases, LargePaneCaret,
                         ::testing::Values(CaretCase{"Start", CaretCase::Start},
                                           CaretCase{"Middle", CaretCase::Middle},
                                           CaretCase{"End", CaretCase::End}),
                         kvirlon::test::RowName());

// A caret moved far takes the window with it: the text is that around the
// caret's new line, offsets count from the new start, the selection is
// clipped to the window; a step within the window's middle leaves it.
TEST_F(LargePane, CaretMovedFarMovesTheWindow) {
    QAccessibleTextInterface* text = textOf(*pane);
    ASSERT_NE(text, nullptr);
    pane->resize(400, 200);
    const QString before = text->text(0, -1);
    text->setSelection(0, 66, 70);  // anchor in the second line
    QTest::keyClick(pane, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    const QString after = text->text(0, -1);
    EXPECT_NE(after, before);
    EXPECT_EQ(after.size(), kWindow);
    EXPECT_TRUE(after.endsWith(pane->lineText(pane->lineCount() - 1)));
    EXPECT_EQ(text->cursorPosition(), kWindow);
    int start = -1;
    int end = -1;
    ASSERT_EQ(text->selectionCount(), 1);
    text->selection(0, &start, &end);  // the selection runs on from before the window
    EXPECT_EQ(std::pair(start, end), std::pair(0, kWindow));
    EXPECT_EQ(pane->selectionLength(), static_cast<std::uint64_t>(pane->lineCount()) * 66 - 1 - 66);

    QTest::keyClick(pane, Qt::Key_Up);  // a step: same window
    EXPECT_EQ(text->text(0, -1), after);
    EXPECT_EQ(text->cursorPosition(), kWindow - 66);
    EXPECT_EQ(text->selectionCount(), 0);

    text->setCursorPosition(0);  // the window's first line: out of its middle
    EXPECT_NE(text->text(0, -1), after);
    const int caret = text->cursorPosition();
    EXPECT_GT(caret, kWindow / 4);
    EXPECT_EQ(text->textAtOffset(caret, B::LineBoundary, &start, &end), after.left(66));

    QTest::keyClick(pane, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(text->text(0, -1), before);
    EXPECT_EQ(text->cursorPosition(), 0);
}

}  // namespace
