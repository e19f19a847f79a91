// What screen readers get from the result pane: its role and state, its text
// read by ranges and by characters, words and lines, and its caret and
// selection in both directions.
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

// A pane of many lines: any line is found from its character offset, and
// the count covers them all.
TEST(ResultPaneAccessible, LinesOfALargePaneAreFoundByOffset) {
    constexpr Representations kAll{};
    ResultPane pane;
    const std::string header = ReportLayout::headerLine(kAll);
    pane.addLine(header);
    pane.addLine(ReportLayout::ruleLine(header));
    constexpr int n = 300'000;
    for (int i = 0; i < n; ++i)
        pane.addDiff(static_cast<std::uint64_t>(i) * 3, static_cast<std::uint8_t>(i), 0, kAll);
    QAccessibleTextInterface* text = textOf(pane);
    ASSERT_NE(text, nullptr);

    qsizetype count = 0;
    for (qsizetype row = 0; row < pane.lineCount(); ++row) count += pane.lineText(row).size() + 1;
    EXPECT_EQ(text->characterCount(), count - 1);

    for (qsizetype row :
         {qsizetype{0}, qsizetype{2}, qsizetype{1000}, qsizetype{n / 2}, pane.lineCount() - 1}) {
        qsizetype offset = 0;
        for (qsizetype r = 0; r < row; ++r) offset += pane.lineText(r).size() + 1;
        int start = -1;
        int end = -1;
        const QString line =
            text->textAtOffset(static_cast<int>(offset) + 3, B::LineBoundary, &start, &end);
        const bool last = row == pane.lineCount() - 1;
        EXPECT_EQ(line, pane.lineText(row) + (last ? QString() : QStringLiteral("\n"))) << row;
        EXPECT_EQ(start, offset) << row;
    }
}

// A pane far longer than one answer may be: 100 000 difference lines of all
// four columns, some 6.6 million characters. Whatever is asked, no answer
// holds more than kMaxTextLength characters, and what it holds is the text
// at the offsets it reports.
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
    }
    static void TearDownTestSuite() {
        delete pane;
        pane = nullptr;
    }
    // The pane's text from `start`, `length` characters, built from its lines.
    static QString expected(int start, int length) {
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

enum class Ask { Range, At, Before, After };
constexpr int kEnd = INT_MIN;

struct LongAnswerCase {
    const char* name;
    Ask ask;
    int start;  // a negative start counts from the end of the text, kEnd is the end
    int end;    // Range only; -1: to the end
    B boundary;
    int wantStart;  // as start
    int wantLength;
};

class LargePaneAnswers : public LargePane, public ::testing::WithParamInterface<LongAnswerCase> {};

TEST_P(LargePaneAnswers, HoldAtMostTheBoundAndTheTextAtTheirOffsets) {
    const LongAnswerCase& c = GetParam();
    QAccessibleTextInterface* text = textOf(*pane);
    ASSERT_NE(text, nullptr);
    const int count = text->characterCount();
    ASSERT_GT(count, 6'000'000);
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
    EXPECT_LE(got.size(), ResultPaneAccessible::kMaxTextLength);
    EXPECT_EQ(start, from(c.wantStart));
    EXPECT_EQ(got.size(), c.wantLength);
    EXPECT_EQ(end - start, got.size());
    EXPECT_EQ(got, expected(start, static_cast<int>(got.size())));
}

constexpr int kMax = ResultPaneAccessible::kMaxTextLength;
INSTANTIATE_TEST_SUITE_P(
    Cases, LargePaneAnswers,
    ::testing::Values(
        LongAnswerCase{"EverythingIsCutAtTheBound", Ask::Range, 0, -1, B::NoBoundary, 0, kMax},
        LongAnswerCase{"WholeRangeIsCutAtTheBound", Ask::Range, 1000, 6'000'000, B::NoBoundary,
                       1000, kMax},
        LongAnswerCase{"RangeWithinTheBoundIsWhole", Ask::Range, 70, 70 + kMax - 1, B::NoBoundary,
                       70, kMax - 1},
        LongAnswerCase{"RestOfTheTextNearItsEndIsWhole", Ask::Range, -100, -1, B::NoBoundary, -100,
                       100},
        LongAnswerCase{"NoBoundaryPieceIsCut", Ask::At, 3'000'000, 0, B::NoBoundary, 0, kMax},
        LongAnswerCase{"NothingBeforeTheWholeText", Ask::Before, 3'000'000, 0, B::NoBoundary, 0, 0},
        LongAnswerCase{"NothingAfterTheWholeText", Ask::After, 5, 0, B::NoBoundary, kEnd, 0},
        LongAnswerCase{"LineInTheMiddleIsOneLine", Ask::At, 3'000'000, 0, B::LineBoundary,
                       3'000'000 - 3'000'000 % 66, 66}),
    kvirlon::test::RowName());

}  // namespace
