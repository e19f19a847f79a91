// Result pane benchmark: append rate and memory at 1 M and 10 M difference
// lines, the cost of the pane while a run lets events through, and how long
// scrolling end to end, selecting all and copying take on a full pane.
//
// Usage: kvirlon_pane_bench [max-lines]   (default 10000000)
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <QApplication>
#include <QClipboard>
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
    return 0;
}
