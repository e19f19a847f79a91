/*
 * A scroll-area widget that shows two files side by side as rows of hex bytes and characters. Rows
 * are either plain file offsets or slots of an alignment map that lines the files up across
 * shifts. reload() reads the visible rows into screen_, which paintEvent draws. Every cursor or
 * selection move goes through place(), which scrolls, repaints, announces and signals. Difference
 * search, byte search and alignment run in short time slices on zero-interval timers, so the GUI
 * keeps responding. The difference count runs on its own thread, and countTimer_ polls it.
 */
#include "differenceview.h"

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "differenceviewaccessible.h"
#include "fixedfont.h"
#include "ioerror.h"
#include "scrollmap.h"

using kvirlon::AlignmentMap;
using kvirlon::DifferenceFinder;
using kvirlon::DifferenceSearch;
using kvirlon::HexRow;
using kvirlon::RunFile;

namespace {

// Builds the read-error message. It names file 2 for Input2 and file 1 for anything else, followed
// by the system's text for the error code.
QString readError(const kvirlon::IoError& e) {
    return QStringLiteral("Ошибка чтения файла N %1: %2")
        .arg(e.file() == RunFile::Input2 ? 2 : 1)
        .arg(QString::fromLocal8Bit(std::strerror(e.err())));
}

QString hexChars(unsigned char byte) {
    static const char kDigits[] = "0123456789ABCDEF";
    // High nibble first, then low: 0xA7 gives "A7".
    const QChar pair[2] = {QLatin1Char(kDigits[byte >> 4]), QLatin1Char(kDigits[byte & 0xF])};
    return QString(pair, 2);
}

QString charOf(char32_t c) {
    // Converts one code point from UCS-4, so a character outside the basic plane becomes a
    // surrogate pair.
    return QString::fromUcs4(&c, 1);
}

}  // namespace

DifferenceView::DifferenceView(DifferenceFinder& finder, QWidget* parent)
    : QAbstractScrollArea(parent), finder_(finder) {
    setFont(FixedFont::font());
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The comma expression runs installFactory once per process, on the first view built, through
    // a function-local static.
    static const bool accessibleInstalled =
        (QAccessible::installFactory(&DifferenceViewAccessible::create), true);
    (void)accessibleInstalled;
    setAccessibleName(QStringLiteral("Байты файлов N 1 и N 2"));
    setAccessibleDescription(
        QStringLiteral("Строки на экране: смещение, байты файла N 1 в hex и символами, затем "
                       "файла N 2. Звёздочка после байта: байты файлов здесь различаются; "
                       "два минуса: байта нет, файл кончился"));
    verticalScrollBar()->setAccessibleName(QStringLiteral("Прокрутка строк"));
    horizontalScrollBar()->setAccessibleName(QStringLiteral("Прокрутка вбок"));
    // With a zero interval each slice timer fires whenever the event loop is idle. This lets a
    // long job run a slice at a time between events.
    searchTimer_.setInterval(0);
    connect(&searchTimer_, &QTimer::timeout, this, &DifferenceView::searchSlice);
    byteTimer_.setInterval(0);
    connect(&byteTimer_, &QTimer::timeout, this, &DifferenceView::byteSearchSlice);
    alignTimer_.setInterval(0);
    connect(&alignTimer_, &QTimer::timeout, this, &DifferenceView::alignSlice);
    // The change check starts at once and runs for the life of the view, even with no files open.
    changeTimer_.setInterval(kChangeCheckMs);
    connect(&changeTimer_, &QTimer::timeout, this, &DifferenceView::checkForChanges);
    changeTimer_.start();
    countTimer_.setInterval(kCountPollMs);
    connect(&countTimer_, &QTimer::timeout, this, &DifferenceView::pollCount);
    const auto addCopy = [this](const QString& text, auto&& copy) {
        auto* action = new QAction(text, this);
        connect(action, &QAction::triggered, this, copy);
        copyActions_ << action;
    };
    addCopy(QStringLiteral("Копировать байты файла N 1 (hex)"), [this] { copyBytes(0); });
    addCopy(QStringLiteral("Копировать байты файла N 2 (hex)"), [this] { copyBytes(1); });
    addCopy(QStringLiteral("Копировать строки\tCtrl+Shift+C"), [this] { copyRows(); });
    // Character width and row height must be known before pageRows() or updateBars() can give
    // sensible numbers.
    updateMetrics();
}

DifferenceView::~DifferenceView() {
    stopCount();
}

// The thread holds raw pointers to count_ and stopCount_. It must therefore be joined before
// count_ is reset or the view is destroyed; the destructor relies on this. The flag is cleared
// afterwards so the next thread starts unstopped.
void DifferenceView::stopCount() {
    countTimer_.stop();
    if (countThread_.joinable()) {
        stopCount_ = true;
        countThread_.join();
    }
    stopCount_ = false;
    count_.reset();
    countText_.clear();
}

void DifferenceView::startCount() {
    stopCount();
    if (!finder_.isOpen()) return;
    count_ = std::make_unique<kvirlon::DifferenceCount>();
    // The paths are captured by value, so the thread does not read finder_ while it runs.
    countThread_ = std::thread([count = count_.get(), one = finder_.path(RunFile::Input1),
                                two = finder_.path(RunFile::Input2),
                                stop = &stopCount_] { count->run(one, two, *stop); });
    countTimer_.start();
    updateCountText();
}

// With no count running at all, this reports done, so pollCount can stop its timer.
bool DifferenceView::countDone() const {
    if (!count_) return true;
    const kvirlon::DifferenceCount::Progress p = count_->progress();
    return p.done || p.failed;
}

// The timer also keeps running while alignment computes, since the overview then comes from the
// map.
void DifferenceView::pollCount() {
    if (countDone() && !aligning()) countTimer_.stop();
    updateCountText();
    emit overviewChanged();
    emit statusChanged();
}

// Returns whether the cursor byte is one the count treats as a difference.
bool DifferenceView::cursorOnDifference() {
    const std::uint64_t at = cursor();
    const std::uint64_t common = finder_.commonLength();
    // Past the common length, only the first byte after it counts, and only when the lengths
    // differ. It stands for the whole tail.
    if (at >= common) return at == common && finder_.longerLength() != common;
    char one = 0, two = 0;
    try {
        if (finder_.read(RunFile::Input1, at, &one, 1) != 1 ||
            finder_.read(RunFile::Input2, at, &two, 1) != 1)
            return true;  // a file cut shorter: its tail
    } catch (const kvirlon::IoError&) {
        // An unreadable byte is not reported as a difference.
        return false;
    }
    return one != two;
}

void DifferenceView::updateCountText() {
    countText_.clear();
    // In aligned rows the total comes from the alignment map's overview, with an ellipsis while
    // the alignment still runs. There is no position of the cursor among the differences.
    if (aligned_) {
        const std::uint64_t n = map_->overview().total();
        countText_ = aligning() ? QStringLiteral("Различий найдено: %1…").arg(n)
                     : n == 0   ? QStringLiteral("Различий нет")
                                : QStringLiteral("Различий: %1").arg(n);
        return;
    }
    if (!count_ || !finder_.isOpen()) return;
    const kvirlon::DifferenceCount::Progress p = count_->progress();
    // Nothing is shown if the count failed, if there is no count, or if no files are open.
    if (p.failed) return;
    std::optional<std::uint64_t> before;
    try {
        // This can be empty when the count cannot yet place the cursor. In that case only the
        // total found so far is shown.
        before = count_->countBefore(cursor(), finder_);
    } catch (const kvirlon::IoError&) {
        return;
    }
    const QString more = p.done ? QString() : QStringLiteral("… (подсчёт %1 %)").arg(p.percent());
    if (p.done && p.found == 0)
        countText_ = QStringLiteral("Различий нет");
    else if (!before)
        countText_ = QStringLiteral("Различий найдено: %1").arg(p.found) + more;
    else if (cursorOnDifference())
        countText_ = QStringLiteral("Различие %1 из %2").arg(*before + 1).arg(p.found) + more;
    else
        countText_ =
            QStringLiteral("Различий до курсора: %1 из %2").arg(*before).arg(p.found) + more;
}

// Gives one mark per part of the overview strip, from the map when aligned, otherwise from the
// count. With neither, every mark is zero.
std::vector<std::uint8_t> DifferenceView::overviewMarks(std::size_t parts) const {
    if (aligned_) return map_->overview().marks(parts);
    if (count_) return count_->marks(parts);
    return std::vector<std::uint8_t>(parts, 0);
}

// Returns the first and last overview parts covered by the visible rows. Aligned rows are measured
// in file 1 bytes, plain rows in the longer file's bytes.
std::pair<int, int> DifferenceView::screenParts(int parts) const {
    if (!finder_.isOpen()) return {0, 0};
    // The length is at least 1, so an empty file never divides by zero.
    const std::uint64_t length = std::max<std::uint64_t>(
        aligned_ ? finder_.size(RunFile::Input1) : finder_.longerLength(), 1);
    const auto partOf = [&](std::uint64_t offset) {
        // Long double keeps offset times parts from overflowing. The result is clamped to the last
        // part: a length of 1000 with 100 parts puts offset 995 at 99.5, which becomes 99.
        return static_cast<int>(std::min<long double>(
            static_cast<long double>(offset) * parts / static_cast<long double>(length),
            parts - 1));
    };
    const std::uint64_t first = HexRow::rowStart(top_);
    const std::uint64_t last = HexRow::rowStart(top_ + static_cast<std::uint64_t>(pageRows()));
    if (aligned_) return {partOf(map_->offset1From(first)), partOf(map_->offset1From(last))};
    return {partOf(first), partOf(last)};
}

void DifferenceView::goToPart(int part, int parts) {
    if (!finder_.isOpen() || parts <= 0) return;
    // A negative part is treated as part 0.
    const auto p = static_cast<std::size_t>(std::max(part, 0));
    const auto n = static_cast<std::size_t>(parts);
    if (aligned_) {
        goTo(map_->overview().partStart(p, n));
    } else if (count_) {
        goTo(count_->partStart(p, n));
    }
    setFocus(Qt::MouseFocusReason);
}

bool DifferenceView::goToFileOffset(int side, std::uint64_t offset) {
    if (!finder_.isOpen()) return false;
    // Side 1 is file 2; any other side is file 1.
    const RunFile file = side == 1 ? RunFile::Input2 : RunFile::Input1;
    const std::uint64_t size = aligned_ ? finder_.size(file) : finder_.longerLength();
    const bool inside = offset < size;
    if (aligned_) {
        // An aligned offset past the file's end goes to its last byte, and to byte 0 when the file
        // is empty. The return value still reports that the offset was outside.
        const std::uint64_t at = inside ? offset : std::max<std::uint64_t>(size, 1) - 1;
        place(side == 1 ? map_->slotOf2(at) : map_->slotOf(at));
    } else {
        // Plain rows are not clamped here; place() clamps to lastOffset().
        place(offset);
    }
    return inside;
}

// Puts the view back into its starting state for the files now open in finder_, with the cursor at
// the given offset.
void DifferenceView::reset(std::uint64_t offset) {
    searchTimer_.stop();
    search_.reset();
    byteTimer_.stop();
    byteSearch_.reset();
    alignTimer_.stop();
    // A finished map is dropped as well, because it belongs to the files open before.
    map_.reset();
    pendingOffset1_.reset();
    if (aligned_) {
        aligned_ = false;
        emit alignedChanged(false);
    }
    changed_ = false;
    message_.clear();
    // The offset column width follows the longer file, so both files' offsets fit.
    digits_ = HexRow::offsetDigits(finder_.isOpen() ? finder_.longerLength() : 0);
    top_ = 0;
    copySide_ = 0;
    // The bars must match the new length before goTo(), so the scroll position can be set.
    updateBars();
    reload();
    goTo(offset);
    // Set after goTo(), because place() clears the flag. The first resize then places the offset
    // again once the real height is known.
    placeOnResize_ = true;
    startCount();
}

int DifferenceView::pageRows() const {
    // At least one row, so an unsized or very short viewport still pages and scrolls.
    return std::max(1, viewport()->height() / rowHeight_);
}

void DifferenceView::setDos866(bool on) {
    // The signal fires only on a real change. The repaint and announcement happen every time.
    if (on != dos866_) emit dos866Changed(on);
    dos866_ = on;
    viewport()->update();
    announce();
}

// Counts the positions the cursor can take. Aligned, these are the slots the map knows so far,
// which grow while it computes. Otherwise they are the bytes of the longer file.
std::uint64_t DifferenceView::positions() const {
    if (aligned_) return map_->knownSlots();
    return finder_.isOpen() ? finder_.longerLength() : 0;
}

std::uint64_t DifferenceView::lastOffset() const {
    const std::uint64_t count = positions();
    // With no positions the last offset is 0, so the cursor still has a place.
    return count > 0 ? count - 1 : 0;
}

std::uint64_t DifferenceView::maxTop() const {
    // 100 rows with a 30-row page give a highest top row of 70. With a page taller than the rows,
    // the top row stays at 0.
    const std::uint64_t rows = HexRow::rowCount(lastOffset() + 1);
    const auto page = static_cast<std::uint64_t>(pageRows());
    return rows > page ? rows - page : 0;
}

void DifferenceView::goTo(std::uint64_t offset, bool extend) {
    // The offset is a file 1 offset. In aligned rows it becomes that byte's slot.
    place(aligned_ ? map_->slotOf(offset) : offset, extend);
}

void DifferenceView::place(std::uint64_t position, bool extend) {
    placeOnResize_ = false;
    // Any explicit move cancels a cursor that is waiting for a slot still being aligned.
    pendingOffset1_.reset();
    const std::uint64_t was = cursor();
    // The cursor is clamped to the last position. With extend set, the selection grows from its
    // anchor instead of collapsing.
    selection_.moveTo(std::min(position, lastOffset()), extend);
    if (cursor() != was) {
        message_.clear();
        emit cursorMoved();
    }
    updateCountText();
    const std::uint64_t row = HexRow::rowOf(cursor());
    const auto page = static_cast<std::uint64_t>(pageRows());
    // A row brought into view stands a third down the screen, with its context above.
    if (row < top_ || row >= top_ + page) setTop(row - std::min(row, page / 3));
    viewport()->update();
    announce();
    emit statusChanged();
}

void DifferenceView::moveCursor(std::int64_t delta, bool extend) {
    const std::uint64_t at = cursor();
    if (delta < 0) {
        const auto back = static_cast<std::uint64_t>(-delta);
        // min() keeps a step back from going below 0.
        place(at - std::min(at, back), extend);
    } else {
        const auto ahead = static_cast<std::uint64_t>(delta);
        // The comparison is written as a difference, so at + ahead is never computed when it would
        // pass lastOffset() or overflow.
        place(lastOffset() - at < ahead ? lastOffset() : at + ahead, extend);
    }
}

void DifferenceView::setTop(std::uint64_t row) {
    // The row is clamped to maxTop(). The blocker keeps the bar change from reaching
    // scrollContentsBy, which would convert the bar value back and read the rows a second time.
    top_ = std::min(row, maxTop());
    const QSignalBlocker blocker(verticalScrollBar());
    // ScrollMap converts between rows and bar values. A bar's int range may be smaller than the
    // row count.
    verticalScrollBar()->setValue(kvirlon::ScrollMap(maxTop()).toBar(top_));
    reload();
}

void DifferenceView::updateMetrics() {
    const QFontMetricsF fm(font());
    // The font is fixed-width, so the width of '0' serves as the width of every column.
    charWidth_ = fm.horizontalAdvance(QLatin1Char('0'));
    rowHeight_ = std::max(1, static_cast<int>(std::ceil(fm.height())));
    ascent_ = static_cast<int>(std::ceil(fm.ascent()));
}

void DifferenceView::updateBars() {
    const kvirlon::ScrollMap map(maxTop());
    {
        const QSignalBlocker blocker(verticalScrollBar());
        verticalScrollBar()->setRange(0, map.barMaximum());
        // When maxTop passes kMaxBar, one bar step stands for more than one row. A page step of a
        // page of rows would then jump too far, so it is 1.
        verticalScrollBar()->setPageStep(map.maxTop() > kvirlon::ScrollMap::kMaxBar ? 1
                                                                                    : pageRows());
        verticalScrollBar()->setValue(map.toBar(top_));
    }
    // The horizontal range is the full row width plus both margins, minus what the viewport shows.
    // It is 0 when the row fits.
    const int width = static_cast<int>(std::ceil(HexRow::width(digits_, aligned_) * charWidth_)) +
                      2 * kTextMargin;
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void DifferenceView::reload() {
    // One row more than the page holds, for the row cut off at the bottom.
    const int rows = pageRows() + 1;
    // Rows start empty, so a failed read leaves blank rows rather than stale ones.
    screen_.assign(static_cast<std::size_t>(rows), ScreenRow{});
    if (aligned_) {
        try {
            const std::vector<AlignmentMap::Row> got =
                map_->rows(top_, static_cast<std::size_t>(rows));
            for (std::size_t i = 0; i < screen_.size(); ++i)
                screen_[i] = {got[i].one, got[i].two, got[i].offset1, got[i].offset2};
        } catch (const kvirlon::IoError& e) {
            // On a read error the rows stay empty, and the message goes to the status line.
            setMessage(readError(e));
        }
    } else if (finder_.isOpen()) {
        const std::size_t count = static_cast<std::size_t>(rows) * HexRow::kBytes;
        std::vector<char> one(count), two(count);
        std::size_t got1 = 0, got2 = 0;
        const std::uint64_t start = HexRow::rowStart(top_);
        try {
            // Both reads may return fewer bytes than asked near the end of a file. If the second
            // read throws, the first count is kept.
            got1 = finder_.read(RunFile::Input1, start, one.data(), count);
            got2 = finder_.read(RunFile::Input2, start, two.data(), count);
        } catch (const kvirlon::IoError& e) {
            setMessage(readError(e));
        }
        for (std::size_t i = 0; i < screen_.size(); ++i) {
            const std::size_t at = i * HexRow::kBytes;
            const auto inRow = [at](std::size_t got) {
                // Row i takes what was read past its start, at most one row's worth. With K bytes
                // a row and 2.5 K bytes read, the rows take K, K, K/2, then 0.
                return std::min<std::size_t>(got > at ? got - at : 0, HexRow::kBytes);
            };
            HexRow::layout(reinterpret_cast<const unsigned char*>(one.data() + at), inRow(got1),
                           reinterpret_cast<const unsigned char*>(two.data() + at), inRow(got2),
                           screen_[i].one, screen_[i].two);
        }
    }
    viewport()->update();
    announce();
}

void DifferenceView::findNext() {
    startSearch(DifferenceSearch::Direction::Next);
}

void DifferenceView::findPrevious() {
    startSearch(DifferenceSearch::Direction::Previous);
}

// Starting a difference search ends any byte search, since one message line reports both.
void DifferenceView::startSearch(DifferenceSearch::Direction direction) {
    if (!finder_.isOpen()) return;
    byteTimer_.stop();
    byteSearch_.reset();
    const bool next = direction == DifferenceSearch::Direction::Next;
    if (aligned_)
        search_.emplace(*map_, direction, next ? cursor() + 1 : cursor());
    else
        search_.emplace(finder_, direction, next ? cursor() + 1 : cursor());
    searchClock_.start();
    setMessage(QString());
    // The first slice runs at once. The timer starts only if the search is not finished within it.
    searchSlice();
}

void DifferenceView::searchSlice() {
    if (!search_) return;
    QElapsedTimer slice;
    slice.start();
    try {
        // Steps until the search ends, or until awaitAlignment() finds more slots to search. When
        // the slice's time is up, the timer is started and the loop returns; the timer calls it
        // again.
        while (!search_->step(kStepBytes) || awaitAlignment()) {
            if (slice.elapsed() < kSliceMs) continue;
            if (!searchTimer_.isActive()) searchTimer_.start();
            // Progress is shown only for searches that take longer than kProgressAfterMs, so quick
            // ones do not flicker on the status line.
            if (searchClock_.elapsed() >= kProgressAfterMs)
                setMessage(QStringLiteral("Поиск различия… %1 % (Esc — прервать)")
                               .arg(search_->percent()));
            return;
        }
    } catch (const kvirlon::IoError& e) {
        searchTimer_.stop();
        search_.reset();
        setMessage(readError(e));
        return;
    }
    searchTimer_.stop();
    const DifferenceFinder::Result result = search_->result();
    if (result.outcome == DifferenceFinder::Outcome::Found) {
        setMessage(QString());
        place(result.offset);
    } else if (aligned_ && map_->state() == AlignmentMap::State::TooManyGaps &&
               search_->direction() == DifferenceSearch::Direction::Next) {
        setMessage(QStringLiteral("В выровненном начале различий больше нет"));
    } else {
        setMessage(QStringLiteral("Различий больше нет"));
    }
    search_.reset();
}

// Returns true when a forward aligned search has run out of known slots while alignment is still
// computing. It then advances the map one step and restarts the search from the first slot that
// was not known before, so the search waits for the alignment instead of ending.
bool DifferenceView::awaitAlignment() {
    if (!aligned_ || !aligning() || search_->direction() != DifferenceSearch::Direction::Next ||
        search_->result().outcome != DifferenceFinder::Outcome::End)
        return false;
    // The slots known so far hold no more: align on, and search on from
    // where they ended.
    const std::uint64_t from = map_->knownSlots();
    map_->step(kStepBytes);
    search_.emplace(*map_, DifferenceSearch::Direction::Next, from);
    return true;
}

std::uint64_t DifferenceView::positionOf(int side, std::uint64_t offset) const {
    if (!aligned_) return offset;
    return side == 1 ? map_->slotOf2(offset) : map_->slotOf(offset);
}

void DifferenceView::findBytes(const std::string& pattern, kvirlon::ByteSearch::Where where,
                               bool forward) {
    if (!finder_.isOpen() || pattern.empty()) return;
    searchTimer_.stop();
    search_.reset();
    std::uint64_t at = cursor();
    if (aligned_) {
        const AlignmentMap::Slot slot = map_->at(cursor());
        // The byte search works on file offsets. In aligned rows it starts from the cursor slot's
        // file 2 byte when searching file 2 and that byte is present, otherwise from its file 1
        // byte.
        at = where == kvirlon::ByteSearch::Where::Two && slot.offset2 ? *slot.offset2
                                                                      : cursorOffset1();
    }
    using Direction = kvirlon::ByteSearch::Direction;
    byteSearch_.emplace(finder_, pattern, where, forward ? Direction::Forward : Direction::Backward,
                        forward ? at + 1 : at);
    searchClock_.start();
    setMessage(QString());
    byteSearchSlice();
}

void DifferenceView::byteSearchSlice() {
    if (!byteSearch_) return;
    QElapsedTimer slice;
    slice.start();
    try {
        while (!byteSearch_->step(kStepBytes)) {
            if (slice.elapsed() < kSliceMs) continue;
            if (!byteTimer_.isActive()) byteTimer_.start();
            if (searchClock_.elapsed() >= kProgressAfterMs)
                setMessage(
                    QStringLiteral("Поиск… %1 % (Esc — прервать)").arg(byteSearch_->percent()));
            return;
        }
    } catch (const kvirlon::IoError& e) {
        byteTimer_.stop();
        byteSearch_.reset();
        setMessage(readError(e));
        return;
    }
    byteTimer_.stop();
    const std::optional<kvirlon::ByteSearch::Match> match = byteSearch_->match();
    // The length is read before byteSearch_ is reset.
    const std::uint64_t length = byteSearch_->length();
    byteSearch_.reset();
    if (!match) {
        setMessage(QStringLiteral("Не найдено"));
        return;
    }
    // The copy side follows the file the match was found in.
    copySide_ = match->side;
    // Placing the cursor at the match's last byte and then extending to its first selects the
    // whole match with the cursor at its start. A match at 0x10 of length 4 selects 0x13 down to
    // 0x10.
    place(positionOf(match->side, match->offset + length - 1));
    place(positionOf(match->side, match->offset), true);
    setMessage(QStringLiteral("Найдено в файле N %1 по смещению 0x%2 (%3)")
                   .arg(match->side + 1)
                   .arg(QString::fromStdString(HexRow::offsetText(match->offset, digits_)))
                   .arg(match->offset));
}

void DifferenceView::cancelSearch() {
    // Does nothing when no search runs, so the cancel message appears only for a search that was
    // really stopped.
    if (!searching()) return;
    searchTimer_.stop();
    search_.reset();
    byteTimer_.stop();
    byteSearch_.reset();
    setMessage(QStringLiteral("Поиск прерван"));
}

void DifferenceView::setAligned(bool on) {
    if (on == aligned_) return;
    searchTimer_.stop();
    search_.reset();
    byteTimer_.stop();
    byteSearch_.reset();
    if (!on) {
        // The file 1 offset under the cursor is taken before leaving, so the cursor stays on the
        // same byte of file 1.
        const std::uint64_t offset = cursorOffset1();
        leaveAligned();
        setMessage(QString());
        goTo(offset);
        return;
    }
    if (!finder_.isOpen()) {
        // With no files the mode stays off. The signal still fires so a toggle that was switched
        // on can turn back.
        emit alignedChanged(false);
        return;
    }
    const std::uint64_t offset = cursor();
    // A map that is already finished is reused without aligning again. Only a new map starts the
    // alignment and count timers.
    const bool start = !map_;
    if (start) {
        map_ = std::make_unique<AlignmentMap>(finder_);
        alignTimer_.start();
        // countTimer_ also refreshes the overview and status while the map computes.
        countTimer_.start();
    }
    aligned_ = true;
    updateBars();
    goTo(offset);
    if (start) setMessage(QStringLiteral("Выравнивание по сдвигам… 0 % (Esc — прервать)"));
    // A byte of file 1 whose slot is not known yet: the cursor goes there
    // once it is.
    if (map_->state() == AlignmentMap::State::Computing) pendingOffset1_ = offset;
    reload();
    updateCountText();
    emit overviewChanged();
    emit alignedChanged(true);
}

std::uint64_t DifferenceView::cursorOffset1() const {
    if (!aligned_) return cursor();
    // While the cursor waits for its slot, the file 1 offset it waits for counts as its offset.
    return pendingOffset1_ ? *pendingOffset1_ : map_->offset1From(cursor());
}

bool DifferenceView::aligning() const {
    return map_ && map_->state() == AlignmentMap::State::Computing;
}

void DifferenceView::cancelAlignment() {
    if (!aligning()) return;
    // Leaving aligned rows also stops the alignment. A map that is not finished is dropped there.
    setAligned(false);
    setMessage(QStringLiteral("Выравнивание прервано"));
}

// Offset rows again; a map not finished is dropped, a finished one kept for
// the next time.
void DifferenceView::leaveAligned() {
    alignTimer_.stop();
    // A map stopped by TooManyGaps is also dropped, since only Done is kept.
    if (map_ && map_->state() != AlignmentMap::State::Done) map_.reset();
    pendingOffset1_.reset();
    aligned_ = false;
    updateBars();
    reload();
    updateCountText();
    emit overviewChanged();
    emit alignedChanged(false);
}

void DifferenceView::alignSlice() {
    // Steps the map until it finishes or the slice's time is used up, then refreshes the bars,
    // count, overview and rows.
    if (!aligning()) return alignTimer_.stop();
    QElapsedTimer slice;
    slice.start();
    try {
        while (!map_->step(kStepBytes) && slice.elapsed() < kSliceMs) {}
    } catch (const kvirlon::IoError& e) {
        // On a read error the view goes back to plain rows at the cursor's file 1 offset, and the
        // message is shown after that.
        const std::uint64_t offset = cursorOffset1();
        leaveAligned();
        goTo(offset);
        setMessage(readError(e));
        return;
    }
    updateBars();
    updateCountText();
    emit overviewChanged();
    if (pendingOffset1_) {
        const std::uint64_t slot = map_->slotOf(*pendingOffset1_);
        // The waiting cursor moves to its slot once the slot is known, or once alignment has
        // stopped. place() then clears the wait.
        if (slot < map_->knownSlots() || !aligning()) place(slot);
    }
    reload();
    if (aligning()) {
        setMessage(
            QStringLiteral("Выравнивание по сдвигам… %1 % (Esc — прервать)").arg(map_->percent()));
        return;
    }
    alignTimer_.stop();
    if (map_->state() == AlignmentMap::State::TooManyGaps)
        setMessage(QStringLiteral("Сдвигов больше %1: выровнено только начало")
                       .arg(AlignmentMap::kDefaultMaxGaps));
    else
        setMessage(QString());
}

void DifferenceView::checkForChanges() {
    // The change flag stays set once raised, until reset() clears it. The disk is therefore not
    // checked again until then.
    if (changed_ || !finder_.isOpen() || !finder_.changedOnDisk()) return;
    changed_ = true;
    reload();
    emit statusChanged();
}

void DifferenceView::setMessage(const QString& message) {
    message_ = message;
    emit statusChanged();
}

QString DifferenceView::offsetsText() const {
    const auto offset = [this](std::optional<std::uint64_t> o) {
        // An absent offset, as in an aligned slot that lacks a file's byte, is shown by a word
        // instead of a number.
        return o ? QStringLiteral("0x%1 (%2)")
                       .arg(QString::fromStdString(HexRow::offsetText(*o, digits_)))
                       .arg(*o)
                 : QStringLiteral("нет");
    };
    if (!aligned_) return QStringLiteral("Смещение: ") + offset(cursor());
    const AlignmentMap::Slot slot = map_->at(cursor());
    return QStringLiteral("Смещение: N 1 %1, N 2 %2")
        .arg(offset(slot.offset1), offset(slot.offset2));
}

QString DifferenceView::statusText() const {
    QString text;
    if (finder_.isOpen()) {
        text = QStringLiteral("%1   Файл N 1: %2 байт   Файл N 2: %3 байт")
                   .arg(offsetsText())
                   .arg(finder_.size(RunFile::Input1))
                   .arg(finder_.size(RunFile::Input2));
        if (selection_.active())
            text += QStringLiteral("   Выделено: %1 байт").arg(selection_.byteCount());
        if (changed_) text += QStringLiteral("   Файл изменён на диске (F5 — перечитать)");
    }
    if (!message_.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("   ")) + message_;
    return text;
}

QString DifferenceView::rowText(std::uint64_t row) const {
    // Returns empty past the last row, with no files open, or on a read error.
    if (!finder_.isOpen() || row >= HexRow::rowCount(lastOffset() + 1)) return QString();
    if (aligned_) {
        try {
            const AlignmentMap::Row r = map_->rows(row, 1).front();
            return QString::fromStdString(
                HexRow::alignedText(r.offset1, r.offset2, digits_, r.one, r.two, dos866_));
        } catch (const kvirlon::IoError&) {
            return QString();
        }
    }
    char one[HexRow::kBytes], two[HexRow::kBytes];
    const std::uint64_t start = HexRow::rowStart(row);
    HexRow::Cells a, b;
    try {
        const std::size_t n1 = finder_.read(RunFile::Input1, start, one, HexRow::kBytes);
        const std::size_t n2 = finder_.read(RunFile::Input2, start, two, HexRow::kBytes);
        HexRow::layout(reinterpret_cast<const unsigned char*>(one), n1,
                       reinterpret_cast<const unsigned char*>(two), n2, a, b);
    } catch (const kvirlon::IoError&) {
        return QString();
    }
    return QString::fromStdString(HexRow::text(start, digits_, a, b, dos866_));
}

QPoint DifferenceView::hexPoint(int screenRow, int side, unsigned index) const {
    const double x0 = kTextMargin - horizontalScrollBar()->value();
    // The point is half a character into the byte's hex cell, at the middle of the row.
    return QPoint(static_cast<int>(x0 + (HexRow::hexColumn(digits_, side, index, aligned_) + 0.5) *
                                            charWidth_),
                  screenRow * rowHeight_ + rowHeight_ / 2);
}

kvirlon::SelectionText::Reader DifferenceView::reader() {
    return [this](int side, std::uint64_t offset, char* buf, std::size_t n) {
        // Side 0 reads file 1, any other side reads file 2.
        return finder_.read(side == 0 ? RunFile::Input1 : RunFile::Input2, offset, buf, n);
    };
}

int DifferenceView::screenRows() const {
    if (!finder_.isOpen()) return 0;
    // Counts the rows from top_ to the last row, capped to the page.
    const std::uint64_t rows = HexRow::rowCount(lastOffset() + 1) - top_;
    return static_cast<int>(std::min<std::uint64_t>(rows, static_cast<std::uint64_t>(pageRows())));
}

QString DifferenceView::screenText() const {
    std::string text;
    // Capped to screen_ as well, in case the rows read are fewer than the page.
    const int rows = std::min(screenRows(), static_cast<int>(screen_.size()));
    for (int i = 0; i < rows; ++i) {
        if (i > 0) text += '\n';
        const ScreenRow& r = screen_[static_cast<std::size_t>(i)];
        text += aligned_ ? HexRow::alignedText(r.offset1, r.offset2, digits_, r.one, r.two, dos866_)
                         : HexRow::text(HexRow::rowStart(top_ + static_cast<std::uint64_t>(i)),
                                        digits_, r.one, r.two, dos866_);
    }
    return QString::fromStdString(text);
}

void DifferenceView::announce() {
    if (!QAccessible::isActive()) return;
    const QString text = screenText();
    // The text event is sent only when the screen text changed, carrying the old and the new text.
    // The caret event is sent every time.
    if (text != announced_) {
        QAccessibleTextUpdateEvent update(this, 0, announced_, text);
        QAccessible::updateAccessibility(&update);
        announced_ = text;
    }
    QAccessibleTextCursorEvent caret(
        this, DifferenceViewAccessible::positionOf(*this, cursor(), copySide_).value_or(0));
    QAccessible::updateAccessibility(&caret);
}

void DifferenceView::copyBytes(int side) {
    using kvirlon::SelectionText;
    if (!finder_.isOpen()) return;
    // Refuses a selection larger than kMaxHexBytes before reading any byte.
    if (selection_.byteCount() > SelectionText::kMaxHexBytes) {
        setMessage(QStringLiteral("Не скопировано: выделено %1 байт, а копируется не больше "
                                  "%2 (16 МиБ)")
                       .arg(selection_.byteCount())
                       .arg(SelectionText::kMaxHexBytes));
        return;
    }
    std::uint64_t first = selection_.first();
    std::uint64_t last = selection_.last();
    if (aligned_) {
        // In aligned rows a file's bytes in a run of slots are one run of
        // that file: from its first byte present there to its last.
        const auto present = [&](std::uint64_t slot) {
            const AlignmentMap::Slot at = map_->at(slot);
            return side == 0 ? at.offset1 : at.offset2;
        };
        std::optional<std::uint64_t> from, to;
        // Walks in from both ends of the selection to the first and last slots that hold this
        // file's byte. Slots 5 to 9, with file 2 absent at 5 and 9 and present at 6 to 8 as
        // offsets 100 to 102, copy bytes 100 to 102.
        for (std::uint64_t slot = first; slot <= last && !from; ++slot) from = present(slot);
        // Counting down from last + 1 and using slot - 1 keeps the loop from wrapping below 0 when
        // first is 0.
        for (std::uint64_t slot = last + 1; slot > first && !to; --slot) to = present(slot - 1);
        if (!from || !to) {
            setMessage(
                QStringLiteral("Не скопировано: в выделении нет байтов файла N %1").arg(side + 1));
            return;
        }
        first = *from;
        last = *to;
    }
    try {
        const std::string hex = SelectionText::hex(first, last, side, reader());
        QGuiApplication::clipboard()->setText(QString::fromStdString(hex));
        setMessage(QStringLiteral("Скопировано байт файла N %1: %2")
                       .arg(side + 1)
                       .arg((hex.size() + 1) / 3));
    } catch (const kvirlon::IoError& e) {
        setMessage(readError(e));
    }
}

void DifferenceView::copyRows() {
    using kvirlon::SelectionText;
    if (!finder_.isOpen()) return;
    const std::uint64_t first = HexRow::rowOf(selection_.first());
    // Whole rows are copied, from the row of the selection's first position to the row of its
    // last.
    const std::uint64_t rows = HexRow::rowOf(selection_.last()) - first + 1;
    if (rows > SelectionText::kMaxRows) {
        setMessage(QStringLiteral("Не скопировано: выделено %1 строк, а копируется не больше %2")
                       .arg(rows)
                       .arg(SelectionText::kMaxRows));
        return;
    }
    try {
        std::string text;
        if (aligned_) {
            for (const AlignmentMap::Row& r : map_->rows(first, static_cast<std::size_t>(rows))) {
                if (!text.empty()) text += '\n';
                text += HexRow::alignedText(r.offset1, r.offset2, digits_, r.one, r.two, dos866_);
            }
        } else {
            text = SelectionText::rows(first, first + rows - 1, digits_, dos866_, reader());
        }
        QGuiApplication::clipboard()->setText(QString::fromStdString(text));
        setMessage(QStringLiteral("Скопировано строк: %1").arg(rows));
    } catch (const kvirlon::IoError& e) {
        setMessage(readError(e));
    }
}

// Events ---------------------------------------------------------------------

void DifferenceView::keyPressEvent(QKeyEvent* event) {
    const auto mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool extend = mods.testFlag(Qt::ShiftModifier);
    const auto row = static_cast<std::int64_t>(HexRow::kBytes);
    const std::int64_t page = row * pageRows();
    switch (event->key()) {
        case Qt::Key_F3:
            mods& Qt::ShiftModifier ? findPrevious() : findNext();
            return;
        case Qt::Key_Escape:
            // With nothing running, Escape goes on to the base class.
            if (searching())
                cancelSearch();
            else if (aligning())
                cancelAlignment();
            else
                break;
            return;
        case Qt::Key_F8:
            setDos866(!dos866_);
            return;
        case Qt::Key_F10:
            if (mods != Qt::ShiftModifier) break;
            showCopyMenu(cursorPoint());
            return;
        case Qt::Key_Up:
            // Alt+Up and Alt+Down jump between differences. Any other modifier set moves by a row.
            mods == Qt::AltModifier ? findPrevious() : moveCursor(-row, extend);
            return;
        case Qt::Key_Down:
            mods == Qt::AltModifier ? findNext() : moveCursor(row, extend);
            return;
        case Qt::Key_Left:
            moveCursor(-1, extend);
            return;
        case Qt::Key_Right:
            moveCursor(1, extend);
            return;
        case Qt::Key_PageUp:
            moveCursor(-page, extend);
            return;
        case Qt::Key_PageDown:
            moveCursor(page, extend);
            return;
        case Qt::Key_Home:
            place(0, extend);
            return;
        case Qt::Key_End:
            place(lastOffset(), extend);
            return;
        case Qt::Key_C:
            if (mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
                copyRows();
                return;
            }
            // Any other C combination falls through, so the standard copy shortcut copies bytes of
            // the current side.
            [[fallthrough]];
        default:
            if (event->matches(QKeySequence::Copy)) {
                copyBytes(copySide_);
                return;
            }
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void DifferenceView::wheelEvent(QWheelEvent* event) {
    placeOnResize_ = false;
    // -120 / 40 gives -3 for a notch forward, which scrolls three rows up. Deltas smaller than 40
    // scroll nothing.
    const int rows = -event->angleDelta().y() / 40;  // three rows a notch of 120
    if (rows < 0)
        setTop(top_ - std::min<std::uint64_t>(top_, static_cast<std::uint64_t>(-rows)));
    else
        setTop(top_ + static_cast<std::uint64_t>(rows));
    event->accept();
}

std::optional<std::pair<std::uint64_t, int>> DifferenceView::byteAt(QPointF point) const {
    const double x0 = kTextMargin - horizontalScrollBar()->value();
    const int column = static_cast<int>(std::floor((point.x() - x0) / charWidth_));
    // floor() makes points above the viewport negative rows instead of rounding them to row 0.
    const auto screenRow = static_cast<std::int64_t>(std::floor(point.y() / rowHeight_));
    const auto hit = HexRow::hit(digits_, column, aligned_);
    // Points outside the byte columns hit nothing.
    if (!hit) return std::nullopt;
    const std::uint64_t row = screenRow < 0 ? top_ - std::min<std::uint64_t>(top_, 1)
                                            : top_ + static_cast<std::uint64_t>(screenRow);
    return std::pair{HexRow::rowStart(row) + hit->index, hit->side};
}

void DifferenceView::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    // A right click inside a selection keeps it, so the menu copies what was selected.
    if (event->button() != Qt::LeftButton && selection_.active()) return;  // the menu's selection
    if (const auto at = byteAt(event->position())) {
        copySide_ = at->second;
        place(at->first, event->modifiers().testFlag(Qt::ShiftModifier));
    }
}

void DifferenceView::mouseMoveEvent(QMouseEvent* event) {
    // Only a drag with the left button moves the selection.
    if (!event->buttons().testFlag(Qt::LeftButton)) return;
    // Above or below the screen the drag scrolls a row at a time.
    if (const auto at = byteAt(event->position())) place(at->first, true);
}

void DifferenceView::contextMenuEvent(QContextMenuEvent* event) {
    // A menu opened from the keyboard appears at the cursor byte, not at the mouse.
    showCopyMenu(event->reason() == QContextMenuEvent::Mouse ? event->globalPos() : cursorPoint());
}

QPoint DifferenceView::cursorPoint() const {
    const std::uint64_t row = HexRow::rowOf(cursor());
    // When the cursor is off screen, the viewport centre is used.
    if (row < top_ || row - top_ >= static_cast<std::uint64_t>(pageRows()))
        return viewport()->mapToGlobal(viewport()->rect().center());
    return viewport()->mapToGlobal(hexPoint(static_cast<int>(row - top_), copySide_,
                                            static_cast<unsigned>(cursor() % HexRow::kBytes)));
}

void DifferenceView::showCopyMenu(QPoint at) {
    QMenu menu(this);
    // The menu is modal and built fresh each time from the view's own actions.
    menu.addActions(copyActions_);
    menu.exec(at);
}

void DifferenceView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateBars();
    // The cursor is placed again from row 0, and the flag is set once more after place() cleared
    // it. Later resizes before any user move keep placing it, until the user scrolls or moves.
    if (placeOnResize_) {  // the offset opened at, placed again in the real height
        setTop(0);
        place(cursor());
        placeOnResize_ = true;
    } else {
        // Setting the same top row again clamps it to the new maxTop() and reads the rows for the
        // new height.
        setTop(top_);
    }
}

void DifferenceView::scrollContentsBy(int, int dy) {
    if (dy != 0) {
        placeOnResize_ = false;
        // The bar value is converted back to a row through the same ScrollMap that setTop uses.
        top_ = kvirlon::ScrollMap(maxTop()).fromBar(verticalScrollBar()->value());
        reload();
    }
    viewport()->update();
}

bool DifferenceView::event(QEvent* event) {
    // F3, Escape and Alt+arrows belong to the view while it has the focus.
    if (event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Accepting the override gives these keys to keyPressEvent before window shortcuts can
        // take them. Escape is kept only while a search or alignment runs.
        if (key == Qt::Key_F3 || (key == Qt::Key_Escape && (searching() || aligning()))) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

// Painting -------------------------------------------------------------------

void DifferenceView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    const QPalette& pal = palette();
    QFont plain = font();
    QFont marked = font();
    marked.setBold(true);
    marked.setUnderline(true);
    const QColor differGround(255, 200, 190);
    const QColor differText(150, 0, 0);
    const QColor absentGround = pal.color(QPalette::Midlight);
    const QColor dim = pal.color(QPalette::Dark);
    const QColor selectedGround = pal.color(QPalette::Highlight);
    const QColor selectedText = pal.color(QPalette::HighlightedText);
    const double x0 = kTextMargin - horizontalScrollBar()->value();
    const std::uint64_t end = positions();
    const auto columnX = [&](int column) { return x0 + column * charWidth_; };

    for (std::size_t i = 0; i < screen_.size(); ++i) {
        const std::uint64_t start = HexRow::rowStart(top_ + i);
        // Drawing stops past the last position. With max(end, 1), an empty pair still shows one
        // row with its offset.
        if (start >= std::max<std::uint64_t>(end, 1)) break;
        const int top = static_cast<int>(i) * rowHeight_;
        const int baseline = top + ascent_;
        p.setFont(plain);
        p.setPen(dim);
        const ScreenRow& row = screen_[i];
        const auto offsetAt = [&](int side, std::optional<std::uint64_t> offset) {
            if (offset)
                p.drawText(QPointF(columnX(HexRow::offsetColumn(digits_, side)), baseline),
                           QString::fromStdString(HexRow::offsetText(*offset, digits_)));
        };
        if (aligned_) {
            offsetAt(0, row.offset1);
            offsetAt(1, row.offset2);
        } else {
            // Plain rows show one offset, shared by both files. Aligned rows show each file's own
            // offset, or none where the file has no byte.
            offsetAt(0, start);
        }
        p.drawText(QPointF(columnX(HexRow::charColumn(digits_, 0, HexRow::kBytes, aligned_) + 1),
                           baseline),
                   QStringLiteral("|"));
        for (int side = 0; side < 2; ++side) {
            const HexRow::Cells& cells = side == 0 ? row.one : row.two;
            for (unsigned k = 0; k < HexRow::kBytes; ++k) {
                const HexRow::Cell& c = cells[k];
                // Cells past the last position are left blank.
                if (start + k >= end) break;
                const QRectF hex(columnX(HexRow::hexColumn(digits_, side, k, aligned_)), top,
                                 2 * charWidth_, rowHeight_);
                const QRectF chr(columnX(HexRow::charColumn(digits_, side, k, aligned_)), top,
                                 charWidth_, rowHeight_);
                const bool selected = selection_.selects(start + k);
                // The background is chosen in order of priority: selection first, then a missing
                // byte, then a differing byte.
                if (selected) {
                    p.fillRect(hex, selectedGround);
                    p.fillRect(chr, selectedGround);
                } else if (!c.present) {
                    p.fillRect(hex, absentGround);
                    p.fillRect(chr, absentGround);
                } else if (c.differs) {
                    p.fillRect(hex, differGround);
                    p.fillRect(chr, differGround);
                }
                // A differing byte is set in bold and underlined. The hex digits are replaced by
                // "--" when the byte is missing.
                p.setFont(c.differs && c.present ? marked : plain);
                p.setPen(selected     ? selectedText
                         : !c.present ? dim
                         : c.differs  ? differText
                                      : pal.color(QPalette::Text));
                p.drawText(QPointF(hex.left(), baseline),
                           c.present ? hexChars(c.byte) : QStringLiteral("--"));
                if (c.present)
                    p.drawText(QPointF(chr.left(), baseline),
                               charOf(HexRow::shownChar(c.byte, dos866_)));
                // The cursor frame is drawn on both sides of the row. It goes round the hex cell
                // and the character cell alike.
                if (start + k == cursor()) {
                    p.setPen(pal.color(QPalette::Text));
                    p.drawRect(hex.adjusted(-1, 0, 0, -1));
                    p.drawRect(chr.adjusted(0, 0, -1, -1));
                }
            }
        }
    }
}
