/*
 * Keeps report lines as Windows-1251 bytes in PaneLines and turns only what is drawn, copied or
 * shown to screen readers into QChars, through a 256-entry table built once. Appends only touch
 * the store and start a single-shot timer; refreshNow then resets the scroll ranges, keeps the
 * view on the last row if it was there, repaints, and lets the screen-reader text window follow
 * the view. The selection is the pair anchor_ and caret_; key, mouse and double-click handling all
 * end in moveCaret, which scrolls the caret into view, repaints, moves the text window and
 * announces caret and selection. Text offsets count each line plus one "\n" between lines, so
 * offsetOf, posOfOffset, textBetween and selectionLength agree on every character count.
 */
#include "resultpane.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "cp1251.h"
#include "fixedfont.h"
#include "resultpaneaccessible.h"

namespace {

// The Unicode character of every 1251 byte, looked up once.
const std::array<QChar, 256>& cp1251Chars() {
    // Built on the first call inside a function-local static; every later call returns the same
    // table.
    static const std::array<QChar, 256> table = [] {
        std::array<QChar, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[b] = QChar(
                static_cast<char16_t>(kvirlon::Cp1251::toUnicode(static_cast<unsigned char>(b))));
        return t;
    }();
    return table;
}

// out must have room for bytes.size() QChars: each byte becomes exactly one QChar, which is why a
// byte index in a line is also its display column.
void decodeInto(std::string_view bytes, QChar* out) {
    const auto& table = cp1251Chars();
    for (const char c : bytes) *out++ = table[static_cast<unsigned char>(c)];
}

}  // namespace

ResultPane::ResultPane(QWidget* parent) : QAbstractScrollArea(parent) {
    // The static initializer runs once per process, so the factory is installed once however many
    // panes are created; the comma expression only supplies the true.
    static const bool accessibleInstalled =
        (QAccessible::installFactory(&ResultPaneAccessible::create), true);
    (void)accessibleInstalled;
    setFont(FixedFont::font());
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setCursor(Qt::IBeamCursor);

    // Single-shot, and started only when no refresh is pending, so a burst of appends costs one
    // refresh at most every 40 ms instead of one per line.
    refreshTimer_.setSingleShot(true);
    refreshTimer_.setInterval(kRefreshDelayMs);
    connect(&refreshTimer_, &QTimer::timeout, this, &ResultPane::refreshNow);
    autoScrollTimer_.setInterval(50);
    connect(&autoScrollTimer_, &QTimer::timeout, this, &ResultPane::autoScroll);

    // Metrics come first because the scroll ranges are computed from charWidth_ and rowHeight_.
    updateMetrics();
    updateScrollRanges();
}

void ResultPane::clear() {
    // The text screen readers were shown has to be captured before lines_ is emptied, because
    // windowText reads it from lines_.
    const bool announce = QAccessible::isActive() && textWindow_.length() > 0;
    const QString shown = announce ? windowText(textWindow_) : QString();
    lines_.clear();
    textWindow_.reset();
    anchor_ = caret_ = TextPos{};
    goalCol_ = 0;
    dragging_ = false;
    autoScrollTimer_.stop();
    // Brings the scroll ranges down to an empty pane and repaints at once, dropping any refresh
    // still pending.
    refreshNow();
    if (announce) {
        QAccessibleTextRemoveEvent removed(this, 0, shown);
        QAccessible::updateAccessibility(&removed);
    }
}

void ResultPane::addLine(const std::string& line1251) {
    lines_.addText(line1251);
    // The timer is not restarted while one is pending; restarting it per line would keep delaying
    // the refresh for as long as lines kept arriving.
    if (!refreshPending_) scheduleRefresh();
}

void ResultPane::addDiff(std::uint64_t offset, std::uint8_t b1, std::uint8_t b2,
                         const kvirlon::Representations& rep) {
    lines_.addDiff(offset, b1, b2, rep);
    if (!refreshPending_) scheduleRefresh();
}

void ResultPane::addDiffs(std::span<const kvirlon::Difference> diffs,
                          const kvirlon::Representations& rep) {
    if (diffs.empty()) return;
    lines_.addDiffs(diffs, rep);
    if (!refreshPending_) scheduleRefresh();
}

void ResultPane::scheduleRefresh() {
    refreshPending_ = true;
    refreshTimer_.start();
}

void ResultPane::refreshNow() {
    refreshPending_ = false;
    refreshTimer_.stop();
    QScrollBar* v = verticalScrollBar();
    // Read before the range grows: with value and maximum both 100 and 50 rows appended, the
    // maximum becomes 150 and the view moves to 150; a view scrolled up to 40 stays at 40.
    const bool followEnd = v->value() == v->maximum();
    updateScrollRanges();
    if (followEnd) v->setValue(v->maximum());
    viewport()->update();
    // After the ranges, so the text window can take in the lines that were just appended.
    followView();
}

qsizetype ResultPane::lineCount() const {
    return static_cast<qsizetype>(lines_.size());
}

QString ResultPane::lineText(qsizetype row) const {
    if (row < 0 || row >= lineCount()) return {};
    PaneLines::Scratch scratch;
    // The returned view is decoded while scratch is still alive, since lines_.line is given
    // scratch to work with.
    return decode(lines_.line(static_cast<std::size_t>(row), scratch));
}

QString ResultPane::decode(std::string_view bytes) const {
    // Left uninitialized because decodeInto writes every one of its bytes.size() characters.
    QString s(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    decodeInto(bytes, s.data());
    return s;
}

qsizetype ResultPane::lineLength(qsizetype row) const {
    return static_cast<qsizetype>(lines_.lineLength(static_cast<std::size_t>(row)));
}

bool ResultPane::hasSelection() const {
    return anchor_ != caret_;
}

std::uint64_t ResultPane::selectionLength() const {
    // The difference of offsets counts one character for each line break crossed.
    return offsetOf(std::max(anchor_, caret_)) - offsetOf(std::min(anchor_, caret_));
}

QString ResultPane::selectedText() const {
    if (!hasSelection()) return {};
    return textBetween(std::min(anchor_, caret_), std::max(anchor_, caret_));
}

QString ResultPane::textBetween(TextPos from, TextPos to) const {
    const auto total = static_cast<qsizetype>(offsetOf(to) - offsetOf(from));

    QString text(total, Qt::Uninitialized);
    QChar* out = text.data();
    PaneLines::Scratch scratch;
    for (qsizetype r = from.row; r <= to.row; ++r) {
        std::string_view bytes = lines_.line(static_cast<std::size_t>(r), scratch);
        const auto begin = r == from.row ? static_cast<std::size_t>(from.col) : 0;
        const auto end = r == to.row ? static_cast<std::size_t>(to.col) : bytes.size();
        bytes = bytes.substr(begin, end - begin);
        decodeInto(bytes, out);
        out += bytes.size();
        if (r != to.row) *out++ = QLatin1Char('\n');
    }
    return text;
}

std::uint64_t ResultPane::offsetOf(TextPos pos) const {
    if (lines_.empty()) return 0;
    // Offset of the line's first character plus the column; an empty store has only offset 0.
    return lines_.rowStart(static_cast<std::size_t>(pos.row)) + static_cast<std::uint64_t>(pos.col);
}

ResultPane::TextPos ResultPane::posOfOffset(std::uint64_t offset) const {
    // Any offset at or past the character count clamps to the end of the last line.
    if (offset >= lines_.charCount()) return endPos();
    const std::size_t row = lines_.rowAt(offset);
    return {static_cast<qsizetype>(row), static_cast<qsizetype>(offset - lines_.rowStart(row))};
}

std::size_t ResultPane::storageBytes() const {
    return lines_.bytesUsed();
}

QSize ResultPane::sizeHint() const {
    return {320, 160};
}

void ResultPane::selectAll() {
    // A pending refresh is run first so scroll ranges and the text window cover every stored line
    // before the caret jumps to the end.
    if (refreshPending_) refreshNow();
    anchor_ = TextPos{};
    caret_ = endPos();
    viewport()->update();
    caretMoved();
}

void ResultPane::copy() {
    if (!hasSelection()) return;
    const std::uint64_t length = selectionLength();
    // Compared as 64-bit counts, so a selection too long to fit a QString is refused before any
    // text is built.
    if (length > static_cast<std::uint64_t>(kMaxCopyLength)) {
        emit copyRefused(length);
        return;
    }
    QApplication::clipboard()->setText(selectedText());
}

// Geometry -----------------------------------------------------------------

void ResultPane::updateMetrics() {
    const QFontMetricsF fm(font());
    // The width of '0' is used as the width of every cell, relying on the fixed-pitch font set in
    // the constructor.
    charWidth_ = fm.horizontalAdvance(QLatin1Char('0'));
    // At least 1, so the divisions by rowHeight_ in visibleRows, posAt and paintEvent never divide
    // by zero.
    rowHeight_ = std::max(1, static_cast<int>(std::ceil(fm.height())));
    ascent_ = static_cast<int>(std::ceil(fm.ascent()));
}

qsizetype ResultPane::visibleRows() const {
    // At least one row, so a page step and PageUp/PageDown always move even in a viewport shorter
    // than a row.
    return std::max(1, viewport()->height() / rowHeight_);
}

void ResultPane::updateScrollRanges() {
    // Rows beyond INT_MAX (more than 32 GB of lines) are out of the bar's reach.
    const qsizetype rows = lineCount();
    const qsizetype page = visibleRows();
    QScrollBar* v = verticalScrollBar();
    // The largest value puts the last row at the bottom: 100 rows with 20 visible give the range 0
    // to 80.
    v->setRange(
        0, static_cast<int>(std::min<qsizetype>(std::max<qsizetype>(0, rows - page), INT_MAX)));
    v->setPageStep(static_cast<int>(page));
    v->setSingleStep(1);

    // Longest line times the cell width plus a margin on each side and 2 pixels: 80 characters of
    // 8 pixels give 646.
    const int contentWidth =
        static_cast<int>(std::ceil(static_cast<double>(lines_.longestLength()) * charWidth_)) +
        2 * kTextMargin + 2;
    QScrollBar* h = horizontalScrollBar();
    h->setRange(0, std::max(0, contentWidth - viewport()->width()));
    h->setPageStep(viewport()->width());
    h->setSingleStep(std::max(1, static_cast<int>(charWidth_)));
}

ResultPane::TextPos ResultPane::endPos() const {
    if (lines_.empty()) return {};
    const qsizetype last = lineCount() - 1;
    // The place after the last character of the last line.
    return {last, lineLength(last)};
}

ResultPane::TextPos ResultPane::posAt(const QPoint& p) const {
    if (lines_.empty()) return {};
    // floor keeps a point above the viewport negative, so a drag above the top reaches the rows
    // before the first visible one (clamped at row 0).
    const qsizetype rowInView =
        static_cast<qsizetype>(std::floor(static_cast<double>(p.y()) / rowHeight_));
    const qsizetype row =
        std::clamp<qsizetype>(verticalScrollBar()->value() + rowInView, 0, lineCount() - 1);
    const double x = p.x() + horizontalScrollBar()->value() - kTextMargin;
    // Rounding lands a click past the middle of a cell after that character: with 8-pixel cells, x
    // = 13 gives 1.625, column 2; the column is then held to the line's length.
    const auto col = static_cast<qsizetype>(std::lround(std::max(0.0, x) / charWidth_));
    return {row, std::min(col, lineLength(row))};
}

void ResultPane::ensureVisible(TextPos pos) {
    QScrollBar* v = verticalScrollBar();
    const qsizetype page = visibleRows();
    // Scrolls as little as possible: with 20 rows visible from row 0, row 25 makes row 6 the top
    // so that row 25 is the bottom one.
    if (pos.row < v->value())
        v->setValue(static_cast<int>(std::min<qsizetype>(pos.row, INT_MAX)));
    else if (pos.row >= v->value() + page)
        v->setValue(static_cast<int>(std::min<qsizetype>(pos.row - page + 1, INT_MAX)));

    QScrollBar* h = horizontalScrollBar();
    const int x = static_cast<int>(std::lround(static_cast<double>(pos.col) * charWidth_));
    // One cell less than the text width, so the caret at column x still has its cell in view.
    const int room = viewport()->width() - 2 * kTextMargin - static_cast<int>(charWidth_);
    if (x < h->value())
        h->setValue(x);
    else if (x > h->value() + room)
        h->setValue(x - room);
}

void ResultPane::moveCaret(TextPos to, bool extend) {
    caret_ = to;
    // Without extend the anchor follows the caret and the selection collapses.
    if (!extend) anchor_ = to;
    ensureVisible(to);
    viewport()->update();
    caretMoved();
}

void ResultPane::caretMoved() {
    followTextWindow(caret_.row, true);
    announceCaret();
}

void ResultPane::followView() {
    const qsizetype top = verticalScrollBar()->value();
    const qsizetype rows = visibleRows();
    // Rows visible from top are top to top + rows - 1; otherwise the window centres on the middle
    // visible row.
    const bool caretShown = caret_.row >= top && caret_.row < top + rows;
    // Following the caret is told as a caret move is (scrolling to the caret
    // comes before the move's own news); following the view only while the
    // pane has the focus.
    if (followTextWindow(caretShown ? caret_.row : top + rows / 2, caretShown || hasFocus()))
        announceCaret();
}

bool ResultPane::followTextWindow(qsizetype row, bool announce) {
    // The old window is kept so the update event can carry the text it replaced.
    const PaneTextWindow before = textWindow_;
    if (textWindow_.follow(lines_, static_cast<std::size_t>(std::max<qsizetype>(row, 0))) !=
        PaneTextWindow::Change::Moved)
        return false;
    if (!announce || !QAccessible::isActive()) return true;
    QAccessibleTextUpdateEvent moved(this, 0, windowText(before), windowText(textWindow_));
    // A caret outside the new window is reported at offset 0.
    moved.setCursorPosition(std::max(windowOffset(caret_), 0));
    QAccessible::updateAccessibility(&moved);
    return true;
}

void ResultPane::announceCaret() {
    if (!QAccessible::isActive()) return;
    // -1 when the caret is outside the window: no cursor event then, but the selection is still
    // sent.
    const int caret = windowOffset(caret_);
    if (caret >= 0) {
        QAccessibleTextCursorEvent cursor(this, caret);
        QAccessible::updateAccessibility(&cursor);
    }
    // from and to start equal, so when windowSelection finds nothing in the window the event
    // carries an empty selection at the caret.
    int from = std::max(caret, 0);
    int to = from;
    windowSelection(&from, &to);
    QAccessibleTextSelectionEvent selection(this, from, to);
    QAccessible::updateAccessibility(&selection);
}

QString ResultPane::windowText(const PaneTextWindow& window) const {
    if (window.length() == 0) return {};
    return textBetween(posOfOffset(window.start()), posOfOffset(window.start() + window.length()));
}

int ResultPane::windowOffset(TextPos pos) const {
    const std::uint64_t at = offsetOf(pos);
    // An offset equal to the window's end still counts as inside: that is the place after its last
    // character.
    if (lines_.empty() || at < textWindow_.start() ||
        at > textWindow_.start() + textWindow_.length())
        return -1;
    return static_cast<int>(at - textWindow_.start());
}

bool ResultPane::windowSelection(int* from, int* to) const {
    if (!hasSelection()) return false;
    const std::uint64_t start = textWindow_.start();
    const std::uint64_t end = start + textWindow_.length();
    // The selection is clipped to the window: a window at 100 to 200 and a selection at 150 to 300
    // give 50 to 100.
    const std::uint64_t low = std::max(offsetOf(std::min(anchor_, caret_)), start);
    const std::uint64_t high = std::min(offsetOf(std::max(anchor_, caret_)), end);
    if (low >= high) return false;
    *from = static_cast<int>(low - start);
    *to = static_cast<int>(high - start);
    return true;
}

// Events --------------------------------------------------------------------

void ResultPane::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRanges();
}

// The deltas are unused: painting and hit testing read the scroll bar values directly, so the
// whole viewport is redrawn.
void ResultPane::scrollContentsBy(int, int) {
    viewport()->update();
    followView();
}

void ResultPane::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateMetrics();
        updateScrollRanges();
        viewport()->update();
    }
}

void ResultPane::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void ResultPane::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void ResultPane::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    // Flushed before lineCount, lineLength and visibleRows are read, so caret moves see every
    // appended line.
    if (refreshPending_) refreshNow();
    if (lines_.empty()) {
        event->ignore();
        return;
    }

    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on a difference line asks for the viewer and leaves the caret; Enter elsewhere falls
    // through to the default case and is ignored.
    if (const auto offset = enter ? diffOffset(caret_.row) : std::nullopt) {
        emit diffActivated(*offset);
        return;
    }
    const bool extend = event->modifiers().testFlag(Qt::ShiftModifier);
    const bool control = event->modifiers().testFlag(Qt::ControlModifier);
    const qsizetype last = lineCount() - 1;
    TextPos to = caret_;
    bool keepGoal = false;
    switch (event->key()) {
        case Qt::Key_Left:
            // At column 0 the caret goes to the end of the previous line, crossing its line break.
            if (to.col > 0)
                --to.col;
            else if (to.row > 0)
                to = {to.row - 1, lineLength(to.row - 1)};
            break;
        case Qt::Key_Right:
            if (to.col < lineLength(to.row))
                ++to.col;
            else if (to.row < last)
                to = {to.row + 1, 0};
            break;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            const qsizetype step =
                event->key() == Qt::Key_Up || event->key() == Qt::Key_Down ? 1 : visibleRows();
            const bool up = event->key() == Qt::Key_Up || event->key() == Qt::Key_PageUp;
            to.row = std::clamp<qsizetype>(to.row + (up ? -step : step), 0, last);
            to.col = std::min(goalCol_, lineLength(to.row));
            keepGoal = true;
            break;
        }
        case Qt::Key_Home:
            to = control ? TextPos{} : TextPos{to.row, 0};
            break;
        case Qt::Key_End:
            to = control ? endPos() : TextPos{to.row, lineLength(to.row)};
            break;
        default:
            event->ignore();  // the text cannot be edited: typing does nothing here
            return;
    }
    // Any other move makes its new column the goal for later vertical moves.
    if (!keepGoal) goalCol_ = to.col;
    moveCaret(to, extend);
}

void ResultPane::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Flushed so posAt clamps against every stored row.
    if (refreshPending_) refreshNow();
    const TextPos pos = posAt(event->position().toPoint());
    goalCol_ = pos.col;
    dragging_ = true;
    // With Shift the anchor stays and the click extends the selection.
    moveCaret(pos, event->modifiers().testFlag(Qt::ShiftModifier));
}

void ResultPane::mouseMoveEvent(QMouseEvent* event) {
    // Only a drag that began with a left press in the pane moves the caret.
    if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
    dragPoint_ = event->position().toPoint();
    const TextPos pos = posAt(dragPoint_);
    goalCol_ = pos.col;
    moveCaret(pos, true);
    // The auto-scroll timer runs only while the pointer is outside the viewport.
    if (viewport()->rect().contains(dragPoint_))
        autoScrollTimer_.stop();
    else if (!autoScrollTimer_.isActive())
        autoScrollTimer_.start();
}

void ResultPane::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragging_ = false;
    autoScrollTimer_.stop();
}

void ResultPane::autoScroll() {
    // The same point is tried every 50 ms; since moveCaret scrolls to the caret, each tick reaches
    // one step further beyond the edge.
    if (dragging_)
        moveCaret(posAt(dragPoint_), true);
    else
        autoScrollTimer_.stop();
}

// A double click selects the run of non-blank characters under the mouse.
std::optional<std::uint64_t> ResultPane::diffOffset(qsizetype row) const {
    // Out-of-range rows are refused here, before the conversion to size_t.
    if (row < 0 || row >= lineCount()) return std::nullopt;
    return lines_.diffOffset(static_cast<std::size_t>(row));
}

void ResultPane::mouseDoubleClickEvent(QMouseEvent* event) {
    // With no lines there is nothing to select or activate.
    if (event->button() != Qt::LeftButton || lines_.empty()) return;
    const TextPos pos = posAt(event->position().toPoint());
    // A difference line is both activated and has its word selected.
    if (const auto offset = diffOffset(pos.row)) emit diffActivated(*offset);
    const QString text = lineText(pos.row);
    // Both ends grow over non-blank characters: in "abc def" a click at column 5 selects columns 4
    // to 7, "def"; a click between two blanks leaves an empty selection.
    qsizetype from = pos.col;
    qsizetype to = pos.col;
    while (from > 0 && !text[from - 1].isSpace()) --from;
    while (to < text.size() && !text[to].isSpace()) ++to;
    anchor_ = {pos.row, from};
    goalCol_ = to;
    // The double click ends any drag, so a later move does not stretch the selection.
    dragging_ = false;
    moveCaret({pos.row, to}, true);
}

void ResultPane::contextMenuEvent(QContextMenuEvent* event) {
    if (refreshPending_) refreshNow();
    QMenu menu(this);
    // The menu and its actions exist only while exec runs, so the lambda's this and captured
    // offset outlive every use.
    QAction* copyAction = menu.addAction(QStringLiteral("Копировать"), this, &ResultPane::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(hasSelection());
    menu.addSeparator();
    QAction* allAction =
        menu.addAction(QStringLiteral("Выделить всё"), this, &ResultPane::selectAll);
    allAction->setShortcut(QKeySequence::SelectAll);
    allAction->setEnabled(!lines_.empty());
    if (const auto offset = diffOffset(posAt(event->pos()).row)) {
        menu.addSeparator();
        menu.addAction(QStringLiteral("Просмотр различий"), this,
                       [this, at = *offset] { emit diffActivated(at); });
    }
    menu.exec(event->globalPos());
}

// Painting ------------------------------------------------------------------

void ResultPane::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.setFont(font());
    const QPalette& pal = palette();
    const qsizetype first = verticalScrollBar()->value();
    // One row more for a partly visible bottom row, but no more than the rows left; an empty store
    // draws nothing.
    const qsizetype rows =
        std::min<qsizetype>(viewport()->height() / rowHeight_ + 1, lineCount() - first);
    // Scrolling right moves column 0 left by that many pixels.
    const double x0 = kTextMargin - horizontalScrollBar()->value();
    const TextPos selFrom = std::min(anchor_, caret_);
    const TextPos selTo = std::max(anchor_, caret_);

    PaneLines::Scratch scratch;
    for (qsizetype i = 0; i < rows; ++i) {
        const qsizetype row = first + i;
        const QString text = decode(lines_.line(static_cast<std::size_t>(row), scratch));
        const int top = static_cast<int>(i) * rowHeight_;
        const QPointF baseline(x0, top + ascent_);
        p.setPen(pal.color(QPalette::Text));
        p.drawText(baseline, text);

        // Selected rows are drawn twice: the plain text, then the highlighted band with the text
        // again in the highlighted colour, clipped to the band.
        if (hasSelection() && row >= selFrom.row && row <= selTo.row) {
            const qsizetype c0 = row == selFrom.row ? selFrom.col : 0;
            // A selected line break shows as one highlighted cell after the text.
            const qsizetype c1 = row == selTo.row ? selTo.col : text.size() + 1;
            const QRectF band(x0 + static_cast<double>(c0) * charWidth_, top,
                              static_cast<double>(c1 - c0) * charWidth_, rowHeight_);
            p.save();
            p.setClipRect(band);
            p.fillRect(band, pal.color(QPalette::Highlight));
            p.setPen(pal.color(QPalette::HighlightedText));
            p.drawText(baseline, text);
            p.restore();
        }
    }

    // The caret is a 1-pixel bar drawn only while the pane has the focus and its row is among
    // those drawn.
    if (hasFocus() && caret_.row >= first && caret_.row < first + rows) {
        const double x = x0 + static_cast<double>(caret_.col) * charWidth_;
        const int top = static_cast<int>(caret_.row - first) * rowHeight_;
        p.fillRect(QRectF(x, top, 1, rowHeight_), pal.color(QPalette::Text));
    }
}
