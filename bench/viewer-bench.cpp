// The difference viewer as a person uses it: the real ViewerWindow on Qt's
// offscreen platform (unless QT_QPA_PLATFORM says otherwise), keys sent to
// its view. It opens the two files, jumps to each next difference (F3) up to
// the last, then scrolls: PgDn PAGES times from the first byte, End, PgUp
// PAGES times. Prints one line of key=value figures:
//   open_ms       from open() to the first paint
//   jumps         differences jumped to; search_s their total time
//   first_s       time of the first jump (across the first equal stretch)
//   gap_search_ms largest time between turns of the event loop while
//                 searching (gap_search_cpu_ms: the CPU the thread used in
//                 its longest-working stretch, which tells the work apart
//                 from waiting for a processor)
//   gap_scroll_ms the same while scrolling (gap_scroll_cpu_ms)
//   pages         PgDn and PgUp presses handled; scroll_s their time
//   rss_kib       peak resident memory of the process
//   end           the cursor's offset at the end of the jumps
// Usage: kvirlon_viewer_bench FILE1 FILE2 [PAGES (default 2000)] [MAX_JUMPS]

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "differenceview.h"
#include "gapmeter.h"
#include "viewerwindow.h"

namespace {

long peakRssKib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Sends a key as the window system would (press and release), then lets
// the event loop turn until the view has handled and painted it.
void press(QWidget* target, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &down);
    QCoreApplication::sendEvent(target, &up);
    QCoreApplication::processEvents();
}

void turnWhile(const std::function<bool()>& busy) {
    while (busy()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FILE1 FILE2 [PAGES] [MAX_JUMPS]\n", argv[0]);
        return 2;
    }
    const int pages = argc > 3 ? std::atoi(argv[3]) : 2000;
    const long maxJumps = argc > 4 ? std::atol(argv[4]) : 100000;

    ViewerWindow window;
    window.resize(1000, 700);
    QElapsedTimer clock;
    clock.start();
    if (!window.open(argv[1], argv[2], 0, false)) {
        std::fprintf(stderr, "%s\n", window.statusText().toLocal8Bit().constData());
        return 2;
    }
    window.show();
    DifferenceView* view = window.view();
    view->setFocus();
    QCoreApplication::processEvents();
    const double openMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;

    // Every next difference, each jump waited for.
    GapMeter searchGaps;
    searchGaps.start();
    long jumps = 0;
    double firstS = 0;
    clock.restart();
    for (;;) {
        const std::uint64_t before = view->cursor();
        QElapsedTimer one;
        one.start();
        press(view, Qt::Key_F3);
        turnWhile([view] { return view->searching(); });
        if (jumps == 0) firstS = static_cast<double>(one.nsecsElapsed()) / 1e9;
        if (view->cursor() == before || ++jumps >= maxJumps) break;
    }
    const double searchS = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    searchGaps.stop();
    const std::uint64_t end = view->cursor();

    // Scrolling by pages, down from the start and up from the end.
    GapMeter scrollGaps;
    scrollGaps.start();
    clock.restart();
    press(view, Qt::Key_Home);
    for (int k = 0; k < pages; ++k) press(view, Qt::Key_PageDown);
    press(view, Qt::Key_End);
    for (int k = 0; k < pages; ++k) press(view, Qt::Key_PageUp);
    const double scrollS = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    scrollGaps.stop();

    std::printf(
        "open_ms=%.1f jumps=%ld search_s=%.3f first_s=%.3f gap_search_ms=%.1f "
        "gap_search_cpu_ms=%.1f pages=%d scroll_s=%.3f gap_scroll_ms=%.1f gap_scroll_cpu_ms=%.1f "
        "rss_kib=%ld end=%llu\n",
        openMs, jumps, searchS, firstS, searchGaps.maxGapMs(), searchGaps.maxGapCpuMs(), 2 * pages,
        scrollS, scrollGaps.maxGapMs(), scrollGaps.maxGapCpuMs(), peakRssKib(),
        static_cast<unsigned long long>(end));
    return 0;
}
