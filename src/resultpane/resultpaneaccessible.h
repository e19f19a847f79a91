#pragma once
// What screen readers see of a ResultPane: read-only multi-line text whose
// characters are the pane's lines joined with "\n" (Windows-1251 bytes shown
// as their Unicode characters, one character a byte), with the pane's caret
// and its one selection. Reading asks only for the lines a call needs: no
// call builds text beyond what it returns, apart from finding the block of a
// line (see PaneLines). Offsets are ints: characters past INT_MAX (a pane of
// some 30 million lines and more) are out of reach, and characterCount()
// stops at INT_MAX - 1 (so that a loop up to and including it ends).
//
// No call returns more than kMaxTextLength characters, whatever the range
// asked for: text(0, -1) of a large pane is its first kMaxTextLength
// characters, a NoBoundary piece is cut the same way (its end offset says
// where). So every request costs a bounded time and memory, and a screen
// reader asking for everything gets an answer before the bus gives up.
// characterRect() gives a rectangle only for a character on a row on screen
// (an empty one otherwise), at a small fixed cost for one out of view: Qt's
// bridge answers a range's extents by asking for every character of it.
//
// Setting the caret or the selection moves the pane's; the text cannot be
// changed. Words are runs of non-blank characters with the blanks after
// them; lines, sentences and paragraphs are the pane's lines with their line
// break.
//
// Installed for every ResultPane by create() (ResultPane's constructor
// installs the factory). The interface lives no longer than its pane.

#include "readonlytextaccessible.h"

#include <cstdint>

class ResultPane;

class ResultPaneAccessible : public ReadOnlyTextAccessible {
public:
    // Most characters one call returns (64 Ki: about 1000 report lines).
    static constexpr int kMaxTextLength = 64 * 1024;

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
