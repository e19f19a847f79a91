// Result pane benchmark: append rate and memory at 1 M and 10 M difference
// lines, the cost of the pane while a run lets events through, and how long
// scrolling end to end, selecting all and copying take on a full pane. Then
// the pane of the 64 MiB dense random pair (some 67 million lines): what
// each request of a screen reader costs (time, characters returned, memory)
// on the window it is shown, what moving that window costs, and copying the
// largest selection allowed and refusing a larger one.
//
// Usage: kvirlon_pane_bench [max-lines [dense-MiB]]   (defaults 10000000, 64;
// dense-MiB 0 leaves the dense pane out)
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "reportlayout.h"
#include "resultpane.h"
#include "resultpaneaccessible.h"

namespace {

using Clock = std::chrono::steady_clock;
using kvirlon::ReportLayout;
using kvirlon::Representations;

constexpr Representations kAll{};

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A "Key: N kB" figure of a /proc file of this process, in bytes.
long long procBytes(const char* file, const std::string& wanted) {
    std::ifstream status(file);
    std::string key;
    while (status >> key) {
        if (key == wanted) {
            long long kb = 0;
            status >> kb;
            return kb * 1024;
        }
        std::getline(status, key);
    }
    return -1;
}

long long rssBytes() {
    return procBytes("/proc/self/status", "VmRSS:");
}

std::uint8_t byte1(std::uint64_t i) {
    return static_cast<std::uint8_t>(i * 13);
}
std::uint8_t byte2(std::uint64_t i) {
    return static_cast<std::uint8_t>(i * 13 + 1 + i % 7);
}

void fillHeader(ResultPane& pane) {
    const std::string header = ReportLayout::headerLine(kAll);
    pane.addLine(header);
    pane.addLine(ReportLayout::ruleLine(header));
}

// Appends n difference lines, nothing else; returns seconds.
double appendPlain(ResultPane& pane, std::uint64_t n) {
    const auto start = Clock::now();
    for (std::uint64_t i = 0; i < n; ++i) pane.addDiff(i, byte1(i), byte2(i), kAll);
    return secondsSince(start);
}

// What a run does per difference besides the pane: build the line's text.
double buildLinesOnly(std::uint64_t n) {
    char buf[ReportLayout::kMaxDiffLine];
    std::size_t sink = 0;
    const auto start = Clock::now();
    for (std::uint64_t i = 0; i < n; ++i)
        sink += ReportLayout::writeDiffLine(buf, i, byte1(i), byte2(i), kAll) + buf[3];
    const double s = secondsSince(start);
    if (sink == 1) std::puts("");
    return s;
}

// A run that lets events through after every `every` lines, or (every == 0)
// at the first sixth line after 20 ms, with or without the pane.
double appendWithEvents(ResultPane* pane, std::uint64_t n, std::uint64_t every) {
    const auto start = Clock::now();
    auto lastPump = start;
    for (std::uint64_t i = 0; i < n; ++i) {
        if (pane) pane->addDiff(i, byte1(i), byte2(i), kAll);
        if (i % 6 != 5) continue;
        if (every ? i % every == every - 1
                  : Clock::now() - lastPump >= std::chrono::milliseconds(20)) {
            QCoreApplication::processEvents();
            lastPump = Clock::now();
        }
    }
    QCoreApplication::processEvents();
    return secondsSince(start);
}

constexpr int kRepeats = 3;

// Best of kRepeats runs of f, in seconds.
double best(const std::function<double()>& f) {
    double b = f();
    for (int i = 1; i < kRepeats; ++i) b = std::min(b, f());
    return b;
}

double timed(const std::function<void()>& f) {
    const auto start = Clock::now();
    f();
    return secondsSince(start);
}

void measureSize(ResultPane& pane, std::uint64_t n) {
    pane.clear();
    QCoreApplication::processEvents();
    const long long rssBefore = rssBytes();
    fillHeader(pane);
    const double first = appendPlain(pane, n);
    const long long rssAfter = rssBytes();
    const double store = double(pane.storageBytes()) / n;
    const double refill = best([&] {
        pane.clear();
        fillHeader(pane);
        return appendPlain(pane, n);
    });
    const double build = best([&] { return buildLinesOnly(n); });

    QScrollBar* v = pane.verticalScrollBar();
    const double refresh = best([&] { return timed([&] { pane.refreshNow(); }); });
    const double toEnd = best([&] {
        v->setValue(0);
        return timed([&] {
            v->setValue(v->maximum());
            pane.viewport()->repaint();
        });
    });
    const double toStart = best([&] {
        v->setValue(v->maximum());
        return timed([&] {
            v->setValue(0);
            pane.viewport()->repaint();
        });
    });
    const double selectAll = best([&] {
        return timed([&] {
            pane.selectAll();
            pane.viewport()->repaint();
        });
    });
    QString text;
    const double selectedText = timed([&] { text = pane.selectedText(); });

    std::printf("%llu lines (+3 text lines)\n", static_cast<unsigned long long>(n));
    std::printf(
        "  append into fresh memory %.2f ns/line; refill after clearing %.2f ns/line"
        " = %.0f M lines/s\n",
        first * 1e9 / n, refill * 1e9 / n, n / refill / 1e6);
    std::printf("  for comparison, building each line's text: %.2f ns/line\n", build * 1e9 / n);
    std::printf("  memory: store %.2f bytes/line; RSS growth %.2f bytes/line (%.1f MB)\n", store,
                double(rssAfter - rssBefore) / n, (rssAfter - rssBefore) / 1e6);
    std::printf(
        "  scroll ranges %.3f ms; scroll to end + paint %.3f ms; back + paint %.3f ms; "
        "select all + paint %.3f ms\n",
        refresh * 1e3, toEnd * 1e3, toStart * 1e3, selectAll * 1e3);
    std::printf("  selected text of everything (%lld chars) built in %.3f s\n",
                static_cast<long long>(text.size()), selectedText);
    text = QString();
    pane.clear();
    std::printf("  resident memory once cleared: %+.1f MB against before the lines\n",
                (rssBytes() - rssBefore) / 1e6);
}

// The pane of a dense random pair of `mib` MiB: a difference line for every
// offset whose two bytes differ (about 255 in 256), as the window's run
// gives it.
void fillDense(ResultPane& pane, std::uint64_t mib) {
    pane.clear();
    fillHeader(pane);
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    const auto next = [&state] {  // xorshift64*
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1DULL;
    };
    const std::uint64_t size = mib << 20;
    for (std::uint64_t i = 0; i < size; i += 4) {
        const std::uint64_t r = next();
        for (std::uint64_t k = 0; k < 4; ++k) {
            const auto b1 = static_cast<std::uint8_t>(r >> (16 * k));
            const auto b2 = static_cast<std::uint8_t>(r >> (16 * k + 8));
            if (b1 != b2) pane.addDiff(i + k, b1, b2, kAll);
        }
    }
    pane.refreshNow();
}

void key(ResultPane& pane, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, k, mods);
    QApplication::sendEvent(&pane, &press);
}

// One request, timed (the slowest of kRepeats, since every one must be
// fast), with the characters it returned and the resident memory it grew by.
void request(const char* what, const std::function<QString()>& ask) {
    double worst = 0;
    qsizetype chars = 0;
    long long grown = 0;
    for (int i = 0; i < kRepeats; ++i) {
        const long long before = rssBytes();
        QString answer;
        worst = std::max(worst, timed([&] { answer = ask(); }));
        grown = std::max(grown, rssBytes() - before);
        chars = answer.size();
    }
    std::printf("  %-44s %8.3f ms  %7lld chars  RSS %+6.1f MB\n", what, worst * 1e3,
                static_cast<long long>(chars), grown / 1e6);
}

void measureDense(ResultPane& pane, std::uint64_t mib) {
    const long long rssBefore = rssBytes();
    const double fill = timed([&] { fillDense(pane, mib); });
    std::printf(
        "%llu MiB dense random pair: %lld lines in the pane (filled in %.1f s, RSS %+.1f MB)\n",
        static_cast<unsigned long long>(mib), static_cast<long long>(pane.lineCount()), fill,
        (rssBytes() - rssBefore) / 1e6);

    key(pane, Qt::Key_Home, Qt::ControlModifier);  // the view followed the end
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&pane);
    QAccessibleTextInterface* text = iface->textInterface();
    const int count = text->characterCount();
    const int mid = count / 2;
    std::printf(
        "  screen reader's requests, caret at the start (worst of %d; the window holds at most %d "
        "chars; count %d)\n",
        kRepeats, ResultPaneAccessible::kMaxTextLength, count);
    using B = QAccessible::TextBoundaryType;
    int start = 0;
    int end = 0;
    request("characterCount", [&] { return QString::number(text->characterCount()); });
    request("text(0, -1): all of it", [&] { return text->text(0, -1); });
    request("text(middle, -1)", [&] { return text->text(mid, -1); });
    request("text(0, characterCount)", [&] { return text->text(0, count); });
    request("textAtOffset(middle, line)",
            [&] { return text->textAtOffset(mid, B::LineBoundary, &start, &end); });
    request("textAtOffset(end, line)",
            [&] { return text->textAtOffset(count, B::LineBoundary, &start, &end); });
    request("textAtOffset(middle, word)",
            [&] { return text->textAtOffset(mid, B::WordBoundary, &start, &end); });
    request("textAtOffset(middle, no boundary)",
            [&] { return text->textAtOffset(mid, B::NoBoundary, &start, &end); });
    request("textBeforeOffset(middle, line)",
            [&] { return text->textBeforeOffset(mid, B::LineBoundary, &start, &end); });
    request("textAfterOffset(middle, line)",
            [&] { return text->textAfterOffset(mid, B::LineBoundary, &start, &end); });
    request("attributes(middle)", [&] { return text->attributes(mid, &start, &end); });
    request("setSelection(0, 0, -1 end) + selection", [&] {
        text->setSelection(0, 0, count);
        text->selection(0, &start, &end);
        return QString();
    });
    // Qt's bridge answers GetRangeExtents by asking for each character.
    request("range extents (0, -1), as the bridge asks", [&] {
        QRect extents = text->characterRect(0);
        for (int i = 1; i <= count; ++i) extents |= text->characterRect(i);
        return QString::number(extents.height());
    });
    request("characterRect(middle) + offsetAtPoint", [&] {
        const QRect r = text->characterRect(mid);
        return QString::number(text->offsetAtPoint(r.center()));
    });
    // A move builds the old and the new window's text for the reader's event
    // (when one listens: not here, offscreen), about two text(0, -1).
    request("window moved: Ctrl+End, then Ctrl+Home", [&] {
        key(pane, Qt::Key_End, Qt::ControlModifier);
        const int atEnd = text->cursorPosition();
        key(pane, Qt::Key_Home, Qt::ControlModifier);
        return QString::number(atEnd);
    });
    request("window moved by the view: to the middle row", [&] {
        pane.verticalScrollBar()->setValue(pane.verticalScrollBar()->maximum() / 2);
        const QString shown = QString::number(text->characterCount());
        pane.verticalScrollBar()->setValue(0);
        return shown;
    });

    std::puts("  copy (the event loop waits for the whole call)");
    long long refused = 0;
    const QMetaObject::Connection counting =
        QObject::connect(&pane, &ResultPane::copyRefused, [&refused] { ++refused; });
    const auto copyTimed = [&](const char* what) {
        QApplication::clipboard()->clear();
        const long long before = rssBytes();
        const double t = timed([&] { pane.copy(); });
        std::printf("  %-44s %8.3f ms  clipboard %7lld chars  RSS %+6.1f MB  refusals %lld\n", what,
                    t * 1e3, static_cast<long long>(QApplication::clipboard()->text().size()),
                    (rssBytes() - before) / 1e6, refused);
    };
    pane.selectAll();
    copyTimed("Ctrl+A, Ctrl+C (refused)");
    // The caret to the middle line (scrolled there, then put by the reader),
    // the selection extended from there by pages, lines and characters.
    pane.verticalScrollBar()->setValue(pane.verticalScrollBar()->maximum() / 2);
    text->setCursorPosition(text->characterCount() / 2);
    const auto wanted = static_cast<std::uint64_t>(ResultPane::kMaxCopyLength);
    while (pane.selectionLength() + 66 * 40 <= wanted)
        key(pane, Qt::Key_PageDown, Qt::ShiftModifier);
    while (pane.selectionLength() + 66 <= wanted) key(pane, Qt::Key_Down, Qt::ShiftModifier);
    while (pane.selectionLength() < wanted) key(pane, Qt::Key_Right, Qt::ShiftModifier);
    copyTimed("largest copy allowed, from the middle");
    key(pane, Qt::Key_Right, Qt::ShiftModifier);
    copyTimed("one character more (refused)");
    QObject::disconnect(counting);
    QApplication::clipboard()->clear();
    pane.clear();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::uint64_t maxLines = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10'000'000;

    ResultPane pane;
    pane.resize(644, 231);
    pane.show();
    QCoreApplication::processEvents();

    std::puts("== append, memory, scrolling and selection (times: best of 3) ==");
    for (std::uint64_t n : {std::uint64_t{1'000'000}, std::uint64_t{10'000'000}})
        if (n <= maxLines) measureSize(pane, n);
    pane.clear();

    std::puts("== a run letting events through, pane shown and following the end ==");
    // The window's greeting ticker runs all the time; so it does here.
    QTimer ticker;
    ticker.start(500);
    const std::uint64_t n = std::min<std::uint64_t>(maxLines, 1'000'000);
    for (std::uint64_t every : {std::uint64_t{6}, std::uint64_t{0}}) {
        double off = 1e9;
        double on = 1e9;
        for (int r = 0; r < kRepeats; ++r) {  // interleaved, so that load hits both alike
            off = std::min(off, appendWithEvents(nullptr, n, every));
            pane.clear();
            fillHeader(pane);
            on = std::min(on, appendWithEvents(&pane, n, every));
        }
        std::printf(
            "%llu lines, events %s: without pane %.3f s, with pane %.3f s "
            "(%+.2f ns/line)\n",
            static_cast<unsigned long long>(n), every ? "after every 6th line" : "every 20 ms", off,
            on, (on - off) * 1e9 / n);
    }

    std::puts("== copy to the clipboard ==");
    pane.selectAll();
    const double copy = timed([&] { pane.copy(); });
    std::printf("copy of %lld lines: %.3f s (clipboard holds %lld chars)\n",
                static_cast<long long>(pane.lineCount()), copy,
                static_cast<long long>(QApplication::clipboard()->text().size()));
    pane.clear();

    const std::uint64_t denseMib = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 64;
    if (denseMib > 0) {
        std::puts("== screen reader and copy on a dense pair ==");
        measureDense(pane, denseMib);
    }
    return 0;
}
