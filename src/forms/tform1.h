#pragma once
// The main window (object name "Form1"): its frame, panels, group boxes and
// controls as laid out in tform1.ui, the button glyphs, the making of the
// two file dialogs and the ticker timer (layout in tform1.cpp); its commands, creation and
// closing, settings and greeting ticker (in tform1_commands.cpp). A
// comparison run reaches the window through FormRunHost (formrunhost.h).
//
// The controls are the window's own (a private Ui::TForm1, see tform1.ui for
// their kinds, names and places); code outside this folder sees only the
// window. Tests reach a control by its object name (formcontrols.h).

#include <QFileDialog>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

#include "comparehost.h"
#include "formsetup.h"
#include "greetingticker.h"
#include "messageboxes.h"
#include "plainfileicons.h"
#include "runchannel.h"
#include "settings.h"

class QCloseEvent;
class QComboBox;
class TAboutBox;
namespace Ui {
class TForm1;
}

class TForm1 : public QWidget {
    Q_OBJECT

public:
    // Client area of the window, in pixels at 96 dpi (fixed: the user cannot
    // resize it; high-dpi screens scale it).
    static constexpr int kClientWidth = 656;
    static constexpr int kClientHeight = 469;

    // The window as designed: controls and command handlers, but no settings
    // loaded, no ticker, and nothing saved when it closes. A top-level window
    // unless `parent` is given.
    explicit TForm1(QWidget* parent = nullptr);
    // The program's window: runs FormCreate before returning (flags, settings
    // from setup.settingsFolder, small-screen notice, ticker start); its
    // close requests run FormCloseQuery. Errors while loading are shown in the
    // error report, never thrown.
    explicit TForm1(const FormSetup& setup, QWidget* parent = nullptr);
    ~TForm1() override;

    // The pickers' dialogs, made when a picker is pressed, opened in folder,
    // and destroyed after use (the caller owns them).
    // OD1, the open dialog serving both file pickers: existing files only,
    // filters "Все файлы" (every name), "EXE-модули", "COM-модули",
    // "DLL-модули" (any letter case), the first one selected.
    std::unique_ptr<QFileDialog> makeOD1(const QString& folder);
    // SD1, the save dialog for the result file: filters "Текстовые файлы"
    // (*.txt in any letter case) and "Все файлы", the first selected; "TXT"
    // is added to a typed name without extension; asks before replacing a
    // file.
    std::unique_ptr<QFileDialog> makeSD1(const QString& folder);
    // The ticker's timer: 500 ms, not running when the window is created.
    QTimer* const Timer1;

    // The first time the window is shown it is centred on its screen.
    void setVisible(bool visible) override;

    // The About box that the About button shows; set after both windows
    // exist. None: the button does nothing.
    void setAboutBox(TAboutBox* box) { AboutBox = box; }

    // A run is held while Paused; it ends at its next checkpoint once
    // StopRequested (a held run once it is let go). Outside a run neither has
    // an effect. Both reach a run at once (its own thread reads them).
    bool Paused() const { return paused_; }
    bool StopRequested() const { return stopRequested_; }
    void setPaused(bool paused);
    void setStopRequested(bool stop);

    // The paths the last run took (trimmed), each stored as it was taken; a
    // path whose turn did not come keeps what it had.
    kvirlon::RunPaths Paths;

    // A close was granted while a run went on: the window closes when the
    // run has returned, and the done notice is not shown meanwhile.
    bool closeGranted() const { return closeGranted_; }
    // False once a close has been granted: paths handed over from now on
    // would be neither saved nor shown for long, so none are taken.
    bool takesRequests() const { return !closing_; }
    // A comparison run is going on (or held).
    bool running() const { return run_ != nullptr; }

    // A save failed at a close that EndRequested started. Its message went
    // to standard error instead of a box (no one may be there to click it:
    // log-out, shut-down), and the program is to end with a non-zero status.
    bool saveFailedAtEnd() const { return saveFailedAtEnd_; }

    // Closes every open dialog and message box as cancelled (reject).
    static void closeOpenDialogs();

    // Puts `text` on the status line in place of the greeting (and in its
    // screen-reader description), until the next run starts the greeting
    // again.
    void showStatus(const QString& text);

public slots:
    // The commands. Handlers that can fail show the error report themselves;
    // no std::exception leaves them.
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void SBPauseResumeClick();
    void SB_ExitClick();
    void SB_ClearClick();
    void SpeedButton1Click();
    void CheckBox1Click();
    void CheckBox5Click();
    void Timer1Timer();
    // The pane refused to copy a selection of `length` characters: a box
    // says so and how much it takes.
    void Memo1CopyRefused(qulonglong length);
    // The desktop session is ending: saves as a close request does.
    void SessionEnding();
    // The program is asked to end (SIGTERM, SIGHUP, SIGINT): open dialogs
    // and boxes are closed as cancelled, a run in progress ends as by the
    // abort button (a held one is let go), and the window closes as by its
    // close button (settings saved).
    void EndRequested();

    // Asks for the difference viewer over the paths in the two fields (as a
    // run takes them: trimmed) at `offset` (viewRequested); F3 asks at 0, a
    // difference line of the pane at its offset.
    void requestView(qulonglong offset);

    // Paths from the command line or from a second start (tform1_files.cpp):
    // the first fills ComboBox1, the second ComboBox2, the third Edit1; the
    // lists and everything else stay. Nothing runs.
    void takeFiles(const QStringList& paths);
    // takeFiles(), then the window comes to the front (restored if it was
    // minimised, raised and activated).
    void takeFilesToFront(const QStringList& paths);

signals:
    // The user asked to see the two files' bytes from `offset` on; dos866:
    // the 866 option is ticked.
    void viewRequested(const std::string& path1, const std::string& path2, qulonglong offset,
                       bool dos866);

protected:
    // A close request runs FormCloseQuery (which always allows it and saves).
    // During a run the close is granted but the window stays, usable, until
    // the run has returned (held runs included); meanwhile the done notice
    // and the About box are not shown (error reports are), and further close
    // requests only save again. Then the window closes without saving again.
    // From the moment a close is granted, the window takes no more requests
    // of a second start (takesRequests).
    void closeEvent(QCloseEvent* event) override;

private:
    // The run's host acts on the gauge, animation, pane and fields.
    friend class FormRunHost;

    std::unique_ptr<Ui::TForm1> ui_;
    TAboutBox* AboutBox = nullptr;

    void setUpGlyphs();
    // Pause toggles pause, Escape aborts a run, Ctrl+L clears the pane, F1
    // shows the About box (tform1.cpp).
    void setUpShortcuts();
    // Files dropped from the desktop fill the path fields (filedrop.h).
    void acceptFileDrops();
    // Names and descriptions for screen readers: a control's caption, the
    // caption of the button that picks its path, or its hint.
    void nameForScreenReaders();
    void fillField(int index, const QString& path);
    void connectHandlers();

    void FormCreate();
    void FormCloseQuery(bool& CanClose);
    // LoadSettings fills the controls from the files (what a file that could
    // not be read would give keeps the window's own values) and returns the
    // worded failures, empty when none. SaveSettings throws the settings
    // library's SettingsError; a file that could not be read at start is
    // left as it is.
    std::string LoadSettings();
    void SaveSettings();
    kvirlon::SettingsState settingsOfControls() const;

    // The picker procedure on a new OD1 (or SD1 when save), starting from a
    // field's text; the confirmed path, or nothing when cancelled.
    std::optional<QString> pickFile(bool save, const QString& fieldText);
    void pickIntoHistory(QComboBox& field);
    // The run's own thread tells the window through run_; runEventsWaiting
    // takes and applies what it told, for at most about 15 ms at a time (a
    // box shown meanwhile holds the rest until it is closed), and asks for
    // itself again while more is waiting.
    void runEventsWaiting();
    void runFinished(const std::exception_ptr& error, const kvirlon::CompareSummary& summary);
    // The check boxes as they stand, for the run to read at its checkpoints.
    void mirrorOptions();
    void endOfRun();
    MessageBoxes& boxes();

    bool placed_ = false;

    // Icons and types for the dialogs' lists; the folder each dialog was left
    // in, where it opens next time for a field without a folder.
    PlainFileIcons fileIcons_;
    QString folderOD1_;
    QString folderSD1_;

    FormSetup setup_;
    MessageBoxes realBoxes_;
    kvirlon::GreetingTicker ticker_;
    kvirlon::SettingsSession session_;  // what the start learnt of the settings files
    bool formCreated_ = false;          // FormCreate ran: settings are saved on close
    bool paused_ = true;
    bool stopRequested_ = false;
    std::unique_ptr<kvirlon::RunChannel> run_;  // the run going on, if any
    bool takingRunEvents_ = false;              // inside runEventsWaiting
    bool runDoneTold_ = false;                  // the run going on told Done
    bool closeGranted_ = false;                 // a close was granted during the run
    bool endAfterRun_ = false;                  // the run has returned: close without saving
    bool closing_ = false;                      // a close has been granted
    bool endRequested_ = false;                 // EndRequested started the close
    bool saveFailedAtEnd_ = false;              // see saveFailedAtEnd()
};
