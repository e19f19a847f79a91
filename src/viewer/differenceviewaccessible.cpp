/*
 * Exposes the view to screen readers as read-only text made of the whole rows on screen, joined by
 * newlines, with no newline after the last row. A text position maps to a byte through HexRow's
 * layout. Its row is the position divided by the row stride, and its column picks a byte's hex
 * digits on either side. The view's top row turns a screen row into an offset, or into a slot in
 * aligned rows. Caret and selection changes go through the view's place(), so the view's own
 * cursor and selection rules apply. The copy side follows the file the position falls in.
 */
#include "differenceviewaccessible.h"

#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "differenceview.h"
#include "hexrow.h"

using kvirlon::HexRow;

DifferenceViewAccessible::DifferenceViewAccessible(DifferenceView* view)
    : ReadOnlyTextAccessible(view) {}

// Answers only for widgets of this class name; any other object gets nullptr.
QAccessibleInterface* DifferenceViewAccessible::create(const QString& className, QObject* object) {
    if (className != QLatin1String("DifferenceView")) return nullptr;
    auto* view = qobject_cast<DifferenceView*>(object);
    return view ? new DifferenceViewAccessible(view) : nullptr;
}

// One row's text plus the "\n" that screenText puts between rows.
int DifferenceViewAccessible::stride(const DifferenceView& v) {
    return HexRow::width(v.digits_, v.aligned_) + 1;
}

DifferenceView* DifferenceViewAccessible::view() const {
    return static_cast<DifferenceView*>(widget());
}

// Position of the first hex digit of `offset` (a slot in aligned rows) on `side`, or none when its
// row is off screen. For example, with top_ 10 and offset 200 (row 12), it is 2 * stride + that
// byte's hex column.
std::optional<int> DifferenceViewAccessible::positionOf(const DifferenceView& view,
                                                        std::uint64_t offset, int side) {
    const std::uint64_t row = HexRow::rowOf(offset);
    if (row < view.top_ || row - view.top_ >= static_cast<std::uint64_t>(view.screenRows()))
        return std::nullopt;
    return static_cast<int>(row - view.top_) * stride(view) +
           HexRow::hexColumn(view.digits_, side, static_cast<unsigned>(offset % HexRow::kBytes),
                             view.aligned_);
}

int DifferenceViewAccessible::characterCount() const {
    const int rows = view()->screenRows();
    // The last row has no newline: 3 rows give 3 * stride - 1.
    return rows == 0 ? 0 : rows * stride(*view()) - 1;
}

QString DifferenceViewAccessible::text(int startOffset, int endOffset) const {
    const QString all = view()->screenText();
    // A negative or too-large end means the end of the text.
    if (endOffset < 0 || endOffset > all.size()) endOffset = static_cast<int>(all.size());
    startOffset = std::max(startOffset, 0);
    if (startOffset >= endOffset) return {};
    return all.mid(startOffset, endOffset - startOffset);
}

QString DifferenceViewAccessible::attributes(int, int* startOffset, int* endOffset) const {
    // One plain style throughout: differences are marked in the text itself.
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

int DifferenceViewAccessible::cursorPosition() const {
    const DifferenceView& v = *view();
    // Off screen the caret is reported at 0.
    return positionOf(v, v.cursor(), v.copySide()).value_or(0);
}

// A position off the hex digits (offset column, characters, newline) gives the row's first byte on
// the copy side.
std::optional<DifferenceViewAccessible::Byte> DifferenceViewAccessible::byteAt(int position) const {
    const DifferenceView& v = *view();
    if (position < 0 || position >= characterCount()) return std::nullopt;
    const int row = position / stride(v);
    const auto hit = HexRow::hit(v.digits_, position % stride(v), v.aligned_);
    const std::uint64_t start = HexRow::rowStart(v.top_ + static_cast<std::uint64_t>(row));
    return hit ? Byte{start + hit->index, hit->side} : Byte{start, v.copySide()};
}

void DifferenceViewAccessible::setCursorPosition(int position) {
    if (const auto at = byteAt(position)) {
        // The side is set before place(), so the copy side and later caret reports follow the file
        // the position is in.
        view()->copySide_ = at->side;
        view()->place(at->offset);
    }
}

int DifferenceViewAccessible::selectionCount() const {
    return view()->selection().active() ? 1 : 0;
}

void DifferenceViewAccessible::selection(int selectionIndex, int* startOffset,
                                         int* endOffset) const {
    const DifferenceView& v = *view();
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !v.selection().active() || v.screenRows() == 0) return;
    // The shown bytes run from the top row's start to the byte before the row under the screen.
    // For example, top_ 2 with 3 rows gives bytes 32 to 79.
    const std::uint64_t shownFirst = HexRow::rowStart(v.top_);
    const std::uint64_t shownLast =
        HexRow::rowStart(v.top_ + static_cast<std::uint64_t>(v.screenRows())) - 1;
    const std::uint64_t first = std::max(v.selection().first(), shownFirst);
    const std::uint64_t last = std::min(v.selection().last(), shownLast);
    if (first > last) return;  // off screen
    *startOffset = positionOf(v, first, v.copySide()).value_or(0);
    *endOffset = positionOf(v, last, v.copySide()).value_or(0) + 2;
}

void DifferenceViewAccessible::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);  // the view has one selection: it is replaced
}

void DifferenceViewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex != 0) return;
    const auto from = byteAt(startOffset);
    // endOffset is exclusive, so the last character is endOffset - 1. The max keeps an empty range
    // on startOffset.
    const auto to = byteAt(std::max(startOffset, endOffset - 1));
    if (!from || !to) return;
    view()->copySide_ = from->side;
    // The first place() drops any selection and anchors at `from`; the second extends the
    // selection from that anchor to `to`.
    view()->place(from->offset);
    view()->place(to->offset, true);
}

void DifferenceViewAccessible::removeSelection(int selectionIndex) {
    // Placing without extend clears the selection and leaves the cursor where it is.
    if (selectionIndex == 0 && view()->selection().active()) view()->place(view()->cursor());
}

QRect DifferenceViewAccessible::characterRect(int offset) const {
    const DifferenceView& v = *view();
    if (offset < 0 || offset >= characterCount()) return {};
    // Text begins kTextMargin in, shifted left by the horizontal scroll.
    const double x0 = DifferenceView::kTextMargin - v.horizontalScrollBar()->value();
    const int row = offset / stride(v);
    const int column = offset % stride(v);
    const QPoint topLeft = v.viewport()->mapToGlobal(
        QPoint(static_cast<int>(std::lround(x0 + column * v.charWidth_)), row * v.rowHeight_));
    return {topLeft, QSize(static_cast<int>(std::ceil(v.charWidth_)), v.rowHeight_)};
}

int DifferenceViewAccessible::offsetAtPoint(const QPoint& point) const {
    const DifferenceView& v = *view();
    const QPoint local = v.viewport()->mapFromGlobal(point);
    if (!v.viewport()->rect().contains(local)) return -1;
    const int row = local.y() / v.rowHeight_;
    if (row >= v.screenRows()) return -1;
    const double x0 = DifferenceView::kTextMargin - v.horizontalScrollBar()->value();
    // Points left of the text count as column 0. Points past a row's end land on its last column,
    // the newline position.
    const int column =
        std::clamp(static_cast<int>(std::floor((local.x() - x0) / v.charWidth_)), 0, stride(v) - 1);
    return row * stride(v) + column;
}

void DifferenceViewAccessible::scrollToSubstring(int, int) {
    // The text is what is on screen: nothing to scroll to.
}
