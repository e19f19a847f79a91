// The main window's behaviour: creation and closing, the command handlers,
// the greeting ticker's tick, the settings and histories. The layout is in
// tform1.cpp; the window's side of a comparison run is FormRunHost.
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>

#include <chrono>
#include <exception>
#include <iostream>
#include <optional>
#include <vector>

#include "filedialogs.h"
#include "formrunhost.h"
#include "ioerror.h"
#include "messageboxes.h"
#include "pathstring.h"
#include "reportlayout.h"
#include "settings.h"
#include "settingsmessage.h"
#include "taboutbox.h"
#include "textutil.h"
#include "tform1.h"
#include "ui_tform1.h"

namespace {

// The notice FormCreate shows, after a beep, when the screen is narrower than 800 or lower than
// 600 pixels.
const char* const kSmallScreen =
    "Внимание! Эта программа ориентирована на работу при разрешении экрана 800x600 точек.";

// Collects the list items, not the edit text, as byte strings through PathString and in list
// order, for settingsOfControls to hand over as a history.
std::vector<std::string> itemsOf(const QComboBox& box) {
    std::vector<std::string> items;
    items.reserve(static_cast<std::size_t>(box.count()));
    for (int i = 0; i < box.count(); ++i) items.push_back(PathString::toBytes(box.itemText(i)));
    return items;
}

// Replaces the whole list in the given order, then sets the current index to -1 so that no item is
// selected; LoadSettings writes the edit text afterwards from the saved path.
void setItems(QComboBox& box, const std::vector<std::string>& items) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(items.size()));
    for (const std::string& item : items) list << PathString::fromBytes(item);
    box.clear();
    box.addItems(list);
    box.setCurrentIndex(-1);
}

// Deletes the last items until count are left; the field's text stays.
void cutItems(QComboBox& box, std::size_t count) {
    // The text is remembered first because removing the item that is currently shown may change
    // the edit text; it is written back only if it changed. Example: with 12 items and a count of
    // 10, indices 11 and then 10 are removed.
    const QString text = box.currentText();
    while (static_cast<std::size_t>(box.count()) > count) box.removeItem(box.count() - 1);
    if (box.currentText() != text) box.setEditText(text);
}

}  // namespace

// The designed window is built first. formCreated_ is set before FormCreate runs, and it is only
// set on this path, so only a window made this way saves its settings in closeEvent and
// SessionEnding.
TForm1::TForm1(const FormSetup& setup, QWidget* parent) : TForm1(parent) {
    setup_ = setup;
    // Qt emits commitDataRequest when the desktop session is about to end, so the settings are
    // saved before the session goes away.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &TForm1::SessionEnding);
    formCreated_ = true;
    FormCreate();
}

void TForm1::connectHandlers() {
    connect(ui_->BitBtn1, &QAbstractButton::clicked, this, &TForm1::BitBtn1Click);
    connect(ui_->BitBtn2, &QAbstractButton::clicked, this, &TForm1::BitBtn2Click);
    connect(ui_->BitBtn3, &QAbstractButton::clicked, this, &TForm1::BitBtn3Click);
    connect(ui_->BitBtn4, &QAbstractButton::clicked, this, &TForm1::BitBtn4Click);
    connect(ui_->SBPauseResume, &QAbstractButton::clicked, this, &TForm1::SBPauseResumeClick);
    connect(ui_->SB_Exit, &QAbstractButton::clicked, this, &TForm1::SB_ExitClick);
    connect(ui_->SB_Clear, &QAbstractButton::clicked, this, &TForm1::SB_ClearClick);
    connect(ui_->SpeedButton1, &QAbstractButton::clicked, this, &TForm1::SpeedButton1Click);
    connect(ui_->CheckBox1, &QCheckBox::toggled, this, &TForm1::CheckBox1Click);
    connect(ui_->CheckBox5, &QCheckBox::toggled, this, &TForm1::CheckBox5Click);
    // CheckBox1 and CheckBox5 are also connected to their own handlers above. Every box is
    // connected to mirrorOptions, so a running comparison gets each tick change at once.
    for (QCheckBox* box : {ui_->CheckBox1, ui_->CheckBox2, ui_->CheckBox3, ui_->CheckBox4,
                           ui_->CheckBox5, ui_->CheckBox6})
        connect(box, &QCheckBox::toggled, this, &TForm1::mirrorOptions);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    connect(ui_->Memo1, &ResultPane::copyRefused, this, &TForm1::Memo1CopyRefused);
    // Activating a difference line in the pane asks for the viewer at that line's offset.
    connect(ui_->Memo1, &ResultPane::diffActivated, this, &TForm1::requestView);
}

// Both paths are trimmed the way a run takes them, so the viewer opens the files a run would
// compare. CheckBox6 gives the dos866 flag.
void TForm1::requestView(qulonglong offset) {
    std::string path1 = PathString::toBytes(ui_->ComboBox1->currentText());
    std::string path2 = PathString::toBytes(ui_->ComboBox2->currentText());
    kvirlon::TextUtil::CutSpaces(path1);
    kvirlon::TextUtil::CutSpaces(path2);
    emit viewRequested(path1, path2, offset, ui_->CheckBox6->isChecked());
}

// A MessageBoxes given in FormSetup takes the place of the window's own, so every notice and error
// report goes through the one chosen here.
MessageBoxes& TForm1::boxes() {
    return setup_.boxes ? *setup_.boxes : realBoxes_;
}

// The flag is kept even when no run exists. During a run it is also passed to the run's channel,
// so the run's thread sees the hold or release.
void TForm1::setPaused(bool paused) {
    paused_ = paused;
    if (run_) run_->setHeld(paused);
}

// Only a request to stop reaches a run. Clearing the flag just resets it for the next run, which
// BitBtn4Click does before starting one.
void TForm1::setStopRequested(bool stop) {
    stopRequested_ = stop;
    if (run_ && stop) run_->requestStop();
}

// Outside a run nothing happens here, because a new run takes the options when it starts.
void TForm1::mirrorOptions() {
    if (run_) run_->setOptions(FormRunHost::optionsOf(*this));
}

// ---- creation and closing ----

void TForm1::FormCreate() {
    // The window starts held with no stop asked; BitBtn4Click lets go of the hold when a run
    // starts.
    setPaused(true);
    setStopRequested(false);
    if (!setup_.settingsNotice.empty())
        boxes().plainBox(QString::fromStdString(setup_.settingsNotice));
    // A file that could not be read is reported and kept as it is; the
    // start goes on.
    const std::string failures = LoadSettings();
    // All load failures arrive in one report. The start goes on with the controls as LoadSettings
    // left them.
    if (!failures.empty()) boxes().errorReport(QString::fromStdString(failures));
    // setup_.screenSize, when set, replaces the primary screen's size. Example: 1024x576 passes
    // the width test but fails the height test, so the beep and the notice come.
    const QSize screen =
        setup_.screenSize ? setup_.screenSize() : QGuiApplication::primaryScreen()->size();
    if (screen.width() < 800 || screen.height() < 600) {
        boxes().beep();
        boxes().plainBox(QString::fromUtf8(kSmallScreen));
    }
    // The greeting starts only here, so a window made by the plain constructor never ticks.
    ticker_.start();
    Timer1->start();
}

void TForm1::FormCloseQuery(bool& CanClose) {
    // The close is allowed whatever the save does. Failures are only reported.
    CanClose = true;
    try {
        SaveSettings();
    } catch (const kvirlon::SettingsError& e) {
        const std::string text = kvirlon::SettingsMessage::ofSave(e);
        // Under EndRequested the message goes to standard error and saveFailedAtEnd_ is set.
        // Otherwise it is shown in an error report.
        if (!endRequested_) {
            boxes().errorReport(QString::fromStdString(text));
            return;
        }
        std::cerr << "kvirlon: " << text << ".\n";
        saveFailedAtEnd_ = true;
    } catch (const std::exception& e) {
        boxes().errorReport(QString::fromUtf8(e.what()));
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    // A window that never ran FormCreate, or one whose run has returned after a granted close,
    // closes without saving again.
    if (!formCreated_ || endAfterRun_) {
        closing_ = true;
        event->accept();
        return;
    }
    // Granted before the save starts: a request arriving during the save
    // would not be saved.
    closing_ = true;
    bool canClose = false;
    FormCloseQuery(canClose);
    // FormCloseQuery always sets canClose, so closing_ stays true from here on.
    closing_ = canClose;
    if (!run_) {
        event->setAccepted(canClose);
        return;
    }
    // Granted while a run goes on: the window stays until the run returns.
    closeGranted_ = canClose;
    // Ignoring the event keeps the window open. runFinished sees closeGranted_, sets endAfterRun_
    // and calls close() again, and that call then takes the first branch.
    event->ignore();
}

// Saves as a close request does but never closes the window; canClose is discarded.
void TForm1::SessionEnding() {
    if (!formCreated_) return;
    bool canClose = false;
    FormCloseQuery(canClose);
}

// Every visible top-level QDialog is rejected. Message boxes are QDialogs, so they are closed too.
void TForm1::closeOpenDialogs() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible())
            dialog->reject();
}

void TForm1::EndRequested() {
    // Set first so that a save failure during the coming close goes to standard error rather than
    // to a box.
    endRequested_ = true;
    closeOpenDialogs();
    if (run_) {
        setStopRequested(true);
        // A held run is let go after the stop request, so it reaches its next checkpoint and ends.
        setPaused(false);
    }
    close();
}

std::string TForm1::LoadSettings() {
    kvirlon::SettingsState state = settingsOfControls();
    // state starts from the controls, so values a file could not supply remain the window's own.
    session_ = kvirlon::LoadSettings(setup_.settingsFolder, state);
    // Every step has run, also after a file that could not be read (its
    // values stay those of the window as created).
    setItems(*ui_->ComboBox1, state.history1);
    setItems(*ui_->ComboBox2, state.history2);
    ui_->ComboBox1->setEditText(PathString::fromBytes(state.file1));
    ui_->ComboBox2->setEditText(PathString::fromBytes(state.file2));
    ui_->Edit1->setText(PathString::fromBytes(state.report));
    ui_->CheckBox1->setChecked(state.ascii);
    ui_->CheckBox2->setChecked(state.hex);
    ui_->CheckBox3->setChecked(state.dec);
    ui_->CheckBox4->setChecked(state.bin);
    ui_->CheckBox5->setChecked(state.toPane);
    ui_->CheckBox6->setChecked(state.to866);
    // setChecked emits toggled only on a change, so the enabled state is set here directly, with
    // the same rule as CheckBox1Click.
    ui_->CheckBox6->setEnabled(ui_->CheckBox1->isChecked());
    return kvirlon::SettingsMessage::ofLoad(session_.failures);
}

void TForm1::SaveSettings() {
    kvirlon::SettingsState state = settingsOfControls();
    std::exception_ptr failure;
    try {
        kvirlon::SaveSettings(setup_.settingsFolder, state, session_);
    } catch (...) {
        failure = std::current_exception();
    }
    // A save that got as far as the histories has cut them to their limit.
    cutItems(*ui_->ComboBox1, state.history1.size());
    cutItems(*ui_->ComboBox2, state.history2.size());
    if (failure) std::rethrow_exception(failure);
}

kvirlon::SettingsState TForm1::settingsOfControls() const {
    kvirlon::SettingsState s;
    s.file1 = PathString::toBytes(ui_->ComboBox1->currentText());
    s.file2 = PathString::toBytes(ui_->ComboBox2->currentText());
    s.report = PathString::toBytes(ui_->Edit1->text());
    s.ascii = ui_->CheckBox1->isChecked();
    s.hex = ui_->CheckBox2->isChecked();
    s.dec = ui_->CheckBox3->isChecked();
    s.bin = ui_->CheckBox4->isChecked();
    s.toPane = ui_->CheckBox5->isChecked();
    s.to866 = ui_->CheckBox6->isChecked();
    s.history1 = itemsOf(*ui_->ComboBox1);
    s.history2 = itemsOf(*ui_->ComboBox2);
    return s;
}

// ---- the greeting ticker ----

void TForm1::showStatus(const QString& text) {
    // Stopping the timer keeps the next tick from overwriting the status. BitBtn4Click restarts it
    // when a run starts.
    Timer1->stop();
    ui_->Label14->setText(text);
    ui_->Label14->setAccessibleDescription(text);
}

void TForm1::Timer1Timer() {
    // The first tick after a status clears the description, so screen readers stop offering the
    // old status once the greeting has replaced it.
    if (!ui_->Label14->accessibleDescription().isEmpty())
        ui_->Label14->setAccessibleDescription(QString());
    // Restarting the timer after setting the text times the next tick a full 500 ms from now.
    Timer1->stop();
    ui_->Label14->setText(QString::fromStdU16String(ticker_.tick()));
    Timer1->start();
}

// ---- commands ----

std::optional<QString> TForm1::pickFile(bool save, const QString& fieldText) {
    // The trimmed text both chooses the starting folder and is preset as the name in the dialog.
    std::string trimmed = PathString::toBytes(fieldText);
    kvirlon::TextUtil::CutSpaces(trimmed);
    const QString name = PathString::fromBytes(trimmed);
    // A reference, so the folder the dialog is left in is stored for the next dialog of its kind.
    // Both open pickers share folderOD1_.
    QString& lastFolder = save ? folderSD1_ : folderOD1_;
    const QString folder = dialogFolder(name, lastFolder);
    const std::unique_ptr<QFileDialog> dialog = save ? makeSD1(folder) : makeOD1(folder);
    presetFileDialog(*dialog, name);
    std::optional<QString> path;
    // setup_.runDialog, when set, runs the dialog in place of exec and gives the path directly.
    if (setup_.runDialog)
        path = setup_.runDialog(*dialog);
    else if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        path = dialog->selectedFiles().first();
    if (path) path = PathString::fromDialog(*path);
    // The folder is stored even when the dialog was cancelled.
    lastFolder = dialog->directory().absolutePath();
    return path;
}

void TForm1::pickIntoHistory(QComboBox& field) {
    const std::optional<QString> path = pickFile(false, field.currentText());
    if (!path) return;
    field.setEditText(*path);
    // The picked path goes to the field and to the top of its history. Inserting can change the
    // edit text, so it is set again if it differs.
    field.insertItem(0, *path);
    if (field.currentText() != *path) field.setEditText(*path);
}

void TForm1::BitBtn1Click() {
    pickIntoHistory(*ui_->ComboBox1);
}

void TForm1::BitBtn2Click() {
    pickIntoHistory(*ui_->ComboBox2);
}

void TForm1::BitBtn3Click() {
    if (const std::optional<QString> path = pickFile(true, ui_->Edit1->text()))
        ui_->Edit1->setText(*path);
}

void TForm1::BitBtn4Click() {
    // A press during a run, or a report that FormRunHost will not allow to be written, starts
    // nothing.
    if (run_ || !FormRunHost::reportMayBeWritten(*this, boxes())) return;
    setStopRequested(false);
    runDoneTold_ = false;
    // The greeting comes back in place of where the last run stopped.
    if (formCreated_ && !Timer1->isActive()) Timer1->start();
    // The focus on «Сравнить» goes to the pause button as the run starts (and
    // comes back at its end), not to whatever follows the disabled button.
    ui_->SBPauseResume->show();
    ui_->SB_Exit->show();
    if (ui_->BitBtn4->hasFocus()) ui_->SBPauseResume->setFocus(Qt::OtherFocusReason);
    ui_->BitBtn4->setEnabled(false);
    setPaused(false);
    // The callback runs on the run's thread. The queued invokeMethod moves the work to the
    // window's thread, where runEventsWaiting takes the events.
    run_ = std::make_unique<kvirlon::RunChannel>(
        FormRunHost::pathsOf(*this), FormRunHost::optionsOf(*this), [this] {
            QMetaObject::invokeMethod(this, &TForm1::runEventsWaiting, Qt::QueuedConnection);
        });
    // When setup_.atCheckpoint is set, the run works in lockstep, and runEventsWaiting hands each
    // checkpoint to that callback.
    run_->setLockstep(static_cast<bool>(setup_.atCheckpoint));
    // The compare settings are copied into the lambda, so the run's thread never reads setup_.
    run_->start([settings = setup_.compare](kvirlon::CompareHost& host) {
        return kvirlon::CompareFiles(host, settings);
    });
}

void TForm1::runEventsWaiting() {
    // A box shown during apply runs a nested event loop, where a queued call can arrive. That call
    // returns here, and the outer call carries on.
    if (!run_ || takingRunEvents_) return;
    takingRunEvents_ = true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(15);
    FormRunHost host(*this, boxes());
    std::exception_ptr error;
    kvirlon::CompareSummary summary;
    bool finished = false;
    bool more = true;
    try {
        // Events are taken in batches of four until the run finishes, nothing is waiting, or 15 ms
        // have passed. Example: a steady stream stops at 15 ms, and the call queues itself again.
        while (!finished && more && std::chrono::steady_clock::now() < until) {
            std::vector<kvirlon::RunEvent> events = run_->take(4);
            more = !events.empty();
            for (kvirlon::RunEvent& e : events) {
                if (e.kind == kvirlon::RunEvent::Kind::Finished) {
                    finished = true;
                    error = e.error;
                    summary = std::move(e.summary);
                } else if (e.kind == kvirlon::RunEvent::Kind::Checkpoint) {
                    setup_.atCheckpoint(e.held);
                    // The run is told that its checkpoint has been handled.
                    run_->checkpointHandled();
                } else {
                    host.apply(e);
                }
            }
        }
    } catch (...) {
        // What fails in showing the run ends it, as a failure of the run does.
        takingRunEvents_ = false;
        // run_ is reset before the failed stage and endOfRun, so running() is already false. The
        // error is then rethrown.
        run_.reset();
        host.stage(kvirlon::RunStage::Failed);
        endOfRun();
        throw;
    }
    takingRunEvents_ = false;
    // A finished run is handled at once. Otherwise, if events were still arriving, another call is
    // queued. Otherwise the run's next callback will queue one.
    if (finished)
        runFinished(error, summary);
    else if (more)
        QMetaObject::invokeMethod(this, &TForm1::runEventsWaiting, Qt::QueuedConnection);
}

void TForm1::runFinished(const std::exception_ptr& error, const kvirlon::CompareSummary& summary) {
    // run_ is cleared first, so running() is false while the summary or an error report is shown.
    run_.reset();
    std::optional<QString> failure;
    try {
        // Rethrowing lets a run failure and an announce failure be worded by the same handlers:
        // IoError through failureText, other std::exceptions by what().
        if (error) std::rethrow_exception(error);
        FormRunHost(*this, boxes()).announce(summary);
    } catch (const kvirlon::IoError& e) {
        failure = FormRunHost::failureText(e.failure());
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        endOfRun();
        throw;
    }
    // The buttons are restored before the error report appears.
    endOfRun();
    if (failure) boxes().errorReport(*failure);
    // The close that was granted during the run happens now.
    if (closeGranted_) {
        endAfterRun_ = true;
        close();
    }
}

void TForm1::endOfRun() {
    ui_->BitBtn4->setEnabled(true);
    // The focus on a button about to be hidden returns to «Сравнить».
    if (ui_->SBPauseResume->hasFocus() || ui_->SB_Exit->hasFocus())
        ui_->BitBtn4->setFocus(Qt::OtherFocusReason);
    ui_->SBPauseResume->hide();
    ui_->SBPauseResume->setChecked(false);
    ui_->SB_Exit->hide();
    setPaused(true);
    // run_ is already null here, so this only sets the flag.
    setStopRequested(true);
}

void TForm1::SBPauseResumeClick() {
    // The checked state follows paused_. The glyph is copied from the hidden sample buttons, and
    // the animation stops while the run is held.
    setPaused(!paused_);
    ui_->SBPauseResume->setChecked(paused_);
    if (paused_) {
        ui_->SBPauseResume->setGlyph(ui_->SB_99Play->glyph());
        ui_->Animate1->stop();
    } else {
        ui_->SBPauseResume->setGlyph(ui_->SB_99Pause->glyph());
        ui_->Animate1->start();
    }
}

void TForm1::SB_ExitClick() {
    // The run ends at its next checkpoint. A held run ends once it is let go.
    setStopRequested(true);
}

void TForm1::SB_ClearClick() {
    ui_->Memo1->clear();
    // The header follows the current report options, and the rule is derived from that header.
    // Both are added only while CheckBox5 is ticked.
    const std::string header = kvirlon::ReportLayout::headerLine(FormRunHost::optionsOf(*this).rep);
    if (ui_->CheckBox5->isChecked()) ui_->Memo1->addLine(header);
    const std::string rule = kvirlon::ReportLayout::ruleLine(header);
    if (ui_->CheckBox5->isChecked()) ui_->Memo1->addLine(rule);
}

void TForm1::CheckBox1Click() {
    // CheckBox6 is usable only while CheckBox1 is ticked.
    ui_->CheckBox6->setEnabled(ui_->CheckBox1->isChecked());
}

void TForm1::CheckBox5Click() {
    if (ui_->CheckBox5->isChecked()) {
        ui_->GroupBox3->show();
        ui_->SB_Clear->show();
    } else {
        // Unticking empties the pane before hiding its group.
        ui_->Memo1->clear();
        ui_->GroupBox3->hide();
        ui_->SB_Clear->hide();
    }
}

void TForm1::Memo1CopyRefused(qulonglong length) {
    // The Russian locale formats both numbers with its digit grouping.
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    boxes().plainBox(
        QStringLiteral("Выделено слишком много для буфера обмена: %1 знаков, а можно не больше "
                       "%2. Выделите часть поменьше или откройте файл результата.")
            .arg(russian.toString(length), russian.toString(ResultPane::kMaxCopyLength)));
}

void TForm1::SpeedButton1Click() {
    // Once the window's close has been granted, the box closes the moment
    // it would be shown.
    if (AboutBox && !closeGranted_) AboutBox->ShowModal();
}
