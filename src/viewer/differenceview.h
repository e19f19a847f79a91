#pragma once
// The two files side by side, 16 bytes a row (HexRow's layout): an offset
// column, then for each file the bytes in hex and as characters (1251, or
// 866). Differing bytes are drawn on a coloured ground in bold and
// underlined (the underline and weight tell them apart without colour);
// bytes past the end of the shorter file are "--" on a grey ground. The
// cursor byte is boxed in both files. Selected bytes (ByteSelection) stand
// on the palette's highlight ground in both files, a differing one still
// bold and underlined.
//
// Only the rows on screen are read (DifferenceFinder::read), when the first
// row or the size changes; painting only paints. The vertical scroll bar
// covers every row of the longer file through ScrollMap.
//
// Keys: arrows move the cursor by a byte or a row, PgUp/PgDn by a screen,
// Home/End (and Ctrl+Home/End) to the first / last byte, and with Shift
// they extend the selection; F3 or Alt+Down finds the next difference,
// Shift+F3 or Alt+Up the previous one; Escape cancels a search (or the
// building of aligned rows, below); F8 switches
// the characters between 1251 and 866; the menu key or Shift+F10 opens
// the context menu at the cursor. Ctrl+C copies the selected bytes (the
// cursor's byte when nothing is selected) of the copy side as hex,
// Ctrl+Shift+C the rows they are on as text (SelectionText); the context
// menu has both, for either file. The copy side is the file last clicked
// in, file 1 at first. A larger selection than SelectionText's limits is
// not copied: the status line says so. The wheel scrolls three rows a
// notch, a click puts the cursor on a byte (Shift+click extends the
// selection), a drag selects.
//
// Screen readers get the rows on screen as text (differenceviewaccessible.h).
//
// A search runs in slices of at most kSliceMs from a timer, so the window
// stays responsive; after kProgressAfterMs the status shows how far it
// has come. The files are checked for changes on disk every second.
//
// Aligned rows (setAligned): the rows follow an AlignmentMap instead of the
// offsets, 16 slots a row, each file's part with its own offset column (its
// first byte in the row); a byte inserted into one file stands against
// "--" on a grey ground in the other. The map is built in slices from a
// timer too, the rows known so far shown meanwhile and the status showing
// the share of file 1 aligned; Escape cancels it (and aligned rows go off).
// The cursor is then a slot, F3 and Shift+F3 find differences among the
// slots (an inserted or deleted run counts once), and turning the rows on
// or off keeps the cursor on the same byte of file 1. A search for the next
// difference that reaches the end of the slots known so far drives the
// alignment on and goes on searching until the alignment has reached the end.
//
// Once the files are shown, a DifferenceCount counts their differences on a
// thread of its own; a timer looks at its progress every kCountPollMs, and
// the status line says which difference the cursor is on ("различие k из N",
// N growing while the count runs). The same pass gives the overview marks
// (overviewMarks(); in aligned rows the map's, by file 1's offset). A status
// message stays until the cursor moves.

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "alignmentmap.h"
#include "bytesearch.h"
#include "byteselection.h"
#include "differencecount.h"
#include "differencefinder.h"
#include "differencesearch.h"
#include "hexrow.h"
#include "selectiontext.h"

class QAction;

class DifferenceView : public QAbstractScrollArea {
    Q_OBJECT

public:
    static constexpr int kSliceMs = 20;
    static constexpr int kProgressAfterMs = 300;
    static constexpr int kChangeCheckMs = 1000;
    static constexpr std::uint64_t kStepBytes = 2 << 20;  // searched between looks at the clock
    static constexpr int kTextMargin = 4;
    static constexpr int kCountPollMs = 100;

    // The view shows the files of `finder`, which must be open (or be
    // opened before the next call) and outlive the view.
    explicit DifferenceView(kvirlon::DifferenceFinder& finder, QWidget* parent = nullptr);
    // Stops the count's thread.
    ~DifferenceView() override;

    // Shows the files from the start again (after the finder was opened),
    // the cursor at `offset` (clamped to the last byte).
    void reset(std::uint64_t offset);

    // The cursor's offset, or its slot in aligned rows.
    std::uint64_t cursor() const { return selection_.cursor(); }
    const kvirlon::ByteSelection& selection() const { return selection_; }
    // The file whose bytes Ctrl+C copies: 0 for file 1, 1 for file 2.
    int copySide() const { return copySide_; }
    std::uint64_t topRow() const { return top_; }
    // Whole rows the viewport shows (at least 1).
    int pageRows() const;
    bool dos866() const { return dos866_; }
    void setDos866(bool on);

    // Puts the cursor on `offset` (clamped; file 1's, in aligned rows) and
    // scrolls its row into view; with `extend` the selection runs from its
    // anchor to there, otherwise nothing stays selected.
    void goTo(std::uint64_t offset, bool extend = false);
    // Puts the cursor on byte `offset` of file side + 1 (in offset rows the
    // same offset either way); false, with the cursor on the last byte, when
    // the file has no byte there.
    bool goToFileOffset(int side, std::uint64_t offset);
    void findNext();
    void findPrevious();
    bool searching() const { return search_.has_value() || byteSearch_.has_value(); }
    // Searches for `pattern` in the files `where` says, forward from the
    // byte after the cursor or backward from the cursor, in slices as the
    // difference search; a match is selected, the cursor on its first byte
    // (and the copy side its file). In aligned rows the offsets are file 1's
    // (file 2's when searching file 2 only).
    void findBytes(const std::string& pattern, kvirlon::ByteSearch::Where where, bool forward);
    void cancelSearch();
    // Rows aligned across inserted and deleted bytes, or by offset.
    void setAligned(bool on);
    bool aligned() const { return aligned_; }
    // The alignment map is being built.
    bool aligning() const;
    // File 1's byte at the cursor (in aligned rows in a gap: its next one).
    std::uint64_t cursorOffset1() const;
    // Stops building the map; aligned rows go off.
    void cancelAlignment();

    // The overview of the differences in `parts` (> 0) equal parts of the
    // files (OverviewBuckets kinds), the parts the screen shows, and going
    // to a part's first byte.
    std::vector<std::uint8_t> overviewMarks(std::size_t parts) const;
    std::pair<int, int> screenParts(int parts) const;
    void goToPart(int part, int parts);
    // The background count is over (done, failed or not started).
    bool countDone() const;
    // Which difference the cursor is on, of how many: "Различие k из N",
    // "Различий до курсора: k из N", "Различий нет", with the count's
    // progress while it runs; empty without a count.
    QString countText() const { return countText_; }
    // The status line: cursor offset, both sizes, and the last message
    // («Различий больше нет», a search's progress, a change on disk, an error).
    QString statusText() const;
    // Row `row` (by index from the start) as text; empty past the last row.
    QString rowText(std::uint64_t row) const;
    // Copy the selection to the clipboard: the bytes of file side + 1 as
    // hex, or its rows as text; the status line says what was copied, or
    // why nothing was.
    void copyBytes(int side);
    void copyRows();

    friend class DifferenceViewAccessible;
    // The context menu's actions: bytes of file 1, of file 2, rows.
    QList<QAction*> copyActions() const { return copyActions_; }
    // Where byte `index` of a row on screen stands: the left edge of its
    // hex digits (side 0 or 1), relative to the viewport.
    QPoint hexPoint(int screenRow, int side, unsigned index) const;
    // What screen readers read (DifferenceViewAccessible): the whole rows on
    // screen (screenRows() of them) as rowText gives them, joined with "\n".
    QString screenText() const;
    int screenRows() const;

signals:
    void statusChanged();
    // The cursor went to another byte or slot.
    void cursorMoved();
    // The overview marks or the screen's place among them may have changed.
    void overviewChanged();
    void dos866Changed(bool on);
    // Aligned rows went on or off (also when a cancel or a failure ends them).
    void alignedChanged(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool event(QEvent* event) override;

private:
    struct ScreenRow {
        kvirlon::HexRow::Cells one, two;
        std::optional<std::uint64_t> offset1, offset2;  // aligned rows
    };
    // Offsets, or the known slots in aligned rows.
    std::uint64_t positions() const;
    // goTo() for a position (an offset, or a slot in aligned rows).
    void place(std::uint64_t position, bool extend = false);
    void alignSlice();
    void leaveAligned();
    QString offsetsText() const;
    std::uint64_t lastOffset() const;
    std::uint64_t maxTop() const;
    void moveCursor(std::int64_t delta, bool extend);
    // The byte at a point of the viewport (rows above or below the screen
    // too), or none off the bytes.
    std::optional<std::pair<std::uint64_t, int>> byteAt(QPointF point) const;
    // The cursor byte's place on the screen (the middle when off screen).
    QPoint cursorPoint() const;
    // The context menu with the copy actions, at `at` (global).
    void showCopyMenu(QPoint at);
    kvirlon::SelectionText::Reader reader();
    void setTop(std::uint64_t row);
    void updateMetrics();
    void updateBars();
    void reload();
    void startSearch(kvirlon::DifferenceSearch::Direction direction);
    void searchSlice();
    void byteSearchSlice();
    // The slot (aligned rows) or offset of byte `offset` of file side + 1.
    std::uint64_t positionOf(int side, std::uint64_t offset) const;
    // A search for the next difference that found none in the slots known
    // while they are still being aligned: steps the alignment on and starts
    // the search again where the known slots ended. True when it did.
    bool awaitAlignment();
    void checkForChanges();
    void setMessage(const QString& message);
    void startCount();
    void stopCount();
    void pollCount();
    void updateCountText();
    bool cursorOnDifference();
    // Tells screen readers of a new screen text (a text update event with
    // the old and the new text) and of the caret.
    void announce();

    kvirlon::DifferenceFinder& finder_;
    std::unique_ptr<kvirlon::AlignmentMap> map_;
    bool aligned_ = false;
    std::optional<std::uint64_t> pendingOffset1_;  // the cursor's byte, once aligned
    QTimer alignTimer_;
    std::uint64_t top_ = 0;
    kvirlon::ByteSelection selection_;
    int copySide_ = 0;
    QList<QAction*> copyActions_;
    // Set by reset(): the cursor's row is placed again when the size changes,
    // until the user moves or scrolls.
    bool placeOnResize_ = false;
    bool dos866_ = false;
    bool changed_ = false;
    int digits_ = 8;
    std::vector<ScreenRow> screen_;  // the rows from top_ on, as last read
    double charWidth_ = 8;
    int rowHeight_ = 16;
    int ascent_ = 12;
    std::optional<kvirlon::DifferenceSearch> search_;
    QTimer searchTimer_;
    std::optional<kvirlon::ByteSearch> byteSearch_;
    QTimer byteTimer_;
    QElapsedTimer searchClock_;
    QTimer changeTimer_;
    QString message_;
    QString countText_;
    std::unique_ptr<kvirlon::DifferenceCount> count_;
    std::thread countThread_;
    std::atomic<bool> stopCount_{false};
    QTimer countTimer_;
    QString announced_;  // the screen text screen readers were last told of
};
