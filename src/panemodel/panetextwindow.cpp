#include "panetextwindow.h"

#include <algorithm>

#include "panelines.h"

void PaneTextWindow::reset() {
    first_ = last_ = seen_ = 0;
    start_ = length_ = 0;
}

bool PaneTextWindow::seenAll(const PaneLines& lines) const {
    return lines.size() == seen_;
}

std::size_t PaneTextWindow::lastFitting(const PaneLines& lines, std::size_t first) const {
    const std::uint64_t end = lines.rowStart(first) + max_;
    if (end >= lines.charCount()) return lines.size();
    // Line `row` holds the first character past the bound; it fits only when
    // that character is its line break.
    const std::size_t row = lines.rowAt(end);
    const bool endsThere = lines.rowStart(row) + lines.lineLength(row) == end;
    return std::max(endsThere ? row + 1 : row, first + 1);
}

void PaneTextWindow::place(const PaneLines& lines, std::size_t first, std::size_t last) {
    first_ = first;
    last_ = last;
    start_ = lines.rowStart(first);
    length_ = std::min(lines.rowStart(last) - 1 - start_, max_);
}

PaneTextWindow::Change PaneTextWindow::follow(const PaneLines& lines, std::size_t row) {
    if (lines.empty()) {
        const bool had = last_ != 0;
        reset();
        return had ? Change::Moved : Change::None;
    }
    const std::size_t size = lines.size();
    row = std::min(row, size - 1);

    Change change = Change::None;
    if (size != seen_) {
        seen_ = size;
        if (const std::size_t fitting = lastFitting(lines, first_); fitting > last_) {
            place(lines, first_, fitting);
            change = Change::Grown;
        }
    }
    // The middle half, reaching to the text's start or end where the window does.
    const std::size_t quarter = (last_ - first_) / 4;
    const std::size_t low = first_ == 0 ? 0 : first_ + quarter;
    const std::size_t high = last_ == size ? size : last_ - quarter;
    if (row >= low && row < high) return change;

    const std::uint64_t total = lines.charCount();
    const std::uint64_t centre = lines.rowStart(row);
    std::uint64_t from = 0;  // the text fits whole: the window starts it
    if (total > max_) from = std::min(centre > max_ / 2 ? centre - max_ / 2 : 0, total - max_);
    std::size_t first = 0;
    if (from > 0) {
        first = lines.rowAt(from);
        if (lines.rowStart(first) < from) ++first;  // whole lines only
        first = std::min(first, row);
    }
    std::size_t last = lastFitting(lines, first);
    if (last <= row) {  // a row too long to sit in the middle: it starts the window
        first = row;
        last = lastFitting(lines, row);
    }
    if (first == first_ && last == last_) return change;
    place(lines, first, last);
    return Change::Moved;
}
