#pragma once
// What screen readers see of a DifferenceView: read-only multi-line text of
// the whole rows on screen, each in HexRow's text layout (offset, file 1's
// bytes in hex and as characters, " | ", the same of file 2) and joined with
// "\n". A differing byte has a '*' after its hex digits (read out as "star"),
// a byte past the end of its file is "--". The text is bounded by the
// screen: scrolling replaces it, and the view then sends a text update
// event with the old and the new text (DifferenceView::announce).
//
// The caret is the cursor byte's first hex digit, in the copy side's half
// (DifferenceView::copySide); 0 when the cursor's row is off screen. The
// selection is the view's selection clipped to the screen, from its first
// byte's hex digits to its last byte's (in the copy side's half). Setting
// the caret or the selection moves the view's cursor and selection to the
// byte at that place (the row's first byte for the offset column and the
// gaps); the text cannot be changed. Word, line and other boundaries are
// Qt's defaults over the text (it is small).
//
// Installed for every DifferenceView by create() (the view's constructor
// installs the factory). The interface lives no longer than its view.

#include "readonlytextaccessible.h"

#include <cstdint>
#include <optional>

class DifferenceView;

class DifferenceViewAccessible : public ReadOnlyTextAccessible {
public:
    explicit DifferenceViewAccessible(DifferenceView* view);

    // Factory for QAccessible::installFactory: an interface for a
    // DifferenceView, nullptr for anything else.
    static QAccessibleInterface* create(const QString& className, QObject* object);

    // The text position of byte `offset`'s first hex digit in `side`'s half
    // of the screen text of `view`; none when its row is off screen.
    static std::optional<int> positionOf(const DifferenceView& view, std::uint64_t offset,
                                         int side);

    using QAccessibleWidget::text;  // the name and description stay the widget's
    int characterCount() const override;
    QString text(int startOffset, int endOffset) const override;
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
    DifferenceView* view() const;
    // Characters of a row of the screen text with its line break.
    static int stride(const DifferenceView& v);
    // The byte at text position `position`, and its side.
    struct Byte {
        std::uint64_t offset;
        int side;
    };
    std::optional<Byte> byteAt(int position) const;
};
