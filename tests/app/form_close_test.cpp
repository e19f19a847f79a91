// Closing the window while a run goes on or is held: the close is granted and
// saved at once, the run goes on to its end, the window closes after it.
#include <QApplication>
#include <QTimer>

#include "formfixture.h"
#include "reportlines.h"
#include "taboutbox.h"

using namespace reportlines;

namespace {

class FormCloseDuringRun : public FormFixture {
protected:
    void SetUp() override {
        write("a.bin", input1());
        write("b.bin", input2());
        open();
        fields(path("a.bin"), path("b.bin"), path("r.txt"));
    }
    std::string fullReport() const {
        return file({{dos(header())}, {rule()}, dos(diffs(0, kLength)), {rule()}});
    }
    bool settingsSay(const std::string& keyValue) const {
        const auto ini = read("lurven.ini");
        return ini && ini->find(keyValue + "\r\n") != std::string::npos;
    }
};

}  // namespace

TEST_F(FormCloseDuringRun, SavesAtOnceRunsToTheEndThenClosesWithoutTheNotice) {
    events.steps = {
        [&] {
            form->Edit1->setText(QStringLiteral("typed during the run"));
            closeWindow();
            EXPECT_TRUE(settingsSay("FileRes=typed during the run"));
            EXPECT_TRUE(read("Files1.ini"));
            EXPECT_TRUE(form->isVisible()) << "the window stays until the run returns";
        },
        [&] {
            EXPECT_TRUE(form->isVisible());
            form->Edit1->setText(QStringLiteral("typed later"));
        },
    };
    click(form->BitBtn4);

    EXPECT_EQ(read("r.txt"), fullReport());
    EXPECT_FALSE(boxes.events.contains(QStringLiteral("plain:Проснись! Готово ...")));
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(settingsSay("FileRes=typed during the run")) << "no second save at the end";
}

TEST_F(FormCloseDuringRun, FurtherCloseRequestsOnlySaveAgain) {
    events.steps = {
        [&] { closeWindow(); },
        [&] {
            form->Edit1->setText(QStringLiteral("second"));
            closeWindow();
            EXPECT_TRUE(settingsSay("FileRes=second"));
            EXPECT_TRUE(form->isVisible());
        },
    };
    click(form->BitBtn4);
    EXPECT_EQ(read("r.txt"), fullReport());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(FormCloseDuringRun, HeldRunKeepsTheWindowUntilResumed) {
    events.steps = {
        [&] { click(form->SBPauseResume); },
        [&] { closeWindow(); },
        [&] {
            EXPECT_TRUE(form->isVisible());
            EXPECT_TRUE(form->Paused) << "a close does not release a held run";
        },
        [&] { click(form->SBPauseResume); },
    };
    click(form->BitBtn4);
    EXPECT_EQ(events.waits, 3);
    EXPECT_EQ(read("r.txt"), fullReport());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(FormCloseDuringRun, AboutBoxClosesByItselfOnceTheCloseIsGranted) {
    TAboutBox about;
    form->AboutBox = &about;
    bool aboutShown = false;
    QTimer watchdog;
    watchdog.setInterval(50);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() == &about) {
            aboutShown = true;
            about.accept();
        }
    });
    watchdog.start();
    events.steps = {[&] { closeWindow(); }, [&] { click(form->SpeedButton1); }};
    click(form->BitBtn4);
    EXPECT_FALSE(aboutShown);
    EXPECT_FALSE(about.isVisible());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(FormCloseDuringRun, ErrorReportStillWaitsBeforeTheWindowCloses) {
    form.reset();
    FormSetup s = setup();
    s.compare.blockSize = 1;  // read byte by byte, so a shortened input shows at once
    form = std::make_unique<TForm1>(s);
    form->show();
    fields(path("a.bin"), path("b.bin"), path("r.txt"));
    bool visibleAtReport = false;
    boxes.whileShown = [&](const QString& event) {
        if (event.startsWith(QStringLiteral("report:"))) visibleAtReport = form->isVisible();
    };
    events.steps = {[&] {
        closeWindow();
        write("b.bin", input2().substr(0, 20));
    }};
    click(form->BitBtn4);
    EXPECT_EQ(boxes.events, QStringList({QStringLiteral("report:Read beyond end of file.")}));
    EXPECT_TRUE(visibleAtReport);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(FormCloseDuringRun, CloseWhenIdleSavesAndCloses) {
    closeWindow();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(settingsSay("File1=" + path("a.bin")));
}
