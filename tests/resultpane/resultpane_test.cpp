// Result pane: what it stores and shows, scrolling, selection, copying,
// read-only behaviour, and a million lines.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include "rowname.h"

#include "cp1251.h"
#include "reportlayout.h"
#include "resultpane.h"

namespace {

using kvirlon::Cp1251;
using kvirlon::ReportLayout;
using kvirlon::Representations;

// The four flags choose the ASCII, HEX, DEC and BIN columns in that order. kAll is default-built
// and shows all four, as the example report below does.
constexpr Representations kAll{};
constexpr Representations kAsciiOnly{true, false, false, false};
constexpr Representations kHexOnly{false, true, false, false};
constexpr Representations kNone{false, false, false, false};
constexpr Representations kDecBin{false, false, true, true};

// The pane decodes CP1251 itself, so expected texts are built the same way from the layout's
// bytes.
QString fromCp1251(const std::string& bytes) {
    return QString::fromStdString(Cp1251::toUtf8(bytes));
}

// A conversion failure fails the current test, but the test goes on with whatever was produced.
std::string toCp1251(const char* utf8) {
    std::string out;
    EXPECT_TRUE(Cp1251::fromUtf8(utf8, out));
    return out;
}

// --- Storage ----------------------------------------------------------------

struct DiffCase {
    const char* name;
    std::uint64_t offset;
    std::uint8_t b1;
    std::uint8_t b2;
    Representations rep;
};

void PrintTo(const DiffCase& c, std::ostream* os) {
    *os << c.name;
}

class PaneDiffLine : public ::testing::TestWithParam<DiffCase> {};

// The pane keeps no format of its own: a stored difference must read back as exactly the line
// ReportLayout builds.
TEST_P(PaneDiffLine, ShowsTheLineTheReportLayoutBuilds) {
    const DiffCase& c = GetParam();
    ResultPane pane;
    pane.addDiff(c.offset, c.b1, c.b2, c.rep);
    ASSERT_EQ(pane.lineCount(), 1);
    EXPECT_EQ(pane.lineText(0), fromCp1251(ReportLayout::diffLine(c.offset, c.b1, c.b2, c.rep)));
}

// The rows cover offset 0 and UINT64_MAX, high and control bytes, a single column, and no column
// at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, PaneDiffLine,
    ::testing::Values(DiffCase{"AllFourAtOffset0", 0, 0x41, 0x0A, kAll},
                      DiffCase{"AsciiCyrillicLetter", 5, 0x20, 0xC0, kAsciiOnly},
                      DiffCase{"AsciiUndefined98AndYa", 7, 0x98, 0xFF, kAsciiOnly},
                      DiffCase{"HexSevenDigitOffset", 1234567, 0xFF, 0x00, kHexOnly},
                      DiffCase{"NoRepresentation", 5, 1, 2, kNone},
                      DiffCase{"DecBinSixDigitOffset", 999999, 0x07, 0xFF, kDecBin},
                      DiffCase{"LargestOffset", UINT64_MAX, 0x80, 0x7F, kAll}),
    kvirlon::test::RowName());

// The header and rule are 65 characters each. The diff line shows the control byte 0x0A as "<?>"
// in its ASCII column.
TEST(PaneStorage, ShowsTheExampleReportLines) {
    ResultPane pane;
    const std::string header = ReportLayout::headerLine(kAll);
    pane.addLine(header);
    pane.addLine(ReportLayout::ruleLine(header));
    pane.addDiff(0, 0x41, 0x0A, kAll);
    ASSERT_EQ(pane.lineCount(), 3);
    EXPECT_EQ(
        pane.lineText(0),
        QString::fromUtf8("Nбайта|ASCII| HEX | DEC |   BIN  | : |ASCII| HEX | DEC |  BIN   |"));
    EXPECT_EQ(pane.lineText(1), QString(65, QLatin1Char('-')));
    EXPECT_EQ(pane.lineText(2), QString::fromUtf8("     0|    A    41    65 01000001    |"
                                                  "  <?>    0A    10 00001010 "));
}

// addLine takes CP1251 bytes. The line of all 128 high bytes must decode one byte to one UTF-16
// unit, each matching Cp1251::toUnicode.
TEST(PaneStorage, Decodes1251HeaderAndEveryHighByte) {
    ResultPane pane;
    pane.addLine("N\xE1\xE0\xE9\xF2\xE0|");
    std::string high;
    for (int b = 0x80; b <= 0xFF; ++b) high += static_cast<char>(b);
    pane.addLine(high);

    EXPECT_EQ(pane.lineText(0), QString::fromUtf8("Nбайта|"));
    const QString decoded = pane.lineText(1);
    // Exactly 128 units means no byte turned into two units and none was dropped.
    ASSERT_EQ(decoded.size(), 128);
    for (int b = 0x80; b <= 0xFF; ++b)
        EXPECT_EQ(decoded[b - 0x80].unicode(), Cp1251::toUnicode(static_cast<unsigned char>(b)))
            << "byte " << b;
    EXPECT_EQ(decoded[0xC0 - 0x80], QChar(0x0410));  // А
    EXPECT_EQ(decoded[0xFF - 0x80], QChar(0x044F));  // я
    EXPECT_EQ(decoded[0xA8 - 0x80], QChar(0x0401));  // Ё
    EXPECT_EQ(decoded[0xB9 - 0x80], QChar(0x2116));  // №
    EXPECT_EQ(decoded[0x88 - 0x80], QChar(0x20AC));  // €
}

// Rows of many kinds, in an order that crosses the store's block boundaries.
struct MixedRow {
    bool text;
    std::string line;
};

// Rows are a pure function of i, so they can be rebuilt when checking. Text rows fall on every
// block's first row and at i % 1000 == 3. Other rows are differences whose columns come from i's
// low four bits. For example, i = 5 gives ASCII and DEC at offset 4885, bytes 0x05 and 0xFA.
MixedRow mixedRow(std::size_t i) {
    if (i % 1000 == 3 || i % PaneLines::kBlockRows == 0)
        return {true, toCp1251("строка ") + std::to_string(i)};
    const Representations rep{(i & 1) != 0, (i & 2) != 0, (i & 4) != 0, (i & 8) != 0};
    return {false, ReportLayout::diffLine(i * 977, static_cast<std::uint8_t>(i),
                                          static_cast<std::uint8_t>(~i), rep)};
}

// Two full blocks plus ten rows, so reads cross both block boundaries.
TEST(PaneStorage, MixedLinesAcrossBlocksKeepTheirOrderAndText) {
    const std::size_t n = 2 * PaneLines::kBlockRows + 10;
    ResultPane pane;
    for (std::size_t i = 0; i < n; ++i) {
        if (mixedRow(i).text) {
            pane.addLine(mixedRow(i).line);
        } else {
            // This must stay in step with mixedRow, which builds the expected text from the same
            // values.
            const Representations rep{(i & 1) != 0, (i & 2) != 0, (i & 4) != 0, (i & 8) != 0};
            pane.addDiff(i * 977, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(~i), rep);
        }
    }
    ASSERT_EQ(pane.lineCount(), static_cast<qsizetype>(n));
    const std::size_t k = PaneLines::kBlockRows;
    // The rows on each side of both block boundaries, plus every 997th row.
    std::vector<std::size_t> rows{0,     1,         3,     k - 1,     k,    k + 1,
                                  k + 2, 2 * k - 1, 2 * k, 2 * k + 1, n - 1};
    for (std::size_t r = 0; r < n; r += 997) rows.push_back(r);
    for (const std::size_t r : rows)
        EXPECT_EQ(pane.lineText(static_cast<qsizetype>(r)), fromCp1251(mixedRow(r).line))
            << "row " << r;
}

// Offsets go backwards, repeat 0, and jump past 2^32 - 1 and 2^33 up to UINT64_MAX. Each must read
// back exactly.
TEST(PaneStorage, OffsetsOutOfOrderOrFarApartKeepTheirValue) {
    const std::vector<std::uint64_t> offsets{
        5, 3, 0, std::uint64_t{1} << 40, 7, 6, UINT64_MAX, 4'294'967'295, 8'589'934'592, 0};
    ResultPane pane;
    pane.addLine("head");
    for (std::size_t i = 0; i < offsets.size(); ++i)
        pane.addDiff(offsets[i], static_cast<std::uint8_t>(i), 0xEE, i % 2 ? kAll : kDecBin);
    for (std::size_t i = 0; i < offsets.size(); ++i)
        EXPECT_EQ(pane.lineText(static_cast<qsizetype>(i + 1)),
                  fromCp1251(ReportLayout::diffLine(offsets[i], static_cast<std::uint8_t>(i), 0xEE,
                                                    i % 2 ? kAll : kDecBin)))
            << "offset " << offsets[i];
}

// Four million difference rows must take between 2 and 3 bytes each. clear() must both empty the
// pane and give almost all of that memory back.
TEST(PaneStorage, DifferenceLinesTakeAtMost3BytesEachAndClearGivesMemoryBack) {
    constexpr std::size_t n = 4'000'000;  // enough that the last segment's room does not count
    ResultPane pane;
    pane.addLine(ReportLayout::headerLine(kAll));
    for (std::size_t i = 0; i < n; ++i) pane.addDiff(i, static_cast<std::uint8_t>(i), 0, kAll);
    EXPECT_LE(pane.storageBytes(), 3 * n);
    EXPECT_GE(pane.storageBytes(), 2 * n) << "the accessor must count the rows it holds";

    pane.clear();
    EXPECT_EQ(pane.lineCount(), 0);
    EXPECT_LT(pane.storageBytes(), 1024u);
}

// --- A shown pane -----------------------------------------------------------

class ShownPane : public ::testing::Test {
public:
    // The window is shown and exposed so the viewport has its real size. Column positions use the
    // width of '0', which assumes every character is that wide. The row height is rounded up to
    // whole pixels.
    void SetUp() override {
        pane.resize(400, 200);
        pane.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
        const QFontMetricsF fm(pane.font());
        charWidth = fm.horizontalAdvance(QLatin1Char('0'));
        rowHeight = static_cast<int>(std::ceil(fm.height()));
    }

    // The viewport point of the gap before column `col` of `row`.
    QPoint at(qsizetype row, qsizetype col) const {
        // x is the text margin plus the rounded column width, less the horizontal scroll. y is the
        // middle of the row, counted from the first visible row; the vertical bar counts rows. For
        // example, row 2, column 5, unscrolled gives x = margin + round(5 × charWidth) and y = 2.5
        // rows.
        const qsizetype first = pane.verticalScrollBar()->value();
        return {ResultPane::kTextMargin + static_cast<int>(std::lround(col * charWidth)) -
                    pane.horizontalScrollBar()->value(),
                static_cast<int>(row - first) * rowHeight + rowHeight / 2};
    }

    void mouse(QEvent::Type type, QPoint p, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // A move event reports no changed button, while buttons still says the left one is held.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(p), pane.viewport()->mapToGlobal(QPointF(p)), button, buttons,
                      mods);
        // sendEvent delivers at once, so each gesture has taken effect when the helper returns.
        QApplication::sendEvent(pane.viewport(), &e);
    }
    void press(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, mods);
    }
    void drag(QPoint p) { mouse(QEvent::MouseMove, p, Qt::LeftButton); }
    void release(QPoint p) { mouse(QEvent::MouseButtonRelease, p, Qt::NoButton); }
    // Press and release at one point, with no move in between.
    void click(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        press(p, mods);
        release(p);
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier, int times = 1) {
        for (int i = 0; i < times; ++i) QTest::keyClick(&pane, k, mods);
    }

    ResultPane pane;
    double charWidth = 0;
    int rowHeight = 0;
};

// The bar counts rows: maximum plus pageStep equals the line count. QTRY_COMPARE waits for the
// deferred update, while refreshNow applies it at once.
TEST_F(ShownPane, VerticalBarCountsRowsAndFollowsTheEnd) {
    QScrollBar* v = pane.verticalScrollBar();
    for (int i = 0; i < 1000; ++i) pane.addDiff(i, 1, 2, kAll);
    // Ranges catch up on their own shortly after the appends.
    QTRY_COMPARE(v->maximum() + v->pageStep(), 1000);
    EXPECT_GE(v->pageStep(), 5);
    EXPECT_EQ(v->value(), v->maximum()) << "a view at the end follows appended lines";

    v->setValue(0);
    for (int i = 0; i < 10; ++i) pane.addDiff(1000 + i, 1, 2, kAll);
    pane.refreshNow();
    EXPECT_EQ(v->maximum() + v->pageStep(), 1010);
    EXPECT_EQ(v->value(), 0) << "a view scrolled away from the end stays where it is";
}

// A line of 300 characters stays one row, so two lines need no vertical scrolling. The horizontal
// range is the line width less the viewport width, with 20 pixels allowed for margins.
TEST_F(ShownPane, LongLinesStayOneRowAndScrollSideways) {
    QScrollBar* h = pane.horizontalScrollBar();
    QScrollBar* v = pane.verticalScrollBar();
    pane.addLine("short");
    pane.refreshNow();
    EXPECT_EQ(h->maximum(), 0);

    pane.addLine(std::string(300, 'x'));
    pane.refreshNow();
    EXPECT_EQ(v->maximum(), 0) << "two lines, two rows";
    const int width = pane.viewport()->width();
    EXPECT_GE(h->maximum(), static_cast<int>(300 * charWidth) - width);
    EXPECT_LE(h->maximum(), static_cast<int>(300 * charWidth) - width + 20);

    // clear() resets both ranges without a refreshNow call.
    pane.clear();
    EXPECT_EQ(h->maximum(), 0);
    EXPECT_EQ(v->maximum(), 0);
    EXPECT_EQ(pane.lineCount(), 0);
}

// A short line with no columns fits without scrolling. The widest line possible must widen the
// range.
TEST_F(ShownPane, WidestDifferenceLineSetsTheHorizontalRange) {
    QScrollBar* h = pane.horizontalScrollBar();
    pane.addDiff(1, 1, 2, kNone);
    pane.refreshNow();
    EXPECT_EQ(h->maximum(), 0);
    pane.addDiff(UINT64_MAX, 1, 2, kAll);  // 20-digit offset: 79 characters
    pane.refreshNow();
    EXPECT_GE(h->maximum(), static_cast<int>(79 * charWidth) - pane.viewport()->width());
}

// Selection gestures and the text they must select.
struct Gesture {
    const char* name;
    std::function<void(ShownPane&)> act;
    std::function<QString(const QStringList&)> expected;
};

void PrintTo(const Gesture& g, std::ostream* os) {
    *os << g.name;
}

class PaneSelection : public ShownPane, public ::testing::WithParamInterface<Gesture> {
public:
    // from and to are both inclusive rows: join(l, 0, 2) gives rows 0, 1 and 2 joined by newlines.
    static QString join(const QStringList& l, int from, int to) {
        return l.mid(from, to - from + 1).join(QLatin1Char('\n'));
    }
};

// Six rows: header, rule, three differences, rule. The clipboard is primed with "before", so when
// nothing is selected, Ctrl+C must leave it as it is.
TEST_P(PaneSelection, SelectsAndCopiesExactlyTheText) {
    const std::string header = ReportLayout::headerLine(kAll);
    pane.addLine(header);
    pane.addLine(ReportLayout::ruleLine(header));
    pane.addDiff(0, 0xC0, 0x41, kAll);
    pane.addDiff(17, 0xFF, 0x0A, kAll);
    pane.addDiff(1234567, 0x98, 0xE9, kAll);
    pane.addLine(ReportLayout::ruleLine(header));
    pane.refreshNow();
    QStringList lines;
    for (qsizetype r = 0; r < pane.lineCount(); ++r) lines << pane.lineText(r);

    QApplication::clipboard()->setText(QStringLiteral("before"));
    GetParam().act(*this);
    const QString want = GetParam().expected(lines);
    EXPECT_EQ(pane.selectedText(), want);
    EXPECT_EQ(pane.hasSelection(), !want.isEmpty());
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), want.isEmpty() ? QStringLiteral("before") : want);
}

using L = const QStringList&;
INSTANTIATE_TEST_SUITE_P(
    Gestures, PaneSelection,
    ::testing::Values(Gesture{"DragDownOverThreeLines",
                              [](ShownPane& t) {
                                  // The selection runs from the press to the release. The middle
                                  // drag point does not change it: from row 0, column 3 to row 2,
                                  // column 5.
                                  t.press(t.at(0, 3));
                                  t.drag(t.at(1, 10));
                                  t.drag(t.at(2, 5));
                                  t.release(t.at(2, 5));
                              },
                              [](L l) { return l[0].mid(3) + '\n' + l[1] + '\n' + l[2].left(5); }},
                      Gesture{"DragUpwards",
                              [](ShownPane& t) {
                                  // The anchor is below the end, and the text still comes out in
                                  // reading order, starting at row 1, column 2.
                                  t.press(t.at(3, 4));
                                  t.drag(t.at(1, 2));
                                  t.release(t.at(1, 2));
                              },
                              [](L l) { return l[1].mid(2) + '\n' + l[2] + '\n' + l[3].left(4); }},
                      Gesture{"DragWithinCyrillicHeader",
                              [](ShownPane& t) {
                                  // Each Cyrillic letter takes one column, so columns 0 to 6 cover
                                  // "Nбайта".
                                  t.press(t.at(0, 0));
                                  t.drag(t.at(0, 6));
                                  t.release(t.at(0, 6));
                              },
                              [](L) { return QString::fromUtf8("Nбайта"); }},
                      Gesture{"ShiftClickExtendsFromTheCaret",
                              [](ShownPane& t) {
                                  // The first click only places the caret. Shift+click selects
                                  // from there to the clicked point.
                                  t.click(t.at(1, 0));
                                  t.click(t.at(3, 10), Qt::ShiftModifier);
                              },
                              [](L l) { return l[1] + '\n' + l[2] + '\n' + l[3].left(10); }},
                      Gesture{"ShiftRightArrows",
                              [](ShownPane& t) {
                                  // Four Shift+Right presses from column 3 select four characters.
                                  t.click(t.at(2, 3));
                                  t.key(Qt::Key_Right, Qt::ShiftModifier, 4);
                              },
                              [](L l) { return l[2].mid(3, 4); }},
                      Gesture{"ShiftLeftOverALineBreak",
                              [](ShownPane& t) {
                                  // The first Shift+Left reaches column 0. The second crosses the
                                  // line break to the end of row 1.
                                  t.click(t.at(2, 1));
                                  t.key(Qt::Key_Left, Qt::ShiftModifier, 2);
                              },
                              [](L l) { return '\n' + l[2].left(1); }},
                      Gesture{"ShiftDownThenShiftEnd",
                              [](ShownPane& t) {
                                  // Two Shift+Down presses move to row 2, column 0. Shift+End
                                  // extends to the end of row 2.
                                  t.click(t.at(0, 0));
                                  t.key(Qt::Key_Down, Qt::ShiftModifier, 2);
                                  t.key(Qt::Key_End, Qt::ShiftModifier);
                              },
                              [](L l) { return PaneSelection::join(l, 0, 2); }},
                      Gesture{"CtrlShiftEndToTheLastLine",
                              [](ShownPane& t) {
                                  // Ctrl+Shift+End extends to the end of the last row, row 5.
                                  t.click(t.at(4, 0));
                                  t.key(Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier);
                              },
                              [](L l) { return l[4] + '\n' + l[5]; }},
                      Gesture{"CtrlASelectsEverything",
                              [](ShownPane& t) { t.key(Qt::Key_A, Qt::ControlModifier); },
                              [](L l) { return PaneSelection::join(l, 0, 5); }},
                      Gesture{"DoubleClickSelectsAWord",
                              [](ShownPane& t) {
                                  // The selected word runs up to the first space and takes the '|'
                                  // separators with it.
                                  const QPoint p = t.at(0, 2);
                                  t.click(p);
                                  t.mouse(QEvent::MouseButtonDblClick, p, Qt::LeftButton);
                                  t.release(p);
                              },
                              [](L) { return QString::fromUtf8("Nбайта|ASCII|"); }},
                      Gesture{"PlainClickDropsTheSelection",
                              [](ShownPane& t) {
                                  // A plain click after Ctrl+A leaves no selection.
                                  t.key(Qt::Key_A, Qt::ControlModifier);
                                  t.click(t.at(2, 2));
                              },
                              [](L) { return QString(); }},
                      Gesture{"ArrowWithoutShiftDropsTheSelection",
                              [](ShownPane& t) {
                                  // An arrow key without Shift drops the one-row selection made by
                                  // Shift+Down.
                                  t.click(t.at(1, 0));
                                  t.key(Qt::Key_Down, Qt::ShiftModifier);
                                  t.key(Qt::Key_Right);
                              },
                              [](L) { return QString(); }}),
    kvirlon::test::RowName());

// Neither copy() nor Ctrl+C may touch the clipboard when nothing is selected.
TEST_F(ShownPane, CopyWithoutSelectionLeavesTheClipboardAlone) {
    pane.addLine("abc");
    QApplication::clipboard()->setText(QStringLiteral("keep"));
    pane.copy();
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("keep"));
}

// Copying takes at most kMaxCopyLength characters: up to there the
// clipboard gets exactly the selection; past it the clipboard keeps what it
// had and copyRefused tells the selection's length. A pane of 66 000
// difference lines (4.36 million characters) is well over the limit.
struct CopyLimitCase {
    const char* name;
    qsizetype from;
    qsizetype length;  // -1: select all (Ctrl+A)
    bool copied;
};

class CopyLimit : public ShownPane, public ::testing::WithParamInterface<CopyLimitCase> {};

// 66,002 rows of 65 characters each, joined by newlines, give total = 66,002 × 66 − 1 = 4,356,131
// characters.
TEST_P(CopyLimit, CopiesUpToTheLimitAndRefusesMore) {
    const CopyLimitCase& c = GetParam();
    const std::string header = ReportLayout::headerLine(kAll);
    pane.addLine(header);
    pane.addLine(ReportLayout::ruleLine(header));
    for (int i = 0; i < 66'000; ++i) pane.addDiff(static_cast<std::uint64_t>(i), 7, 9, kAll);
    // Every line is 65 characters and its break: offset o is on line o / 66.
    const qsizetype total = pane.lineCount() * 66 - 1;
    ASSERT_GT(total, ResultPane::kMaxCopyLength + 100);
    // The text is rebuilt from row from / 66, one row and break at a time, until it covers the
    // slice. For example, from 5 and length 100 takes rows 0 and 1 (132 characters), then mid(5,
    // 100).
    const auto paneText = [this](qsizetype from, qsizetype length) {
        QString text;
        for (qsizetype row = from / 66; text.size() < from % 66 + length; ++row)
            text += pane.lineText(row) + QLatin1Char('\n');
        return text.mid(from % 66, length);
    };
    const qsizetype length = c.length < 0 ? total : c.length;
    if (c.length < 0) {
        key(Qt::Key_A, Qt::ControlModifier);
    } else {  // from the keyboard: to `from`, then extended a page, a line, a character at a time
        key(Qt::Key_Home, Qt::ControlModifier);
        key(Qt::Key_Right, Qt::NoModifier, static_cast<int>(c.from));
        const auto wanted = static_cast<std::uint64_t>(length);
        // One page is 66 characters times the number of whole rows in the viewport.
        const auto page = static_cast<std::uint64_t>(66 * (pane.viewport()->height() / rowHeight));
        while (pane.selectionLength() + page <= wanted) key(Qt::Key_PageDown, Qt::ShiftModifier);
        while (pane.selectionLength() + 66 <= wanted) key(Qt::Key_Down, Qt::ShiftModifier);
        while (pane.selectionLength() < wanted) key(Qt::Key_Right, Qt::ShiftModifier);
    }
    // The steps above stop before passing the wanted length, so the selection must now be exactly
    // that long.
    ASSERT_EQ(pane.selectionLength(), static_cast<std::uint64_t>(length));

    QApplication::clipboard()->setText(QStringLiteral("before"));
    // copyRefused carries the length of the selection that was refused.
    QSignalSpy refused(&pane, &ResultPane::copyRefused);
    key(Qt::Key_C, Qt::ControlModifier);
    if (c.copied) {
        EXPECT_EQ(refused.count(), 0);
        const QString got = QApplication::clipboard()->text();
        EXPECT_EQ(got.size(), length);
        // Only the first and last 100 characters are compared with the pane's text.
        EXPECT_EQ(got.left(100), paneText(c.from, 100));
        EXPECT_EQ(got.right(100), paneText(c.from + length - 100, 100));
    } else {
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
        ASSERT_EQ(refused.count(), 1);
        EXPECT_EQ(refused.at(0).at(0).toULongLong(), static_cast<qulonglong>(length));
    }
}

// The limit itself is copied, one more character is refused, and selecting all of this pane is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyLimit,
    ::testing::Values(CopyLimitCase{"ExactlyTheLimitIsCopied", 5, ResultPane::kMaxCopyLength, true},
                      CopyLimitCase{"OneMoreIsRefused", 5, ResultPane::kMaxCopyLength + 1, false},
                      CopyLimitCase{"SelectAllOfALargePaneIsRefused", 0, -1, false}),
    kvirlon::test::RowName());

// The timer fires only inside an event loop. The test therefore expects the menu to run its own
// loop while sendEvent is delivering, or activePopupWidget is null and the checks fail.
TEST_F(ShownPane, ContextMenuCopyPutsTheSelectionOnTheClipboard) {
    pane.addLine(ReportLayout::headerLine(kAll));
    pane.addDiff(0, 0xE0, 0x41, kAll);
    press(at(0, 1));
    drag(at(1, 9));
    release(at(1, 9));
    const QString want = pane.selectedText();
    ASSERT_FALSE(want.isEmpty());
    QApplication::clipboard()->setText(QStringLiteral("before"));

    QStringList seen;
    bool copyEnabled = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* a : menu->actions()) {
            seen << a->text();
            // The copy entry must be present, enabled, and copy the current selection.
            if (a->text() == QString::fromUtf8("Копировать")) {
                copyEnabled = a->isEnabled();
                a->trigger();
            }
        }
        // Closing the menu lets sendEvent return.
        menu->close();
    });
    const QPoint p = at(0, 3);
    QContextMenuEvent e(QContextMenuEvent::Mouse, p, pane.viewport()->mapToGlobal(p));
    QApplication::sendEvent(pane.viewport(), &e);

    EXPECT_TRUE(seen.contains(QString::fromUtf8("Копировать"))) << seen.join('|').toStdString();
    EXPECT_TRUE(copyEnabled);
    EXPECT_EQ(QApplication::clipboard()->text(), want);
}

// A double click, Enter or the context menu on a difference line asks for
// the viewer at that line's offset; on a text line nothing is asked.
TEST_F(ShownPane, DifferenceLinesAskForTheViewerAtTheirOffset) {
    // far needs more than 32 bits, so a truncated offset would show up.
    const std::uint64_t far = (std::uint64_t(1) << 32) + 5;
    pane.addLine(ReportLayout::headerLine(kAll));
    pane.addDiff(7, 0x41, 0x42, kAll);
    pane.addDiff(far, 0x43, 0x44, kHexOnly);
    pane.refreshNow();
    QSignalSpy asked(&pane, &ResultPane::diffActivated);
    // The collected offsets are returned and the spy is emptied, so each check sees only its own
    // signals.
    const auto offsets = [&] {
        QList<qulonglong> out;
        for (const QList<QVariant>& args : asked) out << args.at(0).toULongLong();
        asked.clear();
        return out;
    };

    // A double click on a difference row emits that row's offset; on the header it emits nothing.
    mouse(QEvent::MouseButtonDblClick, at(1, 3), Qt::LeftButton);
    EXPECT_EQ(offsets(), QList<qulonglong>{7});
    mouse(QEvent::MouseButtonDblClick, at(0, 3), Qt::LeftButton);
    EXPECT_EQ(offsets(), QList<qulonglong>{});

    // The click puts the caret on row 2. Return and Enter each emit once, so far is emitted twice.
    click(at(2, 1));
    key(Qt::Key_Return);
    key(Qt::Key_Enter);
    EXPECT_EQ(offsets(), (QList<qulonglong>{far, far}));
    click(at(0, 1));
    key(Qt::Key_Return);
    EXPECT_EQ(offsets(), QList<qulonglong>{});

    // The viewer entry is offered and emits 7 on difference row 1, and is absent on header row 0.
    for (const auto& [row, offered] : {std::pair{1, true}, std::pair{0, false}}) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* a : menu->actions()) {
                if (a->text() != QStringLiteral("Просмотр различий")) continue;
                seen = true;
                a->trigger();
            }
            menu->close();
        });
        const QPoint p = at(row, 2);
        QContextMenuEvent e(QContextMenuEvent::Mouse, p, pane.viewport()->mapToGlobal(p));
        QApplication::sendEvent(pane.viewport(), &e);
        EXPECT_EQ(seen, offered) << "row " << row;
        EXPECT_EQ(offsets(), offered ? QList<qulonglong>{7} : QList<qulonglong>{});
    }
}

// With everything selected, typing, deleting, Enter, pasting, cutting and undo must leave the
// three rows unchanged. Cutting must not copy either.
TEST_F(ShownPane, TypingCannotEditTheText) {
    pane.addLine(ReportLayout::headerLine(kAll));
    pane.addDiff(3, 0xC0, 0x41, kAll);
    pane.addDiff(4, 0xC1, 0x42, kHexOnly);
    const QStringList before{pane.lineText(0), pane.lineText(1), pane.lineText(2)};
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    key(Qt::Key_A, Qt::ControlModifier);

    QTest::keyClicks(&pane, QStringLiteral("xyz 1"));
    key(Qt::Key_Backspace);
    key(Qt::Key_Delete);
    key(Qt::Key_Return);
    key(Qt::Key_V, Qt::ControlModifier);
    key(Qt::Key_Insert, Qt::ShiftModifier);
    key(Qt::Key_X, Qt::ControlModifier);
    key(Qt::Key_Delete, Qt::ShiftModifier);
    key(Qt::Key_Z, Qt::ControlModifier);

    ASSERT_EQ(pane.lineCount(), 3);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(pane.lineText(r), before[r]);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("pasted"))
        << "cut must not take anything";
}

// A million lines: everything selected (too much to copy: the clipboard
// keeps what it had), and scrolling end to end.
TEST_F(ShownPane, MillionLinesSelectAllAndScrollEndToEnd) {
    constexpr std::uint64_t n = 1'000'000;
    const std::string header = ReportLayout::headerLine(kAll);
    const std::string rule = ReportLayout::ruleLine(header);
    pane.addLine(header);
    pane.addLine(rule);
    // The header plus two rules, plus one newline between each pair of the n + 3 rows. Each
    // difference line's own length is added in the loop below.
    std::size_t expectedChars = header.size() + 2 * rule.size() + (n + 3 - 1);
    for (std::uint64_t i = 0; i < n; ++i) {
        pane.addDiff(i, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 7), kAll);
        expectedChars += ReportLayout::diffLineLength(i, kAll);
    }
    pane.addLine(rule);
    const qsizetype rows = pane.lineCount();
    ASSERT_EQ(rows, static_cast<qsizetype>(n + 3));

    // The whole selection is over the copy limit, so Ctrl+C leaves "before" on the clipboard.
    key(Qt::Key_A, Qt::ControlModifier);
    QApplication::clipboard()->setText(QStringLiteral("before"));
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_EQ(pane.selectionLength(), expectedChars);
    // selectedText still returns the full selection even though copying it was refused.
    const QString copied = pane.selectedText();
    EXPECT_EQ(static_cast<std::size_t>(copied.size()), expectedChars);
    EXPECT_EQ(copied.count(QLatin1Char('\n')), rows - 1) << "one line per row, none lost";
    EXPECT_TRUE(copied.startsWith(pane.lineText(0) + '\n' + pane.lineText(1) + '\n'));
    EXPECT_TRUE(copied.endsWith('\n' + pane.lineText(rows - 2) + '\n' + pane.lineText(rows - 1)));

    // Ctrl+End scrolls to the last row, which is drawn; Ctrl+Home back.
    QScrollBar* v = pane.verticalScrollBar();
    // After Ctrl+End the last row sits at the bottom of the page: value plus pageStep equals the
    // row count.
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(v->value(), v->maximum());
    EXPECT_EQ(v->value() + v->pageStep(), rows);
    // Counting pixels that differ from the Base colour shows that rows at the end were actually
    // drawn.
    const QImage bottom = pane.viewport()->grab().toImage();
    const QRgb base = pane.palette().color(QPalette::Base).rgb();
    int ink = 0;
    for (int y = 0; y < bottom.height(); ++y)
        for (int x = 0; x < bottom.width(); ++x) ink += bottom.pixel(x, y) != base;
    EXPECT_GT(ink, 100) << "the last rows must be painted";
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(v->value(), 0);
    // Ctrl+Home without Shift also drops the selection.
    EXPECT_FALSE(pane.hasSelection());
}

}  // namespace
