/*
 * Exposes a ResultPane to Qt accessibility as read-only text whose offsets count from the start of
 * the pane's text window rather than its whole text. Queries first bring the window up to date
 * through textWindow() or characterCount(), then turn window offsets into offsets of the whole
 * text with absolute(), and those into row and column positions with the pane's posOfOffset(). All
 * boundary queries go through textAtOffset() and segmentAt(); the before and after variants find
 * the current piece, then look one character past its edge. Caret and selection setters write the
 * pane's anchor_ and goalCol_, then call moveCaret(). characterRect() caches in shown_ the range
 * of offsets on screen.
 */
#include "resultpaneaccessible.h"

#include <QScrollBar>
#include <algorithm>
#include <climits>
#include <cmath>

#include "resultpane.h"

ResultPaneAccessible::ResultPaneAccessible(ResultPane* pane) : ReadOnlyTextAccessible(pane) {}

// Returns nullptr both for another class name and for an object that does not cast to a
// ResultPane.
QAccessibleInterface* ResultPaneAccessible::create(const QString& className, QObject* object) {
    if (className != QLatin1String("ResultPane")) return nullptr;
    auto* pane = qobject_cast<ResultPane*>(object);
    return pane ? new ResultPaneAccessible(pane) : nullptr;
}

ResultPane* ResultPaneAccessible::pane() const {
    return static_cast<ResultPane*>(widget());
}

const PaneTextWindow& ResultPaneAccessible::textWindow() const {
    // Caret moves and scrolling move the window as they happen; lines
    // appended come in at the pane's next refresh, or here.
    ResultPane* p = pane();
    // Runs followView() only when the window has not yet seen every line, so a query on an
    // unchanged pane does no work here.
    if (!p->textWindow_.seenAll(p->lines_)) p->followView();
    return p->textWindow_;
}

int ResultPaneAccessible::characterCount() const {
    return static_cast<int>(textWindow().length());
}

// Reads textWindow_ without refreshing it, so callers refresh it first. With a window starting at
// 1000 and 500 characters long, offset -3 maps to 1000 and offset 700 maps to 1500.
std::uint64_t ResultPaneAccessible::absolute(int offset) const {
    const PaneTextWindow& window = pane()->textWindow_;
    return window.start() +
           static_cast<std::uint64_t>(std::clamp(offset, 0, static_cast<int>(window.length())));
}

QString ResultPaneAccessible::text(int startOffset, int endOffset) const {
    const int count = characterCount();
    // A negative end, or one past the text, is taken as the end of the window.
    if (endOffset < 0 || endOffset > count) endOffset = count;
    startOffset = std::max(startOffset, 0);
    // An empty or reversed range gives an empty string.
    if (startOffset >= endOffset) return {};
    const ResultPane* p = pane();
    return p->textBetween(p->posOfOffset(absolute(startOffset)),
                          p->posOfOffset(absolute(endOffset)));
}

void ResultPaneAccessible::segmentAt(int offset, QAccessible::TextBoundaryType boundary, int* start,
                                     int* end) const {
    const int count = characterCount();
    if (boundary == QAccessible::CharBoundary) {
        *start = offset;
        *end = offset + 1;
        return;
    }
    if (boundary == QAccessible::NoBoundary) {
        *start = 0;
        *end = count;
        return;
    }
    // Window offsets from here on: the window starts at a line's start.
    const PaneLines& lines = pane()->lines_;
    // rowStart becomes a window offset. The subtraction holds because the window begins at the
    // start of a line.
    const std::size_t row = lines.rowAt(absolute(offset));
    const std::uint64_t rowStart = lines.rowStart(row) - pane()->textWindow_.start();
    const auto length = static_cast<std::uint64_t>(lines.lineLength(row));
    const auto clamp = [count](std::uint64_t at) {
        return static_cast<int>(std::min<std::uint64_t>(at, static_cast<std::uint64_t>(count)));
    };
    // The end includes the line break, then is clamped to count. For a row at window offset 40
    // with 10 characters, the piece is [40, 51).
    if (boundary != QAccessible::WordBoundary) {  // line, sentence, paragraph
        *start = clamp(rowStart);
        *end = clamp(rowStart + length + 1);
        return;
    }
    // A word starts at the line's start and wherever a non-blank follows a
    // blank; the last word of a line runs to the line's end with its break.
    const QString line = pane()->lineText(static_cast<qsizetype>(row));
    const auto col = static_cast<qsizetype>(static_cast<std::uint64_t>(offset) - rowStart);
    const auto wordStart = [&line](qsizetype at) {
        return at == 0 || (at < line.size() && line[at - 1].isSpace() && !line[at].isSpace());
    };
    // Walks back from the column to the nearest word start. It stops at 0 at worst, because
    // wordStart(0) is true.
    qsizetype from = std::min(col, line.size());
    while (!wordStart(from)) --from;
    qsizetype to = col + 1;
    while (to < line.size() && !wordStart(to)) ++to;
    // When no further word starts on the line, the word runs through the line break. In "ab  cd",
    // column 1 gives [0, 4) "ab  ", and column 4 gives [4, 7), "cd" with its break.
    if (to >= line.size()) to = line.size() + 1;
    *start = clamp(rowStart + static_cast<std::uint64_t>(from));
    *end = clamp(rowStart + static_cast<std::uint64_t>(to));
}

QString ResultPaneAccessible::segmentText(int start, int end, int* startOffset,
                                          int* endOffset) const {
    *startOffset = start;
    *endOffset = end;
    return text(start, end);
}

QString ResultPaneAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundary,
                                           int* startOffset, int* endOffset) const {
    const int count = characterCount();
    // With no text, or an offset outside [0, count], the answer is an empty piece at 0.
    if (offset < 0 || offset > count || count == 0)
        return segmentText(0, 0, startOffset, endOffset);
    if (offset == count) {  // just past the end: the last piece, or no character
        if (boundary == QAccessible::CharBoundary)
            return segmentText(count, count, startOffset, endOffset);
        // Steps back onto the last character, so that piece is returned.
        offset = count - 1;
    }
    int start = 0;
    int end = 0;
    segmentAt(offset, boundary, &start, &end);
    return segmentText(start, end, startOffset, endOffset);
}

QString ResultPaneAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary,
                                               int* startOffset, int* endOffset) const {
    int start = 0;
    int end = 0;
    textAtOffset(offset, boundary, &start, &end);
    // A piece starting at 0 has nothing before it.
    if (start <= 0) return segmentText(0, 0, startOffset, endOffset);
    // start - 1 is the last character of the previous piece.
    segmentAt(start - 1, boundary, &start, &end);
    return segmentText(start, end, startOffset, endOffset);
}

QString ResultPaneAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundary,
                                              int* startOffset, int* endOffset) const {
    const int count = characterCount();
    int start = 0;
    int end = 0;
    textAtOffset(offset, boundary, &start, &end);
    // The whole text is one piece, with nothing after it.
    if (end >= count || boundary == QAccessible::NoBoundary)
        return segmentText(count, count, startOffset, endOffset);
    // end is the first character after the current piece.
    segmentAt(end, boundary, &start, &end);
    return segmentText(start, end, startOffset, endOffset);
}

QString ResultPaneAccessible::attributes(int, int* startOffset, int* endOffset) const {
    // One plain style throughout.
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

int ResultPaneAccessible::cursorPosition() const {
    // Called only to refresh the window, so the caret's offset is measured against the current
    // window.
    textWindow();
    return pane()->windowOffset(pane()->caret_);
}

void ResultPaneAccessible::setCursorPosition(int position) {
    ResultPane* p = pane();
    textWindow();
    const ResultPane::TextPos to = p->posOfOffset(absolute(position));
    p->goalCol_ = to.col;
    // Passing false drops any selection. removeSelection() relies on this too.
    p->moveCaret(to, false);
}

int ResultPaneAccessible::selectionCount() const {
    int from = 0;
    int to = 0;
    textWindow();
    return pane()->windowSelection(&from, &to) ? 1 : 0;
}

void ResultPaneAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    textWindow();
    if (selectionIndex == 0 && !pane()->windowSelection(startOffset, endOffset))
        *startOffset = *endOffset = 0;
}

void ResultPaneAccessible::select(int anchor, int caret) {
    ResultPane* p = pane();
    textWindow();
    // The anchor is set before moveCaret(..., true), which keeps it, so the selection runs from
    // anchor to caret.
    p->anchor_ = p->posOfOffset(absolute(anchor));
    const ResultPane::TextPos to = p->posOfOffset(absolute(caret));
    p->goalCol_ = to.col;
    p->moveCaret(to, true);
}

void ResultPaneAccessible::addSelection(int startOffset, int endOffset) {
    select(startOffset, endOffset);  // the pane has one selection: it is replaced
}

void ResultPaneAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex == 0) select(startOffset, endOffset);
}

void ResultPaneAccessible::removeSelection(int selectionIndex) {
    ResultPane* p = pane();
    if (selectionIndex != 0 || !p->hasSelection()) return;
    // Moving the caret onto itself with false clears the selection and leaves the caret where it
    // is.
    p->moveCaret(p->caret_, false);
}

QRect ResultPaneAccessible::characterRect(int offset) const {
    const ResultPane* p = pane();
    // offset == characterCount() is allowed: the position just past the last character.
    if (p->lines_.empty() || offset < 0 || offset > characterCount()) return {};
    // Only characters on screen have a rectangle. The offsets shown are
    // worked out once per scroll position, so that a range's extents, asked
    // character by character, cost little per character out of view.
    const qsizetype top = p->verticalScrollBar()->value();
    const qsizetype rows = p->visibleRows() + 1;  // with the row cut at the bottom
    // Recomputed only when the scroll row, the number of visible rows or the line count changes.
    if (shown_.top != top || shown_.rows != rows || shown_.lines != p->lineCount()) {
        shown_ = {top, rows, p->lineCount(), p->offsetOf({top, 0}),
                  p->offsetOf({std::min(top + rows, p->lineCount()), 0})};
    }
    const std::uint64_t at = absolute(offset);
    // Rejects offsets before the first shown row, offsets past the text, and offsets on or after
    // the first row below the view while rows remain below. When the view reaches the last line,
    // offsets up to the text's end keep a rectangle.
    if (at < shown_.first || at > p->lines_.charCount() ||
        (at >= shown_.last && top + rows < p->lineCount()))
        return {};
    const ResultPane::TextPos pos = p->posOfOffset(at);
    // charWidth_ may be fractional, so x stays a double until it is rounded when mapped.
    const double x = ResultPane::kTextMargin - p->horizontalScrollBar()->value() +
                     static_cast<double>(pos.col) * p->charWidth_;
    const qsizetype y = (pos.row - p->verticalScrollBar()->value()) * p->rowHeight_;
    // Keeps y within int range before the cast and the mapToGlobal() call.
    if (y < INT_MIN / 2 || y > INT_MAX / 2) return {};  // far out of view
    const QPoint topLeft =
        p->viewport()->mapToGlobal(QPoint(static_cast<int>(std::lround(x)), static_cast<int>(y)));
    return {topLeft, QSize(static_cast<int>(std::ceil(p->charWidth_)), p->rowHeight_)};
}

int ResultPaneAccessible::offsetAtPoint(const QPoint& point) const {
    const ResultPane* p = pane();
    const QPoint local = p->viewport()->mapFromGlobal(point);
    // Returns -1 when the pane has no lines or the point lies outside the viewport.
    if (p->lines_.empty() || !p->viewport()->rect().contains(local)) return -1;
    textWindow();
    return p->windowOffset(p->posAt(local));
}

void ResultPaneAccessible::scrollToSubstring(int startIndex, int endIndex) {
    ResultPane* p = pane();
    textWindow();
    // The start is made visible last, so the final scroll answers to it.
    p->ensureVisible(p->posOfOffset(absolute(endIndex)));
    p->ensureVisible(p->posOfOffset(absolute(startIndex)));
}
