#pragma once
// What screen readers see of a ResultPane: read-only multi-line text, the
// pane's caret and its one selection. The text is a window of the pane's
// text (see PaneTextWindow): whole lines joined with "\n" (Windows-1251 bytes
// shown as their Unicode characters, one character a byte), at most
// kMaxTextLength characters, around the caret. Offsets count from the
// window's start; characterCount() is the window's length.
//
// The window stays put while the caret moves within its middle half and is
// centred on the caret's line when it leaves that; while the caret is off
// screen it follows the view instead. The pane tells of every move a reader
// should know of: one caused by the caret (also a reader's
// setCursorPosition() or setSelection()), by clearing, or by the view while
// the pane has the focus: a text update (the old window's text removed, the
// new one's inserted) followed by the caret and the selection. A pane that
// fits in the window is shown whole; lines appended while the window has
// room come into it. So every line of any pane, however many, can be
// reached (place the caret there, or scroll it into view), where offsets of
// the whole text would stop at INT_MAX, some 30 million lines.
//
// No call holds or returns more than the window's kMaxTextLength characters,
// and none costs more than reading them; Qt's bridge answers a range's
// extents by asking characterRect() for each of its characters, so even the
// extents of the whole window cost at most kMaxTextLength small calls.
// characterRect() gives a rectangle only for a character on a row on screen
// (an empty one otherwise, or for an offset outside the window). The caret
// is -1 when it lies outside the window; the selection is the part of the
// pane's selection in the window, none when no selected character is in it.
//
// Setting the caret or the selection moves the pane's; offsets past the
// window's ends are taken as its ends. The text cannot be changed. Words
// are runs of non-blank characters with the blanks after them; lines,
// sentences and paragraphs are the pane's lines with their line break.
//
// Installed for every ResultPane by create() (ResultPane's constructor
// installs the factory). The interface lives no longer than its pane.

#include "readonlytextaccessible.h"

#include <cstdint>

#include "panetextwindow.h"

class ResultPane;

class ResultPaneAccessible : public ReadOnlyTextAccessible {
public:
    // Most characters of the window, so of one answer: 256 Ki, some 3 000 to
    // 4 000 difference lines (of at most 85 characters each).
    static constexpr int kMaxTextLength = static_cast<int>(PaneTextWindow::kMaxLength);

    explicit ResultPaneAccessible(ResultPane* pane);

    // Factory for QAccessible::installFactory: an interface for a ResultPane,
    // nullptr for anything else.
    static QAccessibleInterface* create(const QString& className, QObject* object);

    using QAccessibleWidget::text;  // the name and description stay the widget's
    int characterCount() const override;
    QString text(int startOffset, int endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                             int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                            int* endOffset) const override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    int selectionCount() const override;
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    void addSelection(int startOffset, int endOffset) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;

    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;

private:
    ResultPane* pane() const;
    // The pane's window, first brought up to date (lines appended since the
    // pane last looked come into it).
    const PaneTextWindow& textWindow() const;
    // Offset `offset` of the window as last brought up to date (taken into
    // [0, its length]) in the pane's whole text.
    std::uint64_t absolute(int offset) const;
    // The piece of `boundary` kind holding character `offset` (0 <= offset <
    // characterCount()), as [start, end).
    void segmentAt(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const;
    QString segmentText(int start, int end, int* startOffset, int* endOffset) const;
    void select(int anchor, int caret);

    // The character offsets on screen, [first, last), for the pane scrolled
    // to row `top` showing `rows` rows of `lines`.
    struct Shown {
        qsizetype top = -1;
        qsizetype rows = 0;
        qsizetype lines = 0;
        std::uint64_t first = 0;
        std::uint64_t last = 0;
    };
    mutable Shown shown_;
};
