// The main window's behaviour: creation and closing, the command handlers,
// the greeting ticker's tick, the settings and histories. The layout is in
// tform1.cpp; the window's side of a comparison run is FormRunHost.
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>

#include <exception>
#include <optional>

#include "filedialogs.h"
#include "formrunhost.h"
#include "messageboxes.h"
#include "pathstring.h"
#include "reportlayout.h"
#include "settings.h"
#include "taboutbox.h"
#include "textutil.h"
#include "tform1.h"

namespace {

// Shown once, at creation, when the screen is smaller than 800x600 in either direction.
const char* const kSmallScreen =
    "Внимание! Эта программа ориентирована на работу при разрешении экрана 800x600 точек.";

// Items come out in list order, index 0 first; pickIntoHistory() puts the newest pick at index 0.
std::vector<std::string> itemsOf(const QComboBox& box) {
    std::vector<std::string> items;
    items.reserve(static_cast<std::size_t>(box.count()));
    for (int i = 0; i < box.count(); ++i) items.push_back(PathString::toBytes(box.itemText(i)));
    return items;
}

// addItems() into an empty box makes item 0 current and copies it into the edit text; the index -1
// undoes that, and LoadSettings sets the text afterwards.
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
    // Removing the current item can change the edit text, so the text is saved first and put back
    // only if it changed.
    const QString text = box.currentText();
    while (static_cast<std::size_t>(box.count()) > count) box.removeItem(box.count() - 1);
    if (box.currentText() != text) box.setEditText(text);
}

}  // namespace

// setup_ is stored before FormCreate() so its hooks (boxes, events, screen size, settings folder)
// already apply while the window is being created.
TForm1::TForm1(const FormSetup& setup, QWidget* parent) : TForm1(parent) {
    setup_ = setup;
    // A session manager's request to save data stores the settings without closing the window.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &TForm1::SessionEnding);
    formCreated_ = true;
    FormCreate();
}

void TForm1::connectHandlers() {
    connect(BitBtn1, &QAbstractButton::clicked, this, &TForm1::BitBtn1Click);
    connect(BitBtn2, &QAbstractButton::clicked, this, &TForm1::BitBtn2Click);
    connect(BitBtn3, &QAbstractButton::clicked, this, &TForm1::BitBtn3Click);
    connect(BitBtn4, &QAbstractButton::clicked, this, &TForm1::BitBtn4Click);
    connect(SBPauseResume, &QAbstractButton::clicked, this, &TForm1::SBPauseResumeClick);
    connect(SB_Exit, &QAbstractButton::clicked, this, &TForm1::SB_ExitClick);
    connect(SB_Clear, &QAbstractButton::clicked, this, &TForm1::SB_ClearClick);
    connect(SpeedButton1, &QAbstractButton::clicked, this, &TForm1::SpeedButton1Click);
    connect(CheckBox1, &QCheckBox::toggled, this, &TForm1::CheckBox1Click);
    connect(CheckBox5, &QCheckBox::toggled, this, &TForm1::CheckBox5Click);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
}

// The double given in setup wins; otherwise the window's own real boxes are used. events() chooses
// the same way.
MessageBoxes& TForm1::boxes() {
    return setup_.boxes ? *setup_.boxes : realBoxes_;
}

EventPump& TForm1::events() {
    return setup_.events ? *setup_.events : realEvents_;
}

// ---- creation and closing ----

void TForm1::FormCreate() {
    // After a load failure the error is reported and creation stops here: the screen check is
    // skipped, and neither the ticker nor Timer1 is started.
    Paused = true;
    StopRequested = false;
    try {
        LoadSettings();
    } catch (const std::exception& e) {
        boxes().errorReport(QString::fromUtf8(e.what()));
        return;
    }
    const QSize screen =
        setup_.screenSize ? setup_.screenSize() : QGuiApplication::primaryScreen()->size();
    if (screen.width() < 800 || screen.height() < 600) {
        boxes().beep();
        boxes().plainBox(QString::fromUtf8(kSmallScreen));
    }
    ticker_.start();
    Timer1->start();
}

// Closing is always allowed; a failed save is reported but does not keep the window open.
void TForm1::FormCloseQuery(bool& CanClose) {
    CanClose = true;
    try {
        SaveSettings();
    } catch (const std::exception& e) {
        boxes().errorReport(QString::fromUtf8(e.what()));
    }
}

// Before creation, and after a close deferred until a run's end, the close is accepted without
// saving again. During a run it is ignored, and the granted answer is kept for BitBtn4Click().
void TForm1::closeEvent(QCloseEvent* event) {
    if (!formCreated_ || endAfterRun_) {
        event->accept();
        return;
    }
    bool canClose = false;
    FormCloseQuery(canClose);
    if (!running_) {
        event->setAccepted(canClose);
        return;
    }
    // Granted while a run goes on: the window stays until the run returns.
    closeGranted_ = canClose;
    event->ignore();
}

void TForm1::SessionEnding() {
    if (!formCreated_) return;
    bool canClose = false;
    FormCloseQuery(canClose);
}

// Rejecting every visible dialog lets its exec() return. During a run, StopRequested is set and
// Paused cleared together, so the run is not left paused while asked to stop. close() then goes
// through closeEvent(), which defers the close until the run ends.
void TForm1::EndRequested() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible())
            dialog->reject();
    if (running_) {
        StopRequested = true;
        Paused = false;
    }
    close();
}

void TForm1::LoadSettings() {
    // state starts from the controls, so anything the loader leaves untouched keeps the control's
    // present value.
    kvirlon::SettingsState state = settingsOfControls();
    std::exception_ptr failure;
    try {
        kvirlon::LoadSettings(setup_.settingsFolder, state);
    } catch (...) {
        failure = std::current_exception();
    }
    // Every step has run, also after a history that could not be read (its
    // list keeps the window's own items); the failure is reported after.
    setItems(*ComboBox1, state.history1);
    setItems(*ComboBox2, state.history2);
    ComboBox1->setEditText(PathString::fromBytes(state.file1));
    ComboBox2->setEditText(PathString::fromBytes(state.file2));
    Edit1->setText(PathString::fromBytes(state.fileRes));
    CheckBox1->setChecked(state.ascii);
    CheckBox2->setChecked(state.hex);
    CheckBox3->setChecked(state.dec);
    CheckBox4->setChecked(state.bin);
    CheckBox5->setChecked(state.disp);
    CheckBox6->setChecked(state.winCyr);
    // Set explicitly: setChecked() emits toggled only on a change, so CheckBox1Click() may not
    // run.
    CheckBox6->setEnabled(CheckBox1->isChecked());
    if (failure) std::rethrow_exception(failure);
}

void TForm1::SaveSettings() {
    kvirlon::SettingsState state = settingsOfControls();
    std::exception_ptr failure;
    try {
        kvirlon::SaveSettings(setup_.settingsFolder, state);
    } catch (...) {
        failure = std::current_exception();
    }
    // A save that got as far as the histories has cut them to their limit.
    cutItems(*ComboBox1, state.history1.size());
    cutItems(*ComboBox2, state.history2.size());
    // The failure is rethrown only after the lists have been trimmed, so the controls match what
    // was saved.
    if (failure) std::rethrow_exception(failure);
}

kvirlon::SettingsState TForm1::settingsOfControls() const {
    kvirlon::SettingsState s;
    s.file1 = PathString::toBytes(ComboBox1->currentText());
    s.file2 = PathString::toBytes(ComboBox2->currentText());
    s.fileRes = PathString::toBytes(Edit1->text());
    s.ascii = CheckBox1->isChecked();
    s.hex = CheckBox2->isChecked();
    s.dec = CheckBox3->isChecked();
    s.bin = CheckBox4->isChecked();
    s.disp = CheckBox5->isChecked();
    s.winCyr = CheckBox6->isChecked();
    s.history1 = itemsOf(*ComboBox1);
    s.history2 = itemsOf(*ComboBox2);
    return s;
}

// ---- the greeting ticker ----

void TForm1::Timer1Timer() {
    // Stopping and restarting makes the next 500 ms count from after the label has been set.
    Timer1->stop();
    Label14->setText(QString::fromStdU16String(ticker_.tick()));
    Timer1->start();
}

// ---- commands ----

std::optional<QString> TForm1::pickFile(QFileDialog& dialog, const QString& fieldText) {
    // The field's text, with its spaces cut, presets the dialog. The runDialog hook replaces
    // exec() when set. An accepted dialog with no selected file counts as cancelled.
    std::string trimmed = PathString::toBytes(fieldText);
    kvirlon::TextUtil::CutSpaces(trimmed);
    presetFileDialog(dialog, PathString::fromBytes(trimmed));
    std::optional<QString> picked;
    if (setup_.runDialog)
        picked = setup_.runDialog(dialog);
    else if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        picked = dialog.selectedFiles().first();
    if (picked) picked = PathString::fromDialog(*picked);
    return picked;
}

// The picked path goes to the top of the list; a path already listed is inserted again. Inserting
// can change the edit text, which is then set once more.
void TForm1::pickIntoHistory(QComboBox& field) {
    const std::optional<QString> path = pickFile(*OD1, field.currentText());
    if (!path) return;
    field.setEditText(*path);
    field.insertItem(0, *path);
    if (field.currentText() != *path) field.setEditText(*path);
}

void TForm1::BitBtn1Click() {
    pickIntoHistory(*ComboBox1);
}

void TForm1::BitBtn2Click() {
    pickIntoHistory(*ComboBox2);
}

void TForm1::BitBtn3Click() {
    // The save dialog's result goes into Edit1 only; this field keeps no history.
    if (const std::optional<QString> path = pickFile(*SD1, Edit1->text())) Edit1->setText(*path);
}

// The comparison runs inside this call. FormRunHost lives only within the try block, so it is gone
// before endOfRun(). A std::exception is reported after the buttons are restored; any other
// exception restores them and propagates.
void TForm1::BitBtn4Click() {
    StopRequested = false;
    BitBtn4->setEnabled(false);
    SBPauseResume->show();
    SB_Exit->show();
    Paused = false;
    running_ = true;
    std::optional<QString> failure;
    try {
        FormRunHost host(*this, boxes(), events());
        kvirlon::CompareFiles(host, setup_.compare);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        endOfRun();
        throw;
    }
    endOfRun();
    if (failure) boxes().errorReport(*failure);
    // endAfterRun_ makes closeEvent() accept at once, since the settings were saved when the close
    // was granted.
    if (closeGranted_) {
        endAfterRun_ = true;
        close();
    }
}

// Paused and StopRequested are both left true between runs; BitBtn4Click() clears them when a new
// run starts.
void TForm1::endOfRun() {
    BitBtn4->setEnabled(true);
    SBPauseResume->hide();
    SB_Exit->hide();
    Paused = true;
    StopRequested = true;
    running_ = false;
}

void TForm1::SBPauseResumeClick() {
    Paused = !Paused;
    if (Paused) {
        // The glyph is copied from the hidden SB_99Play and SB_99Pause buttons; the animation runs
        // only while not paused.
        SBPauseResume->setGlyph(SB_99Play->glyph());
        Animate1->stop();
    } else {
        SBPauseResume->setGlyph(SB_99Pause->glyph());
        Animate1->start();
    }
}

void TForm1::SB_ExitClick() {
    StopRequested = true;
}

void TForm1::SB_ClearClick() {
    Memo1->clear();
    // The header follows the current report options; it and its rule line are added only while
    // CheckBox5 is checked.
    const std::string header = kvirlon::ReportLayout::headerLine(FormRunHost::optionsOf(*this).rep);
    if (CheckBox5->isChecked()) Memo1->addLine(header);
    const std::string rule = kvirlon::ReportLayout::ruleLine(header);
    if (CheckBox5->isChecked()) Memo1->addLine(rule);
}

void TForm1::CheckBox1Click() {
    CheckBox6->setEnabled(CheckBox1->isChecked());
}

void TForm1::CheckBox5Click() {
    // Unchecking also empties the pane before hiding it together with its clear button.
    if (CheckBox5->isChecked()) {
        GroupBox3->show();
        SB_Clear->show();
    } else {
        Memo1->clear();
        GroupBox3->hide();
        SB_Clear->hide();
    }
}

void TForm1::SpeedButton1Click() {
    // Once the window's close has been granted, the box closes the moment
    // it would be shown.
    if (AboutBox && !closeGranted_) AboutBox->ShowModal();
}
