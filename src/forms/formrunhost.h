#pragma once
// The window's side of a comparison run that goes on on its own thread
// (runchannel.h): the run's paths and options taken from the window's fields
// and check boxes, what it tells (RunEvents, applied on the window's thread
// in the order told) shown on the gauge, the animation and the result pane,
// and its facts put into the window's words.
//
// The window makes one for the events it takes; the window and the boxes
// must outlive it. Path texts are the fields' texts as UTF-8; pane lines are
// 1251 bytes. Each path the run takes is stored in the window's Paths as it
// is taken.
//
// A failed check plays the error sound, then shows the error box with
// failureText(). The end of a run plays the default sound, then shows
// the plain box "Проснись! Готово ..." with a line on what was found
// (once the window's close has been granted, the sound only).

#include <QString>

#include "comparehost.h"
#include "comparerun.h"

class MessageBoxes;
class TForm1;

namespace kvirlon {
struct RunEvent;
}

class FormRunHost {
public:
    FormRunHost(TForm1& form, MessageBoxes& boxes);

    // The fields ComboBox1, ComboBox2 and Edit1.
    static kvirlon::RunPaths pathsOf(const TForm1& form);

    // Whether a run may go on to write the report field's path (paths cut
    // of blanks as the run cuts them): yes when it names nothing yet, a
    // report of this program, one of the two files, or something else the
    // run's own checks deal with; an existing file that is not such a report
    // (kvirlon::ExistingReport) only after the question «Файл "…" уже
    // существует и не похож на отчёт этой программы. Заменить его?» is
    // answered «Да». The answer is not remembered.
    static bool reportMayBeWritten(const TForm1& form, MessageBoxes& boxes);

    // The window's six options as their check boxes stand.
    static kvirlon::RunOptions optionsOf(const TForm1& form);

    // The window's words for a run's failure (the one place they are
    // worded): the error box's text for a failed check, the error report's
    // for any other failure (before the report adds its full stop):
    //   EmptyPath   "Бестолочь! Файл N 1 НЕ задан !", "Бестолочь! Файл N 2 НЕ задан !",
    //               "Бестолочь! Текстовый Файл (результат) НЕ задан !"
    //   OpenFailed  "Файл N 1 : " (or "Файл N 2 : "), the path in double quotes,
    //               " НЕ найден, возможно скрыт, только для чтения или системный !"
    //   ZeroLength  "Один из файлов - НУЛЕВОЙ длины !"
    //   any other   the text of the matching I/O error (ioerrortext.h), and
    //               for a report left incomplete a line that says so
    //               (RunSummaryText::reportIncomplete)
    static QString failureText(const kvirlon::RunFailure& failure);

    // Applies one event of the run (any but Checkpoint and Finished, which
    // the window handles) through the calls below.
    void apply(kvirlon::RunEvent& event);

    // Started: the pane cleared (when CheckBox5 is ticked), the gauge shown
    // at 0. Comparing: the animation shown and playing. Ended: the gauge at
    // 100 (not after an abort: it stays where the run stopped), the
    // animation stopped and hidden; Failed: the animation stopped and
    // hidden. Done: the default sound; the done notice follows from
    // announce() once the run has returned its summary.
    void stage(kvirlon::RunStage stage);
    void pathTaken(kvirlon::RunFile file, const std::string& path);
    void checkFailed(const kvirlon::RunFailure& failure);
    void reportLine(const std::string& line1251);
    void differences(std::span<const kvirlon::Difference> found,
                     const kvirlon::Representations& rep);
    // The gauge at the progress's percent (a stream's bytes are not shown).
    void progress(const kvirlon::RunProgress& progress);

    // After the run returned, what it found: the done notice with a line on
    // what was found (RunSummaryText::found) when the run told Done, the
    // status line after an abort (RunSummaryText::stopped).
    void announce(const kvirlon::CompareSummary& summary);

private:
    TForm1& form_;
    MessageBoxes& boxes_;
};
