// The open-file picker of the main window, opened in a large folder and
// measured: the real TForm1 offscreen with its settings in a temporary folder,
// started in FOLDER (its working folder), BitBtn1 clicked as a user would.
// The dialog is left open until its list holds every entry of FOLDER and then
// for SETTLE_MS more, and cancelled. Driven by bench/dialog.
//
//   kvirlon_dialog_bench FOLDER [SETTLE_MS]
//
// Prints one line of key=value figures:
//   shown_ms      from the click to the dialog's first painting of its list
//   filled_ms     from the click to the list holding every entry of FOLDER
//   max_gap_ms    the longest stretch without a turn of the event loop from
//                 the click to the cancel (a 1 ms timer records the time
//                 between its ticks)
//   max_gap_cpu_ms  the most CPU time the GUI thread used within one such
//                 stretch: the stall the work itself makes, without the time
//                 spent waiting for a processor on a busy machine
//   gaps_over_20ms  how many stretches were longer than 20 ms
//   sorts         how often the file list rearranged its rows (Qt's file
//                 list sorts the whole folder on the GUI thread each time)
//   rows          entries in the list at the cancel
//   entries       entries of FOLDER (as the list counts them: no . and ..)

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "formcontrols.h"
#include "gapmeter.h"
#include "silentboxes.h"
#include "tform1.h"

namespace {

// Notes the time of the first paint of a widget.
class FirstPaint : public QObject {
public:
    FirstPaint(const QElapsedTimer& clock, double& ms) : clock_(clock), ms_(ms) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && ms_ < 0) ms_ = clock_.nsecsElapsed() / 1e6;
        return QObject::eventFilter(watched, event);
    }

private:
    const QElapsedTimer& clock_;
    double& ms_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER [SETTLE_MS]\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int settleMs = argc == 3 ? std::atoi(argv[2]) : 500;
    if (!QDir::setCurrent(folder)) {
        std::fprintf(stderr, "%s: no folder %s\n", argv[0], argv[1]);
        return 2;
    }
    const int entries =
        int(QDir(folder)
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                .size());

    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kvirlon"));

    QTemporaryDir settingsDir;
    SilentBoxes boxes;
    GapMeter gaps;
    QElapsedTimer clock;
    double shownMs = -1;
    double filledMs = -1;
    int rows = -1;
    int sorts = 0;
    FirstPaint painted(clock, shownMs);

    FormSetup setup;
    setup.settingsFolder = settingsDir.path().toStdString() + "/";
    setup.boxes = &boxes;
    setup.runDialog = [&](QFileDialog& dialog) -> std::optional<QString> {
        auto* files = dialog.findChild<QFileSystemModel*>();
        if (files)
            QObject::connect(files, &QAbstractItemModel::layoutChanged, &dialog, [&] { ++sorts; });
        for (auto* view : dialog.findChildren<QAbstractItemView*>())
            view->viewport()->installEventFilter(&painted);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
            rows = files ? files->rowCount(files->index(folder)) : -1;
            if (filledMs < 0 && rows >= entries) {
                filledMs = clock.nsecsElapsed() / 1e6;
                QTimer::singleShot(settleMs, &dialog, &QDialog::reject);
            }
        });
        poll.start(5);
        // A list that never fills ends the measurement too (filled_ms=-1).
        QTimer::singleShot(60'000, &dialog, &QDialog::reject);
        dialog.exec();
        return std::nullopt;
    };
    TForm1 form(setup);
    form.show();

    // The click comes once the window has been on screen for a moment.
    QTimer::singleShot(500, &form, [&] {
        clock.start();
        gaps.start();
        controls(form).BitBtn1->click();  // returns when the dialog is closed
        gaps.stop();
        QCoreApplication::quit();
    });
    app.exec();

    std::printf(
        "shown_ms=%.1f filled_ms=%.1f max_gap_ms=%.1f max_gap_cpu_ms=%.1f gaps_over_20ms=%d "
        "sorts=%d rows=%d entries=%d\n",
        shownMs, filledMs, gaps.maxGapMs(), gaps.maxGapCpuMs(), gaps.gapsOver20ms(), sorts, rows,
        entries);
    return boxes.errors == 0 && filledMs >= 0 ? 0 : 1;
}
