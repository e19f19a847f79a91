#pragma once
// The program's main window in a temporary settings folder, with recording
// message boxes, a screen of 1024 x 768, a file dialog the test answers, an
// event loop the test can act in during a run, and the literal cadence of a
// run (events let through after every offset whose number leaves remainder 5
// when divided by 6).

#include <gtest/gtest.h>

#include <QCheckBox>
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

#include "eventpump.h"
#include "formcontrols.h"
#include "formsetup.h"
#include "recordingboxes.h"
#include "tform1.h"

// The window's event loop with steps that a test wants taken while a run
// lets events through: at each pump, and at each turn of waiting while held,
// the next step runs first (a step may click, type, close, or do nothing),
// then pending events are handled as usual. Held with no step left is a test
// fault: it is reported and the run released, so a test can never hang.
class ScriptedEvents : public EventPump {
public:
    std::deque<std::function<void()>> steps;
    int pumps = 0;
    int waits = 0;
    // Releases a held run (sets the window's Paused to false).
    std::function<void()> release;

    void processEvents() override {
        ++pumps;
        nextStep();
        EventPump::processEvents();
    }
    void waitForEvents() override {
        ++waits;
        if (steps.empty()) {
            ADD_FAILURE() << "the run is held and the test has no step left";
            release();
            return;
        }
        nextStep();
        EventPump::processEvents();
    }

private:
    void nextStep() {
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
    ScriptedEvents events;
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
        s.events = &events;
        events.release = [this] { form->Paused = false; };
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
