#pragma once
// The main window as the host of a comparison run (comparehost.h): the
// run's reads and operations carried out on the window's widgets, its two
// flags and its message boxes, and the run's facts put into the window's
// words.
//
// BitBtn4Click makes one for each run; the window, the boxes and the event
// pump must outlive it. Path texts are the fields' texts as UTF-8; pane
// lines are 1251 bytes. Each path the run takes is stored in the window's
// Paths as it is taken.
//
// A failed check plays the error sound, then shows the error box with
// checkFailedText(). The end of a run plays the default sound, then shows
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

    // The error box's text for a failed check:
    //   EmptyPath   "Бестолочь! Файл N 1 НЕ задан !", "Бестолочь! Файл N 2 НЕ задан !",
    //               "Бестолочь! Текстовый Файл (результат) НЕ задан !"
    //   OpenFailed  "Файл N 1 : " (or "Файл N 2 : "), the path in double quotes,
    //               " НЕ найден, возможно скрыт, только для чтения или системный !"
    //   ZeroLength  "Один из файлов - НУЛЕВОЙ длины !"
    //   any other   the text of the matching I/O error (ioerror.h)
    static QString checkFailedText(const kvirlon::RunFailure& failure);

    std::string file1Text() const override;
    std::string file2Text() const override;
    std::string resultText() const override;
    void pathTaken(kvirlon::RunFile file, const std::string& path) override;
    kvirlon::RunOptions options() const override;
    void paneClear() override;
    void paneAddLine(const std::string& line1251) override;
    void paneAddDiffs(std::span<const kvirlon::PaneDiff> diffs,
                      const kvirlon::Representations& rep) override;
    void gaugeShow() override;
    void gaugeSetProgress(int percent) override;
    void animationStart() override;
    void animationStopAndHide() override;
    void checkFailed(const kvirlon::RunFailure& failure) override;
    void runDone() override;
    void processMessages() override;
    void waitForMessages() override;
    bool paused() const override;
    bool stopRequested() const override;

private:
    TForm1& form_;
    MessageBoxes& boxes_;
    EventPump& events_;
};
