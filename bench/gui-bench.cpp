// One comparison run through the main window, measured: the real TForm1 with
// its settings in a temporary folder, on the offscreen platform (unless
// QT_QPA_PLATFORM says otherwise). The fields are filled, BitBtn4 is clicked
// as a user would, and the done notice closes by itself.
//
// Usage: kvirlon_gui_bench [--pane on|off] [--hold SECONDS] FILE1 FILE2 REPORT
//
// Prints one line of key=value figures:
//   run_s        wall time of the click on BitBtn4 (the whole run), less the
//                time held when --hold is given
//   run_cpu_s    CPU time (user + system) of the process during the run
//   max_gap_ms   the longest stretch without a turn of the event loop during
//                the run (a 1 ms timer records the time between its ticks;
//                it is stopped while held)
//   median_gap_ms  the median of those stretches
//   gaps_over_20ms  how many of them were longer than 20 ms
//   held_s, held_cpu_ms  with --hold: the run is paused through
//                SBPauseResume as soon as it first lets events through, for
//                SECONDS, and the process's CPU time (user + system) in that
//                time is reported
//   base_rss_kib the resident memory just before the click
//   peak_rss_kib the peak resident memory of the process
//   pane_lines   lines in the result pane after the run
//   pane_bytes   bytes its line store holds for them
//   cleared_rss_kib  the resident memory once the pane is cleared after the
//                run (as the next run clears it)
//   notices      done notices shown (1 for a run that went to its end)
//   errors       error boxes and error reports shown (0 expected)

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "formcontrols.h"
#include "gapmeter.h"
#include "messageboxes.h"
#include "tform1.h"

namespace {

// Boxes that close themselves: the notice is counted, the sound is silent.
class CountingBoxes : public MessageBoxes {
public:
    int notices = 0;
    int errors = 0;
    void beep() override {}

private:
    void show(Kind kind, const QString& text) override {
        if (kind == Kind::Plain) {
            ++notices;
            return;
        }
        ++errors;
        std::fprintf(stderr, "%s: %s\n", kind == Kind::Error ? "error box" : "error report",
                     text.toUtf8().constData());
    }
};

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long peakRssKib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long currentRssKib() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
    }
    return -1;
}

int usage(const char* self) {
    std::fprintf(stderr, "usage: %s [--pane on|off] [--hold SECONDS] FILE1 FILE2 REPORT\n", self);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool pane = true;
    double holdSeconds = 0;
    std::string paths[3];
    int given = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--pane" && i + 1 < argc) {
            const std::string value = argv[++i];
            if (value != "on" && value != "off") return usage(argv[0]);
            pane = value == "on";
        } else if (arg == "--hold" && i + 1 < argc) {
            holdSeconds = std::atof(argv[++i]);
        } else if (given < 3) {
            paths[given++] = arg;
        } else {
            return usage(argv[0]);
        }
    }
    if (given != 3) return usage(argv[0]);

    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kvirlon"));
    QApplication::setStyle(QStringLiteral("Windows"));

    QTemporaryDir settingsDir;
    CountingBoxes boxes;
    FormSetup setup;
    setup.settingsFolder = settingsDir.path().toStdString() + "/";
    setup.boxes = &boxes;
    TForm1 form(setup);
    form.show();

    controls(form).ComboBox1->setEditText(QString::fromStdString(paths[0]));
    controls(form).ComboBox2->setEditText(QString::fromStdString(paths[1]));
    controls(form).Edit1->setText(QString::fromStdString(paths[2]));
    controls(form).CheckBox5->setChecked(pane);

    GapMeter gaps;
    QElapsedTimer wall;
    double runSeconds = 0;
    double runCpu = 0;
    double heldSeconds = -1;
    double heldCpuMs = -1;
    long baseRss = 0;
    long clearedRss = 0;
    qsizetype paneLines = 0;
    std::size_t paneBytes = 0;

    // With --hold: pause at the run's first turn of the event loop, resume
    // after holdSeconds.
    auto holdOnce = [&] {
        gaps.stop();
        controls(form).SBPauseResume->click();
        QElapsedTimer held;
        held.start();
        const double cpuBefore = cpuSeconds();
        QTimer::singleShot(int(holdSeconds * 1000), &form, [&, held, cpuBefore] {
            heldCpuMs = (cpuSeconds() - cpuBefore) * 1000;
            heldSeconds = held.nsecsElapsed() / 1e9;
            gaps.start();
            controls(form).SBPauseResume->click();
        });
    };

    // The click comes once the window has been on screen for a moment, as a
    // user's would: its first painting is not part of the run.
    QTimer::singleShot(500, &form, [&] {
        baseRss = currentRssKib();
        const double cpuBefore = cpuSeconds();
        wall.start();
        gaps.start();
        if (holdSeconds > 0) QTimer::singleShot(0, &form, holdOnce);
        controls(form).BitBtn4->click();  // returns when the run is over
        gaps.stop();
        runSeconds = wall.nsecsElapsed() / 1e9;
        runCpu = cpuSeconds() - cpuBefore;
        paneLines = controls(form).Memo1->lineCount();
        paneBytes = controls(form).Memo1->storageBytes();
        controls(form).Memo1->clear();
        QCoreApplication::processEvents();
        clearedRss = currentRssKib();
        QCoreApplication::quit();
    });
    app.exec();

    if (heldSeconds > 0) {
        runSeconds -= heldSeconds;
        runCpu -= heldCpuMs / 1000;
    }
    std::printf(
        "run_s=%.3f run_cpu_s=%.3f max_gap_ms=%.1f median_gap_ms=%.1f gaps_over_20ms=%d "
        "held_s=%.2f held_cpu_ms=%.1f base_rss_kib=%ld peak_rss_kib=%ld cleared_rss_kib=%ld "
        "pane_lines=%lld pane_bytes=%zu notices=%d errors=%d\n",
        runSeconds, runCpu, gaps.maxGapMs(), gaps.medianGapMs(), gaps.gapsOver20ms(), heldSeconds,
        heldCpuMs, baseRss, peakRssKib(), clearedRss, static_cast<long long>(paneLines), paneBytes,
        boxes.notices, boxes.errors);
    return boxes.errors == 0 ? 0 : 1;
}
