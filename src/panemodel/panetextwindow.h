#pragma once
// The part of the result pane's text that a screen reader is shown: a run of
// whole lines [first(), last()) of a PaneLines, joined with '\n' (no break
// after the last), of at most maxLength() characters. A single line longer
// than that is the whole window, cut after maxLength() characters.
//
// The window is kept around a row of interest (the pane's caret, or its view
// when the caret is off screen): follow() leaves it where it is while that
// row lies in the window's middle half and otherwise moves it so that the
// row's start is near its centre (at the start or the end of the text the
// window keeps to that end and stays full). A window that has room takes the
// lines appended after it. So whatever a reader asks of the window costs at
// most maxLength() characters, however long the text, and every line of the
// text can come into it.
//
// The window holds no reference to the store: pass the same store to every
// follow() and call reset() when the store is cleared. Between the two, a
// store that only grows keeps the window's rows and offsets valid. A
// follow() that finds as many lines as the last one and the row in the
// middle costs a few comparisons.
//
// Plain C++: no Qt.
#include <cstddef>
#include <cstdint>

class PaneLines;

class PaneTextWindow {
public:
    // Characters a window holds at most by default: 256 Ki, some 3 000 to
    // 4 000 report lines.
    static constexpr std::uint64_t kMaxLength = std::uint64_t{256} * 1024;

    // maxLength > 0.
    explicit PaneTextWindow(std::uint64_t maxLength = kMaxLength) : max_(maxLength) {}

    enum class Change {
        None,   // same lines
        Grown,  // same first line, lines appended to the text came in at the end
        Moved,  // other lines: the window's text is not the old one
    };
    // Brings the window up to date with `lines` and the row of interest `row`
    // (clamped to the last line; ignored for an empty store).
    Change follow(const PaneLines& lines, std::size_t row);
    // Back to the empty window, for a cleared store.
    void reset();

    // Whether the last follow() saw as many lines as `lines` holds: if so, a
    // follow() for the same row changes nothing.
    bool seenAll(const PaneLines& lines) const;

    std::uint64_t maxLength() const { return max_; }
    std::size_t first() const { return first_; }
    std::size_t last() const { return last_; }
    // Character offset in the whole text where the window starts, and its
    // length (<= maxLength()); 0 and 0 for an empty window.
    std::uint64_t start() const { return start_; }
    std::uint64_t length() const { return length_; }

private:
    // The end of the largest window starting at row `first` (< lines.size()):
    // at least first + 1.
    std::size_t lastFitting(const PaneLines& lines, std::size_t first) const;
    void place(const PaneLines& lines, std::size_t first, std::size_t last);

    std::uint64_t max_;
    std::size_t seen_ = 0;  // lines in the store at the last follow()
    std::size_t first_ = 0;
    std::size_t last_ = 0;
    std::uint64_t start_ = 0;
    std::uint64_t length_ = 0;
};
