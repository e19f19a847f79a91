/*
 * Shows a read-only, scrollable, selectable text view over lines kept as 1251 bytes in PaneLines.
 * Appended lines are batched: the first one after a refresh starts a single-shot timer, and scroll
 * ranges and repaint then happen once for the whole batch. Painting decodes only the visible rows,
 * one byte to one character, so a column is also a byte index into the stored line. The selection
 * is an anchor and a caret (TextPos); m_goalCol keeps the column for vertical moves. A 50 ms timer
 * keeps a mouse drag selecting while the pointer is outside the viewport.
 */
#include "resultpane.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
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

namespace {

// The Unicode character of every 1251 byte, looked up once.
const std::array<QChar, 256>& cp1251Chars() {
    // Built once, on the first call, by a function-local static initializer; every later call
    // returns the same table.
    static const std::array<QChar, 256> table = [] {
        std::array<QChar, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[b] = QChar(
                static_cast<char16_t>(kvirlon::Cp1251::toUnicode(static_cast<unsigned char>(b))));
        return t;
    }();
    return table;
}

// Writes exactly bytes.size() characters, so out must have room for that many; no byte is ever
// dropped or merged.
void decodeInto(std::string_view bytes, QChar* out) {
    const auto& table = cp1251Chars();
    for (const char c : bytes) *out++ = table[static_cast<unsigned char>(c)];
}

// Fixed pitch matters: the pane's metrics take one character width (that of '0') for every
// character.
QFont paneFont() {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setFamilies({QStringLiteral("DejaVu Sans Mono"), f.family()});
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setPointSize(9);
    return f;
}

}  // namespace

// updateMetrics() must come before updateScrollRanges(), which divides by m_rowHeight and
// multiplies by m_charWidth.
ResultPane::ResultPane(QWidget* parent) : QAbstractScrollArea(parent) {
    setFont(paneFont());
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setCursor(Qt::IBeamCursor);

    // Single shot: one timeout per batch of added lines; scheduleRefresh() sets it going again for
    // the next batch.
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(kRefreshDelayMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &ResultPane::refreshNow);
    // Repeating: autoScroll() runs every 50 ms until the drag ends or the pointer is back inside
    // the viewport.
    m_autoScrollTimer.setInterval(50);
    connect(&m_autoScrollTimer, &QTimer::timeout, this, &ResultPane::autoScroll);

    updateMetrics();
    updateScrollRanges();
}

// The selection and any drag are reset together with the lines, so no TextPos can point past the
// emptied storage.
void ResultPane::clear() {
    m_lines.clear();
    m_anchor = m_caret = TextPos{};
    m_goalCol = 0;
    m_dragging = false;
    m_autoScrollTimer.stop();
    // Refreshes at once rather than through the timer, so the scroll bars shrink immediately and a
    // pending refresh is cancelled.
    refreshNow();
}

void ResultPane::addLine(const std::string& line1251) {
    m_lines.addText(line1251);
    // QTimer::start() restarts a running timer, so without this check a stream of lines arriving
    // faster than kRefreshDelayMs would postpone the refresh for as long as the stream lasts.
    if (!m_refreshPending) scheduleRefresh();
}

void ResultPane::addDiff(std::uint64_t offset, std::uint8_t b1, std::uint8_t b2,
                         const kvirlon::Representations& rep) {
    m_lines.addDiff(offset, b1, b2, rep);
    if (!m_refreshPending) scheduleRefresh();
}

void ResultPane::scheduleRefresh() {
    m_refreshPending = true;
    m_refreshTimer.start();
}

// Stops the timer too, so a refresh forced early by a key, click or menu is not followed by a
// redundant one.
void ResultPane::refreshNow() {
    m_refreshPending = false;
    m_refreshTimer.stop();
    QScrollBar* v = verticalScrollBar();
    // Read before the range grows: a view at the bottom follows new lines, while any other
    // position is kept. For example, with maximum 100 and value 100, after 50 more rows the value
    // becomes 150.
    const bool followEnd = v->value() == v->maximum();
    updateScrollRanges();
    if (followEnd) v->setValue(v->maximum());
    viewport()->update();
}

qsizetype ResultPane::lineCount() const {
    return static_cast<qsizetype>(m_lines.size());
}

// A row outside 0..lineCount()-1 gives an empty string rather than touching storage.
QString ResultPane::lineText(qsizetype row) const {
    if (row < 0 || row >= lineCount()) return {};
    PaneLines::Scratch scratch;
    return decode(m_lines.line(static_cast<std::size_t>(row), scratch));
}

// The string is created uninitialized and then filled completely by decodeInto().
QString ResultPane::decode(std::string_view bytes) const {
    QString s(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    decodeInto(bytes, s.data());
    return s;
}

// row must lie in 0..lineCount()-1; unlike lineText() there is no range check here.
qsizetype ResultPane::lineLength(qsizetype row) const {
    return static_cast<qsizetype>(m_lines.lineLength(static_cast<std::size_t>(row)));
}

bool ResultPane::hasSelection() const {
    return m_anchor != m_caret;
}

// Works in two passes: first it sums the exact length, so the string is allocated once, then it
// decodes each row into place. For example, from {2,3} to {4,1} with rows 2 and 3 of lengths 10
// and 7: total = 1-3 + 11 + 8 = 17, which is 7 characters + newline, 7 + newline, and 1.
QString ResultPane::selectedText() const {
    if (!hasSelection()) return {};
    const TextPos from = std::min(m_anchor, m_caret);
    const TextPos to = std::max(m_anchor, m_caret);

    qsizetype total = to.col - from.col;
    for (qsizetype r = from.row; r < to.row; ++r) total += lineLength(r) + 1;

    QString text(total, Qt::Uninitialized);
    QChar* out = text.data();
    PaneLines::Scratch scratch;
    for (qsizetype r = from.row; r <= to.row; ++r) {
        // The returned view may point into scratch, so each row is decoded before the next line()
        // call reuses it.
        std::string_view bytes = m_lines.line(static_cast<std::size_t>(r), scratch);
        const auto begin = r == from.row ? static_cast<std::size_t>(from.col) : 0;
        const auto end = r == to.row ? static_cast<std::size_t>(to.col) : bytes.size();
        bytes = bytes.substr(begin, end - begin);
        decodeInto(bytes, out);
        out += bytes.size();
        if (r != to.row) *out++ = QLatin1Char('\n');
    }
    return text;
}

std::size_t ResultPane::storageBytes() const {
    return m_lines.bytesUsed();
}

QSize ResultPane::sizeHint() const {
    return {320, 160};
}

void ResultPane::selectAll() {
    if (m_refreshPending) refreshNow();
    m_anchor = TextPos{};
    m_caret = endPos();
    viewport()->update();
}

void ResultPane::copy() {
    if (hasSelection()) QApplication::clipboard()->setText(selectedText());
}

// Geometry -----------------------------------------------------------------

void ResultPane::updateMetrics() {
    // Row height is at least 1 so that visibleRows() and posAt() never divide by zero.
    const QFontMetricsF fm(font());
    m_charWidth = fm.horizontalAdvance(QLatin1Char('0'));
    m_rowHeight = std::max(1, static_cast<int>(std::ceil(fm.height())));
    m_ascent = static_cast<int>(std::ceil(fm.ascent()));
}

qsizetype ResultPane::visibleRows() const {
    // At least 1, so the page step and PageUp/PageDown always move by one row or more.
    return std::max(1, viewport()->height() / m_rowHeight);
}

// The vertical range counts rows and the horizontal range counts pixels. For example, 1000 rows
// with 30 visible give a vertical range of 0..970.
void ResultPane::updateScrollRanges() {
    // Rows beyond INT_MAX (more than 32 GB of lines) are out of the bar's reach.
    const qsizetype rows = lineCount();
    const qsizetype page = visibleRows();
    QScrollBar* v = verticalScrollBar();
    v->setRange(
        0, static_cast<int>(std::min<qsizetype>(std::max<qsizetype>(0, rows - page), INT_MAX)));
    v->setPageStep(static_cast<int>(page));
    v->setSingleStep(1);

    // The width of the longest stored line plus both margins and two spare pixels; PaneLines
    // tracks the longest length, so no line is measured here.
    const int contentWidth =
        static_cast<int>(std::ceil(static_cast<double>(m_lines.longestLength()) * m_charWidth)) +
        2 * kTextMargin + 2;
    QScrollBar* h = horizontalScrollBar();
    h->setRange(0, std::max(0, contentWidth - viewport()->width()));
    h->setPageStep(viewport()->width());
    h->setSingleStep(std::max(1, static_cast<int>(m_charWidth)));
}

// The position after the last character of the last row; with no lines this is {0,0}.
ResultPane::TextPos ResultPane::endPos() const {
    if (m_lines.empty()) return {};
    const qsizetype last = lineCount() - 1;
    return {last, lineLength(last)};
}

// Returns {0,0} when the pane is empty.
ResultPane::TextPos ResultPane::posAt(const QPoint& p) const {
    if (m_lines.empty()) return {};
    // floor makes a point above the viewport give a negative row offset, so dragging upward
    // selects and scrolls toward earlier rows before the clamp.
    const qsizetype rowInView =
        static_cast<qsizetype>(std::floor(static_cast<double>(p.y()) / m_rowHeight));
    const qsizetype row =
        std::clamp<qsizetype>(verticalScrollBar()->value() + rowInView, 0, lineCount() - 1);
    const double x = p.x() + horizontalScrollBar()->value() - kTextMargin;
    // Rounds to the nearest character boundary. With a width of 7, x = 10 gives 1.43 and so column
    // 1, while x = 11 gives 1.57 and so column 2. A click past the end of a line lands at its end.
    const auto col = static_cast<qsizetype>(std::lround(std::max(0.0, x) / m_charWidth));
    return {row, std::min(col, lineLength(row))};
}

// Scrolls only as far as needed: a row above the view becomes the top row, a row below becomes the
// bottom row, and the horizontal bar moves likewise.
void ResultPane::ensureVisible(TextPos pos) {
    QScrollBar* v = verticalScrollBar();
    const qsizetype page = visibleRows();
    if (pos.row < v->value())
        v->setValue(static_cast<int>(std::min<qsizetype>(pos.row, INT_MAX)));
    else if (pos.row >= v->value() + page)
        v->setValue(static_cast<int>(std::min<qsizetype>(pos.row - page + 1, INT_MAX)));

    QScrollBar* h = horizontalScrollBar();
    const int x = static_cast<int>(std::lround(pos.col * m_charWidth));
    // One character width is kept back, so a caret after the last character still shows inside the
    // view.
    const int room = viewport()->width() - 2 * kTextMargin - static_cast<int>(m_charWidth);
    if (x < h->value())
        h->setValue(x);
    else if (x > h->value() + room)
        h->setValue(x - room);
}

// Without extend the anchor follows the caret, which collapses the selection to an empty one.
void ResultPane::moveCaret(TextPos to, bool extend) {
    m_caret = to;
    if (!extend) m_anchor = to;
    ensureVisible(to);
    viewport()->update();
}

// Events --------------------------------------------------------------------

void ResultPane::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRanges();
}

// The whole viewport is repainted, since paintEvent draws everything from the current scroll-bar
// values.
void ResultPane::scrollContentsBy(int, int) {
    viewport()->update();
}

// A new font changes the character width and row height, and the scroll ranges and painting depend
// on both.
void ResultPane::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateMetrics();
        updateScrollRanges();
        viewport()->update();
    }
}

// The caret is drawn only while the pane has focus, so gaining or losing focus needs a repaint.
void ResultPane::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void ResultPane::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// Select All and Copy are handled before the empty check; on an empty pane both end up doing
// nothing.
void ResultPane::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    // Brings the scroll ranges up to date first; otherwise ensureVisible() could not scroll to
    // rows added since the last refresh, because setValue() is clamped to the old range.
    if (m_refreshPending) refreshNow();
    if (m_lines.empty()) {
        event->ignore();
        return;
    }

    const bool extend = event->modifiers().testFlag(Qt::ShiftModifier);
    const bool control = event->modifiers().testFlag(Qt::ControlModifier);
    const qsizetype last = lineCount() - 1;
    TextPos to = m_caret;
    bool keepGoal = false;
    switch (event->key()) {
        // At column 0 the caret wraps to the end of the previous row; at the end of a row, Right
        // wraps to the start of the next.
        case Qt::Key_Left:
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
            // The goal column survives short rows. With goal 40, a row of length 10 puts the caret
            // at column 10, and a following row of length 60 puts it back at 40.
            to.col = std::min(m_goalCol, lineLength(to.row));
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
    // Any other move makes the new column the goal for later Up/Down moves.
    if (!keepGoal) m_goalCol = to.col;
    moveCaret(to, extend);
}

// A Shift-click extends from the existing anchor; a plain click starts a new, empty selection.
void ResultPane::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (m_refreshPending) refreshNow();
    const TextPos pos = posAt(event->position().toPoint());
    m_goalCol = pos.col;
    m_dragging = true;
    moveCaret(pos, event->modifiers().testFlag(Qt::ShiftModifier));
}

// m_dragPoint is kept for autoScroll(), which re-applies it while the mouse stands still outside
// the viewport.
void ResultPane::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging || !(event->buttons() & Qt::LeftButton)) return;
    m_dragPoint = event->position().toPoint();
    const TextPos pos = posAt(m_dragPoint);
    m_goalCol = pos.col;
    moveCaret(pos, true);
    if (viewport()->rect().contains(m_dragPoint))
        m_autoScrollTimer.stop();
    else if (!m_autoScrollTimer.isActive())
        m_autoScrollTimer.start();
}

void ResultPane::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_dragging = false;
    m_autoScrollTimer.stop();
}

// While the pointer stays k rows below the last full visible row, each tick advances the view by k
// + 1 rows, so the farther the pointer, the faster the scroll.
void ResultPane::autoScroll() {
    if (m_dragging)
        moveCaret(posAt(m_dragPoint), true);
    else
        m_autoScrollTimer.stop();
}

// A double click selects the run of non-blank characters under the mouse.
void ResultPane::mouseDoubleClickEvent(QMouseEvent* event) {
    // m_dragging is cleared, so moves that follow the double click's own press do not replace the
    // word selection. Clicking at column 2 of "ab cd" selects "ab".
    if (event->button() != Qt::LeftButton || m_lines.empty()) return;
    const TextPos pos = posAt(event->position().toPoint());
    const QString text = lineText(pos.row);
    qsizetype from = pos.col;
    qsizetype to = pos.col;
    while (from > 0 && !text[from - 1].isSpace()) --from;
    while (to < text.size() && !text[to].isSpace()) ++to;
    m_anchor = {pos.row, from};
    m_goalCol = to;
    m_dragging = false;
    moveCaret({pos.row, to}, true);
}

// Any pending refresh is applied first, so Select All covers the lines currently shown. The
// shortcuts are only displayed in the menu; keyPressEvent handles the keys themselves.
void ResultPane::contextMenuEvent(QContextMenuEvent* event) {
    if (m_refreshPending) refreshNow();
    QMenu menu(this);
    QAction* copyAction = menu.addAction(QStringLiteral("Копировать"), this, &ResultPane::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(hasSelection());
    menu.addSeparator();
    QAction* allAction =
        menu.addAction(QStringLiteral("Выделить всё"), this, &ResultPane::selectAll);
    allAction->setShortcut(QKeySequence::SelectAll);
    allAction->setEnabled(!m_lines.empty());
    menu.exec(event->globalPos());
}

// Painting ------------------------------------------------------------------

void ResultPane::paintEvent(QPaintEvent*) {
    // One row more than fits is drawn, for a partly visible last row; when the pane is empty, rows
    // is not positive and nothing is drawn.
    QPainter p(viewport());
    p.setFont(font());
    const QPalette& pal = palette();
    const qsizetype first = verticalScrollBar()->value();
    const qsizetype rows =
        std::min<qsizetype>(viewport()->height() / m_rowHeight + 1, lineCount() - first);
    const double x0 = kTextMargin - horizontalScrollBar()->value();
    const TextPos selFrom = std::min(m_anchor, m_caret);
    const TextPos selTo = std::max(m_anchor, m_caret);

    PaneLines::Scratch scratch;
    for (qsizetype i = 0; i < rows; ++i) {
        const qsizetype row = first + i;
        const QString text = decode(m_lines.line(static_cast<std::size_t>(row), scratch));
        const int top = static_cast<int>(i) * m_rowHeight;
        const QPointF baseline(x0, top + m_ascent);
        p.setPen(pal.color(QPalette::Text));
        p.drawText(baseline, text);

        // Selected text is drawn a second time, clipped to the band, in the highlight colours, so
        // the highlighted glyphs sit exactly on the plain ones.
        if (hasSelection() && row >= selFrom.row && row <= selTo.row) {
            const qsizetype c0 = row == selFrom.row ? selFrom.col : 0;
            // A selected line break shows as one highlighted cell after the text.
            const qsizetype c1 = row == selTo.row ? selTo.col : text.size() + 1;
            const QRectF band(x0 + c0 * m_charWidth, top, (c1 - c0) * m_charWidth, m_rowHeight);
            p.save();
            p.setClipRect(band);
            p.fillRect(band, pal.color(QPalette::Highlight));
            p.setPen(pal.color(QPalette::HighlightedText));
            p.drawText(baseline, text);
            p.restore();
        }
    }

    // The caret is a 1-pixel bar before column m_caret.col, drawn only when its row is in view.
    if (hasFocus() && m_caret.row >= first && m_caret.row < first + rows) {
        const double x = x0 + m_caret.col * m_charWidth;
        const int top = static_cast<int>(m_caret.row - first) * m_rowHeight;
        p.fillRect(QRectF(x, top, 1, m_rowHeight), pal.color(QPalette::Text));
    }
}
