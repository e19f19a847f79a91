#pragma once
// The program's main window in a temporary settings folder, with recording
// message boxes, a screen of 1024 x 768, a file dialog the test answers,
// runs in lockstep with the window so that a test acts at each checkpoint,
// and the literal cadence of a run (a checkpoint after every offset whose
// number leaves remainder 5 when divided by 6).

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formcontrols.h"
#include "formsetup.h"
#include "recordingboxes.h"
#include "tform1.h"

// Steps that a test wants taken while a run goes on: at each checkpoint,
// going or held, the next step runs on the window's thread (a step may
// click, type, close, or do nothing) before the run goes on. Held with no
// step left is a test fault: it is reported and the run released, so a
// test can never hang.
class ScriptedCheckpoints {
public:
    std::deque<std::function<void()>> steps;
    int pumps = 0;  // checkpoints while going
    int waits = 0;  // checkpoints while held
    // Releases a held run.
    std::function<void()> release;

    void at(bool held) {
        if (!held) {
            ++pumps;
        } else {
            ++waits;
            if (steps.empty()) {
                ADD_FAILURE() << "the run is held and the test has no step left";
                release();
                return;
            }
        }
        if (steps.empty()) return;
        auto step = std::move(steps.front());
        steps.pop_front();
        step();
    }
};

class FormFixture : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    RecordingBoxes boxes;
    ScriptedCheckpoints events;
    QSize screen{1024, 768};
    // Answers the file dialogs; unset: every dialog is cancelled.
    std::function<std::optional<QString>(QFileDialog&)> dialog;
    std::unique_ptr<TForm1> form;

    std::string folder() const { return tmp.path().toStdString() + "/"; }
    std::string path(const std::string& name) const { return folder() + name; }

    FormSetup setup() {
        FormSetup s;
        s.settingsFolder = folder();
        s.boxes = &boxes;
        s.atCheckpoint = [this](bool held) { events.at(held); };
        events.release = [this] { form->setPaused(false); };
        s.screenSize = [this] { return screen; };
        s.runDialog = [this](QFileDialog& d) -> std::optional<QString> {
            return dialog ? dialog(d) : std::nullopt;
        };
        s.compare.pumpEveryCheckpoint = true;
        return s;
    }

    // Creates the window (FormCreate runs) and shows it.
    TForm1& open() {
        form = std::make_unique<TForm1>(setup());
        form->show();
        return *form;
    }

    // Handles the window's events until the run started has ended (the run
    // tells the window from its own thread); no time limit.
    void waitForRunEnd() {
        while (form && form->running())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    // Closes the window as the user does (the close box).
    void closeWindow() { form->close(); }

    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::optional<std::string> read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        if (!in) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Types the three paths into the fields.
    void fields(const std::string& f1, const std::string& f2, const std::string& res) {
        controls(*form).ComboBox1->setEditText(QString::fromStdString(f1));
        controls(*form).ComboBox2->setEditText(QString::fromStdString(f2));
        controls(*form).Edit1->setText(QString::fromStdString(res));
    }

    // A mouse click as the user makes it; on a check box, on its box.
    static void click(QAbstractButton* button) {
        const QPoint at = qobject_cast<QCheckBox*>(button) ? QPoint(6, button->height() / 2)
                                                           : button->rect().center();
        QTest::mouseClick(button, Qt::LeftButton, {}, at);
    }

    // The pane's lines as shown.
    QStringList paneLines() const {
        QStringList lines;
        for (qsizetype i = 0; i < controls(*form).Memo1->lineCount(); ++i)
            lines << controls(*form).Memo1->lineText(i);
        return lines;
    }
};
