#pragma once
// The main window as the host of a comparison run (comparehost.h): the
// run's questions answered from the window's fields, check boxes and two
// flags, its stages and progress shown on the gauge, the animation and the
// result pane, and its facts put into the window's words.
//
// BitBtn4Click makes one for each run; the window, the boxes and the event
// pump must outlive it. Path texts are the fields' texts as UTF-8; pane
// lines are 1251 bytes. Each path the run takes is stored in the window's
// Paths as it is taken.
//
// A failed check plays the error sound, then shows the error box with
// failureText(). The end of a run plays the default sound, then shows
// the plain box "Проснись! Готово ..." (once the window's close has been
// granted, the sound only).

#include <QString>

#include "comparehost.h"

class EventPump;
class MessageBoxes;
class TForm1;

class FormRunHost : public kvirlon::CompareHost {
public:
    FormRunHost(TForm1& form, MessageBoxes& boxes, EventPump& events);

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
    //   any other   the text of the matching I/O error (ioerrortext.h)
    static QString failureText(const kvirlon::RunFailure& failure);

    // The fields ComboBox1, ComboBox2 and Edit1; CheckBox1..CheckBox6.
    kvirlon::RunPaths paths() const override;
    kvirlon::RunOptions options() const override;
    // Paused and StopRequested; a checkpoint lets the window's events through
    // (while Paused, it waits for one first).
    bool held() const override;
    bool stopRequested() const override;
    void checkpoint() override;

    // Started: the pane cleared (when CheckBox5 is ticked), the gauge shown
    // at 0. Comparing: the animation shown and playing. Ended: the gauge at
    // 100, the animation stopped and hidden; Failed: the animation stopped
    // and hidden. Done: the default sound and the done notice.
    void stage(kvirlon::RunStage stage) override;
    void pathTaken(kvirlon::RunFile file, const std::string& path) override;
    void checkFailed(const kvirlon::RunFailure& failure) override;
    void reportLine(const std::string& line1251) override;
    void differences(std::span<const kvirlon::Difference> found,
                     const kvirlon::Representations& rep) override;
    // The gauge at the progress's percent (a stream's bytes are not shown).
    void progress(const kvirlon::RunProgress& progress) override;

private:
    TForm1& form_;
    MessageBoxes& boxes_;
    EventPump& events_;
};
