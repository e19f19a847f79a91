#pragma once
// The read-only result pane: a virtualised, non-wrapping view of report lines
// (Windows-1251 bytes) in a fixed-pitch font, with vertical and horizontal
// scroll bars, mouse and keyboard selection, and copying to the clipboard.
//
// Lines are stored compactly (see PaneLines) and only the visible rows are
// drawn. Appending is cheap: scroll ranges and the repaint are brought up to
// date by a short timer, not per line; while the view shows the last row it
// follows the growing end. The vertical scroll bar counts rows (its value is
// the first visible row; rows past INT_MAX are beyond its reach), the
// horizontal one pixels. Bytes are shown as their Windows-1251 characters
// (Cp1251; 0x98, which has none, as U+FFFD).
//
// Keys: arrows, Home/End, PgUp/PgDn, Ctrl+Home/End move the caret (with Shift
// they extend the selection); Ctrl+A selects all; Ctrl+C or Ctrl+Insert
// copies, up to kMaxCopyLength characters: a larger selection is refused
// (copyRefused) and the clipboard keeps what it had. The context menu offers "Копировать" and
// "Выделить всё", and on a difference line «Просмотр различий»; a double
// click or Enter on a difference line asks for the viewer too
// (diffActivated). Nothing the user does changes the text.
//
// Screen readers see the pane as read-only multi-line text (see
// ResultPaneAccessible): a window of its lines joined with "\n" that follows
// the caret (or the view, while the caret is off screen), the caret and the
// selection, read piece by piece as they ask.

#include <QAbstractScrollArea>
#include <QString>
#include <QTimer>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>

#include "panelines.h"
#include "panetextwindow.h"
#include "reportlayout.h"

class ResultPane : public QAbstractScrollArea {
    Q_OBJECT

public:
    // How long appended lines may wait before scroll bars and view catch up.
    static constexpr int kRefreshDelayMs = 40;
    // Blank pixels left of column 0; column c starts c character widths further.
    static constexpr int kTextMargin = 2;

    // Most characters copy() puts on the clipboard: 2 Mi, some 32 000 lines
    // of all four columns, 4 MiB as a QString. Building them takes tens of
    // milliseconds, so a copy never holds up the window for long nor holds
    // more memory than that (the clipboard's own copies are of that size).
    static constexpr qsizetype kMaxCopyLength = qsizetype{2} * 1024 * 1024;

    explicit ResultPane(QWidget* parent = nullptr);

    // Removes every line and the selection.
    void clear();
    // Appends one line of Windows-1251 text (no line breaks in it).
    void addLine(const std::string& line1251);
    // Appends the difference line ReportLayout::diffLine(offset, b1, b2, rep),
    // stored as its values.
    void addDiff(std::uint64_t offset, std::uint8_t b1, std::uint8_t b2,
                 const kvirlon::Representations& rep);
    // Appends a difference line for each of `diffs`, in order.
    void addDiffs(std::span<const kvirlon::Difference> diffs, const kvirlon::Representations& rep);

    qsizetype lineCount() const;
    // The offset of line `row` when it is a difference line; none otherwise.
    std::optional<std::uint64_t> diffOffset(qsizetype row) const;
    // Line `row` decoded for display; an empty string when row is out of range.
    QString lineText(qsizetype row) const;

    bool hasSelection() const;
    // Characters in the selection, line breaks counted.
    std::uint64_t selectionLength() const;
    // The selected text; lines joined with "\n".
    QString selectedText() const;
    // Bytes held by the line store (for memory checks).
    std::size_t storageBytes() const;

    // Brings scroll ranges up to date with the lines appended so far now,
    // instead of at the next refresh.
    void refreshNow();

    QSize sizeHint() const override;

public slots:
    void selectAll();
    // Puts exactly the selected text on the clipboard; nothing when no
    // selection. A selection longer than kMaxCopyLength is not copied:
    // copyRefused tells its length instead.
    void copy();

signals:
    // copy() left the clipboard alone: the selection holds `length`
    // characters, more than kMaxCopyLength.
    void copyRefused(qulonglong length);
    // The user asked to see a difference line's bytes: a double click on it,
    // Enter with the caret on it, or the context menu's «Просмотр различий».
    void diffActivated(qulonglong offset);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    friend class ResultPaneAccessible;

    // A place between characters: before column `col` of line `row`.
    struct TextPos {
        qsizetype row = 0;
        qsizetype col = 0;
        friend auto operator<=>(const TextPos&, const TextPos&) = default;
    };

    // The text from `from` to `to` (from <= to), line breaks as "\n".
    QString textBetween(TextPos from, TextPos to) const;
    // Character offset of a place in the text (lines joined with "\n"), and
    // back: an offset past the end is the end.
    std::uint64_t offsetOf(TextPos pos) const;
    TextPos posOfOffset(std::uint64_t offset) const;
    // The window follows the caret that moved, and screen readers are told
    // where the caret and the selection are now.
    void caretMoved();
    // The window takes in lines appended and follows the view (the caret,
    // when it is on screen); when it moves, screen readers are told so if it
    // followed the caret or the pane has the focus. Cheap when nothing
    // changed.
    void followView();
    // Moves the window around `row` when that row left its middle; tells
    // screen readers (when `announce`) that its text changed. True when it
    // moved.
    bool followTextWindow(qsizetype row, bool announce);
    void announceCaret();
    // The text of window `window` (of the lines held now).
    QString windowText(const PaneTextWindow& window) const;
    // Offset of `pos` in the window; -1 outside it.
    int windowOffset(TextPos pos) const;
    // The part of the selection in the window, as window offsets; false when
    // no selected character is in it.
    bool windowSelection(int* from, int* to) const;

    void scheduleRefresh();
    void updateMetrics();
    void updateScrollRanges();
    QString decode(std::string_view bytes) const;
    qsizetype lineLength(qsizetype row) const;
    qsizetype visibleRows() const;
    TextPos posAt(const QPoint& viewportPoint) const;
    TextPos endPos() const;
    void moveCaret(TextPos to, bool extend);
    void ensureVisible(TextPos pos);
    void autoScroll();

    PaneLines lines_;
    // What screen readers are shown of the text (see ResultPaneAccessible).
    PaneTextWindow textWindow_;
    QTimer refreshTimer_;
    bool refreshPending_ = false;
    QTimer autoScrollTimer_;
    QPoint dragPoint_;
    bool dragging_ = false;

    TextPos anchor_;
    TextPos caret_;
    qsizetype goalCol_ = 0;

    double charWidth_ = 8;
    int rowHeight_ = 14;
    int ascent_ = 11;
};
